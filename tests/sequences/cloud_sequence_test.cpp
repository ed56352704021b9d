#include <gtest/gtest.h>

#include <memory>

#include "sequences/cloud_sequence.hpp"
#include "sequences/sequence_fixture.hpp"
#include "support/case_name.hpp"

namespace {

using sequences::CloudTimer;
using testing_support::SequenceFixture;

constexpr int kNever = SequenceFixture::kNever;
constexpr int kFound = 10;  // the content root is shown, and the cycle starts, in this frame
const host::Vec3 kStart{11.0f, 2.0f, 3.0f};  // TP's world position
const host::Color kAuthored{0.5f, 0.5f, 0.5f, 1.0f};

struct CloudSetup {
    double fps = 60.0;
    bool Clouds_All = false;
    bool color_start = false;
    float m1 = 0.0f;
    bool on_cloud = false;  // the component sits on the cloud itself
    const char* unset = "";
};

// Content (at x = 10) carries the cycle; the cloud, the start marker TP and
// C_A are its children.
class CloudSequence : public ::testing::Test {
protected:
    void build(const CloudSetup& s) {
        f = std::make_unique<SequenceFixture>(s.fps);
        material = std::make_shared<host::Material>("Seq1_Cloud", "unlit/color");
        material->set_color(kAuthored);
        f->runtime.assets().add(material);
        const std::string unset = s.unset;
        f->load([&](host::Scene& scene) {
            auto& content = scene.create_root("Content", false);
            content.transform().local_position = {10.0f, 0.0f, 0.0f};
            auto& cloud_object = content.create_child("Cloud", false);
            auto& tp = content.create_child("TP");
            tp.transform().local_position = {1.0f, 2.0f, 3.0f};
            auto& c_a = content.create_child("C_A", false);
            cloud = &(s.on_cloud ? cloud_object : content).add_component<CloudTimer>();
            if (unset != "Cloud") cloud->Cloud = &cloud_object;
            if (unset != "TP") cloud->TP = &tp;
            if (unset != "C_A") cloud->C_A = &c_a;
            if (unset != "MatCloud") cloud->MatCloud = material;
            cloud->Clouds_All = s.Clouds_All;
            cloud->color_start = s.color_start;
            cloud->m1 = s.m1;
            f->named(*cloud);
        });
        f->watch({"Content/Cloud", "Content/C_A"});
        f->set_active_at(kFound, "Content", true);
    }
    // Frames are counted here as ints from kFound, so that kNever (-1) can be
    // compared with them; the frames run to are never negative.
    void run_through(int k) { f->run_through(static_cast<std::uint64_t>(k)); }
    void in_frame(int k, std::function<void()> action) {
        f->in_frame(static_cast<std::uint64_t>(k), std::move(action));
    }
    int on(const std::string& name, int from = 0) const {
        return f->switched_on("Content/" + name, from);
    }
    int off(const std::string& name, int from = 0) const {
        return f->switched_off("Content/" + name, from);
    }
    std::size_t passes() const { return f->log_count("Переместил"); }
    void expect_alpha(float m1) const {
        EXPECT_EQ(material->color(), (host::Color{255.0f, 255.0f, 255.0f, m1 / 255.0f}));
    }
    host::Vec3 cloud_position() { return f->at("Content/Cloud").transform().position(); }

    std::unique_ptr<SequenceFixture> f;
    host::MaterialPtr material;
    CloudTimer* cloud = nullptr;
};

// Frames after the start hook. The ramp counts frames, the passes seconds:
// at 30 fps the ramp is still running when the cloud shows again.
struct RateCase {
    const char* name;
    double fps;
    int shown;      // 1.5 s into the first pass
    int end;        // the first pass ends (4.5 s) and the next begins
    int ramp_last;  // the 71st ramp write, 70/255
    int reshown;    // 1.5 s into the second pass
    float m1_when_reshown;
};

class Rates : public CloudSequence, public ::testing::WithParamInterface<RateCase> {};

TEST_P(Rates, PassesBySecondsAndTheRampByFrames) {
    const RateCase& c = GetParam();
    build({.fps = c.fps});
    in_frame(kFound + c.shown + 1, [&] { f->at("Content/Cloud").transform().set_position({}); });
    run_through(kFound + c.end - 1);
    EXPECT_EQ(cloud->StartPos, kStart);
    EXPECT_EQ(on("Cloud"), kFound + c.shown);
    EXPECT_EQ(material->color(), kAuthored);  // the first showing: as authored
    EXPECT_EQ(passes(), 0u);

    run_through(kFound + c.end);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(off("Cloud"), kFound + c.end);
    EXPECT_EQ(cloud_position(), kStart);
    expect_alpha(0.0f);
    EXPECT_TRUE(cloud->color_start);
    EXPECT_EQ(cloud->m1, 0.0f);

    run_through(kFound + c.end + 1);  // the first ramp write
    expect_alpha(0.0f);
    EXPECT_EQ(cloud->m1, 1.0f);
    run_through(kFound + c.ramp_last);
    expect_alpha(70.0f);
    EXPECT_EQ(cloud->m1, 71.0f);
    EXPECT_FALSE(cloud->color_start);
    run_through(kFound + c.ramp_last + 1);
    EXPECT_EQ(cloud->m1, 70.0f);
    expect_alpha(70.0f);

    run_through(kFound + 2 * c.end);
    EXPECT_EQ(on("Cloud", kFound + c.end), kFound + c.reshown);
    EXPECT_EQ(passes(), 2u);
    EXPECT_TRUE(f->errors().empty());
}

TEST_P(Rates, RampOverlapsTheNextShowingOnlyAtLowRates) {
    const RateCase& c = GetParam();
    build({.fps = c.fps});
    run_through(kFound + c.reshown);
    EXPECT_TRUE(f->at("Content/Cloud").active());
    EXPECT_EQ(cloud->color_start, c.reshown < c.ramp_last);
    EXPECT_EQ(cloud->m1, c.m1_when_reshown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FrameRates, Rates,
    ::testing::Values(
        RateCase{"Fps60", 60.0, 90, 270, 341, 360, 70.0f},
        RateCase{"Fps30", 30.0, 45, 135, 206, 180, 45.0f}),
    testing_support::CaseName{});
// clang-format on

TEST_F(CloudSequence, CloudsAllShowsTheSecondObjectInEveryPass) {
    build({.Clouds_All = true});
    f->set_active_at(kFound + 100, "Content/C_A", false);
    run_through(kFound + 600);
    EXPECT_EQ(on("C_A"), kFound + 90);
    EXPECT_EQ(on("C_A", kFound + 101), kFound + 360);
    EXPECT_EQ(off("C_A", kFound + 101), kNever);  // never hidden by the cycle
}

TEST_F(CloudSequence, AnAuthoredRampStartsOnTheFirstFrameFromZero) {
    build({.color_start = true, .m1 = 50.0f});
    run_through(kFound);
    expect_alpha(0.0f);
    EXPECT_EQ(cloud->m1, 1.0f);
    run_through(kFound + 70);
    expect_alpha(70.0f);
    run_through(kFound + 71);
    EXPECT_EQ(cloud->m1, 70.0f);
    EXPECT_FALSE(cloud->color_start);
}

TEST_F(CloudSequence, LostWhileShownLeavesTheCloudShownAndStopsTheCycle) {
    build({});
    f->set_active_at(kFound + 150, "Content", false);
    f->set_active_at(kFound + 400, "Content", true);
    run_through(kFound + 1500);
    EXPECT_EQ(on("Cloud"), kFound + 90);
    EXPECT_EQ(off("Cloud"), kNever);
    EXPECT_TRUE(f->at("Content/Cloud").active_in_hierarchy());
    EXPECT_EQ(passes(), 0u);
}

TEST_F(CloudSequence, LostDuringARampResumesTheRampWhenFound) {
    build({});
    f->set_active_at(kFound + 301, "Content", false);  // 30 ramp writes done
    f->set_active_at(kFound + 400, "Content", true);
    run_through(kFound + 400);
    EXPECT_EQ(cloud->m1, 31.0f);
    expect_alpha(30.0f);
    run_through(kFound + 1000);
    EXPECT_EQ(cloud->m1, 70.0f);
    EXPECT_EQ(passes(), 1u);
    EXPECT_FALSE(f->at("Content/Cloud").active());
}

TEST_F(CloudSequence, OnTheCloudItselfTheCycleStopsAfterOnePass) {
    build({.on_cloud = true});
    // The cloud carries the cycle, so the cloud must be shown for it to run.
    f->set_active_at(kFound, "Content/Cloud", true);
    run_through(kFound + 1000);
    EXPECT_EQ(passes(), 1u);
    EXPECT_EQ(off("Cloud"), kFound + 270);
    EXPECT_EQ(on("Cloud", kFound + 271), kNever);
}

TEST_F(CloudSequence, EachStartBeginsAnIndependentPass) {
    build({});
    in_frame(kFound + 45, [&] { ASSERT_TRUE(host::call_operation(*cloud, "Start")); });
    run_through(kFound + 270 + 45);
    EXPECT_EQ(passes(), 2u);
    run_through(kFound + 540 + 45);
    EXPECT_EQ(passes(), 4u);
}

// Each unset reference ends the step that uses it, and the routine with it.
struct UnsetCase {
    const char* name;
    CloudSetup setup;
    std::size_t passes;  // by the end of the second pass's time
    int cloud_off;       // the cloud hidden by the first pass's end
    std::vector<std::string> errors;
};

class Unset : public CloudSequence, public ::testing::WithParamInterface<UnsetCase> {};

TEST_P(Unset, EndsOnlyTheStepThatUsesIt) {
    const UnsetCase& c = GetParam();
    build(c.setup);
    run_through(kFound + 540);
    EXPECT_EQ(passes(), c.passes);
    EXPECT_EQ(off("Cloud"), c.cloud_off == kNever ? kNever : kFound + c.cloud_off);
    EXPECT_EQ(f->errors(), c.errors);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    References, Unset,
    ::testing::Values(
        UnsetCase{"TP", {.unset = "TP"}, 2, 270, {"error: Content CloudTimer.on_create: missing reference 'TP': not set"}},
        UnsetCase{"Cloud", {.unset = "Cloud"}, 0, kNever, {"error: Content CloudTimer.DesCl: missing reference 'Cloud': not set"}},
        UnsetCase{"MatCloud", {.unset = "MatCloud"}, 0, kNever, {"error: Content CloudTimer.DesCl: missing reference 'MatCloud': not set"}},
        UnsetCase{"C_A", {.Clouds_All = true, .unset = "C_A"}, 2, 270,
                  {"error: Content CloudTimer.C_all_a: missing reference 'C_A': not set",
                   "error: Content CloudTimer.C_all_a: missing reference 'C_A': not set"}}),
    testing_support::CaseName{});
// clang-format on

TEST_F(CloudSequence, WithoutTPTheCloudReturnsToTheOrigin) {
    build({.unset = "TP"});
    run_through(kFound + 270);
    EXPECT_EQ(cloud->StartPos, host::Vec3(0.0f));
    EXPECT_EQ(cloud_position(), host::Vec3(0.0f));
}

}  // namespace
