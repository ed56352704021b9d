/*
 * Turns objects towards a target each frame, with both components handing their own transform and
 * target reference to one shared helper.
 */
#include "spatial/facing.hpp"

namespace spatial {

namespace {

void face(host::Transform& own, const host::ObjectRef& target) {
    // Tests the pointer first because a missing target is a normal case here and must not fail the
    // frame.
    if (const host::Object* t = target.get()) own.look_at(t->transform().position());
}

}  // namespace

void LA::describe(host::Fields<LA>& f) {
    f.about(
        "The camera facer (look at): every frame turns its object's +z towards MainCam, "
        "world up kept up.");
    f.field("MainCam", &LA::MainCam, "The object faced; unset, the rotation stays.");
}

void LA::update() {
    face(transform(), MainCam);
}

void LookAtMe::describe(host::Fields<LookAtMe>& f) {
    f.about("The target facer: as LA, facing player.");
    f.field("player", &LookAtMe::player, "The object faced; unset, the rotation stays.");
}

void LookAtMe::update() {
    face(transform(), player);
}

}  // namespace spatial
