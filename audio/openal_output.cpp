#include "audio/openal_output.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <map>

namespace audio {

// A few voices are enough for found chimes; a start when all are busy takes
// the one started longest ago.
constexpr std::size_t kVoices = 8;

struct OpenAlOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::array<ALuint, kVoices> voices{};
    std::size_t next_voice = 0;
    std::map<const host::SoundClip*, ALuint> buffers;  // clips live as long as the run

    ~Device() {
        if (context != nullptr) {
            alSourceStopv(static_cast<ALsizei>(voices.size()), voices.data());
            alDeleteSources(static_cast<ALsizei>(voices.size()), voices.data());
            for (const auto& [clip, buffer] : buffers)
                alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device != nullptr) alcCloseDevice(device);
    }

    ALuint buffer_of(const host::SoundClip& clip) {
        const auto found = buffers.find(&clip);
        if (found != buffers.end()) return found->second;
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(
            buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
            static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sample_rate);
        buffers.emplace(&clip, buffer);
        return buffer;
    }
};

namespace {

// The sound libraries print their own lines on stderr while looking for a
// device ("ALSA lib ... Unknown PCM default"); the caller says it once, in
// our words, so they are sent to /dev/null for the length of the search.
ALCdevice* open_quietly() {
    const int kept = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (kept >= 0) {
        ::dup2(kept, STDERR_FILENO);
        ::close(kept);
    }
    if (null >= 0) ::close(null);
    return device;
}

}  // namespace

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(std::string& why) {
    auto d = std::make_unique<Device>();
    d->device = open_quietly();
    if (d->device == nullptr) {
        why = "no audio device could be opened";
        return nullptr;
    }
    d->context = alcCreateContext(d->device, nullptr);
    if (d->context == nullptr || alcMakeContextCurrent(d->context) != ALC_TRUE) {
        why = "the audio device gave no context";
        return nullptr;
    }
    alGenSources(static_cast<ALsizei>(d->voices.size()), d->voices.data());
    if (alGetError() != AL_NO_ERROR) {
        why = "the audio device gave no voices";
        return nullptr;
    }
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(d)));
}

OpenAlOutput::OpenAlOutput(std::unique_ptr<Device> device) : device_(std::move(device)) {}

OpenAlOutput::~OpenAlOutput() = default;

void OpenAlOutput::play(const host::SoundClip& clip, float volume) {
    if (clip.samples.empty()) return;
    const ALuint voice = device_->voices[device_->next_voice];
    device_->next_voice = (device_->next_voice + 1) % device_->voices.size();
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(device_->buffer_of(clip)));
    alSourcef(voice, AL_GAIN, volume);
    alSourcePlay(voice);
}

void OpenAlOutput::set_master_volume(float volume) {
    alListenerf(AL_GAIN, volume);
}

}  // namespace audio
