#pragma once
// Plays a sound clip of the content, at its own volume times the master
// volume. Live runs hear it through the audio device; recorded runs mix it
// into the video's sound track from what the host's audio service recorded.

#include "host/assets.hpp"
#include "host/component.hpp"

namespace host {

template <class T>
class Fields;

class SoundSource final : public Component {
public:
    SoundClipPtr clip;
    float volume = 1.0f;
    bool playOnEnable = true;

    static void describe(Fields<SoundSource>& f);

    // Starts the clip from its beginning; a clip already playing goes on.
    void Play();

private:
    void on_enable() override;
};

}  // namespace host
