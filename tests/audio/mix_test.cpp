// The run's sound track: each recorded start lands at its frame's sample,
// scaled by the volume it was started with (master volume included), and a
// SoundSource records the frame it was activated in.

#include "audio/mix.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/sound_source.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// A mono clip of `n` samples, all at `level`.
host::SoundClipPtr flat_clip(int rate, std::size_t n, std::int16_t level = 1000) {
    auto c = std::make_shared<host::SoundClip>();
    c->name = "flat";
    c->sample_rate = rate;
    c->samples.assign(n, level);
    return c;
}

// The first sample frame that is not silent on the left, or -1.
long first_sound(const std::vector<std::int16_t>& track) {
    for (std::size_t i = 0; i < track.size(); i += 2)
        if (track[i] != 0) return static_cast<long>(i / 2);
    return -1;
}

struct StartCase {
    const char* name;
    int fps;
    std::uint64_t frame;
    float master;
    long sample;         // where the clip lands; -1: silent
    std::int16_t level;  // its first sample there
};

class MixStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(MixStart, LandsAtItsFramesSampleAtItsVolume) {
    const StartCase& c = GetParam();
    host::Audio audio;
    audio.set_master_volume(c.master);
    const double time = static_cast<double>(c.frame) / c.fps;
    audio.play(flat_clip(audio::kMixRate, 100), 0.5f, c.frame, time);
    const auto track =
        audio::mix(audio.started(), {.frames = audio::frames_for(c.frame + 10, c.fps)});
    ASSERT_EQ(track.size(), 2 * (c.frame + 10) * audio::kMixRate / static_cast<unsigned>(c.fps));
    EXPECT_EQ(first_sound(track), c.sample);
    if (c.sample >= 0) {
        EXPECT_EQ(track[2 * static_cast<std::size_t>(c.sample)], c.level);
        EXPECT_EQ(track[2 * static_cast<std::size_t>(c.sample) + 1], c.level);  // mono on both
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MixStart, ::testing::Values(
    StartCase{.name = "frame_0",              .fps = 60, .frame = 0,   .master = 1.0f, .sample = 0,      .level = 500},
    StartCase{.name = "frame_570_at_60",      .fps = 60, .frame = 570, .master = 1.0f, .sample = 456000, .level = 500},
    StartCase{.name = "frame_7_at_30",        .fps = 30, .frame = 7,   .master = 1.0f, .sample = 11200,  .level = 500},
    StartCase{.name = "half_master_volume",   .fps = 60, .frame = 3,   .master = 0.5f, .sample = 2400,   .level = 250},
    StartCase{.name = "sound_off",            .fps = 60, .frame = 3,   .master = 0.0f, .sample = -1,     .level = 0},
    StartCase{.name = "volume_above_one",     .fps = 60, .frame = 3,   .master = 4.0f, .sample = 2400,   .level = 500}),
    testing_support::CaseName{});
// clang-format on

TEST(Mix, ResamplesCutsAtTheEndAndClampsTheSum) {
    host::Audio audio;
    // 24 kHz: every sample lasts two of the track's. Four starts of 30000 at
    // once go past 16 bits and are clamped.
    for (int i = 0; i < 4; ++i)
        audio.play(flat_clip(24000, 1000, 30000), 1.0f, 0, 0.0);
    const auto track = audio::mix(audio.started(), {.frames = 100});
    ASSERT_EQ(track.size(), 200u);
    EXPECT_EQ(track[0], 32767);
    EXPECT_EQ(track[199], 32767);
    // A start before the window's beginning is heard from its middle on.
    const auto late = audio::mix(audio.started(), {.begin = 1000.0 / 48000.0, .frames = 2000});
    EXPECT_EQ(late[0], 32767);
    EXPECT_EQ(late[2 * 1000], 0);  // the clip ended at 2000 samples, 1000 into the window
}

TEST(Mix, ASoundSourceRecordsTheFrameItWasActivatedIn) {
    testing_support::RuntimeFixture fx;
    host::SoundSource* source = nullptr;
    fx.load([&](host::Scene& s) {
        host::Object& o = s.create_root("Chime", false);
        source = &o.add_component<host::SoundSource>();
        source->clip = flat_clip(audio::kMixRate, 10);
        source->volume = 0.25f;
    });
    fx.frames(12);  // frames 0..11
    fx.at("Chime").set_active(true);
    fx.runtime.audio().set_master_volume(0.0f);
    source->Play();  // sound off: recorded, but silent
    ASSERT_EQ(fx.runtime.audio().started().size(), 2u);
    const host::SoundStart& first = fx.runtime.audio().started()[0];
    EXPECT_EQ(first.frame, 11u);
    EXPECT_DOUBLE_EQ(first.time, 11.0 / 60.0);
    EXPECT_FLOAT_EQ(first.volume, 0.25f);
    EXPECT_FLOAT_EQ(fx.runtime.audio().started()[1].volume, 0.0f);
}

}  // namespace
