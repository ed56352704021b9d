#pragma once
// The cloud sequence: an endless series of 4.5 s passes on one cloud
// (hidden 1.5 s, shown 3 s, then put back at its start, made transparent
// and hidden again), with a per-frame alpha ramp up to 70/255 after every
// pass and, optionally, a second object shown 1.5 s into each pass.

#include "host/host.hpp"

namespace sequences {

class CloudTimer final : public host::Component {
public:
    bool Clouds_All = false;
    host::ObjectRef C_A;
    host::ObjectRef Cloud;
    host::Vec3 StartPos{0.0f};   // overwritten on creation by TP's world position
    host::MaterialPtr MatCloud;  // shared: every renderer using it fades with it
    float m1 = 0.0f;             // ramp step; the alpha written is m1 / 255
    host::ObjectRef TP;
    bool color_start = false;  // while set, every frame runs one ramp step

    static void describe(host::Fields<CloudTimer>& f);

    // The start steps: a new pass (and a new C_A showing with Clouds_All)
    // beside any already running, and the ramp counter back to 0.
    void Start();

private:
    void on_create() override;
    void start() override;
    void update() override;

    host::Routine DesCl();
    host::Routine C_all_a();

    host::Material& cloud_material() const;
};

}  // namespace sequences
