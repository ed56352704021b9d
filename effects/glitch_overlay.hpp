#pragma once
// The glitch overlay: for a few seconds a random panel flashes every frame
// and the first image gives way to the second, then the overlay switches its
// own object off. Its run time is never restored, so every later showing
// lasts one every-frame hook.

#include <cstdint>
#include <vector>

#include "host/host.hpp"

namespace effects {

// Every frame, in order:
//   1. `Z_fill` 1 becomes 0.8 and 0 becomes 0.2 (so at most once, in the
//      first frame); other values stay.
//   2. `x` <- a random panel index, 0 to 5, from the host's seeded random.
//   3. Start `GlitchPanelIE`: show panel `x`, wait 0.3 s, hide panel `x` as
//      `x` reads then (the index drawn in that later frame).
//   4. `time_` -= frame time.
//   5. While run time remains, start `Glitch`: hide `Img1`, show `Img2`,
//      wait 3 s, show `Img1`, hide `Img2`.
//   6. Once it is spent, deactivate the own object (stopping every flash and
//      swap still waiting).
//   7. Fill of the images of panels 0 and 5 <- `Z_fill`, also in the frame
//      of step 6.
// The start hook disables the images of panels 0 and 5 and starts `Dfdf`,
// which enables them 1 s later.
//
// Run time is a float lowered by a float frame time, and its rounding leaves
// a few millionths of a second where whole frames should have used it up
// (4 s of 60 fps frames leave 3e-6 s). A remainder of at most
// kSpentTolerance seconds (a tenth of the shortest frame the fixed clock
// allows) therefore counts as spent, so the run holds to the frame: a 4 s
// run begun in frame f spends its time in frame f + 239, its 240th hook,
// and a 0.3 s wait begun in frame f ends in f + 18, a 3 s one in f + 180.
class GlitchEffect final : public host::Component {
public:
    static constexpr int kPanelCount = 6;
    static constexpr float kSpentTolerance = 1e-4f;

    host::ObjectRef Img1;
    host::ObjectRef Img2;
    float time_ = 4.0f;
    std::vector<host::ObjectRef> GlichPanel;
    std::int32_t x = 0;
    float Z_fill = 0.0f;

    static void describe(host::Fields<GlitchEffect>& f);

private:
    void start() override;
    void update() override;

    host::Routine Dfdf();
    host::Routine GlitchPanelIE();
    host::Routine Glitch();

    host::Object& panel(std::int32_t index) const;
    host::Image& panel_image(std::int32_t index) const;  // panels 0 and 5
    bool run_time_left() const { return time_ > kSpentTolerance; }
};

}  // namespace effects
