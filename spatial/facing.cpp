#include "spatial/facing.hpp"

namespace spatial {

namespace {

void face(host::Transform& own, const host::ObjectRef& target) {
    if (const host::Object* t = target.get()) own.look_at(t->transform().position());
}

}  // namespace

void LA::describe(host::Fields<LA>& f) {
    f.field("MainCam", &LA::MainCam);
}

void LA::update() {
    face(transform(), MainCam);
}

void LookAtMe::describe(host::Fields<LookAtMe>& f) {
    f.field("player", &LookAtMe::player);
}

void LookAtMe::update() {
    face(transform(), player);
}

}  // namespace spatial
