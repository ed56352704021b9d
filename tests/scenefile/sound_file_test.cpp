// WAV sound files: 16-bit PCM is read sample for sample; anything else is
// refused with what was found, and the content names the file.

#include "scenefile/sound_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/scenefile/temp_content.hpp"
#include "tests/support/case_name.hpp"

namespace {

// Emits the lowest byte first, the order WAV headers and samples use: le(300, 2) gives 0x2c 0x01.
// `bytes` must stay at 4 or below, since a shift by 32 on a 32-bit value is undefined.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// A WAV file's bytes; `data` is the data chunk's body.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
    // The fields add up to 2+2+4+4+2+2 = 16 bytes, the chunk size written in `body`. The fourth is
    // bytes per second and the fifth bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and
    // 4.
    const std::string fmt = le(static_cast<std::uint32_t>(format), 2) +
                            le(static_cast<std::uint32_t>(channels), 2) +
                            le(static_cast<std::uint32_t>(rate), 4) +
                            le(static_cast<std::uint32_t>(rate * channels * bits / 8), 4) +
                            le(static_cast<std::uint32_t>(channels * bits / 8), 2) +
                            le(static_cast<std::uint32_t>(bits), 2);
    const std::string body = "WAVEfmt " + le(16, 4) + fmt + "data" +
                             le(static_cast<std::uint32_t>(data.size()), 4) + data;
    // The RIFF size leaves out its own 8-byte header. With 44 bytes before the samples, cutting a
    // one-sample file of 46 bytes to 45 loses half a sample, while the data chunk still declares 2
    // bytes.
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

scenefile::SoundRead read(const std::string& bytes) {
    // The folder is deleted when `t` goes out of scope, so callers can use only the returned
    // result, not the file.
    probe::TempContent t;
    t.write("sounds/s.wav", bytes);
    scenefile::LoadBudget budget;
    return scenefile::read_wav(t.dir() / "sounds/s.wav", "s", budget);
}

TEST(SoundFile, ReadsStereoSixteenBitSamples) {
    // Samples are interleaved by channel, so four values make two stereo frames; 0xffff reads back
    // as -1 because samples are signed.
    const auto r = read(wav(1, 2, 44100, 16, le(1, 2) + le(0xffff, 2) + le(300, 2) + le(7, 2)));
    ASSERT_TRUE(r.sound) << r.refusal;
    EXPECT_EQ(r.sound->sample_rate, 44100);
    EXPECT_EQ(r.sound->channels, 2);
    EXPECT_EQ(r.sound->frames(), 2u);
    EXPECT_EQ(r.sound->samples, (std::vector<std::int16_t>{1, -1, 300, 7}));
}

struct BadWav {
    const char* name;
    // A std::string keeps its length, so zero bytes inside the file survive.
    std::string bytes;
    // Only a fragment of the message, so the wording around it may change.
    const char* refusal;
};

class SoundFileRefusal : public ::testing::TestWithParam<BadWav> {};

TEST_P(SoundFileRefusal, SaysWhatWasFound) {
    const auto r = read(GetParam().bytes);
    EXPECT_FALSE(r.sound);
    EXPECT_NE(r.refusal.find(GetParam().refusal), std::string::npos) << r.refusal;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, SoundFileRefusal, ::testing::Values(
    BadWav{.name = "not_riff",     .bytes = "OggS and more bytes",                          .refusal = "without a RIFF WAVE header"},
    BadWav{.name = "float_pcm",    .bytes = wav(3, 1, 48000, 32, le(0, 4)),                 .refusal = "format 3 with 32 bits"},
    BadWav{.name = "eight_bit",    .bytes = wav(1, 1, 48000, 8, "ab"),                      .refusal = "format 1 with 8 bits"},
    BadWav{.name = "six_channels", .bytes = wav(1, 6, 48000, 16, std::string(12, '\0')),    .refusal = "6 channels"},
    BadWav{.name = "odd_rate",     .bytes = wav(1, 1, 1000, 16, le(0, 2)),                  .refusal = "a rate of 1000 Hz"},
    BadWav{.name = "truncated",    .bytes = wav(1, 1, 48000, 16, le(0, 2)).substr(0, 45),   .refusal = "no complete \"data\" chunk"}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
