/*
 * Loads a WAV file into a SoundClip of 16-bit samples. read_wav compares the file size with what
 * the budget has left, reads the whole file into memory and deducts its size, then decode finds
 * the "fmt " and "data" chunks and copies the samples out. A refusal comes back as a null sound
 * with the reason in text.
 */
#include "scenefile/sound_file.hpp"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace scenefile {

namespace {

// Needs at + count within bytes and a count of at most 4. Going from the last byte down puts the
// first one lowest: 44 AC 00 00 gives 44100. The unsigned cast keeps bytes above 127 from
// sign-extending.
std::uint32_t little_endian(const std::vector<char>& bytes, std::size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

struct Chunk {
    std::size_t at = 0;  // first byte of the body
    std::size_t size = 0;
};

// The body of the first chunk with `id` after the 12-byte RIFF header.
std::optional<Chunk> find_chunk(const std::vector<char>& bytes, std::string_view id) {
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::size_t size = little_endian(bytes, at + 4, 4);
        // The loop condition guarantees that at + 8 fits, so this subtraction cannot wrap.
        if (size > bytes.size() - at - 8) return std::nullopt;  // runs past the end
        if (std::string_view(bytes.data() + at, 4) == id) return Chunk{at + 8, size};
        // With a 5-byte body after the header at 12, the body ends at 25 and its pad byte puts the
        // next header at 26.
        at += 8 + size + size % 2;  // bodies are padded to even sizes
    }
    return std::nullopt;
}

SoundRead refuse(std::string why) {
    return {nullptr, std::move(why)};
}

SoundRead decode(const std::vector<char>& bytes, const std::string& name) {
    if (bytes.size() < 12 || std::string_view(bytes.data(), 4) != "RIFF" ||
        std::string_view(bytes.data() + 8, 4) != "WAVE")
        return refuse("a file without a RIFF WAVE header");
    const auto fmt = find_chunk(bytes, "fmt ");
    // The fields read below reach up to byte 16 of the body.
    if (!fmt || fmt->size < 16) return refuse("no complete \"fmt \" chunk");
    const std::uint32_t format = little_endian(bytes, fmt->at, 2);
    const auto channels = static_cast<int>(little_endian(bytes, fmt->at + 2, 2));
    const auto rate = static_cast<int>(little_endian(bytes, fmt->at + 4, 4));
    const std::uint32_t bits = little_endian(bytes, fmt->at + 14, 2);
    if (format != 1 || bits != 16)
        return refuse("format " + std::to_string(format) + " with " + std::to_string(bits) +
                      " bits (expected 16-bit PCM, format 1)");
    if (channels != 1 && channels != 2)
        return refuse(std::to_string(channels) + " channels (expected 1 or 2)");
    // A stored rate too large for int has turned negative in the cast and fails the lower bound.
    if (rate < kMinSoundRate || rate > kMaxSoundRate)
        return refuse("a rate of " + std::to_string(rate) + " Hz (expected " +
                      std::to_string(kMinSoundRate) + " to " + std::to_string(kMaxSoundRate) + ")");
    const auto data = find_chunk(bytes, "data");
    if (!data) return refuse("no complete \"data\" chunk");
    auto clip = std::make_shared<host::SoundClip>();
    clip->name = name;
    clip->sample_rate = rate;
    clip->channels = channels;
    const std::size_t frame_bytes = 2 * static_cast<std::size_t>(channels);
    // Dividing first drops a trailing partial frame: 10 bytes of stereo hold 2 whole frames of 4
    // bytes, so 4 samples.
    clip->samples.resize(data->size / frame_bytes * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<std::int16_t>(little_endian(bytes, data->at + 2 * i, 2));
    return {std::move(clip), {}};
}

}  // namespace

SoundRead read_wav(const std::filesystem::path& path, const std::string& name, LoadBudget& budget) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return refuse("a file that cannot be read (" + ec.message() + ")");
    // Checked before the buffer is allocated; it also keeps the subtraction from the budget below
    // from wrapping.
    if (size > budget.sound_bytes)
        return refuse("a file of " + std::to_string(size) + " bytes (more than the " +
                      std::to_string(budget.sound_bytes) + " left for sounds)");
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return refuse("a file that cannot be read");
    // Charged before decoding, so a file that decode refuses still uses up budget.
    budget.sound_bytes -= static_cast<std::size_t>(size);
    return decode(bytes, name);
}

}  // namespace scenefile
