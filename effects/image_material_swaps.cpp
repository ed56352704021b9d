#include "effects/image_material_swaps.hpp"

namespace effects {

// ---- GlitchFix ----------------------------------------------------------------

void GlitchFix::describe(host::Fields<GlitchFix>& f) {
    // An unset material leaves the raw image drawing its texture plainly,
    // which fails nothing: only references whose use fails are required.
    f.field("From_m", &GlitchFix::From_m)
        .field("To_m", &GlitchFix::To_m)
        .field("First_Time", &GlitchFix::First_Time)
        .field("Raw", &GlitchFix::Raw);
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
    f.field("From_m", &ChangeColorVE::From_m)
        .field("To_m", &ChangeColorVE::To_m)
        .field("Ramka", &ChangeColorVE::Ramka)
        .required()
        .field("Txt", &ChangeColorVE::Txt)
        .required()
        .field("Wait_1_5_sek_to_change_color", &ChangeColorVE::Wait_1_5_sek_to_change_color);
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
