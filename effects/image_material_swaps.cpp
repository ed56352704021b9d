#include "effects/image_material_swaps.hpp"

namespace effects {

// ---- GlitchFix ----------------------------------------------------------------

void GlitchFix::describe(host::Fields<GlitchFix>& f) {
    // An unset material leaves the raw image drawing its texture plainly,
    // which fails nothing: only references whose use fails are required.
    f.about(
        "The delayed material swap, on an object with a RawImage: from the second "
        "showing on, puts From_m on the image at activation and To_m 2 s later; every "
        "deactivation puts From_m back.");
    f.needs_on_object<host::RawImage>();
    f.field("From_m", &GlitchFix::From_m,
            "Material from: on the image before the swap and after each deactivation.")
        .field("To_m", &GlitchFix::To_m, "Material to: on the image 2 s after activation.")
        .field("First_Time", &GlitchFix::First_Time,
               "While set, an activation swaps nothing; cleared by the first deactivation.")
        .field("Raw", &GlitchFix::Raw,
               "The RawImage on this object, set on creation (the authored value is "
               "replaced).");
}

void GlitchFix::on_create() {
    Raw = get_component<host::RawImage>();
}

void GlitchFix::on_enable() {
    if (!First_Time) start_routine(ChangeColorStart(), "ChangeColorStart");
}

void GlitchFix::on_disable() {
    // Without a raw image this fails first, so `First_Time` stays set.
    Raw->material = From_m;
    First_Time = false;
    // Also when only the component is disabled: the pending swap ends here.
    stop_all_routines();
}

host::Routine GlitchFix::ChangeColorStart() {
    Raw->material = From_m;
    co_await host::seconds(2.0);
    Raw->material = To_m;
}

// ---- ChangeColorVE ------------------------------------------------------------

void ChangeColorVE::describe(host::Fields<ChangeColorVE>& f) {
    f.about(
        "The captioned material swap, on an object with a RawImage: each activation puts "
        "From_m on the image, and 2.2 s later To_m and shows the caption Txt; "
        "deactivation puts From_m back and hides the frame Ramka.");
    f.needs_on_object<host::RawImage>();
    f.field("From_m", &ChangeColorVE::From_m,
            "Material from: on the image at each activation and after each deactivation.")
        .field("To_m", &ChangeColorVE::To_m, "Material to: on the image after 2.2 s.")
        .field("Ramka", &ChangeColorVE::Ramka,
               "The frame (ramka) object, hidden on every deactivation, never shown.")
        .required()
        .field("Txt", &ChangeColorVE::Txt,
               "The caption shown at the swap, never hidden by this component.")
        .required()
        .field("Wait_1_5_sek_to_change_color", &ChangeColorVE::Wait_1_5_sek_to_change_color,
               "\"Wait 1.5 s to change colour\": set on every activation and deactivation; the "
               "wait is 2.2 s whatever it holds.");
}

host::RawImage& ChangeColorVE::raw_image() const {
    return object().require_component<host::RawImage>();
}

void ChangeColorVE::on_enable() {
    Wait_1_5_sek_to_change_color = true;
    // Runs up to its wait at once: From_m is on when this hook returns.
    ft_ = start_routine(FT(), "FT");
}

void ChangeColorVE::on_disable() {
    raw_image().material = From_m;
    Ramka->set_active(false);
    Wait_1_5_sek_to_change_color = true;
    // Needed when only the component is disabled; a stopped or ended
    // routine's id is simply stale.
    stop_routine(ft_);
}

host::Routine ChangeColorVE::FT() {
    raw_image().material = From_m;
    if (Wait_1_5_sek_to_change_color) co_await host::seconds(2.2);
    raw_image().material = To_m;
    Txt->set_active(true);
}

}  // namespace effects
