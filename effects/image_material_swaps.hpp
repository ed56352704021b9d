#pragma once
// Image material swaps: a raw image shows `From_m` when a run begins and the
// shared `To_m` once a delay has passed; every deactivation puts `From_m`
// back, so the next showing replays the change. The raw image is given the
// authored materials themselves, never copies.

#include "host/host.hpp"

namespace effects {

// Swaps 2 s after each activation but the first of its life: a 2 s wait
// begun in frame f resumes in f + 120. The first deactivation (or disabling)
// arms it by clearing `First_Time`.
class GlitchFix final : public host::Component {
public:
    host::MaterialPtr From_m;
    host::MaterialPtr To_m;
    bool First_Time = true;
    host::Ref<host::RawImage> Raw;  // replaced on creation by the own object's raw image

    static void describe(host::Fields<GlitchFix>& f);

private:
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    host::Routine ChangeColorStart();
};

// Swaps 2.2 s after every activation and then shows the caption `Txt`
// (never hiding it again); each deactivation also hides the frame `Ramka`.
// A 2.2 s wait begun in frame f resumes in f + 132. The raw image is looked
// up on the own object at each step that uses it.
class ChangeColorVE final : public host::Component {
public:
    host::MaterialPtr From_m;
    host::MaterialPtr To_m;
    host::ObjectRef Ramka;
    host::ObjectRef Txt;
    // Set on every activation and deactivation; `FT` waits while it is set,
    // which is always the case when it reads it.
    bool Wait_1_5_sek_to_change_color = false;

    static void describe(host::Fields<ChangeColorVE>& f);

private:
    void on_enable() override;
    void on_disable() override;
    host::Routine FT();
    host::RawImage& raw_image() const;

    host::RoutineId ft_;
};

}  // namespace effects
