/*
 * Registers a sound component's fields and its Play operation, and starts its clip through the
 * runtime's audio service. Activation and an explicit call share one path: on_enable goes through
 * Play, which hands the clip over with the clock's frame and unscaled time.
 */
#include "host/sound_source.hpp"

#include <stdexcept>

#include "host/clock.hpp"
#include "host/registry.hpp"
#include "host/runtime_services.hpp"
#include "host/services.hpp"

namespace host {

void SoundSource::describe(Fields<SoundSource>& f) {
    f.about(
        "Plays a sound clip (a WAV file of the content's sounds/ folder) at its volume "
        "times the master volume: on each activation when playOnEnable is set, and on Play. "
        "Runs without an audio device record the start for the video's sound track.");
    f.field("clip", &SoundSource::clip, "The sound to play.")
        .required()
        .field("volume", &SoundSource::volume, "Loudness, 0 (silent) to 1 (as recorded).")
        .field("playOnEnable", &SoundSource::playOnEnable,
               "Play each time the object becomes active or the component is enabled.")
        .operation("Play", &SoundSource::Play, "Starts the clip from its beginning.");
}

void SoundSource::Play() {
    // An unset clip throws before anything reaches the audio service, on activation too when
    // playOnEnable is set.
    if (!clip) throw std::runtime_error("clip is not set");
    const RuntimeServices rt = runtime();
    rt.audio().play(clip, volume, rt.clock().frame(), rt.clock().unscaled_time());
}

void SoundSource::on_enable() {
    if (playOnEnable) Play();
}

}  // namespace host
