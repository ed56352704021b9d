#pragma once
// The live sound of `run`: the audio service's starts played on the default
// OpenAL device, the master volume as the listener's gain.

#include <memory>
#include <string>

#include "host/services.hpp"

namespace audio {

class OpenAlOutput final : public host::AudioOutput {
public:
    // Nothing, with `why` set, when no audio device can be opened.
    static std::unique_ptr<OpenAlOutput> open(std::string& why);
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    void play(const host::SoundClip& clip, float volume) override;
    void set_master_volume(float volume) override;

private:
    struct Device;
    explicit OpenAlOutput(std::unique_ptr<Device> device);
    std::unique_ptr<Device> device_;
};

}  // namespace audio
