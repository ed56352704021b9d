// The pokes and expectations a session script cannot show by itself: exact
// frame times, returned values, own material copies, refusals by kind.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/session/session_player.hpp"
#include "host/host.hpp"
#include "scenefile/probe.hpp"
#include "support/case_name.hpp"
#include "support/session_play.hpp"

namespace {

// Records its frame times and unscaled times, keeps one routine waiting,
// and has operations of every result kind.
class Clocked final : public host::Component {
public:
    // Scripts write this with `set Pad#Clocked.mark`. Zero means "no mark yet", so the values a
    // test sets must be nonzero for update() to notice them.
    std::int32_t mark = 0;
    // One entry per update, so the index is the frame number; `times` below grows in step with it.
    std::vector<float> deltas;
    std::vector<double> times;
    // The frame whose update first saw a nonzero mark. Zero also stands for "not seen", so tests
    // set the mark in a frame after 0.
    std::uint64_t marked_in = 0;

    // Counts up before returning, so the first call gives 1 and the second 2. That lets a test
    // tell the latest returned value from an earlier one.
    std::int32_t Next() { return ++calls; }
    bool Ready() { return true; }
    float Half() { return 0.5f; }
    std::string Name() { return "clocked"; }
    // Leaves by an exception, so there is no returned value to record; the text reappears in the
    // log line that the call test expects.
    void Fail() { throw std::runtime_error("refused on purpose"); }
    // Makes the renderer's own material copy and tints it.
    void Tint() {
        // Going through material() instead of sharedMaterials is what splits the renderer from the
        // Blue asset: afterwards the renderer draws red while Blue keeps its own colour.
        get_component<host::MeshRenderer>()->material()->set_color({1.0f, 0.0f, 0.0f, 1.0f});
    }

    // Lists what scripts use by name. `deltas`, `times` and `marked_in` are not listed, because
    // the tests read them through the `clocked` pointer instead.
    static void describe(host::Fields<Clocked>& f) {
        f.field("mark", &Clocked::mark);
        f.operation("Next", &Clocked::Next)
            .operation("Ready", &Clocked::Ready)
            .operation("Half", &Clocked::Half)
            .operation("Name", &Clocked::Name)
            .operation("Fail", &Clocked::Fail)
            .operation("Tint", &Clocked::Tint);
    }

private:
    // Runs at every enable, so a deactivated and reactivated Pad goes from one routine to none and
    // back to one.
    void on_enable() override { start_routine(forever(), "forever"); }
    void update() override {
        deltas.push_back(delta_time());
        times.push_back(runtime().clock().unscaled_time());
        // Only the first sighting is kept, so later writes to the mark do not move the recorded
        // frame.
        if (mark != 0 && marked_in == 0) marked_in = runtime().clock().frame();
    }
    // Never finishes by itself. One wait of 1000 s outlasts the scripts here, which end within two
    // seconds, so the routine count changes only through activation.
    host::Routine forever() {
        for (;;)
            co_await host::seconds(1000.0f);
    }
    std::int32_t calls = 0;
};

// Plays a script against a scene with one object, Pad, which carries a renderer, a Clocked and a
// Probe. After play() returns, a test compares the failure lines and then reads the numbers
// Clocked collected.
class Verbs : public testing_support::SessionPlay {
protected:
    // Must happen before play(), since the script check there looks up `Clocked` in this registry.
    Verbs() { registry->add<Clocked>("Clocked"); }

    // Plays `text` at 10 fps (checked first, as `play` does) and returns the
    // failure lines.
    std::string play(const std::string& text) {
        load_script(text);
        // An EXPECT, not an ASSERT: a script with errors fails the test but is still played. It
        // also proves that the failures a test lists come from the run and not from this check.
        EXPECT_TRUE(app::validate_script(script, *registry).empty());
        // Made anew for each play, so a tint or scene from an earlier play in the same test cannot
        // leak into the next one.
        blue = std::make_shared<host::Material>("Blue", "unlit/color");
        blue->set_color({0.0f, 0.0f, 1.0f, 1.0f});
        runtime.assets().add(blue);
        return run([this](host::Scene& s) {
            host::Object& pad = s.create_root("Pad");
            // The order in which the components are added shows up in the refusal text "it has:
            // MeshRenderer Clocked Probe", so changing it breaks that expectation.
            pad.add_component<host::MeshRenderer>().sharedMaterials = {blue};
            clocked = &pad.add_component<Clocked>();
            pad.add_component<probe::Probe>();
        });
    }

    host::MaterialPtr blue;
    // Points into the scene that the latest play built and is replaced by the next play; it does
    // not own the component.
    Clocked* clocked = nullptr;
};

TEST_F(Verbs, TimeScaleReachesTheNextFramesDeltaFirst) {
    // The expectation in the same frame already reads 0.5, although the delta of that frame was
    // fixed earlier. At 10 fps, 0.5 s is frame 5 and the end at 0.7 s is frame 7.
    EXPECT_EQ(play("at 0.5 timescale 0.5\nat 0.5 expect timescale 0.5\nend 0.7\n"), "");
    ASSERT_EQ(clocked->deltas.size(), 8u);       // frames 0..7
    EXPECT_FLOAT_EQ(clocked->deltas[5], 0.1f);   // frame 5 began before the write
    EXPECT_FLOAT_EQ(clocked->deltas[6], 0.05f);  // the first scaled frame
    // Five frames of 0.1 s after frame 0 make 0.5 s, and frames 6 and 7 add 0.05 s each, which
    // gives 0.6.
    EXPECT_NEAR(runtime.clock().time(), 0.6, 1e-12);
}

TEST_F(Verbs, FrameTimeMakesTheFrameAtItsTimeLongAndTheClockGoesOnFromThere) {
    // Frame 9 is at 0.9 s; frame 10 lasts 0.5 s, so it is at 1.4 s and a
    // line due at 1.2 s acts in it too.
    EXPECT_EQ(play("at 1 frametime 0.5\nat 1.2 set Pad#Clocked.mark 1\nend 1.6\n"), "");
    // The times run 0.9, 1.4, 1.5, 1.6 for frames 9 to 12. Without the long frame, 1.6 s would be
    // frame 16 and there would be 17 entries.
    ASSERT_EQ(clocked->times.size(), 13u);  // frames 0..12: 1.6 s is frame 12
    EXPECT_DOUBLE_EQ(clocked->times[9], 0.9);
    EXPECT_NEAR(clocked->times[10], 1.4, 1e-12);
    EXPECT_NEAR(clocked->times[11], 1.5, 1e-12);
    EXPECT_FLOAT_EQ(clocked->deltas[10], 0.5f);
    // The long frame time holds for one frame only; the next one is back to a tenth of a second.
    EXPECT_FLOAT_EQ(clocked->deltas[11], 0.1f);
    // The line due at 1.2 s is too late for frame 9 at 0.9 s, so it acts in the first frame that
    // reaches its time, frame 10 at 1.4 s.
    EXPECT_EQ(clocked->marked_in, 10u);
}

TEST_F(Verbs, FramesByNumberAndByTimeActInFileOrderWithinAFrame) {
    // At 10 fps, 0.3 s is frame 3, so all three lines fall into one frame. The mark becomes 2,
    // then 3, and the expectation that follows reads 3.
    EXPECT_EQ(play("at frame 3 set Pad#Clocked.mark 2\nat 0.3 set Pad#Clocked.mark 3\n"
                   "at frame 3 expect field Pad#Clocked.mark == 3\nend 0.4\n"),
              "");
    // Frame 3's own update saw the mark, so script lines act before the updates of their frame.
    EXPECT_EQ(clocked->marked_in, 3u);
}

TEST_F(Verbs, CallRecordsWhatTheOperationReturned) {
    const std::string failures = play(R"(at 0 expect returned null
at 0.1 call Pad#Clocked.Next
at 0.1 call Pad#Clocked.Next
at 0.1 expect returned 2
at 0.2 call Pad#Clocked.Ready
at 0.2 expect returned true
at 0.3 call Pad#Clocked.Half
at 0.3 expect returned 0.5
at 0.4 call Pad#Clocked.Name
at 0.4 expect returned "clocked"
at 0.5 call Pad#Probe.Poke
at 0.5 expect returned null
at 0.5 expect field Pad#Probe.hits == 1
at 0.6 call Pad#Clocked.Fail
at 0.6 expect returned null
at 0.6 expect log "error: Pad Clocked.Fail: refused on purpose" count 1
)");
    EXPECT_EQ(failures,
              "s.session:1: expected returned null, saw no call that returned\n"
              "s.session:15: expected returned null, saw no call that returned\n");
}

TEST_F(Verbs, MaterialsReadWhatTheRendererDrawsOwnCopyOrShared) {
    EXPECT_EQ(play(R"(at 0 expect material-of Pad#MeshRenderer[0] shared Blue
at 0.1 call Pad#Clocked.Tint
at 0.1 expect material-of Pad#MeshRenderer[0] own
at 0.1 expect material Pad#MeshRenderer[0]._Color ~ [1, 0, 0, 1] 0
at 0.1 expect material-asset Blue._Color ~ [0, 0, 1, 1] 0
)"),
              "");
    // A second play starts from a fresh Pad that nobody tinted, so slot 0 is still the shared
    // Blue. Slot 1 does not exist, and the message reports the count of materials instead of a
    // colour.
    EXPECT_EQ(play("at 0 expect material-of Pad#MeshRenderer[0] own\n"
                   "at 0 expect material Pad#MeshRenderer[1]._Color == 1\n"),
              "s.session:1: expected material-of Pad#MeshRenderer[0] own, saw shared Blue\n"
              "s.session:2: expected material Pad#MeshRenderer[1]._Color == 1, saw it draws 1 "
              "materials\n");
}

TEST_F(Verbs, RoutinesCountWhatIsStillRunning) {
    // Deactivating Pad ends the routine within the same frame, as the expectation at 0.1 s shows,
    // and activating it starts a new one through on_enable().
    EXPECT_EQ(play("at 0 expect routines Pad#Clocked 1\nat 0.1 deactivate Pad\n"
                   "at 0.1 expect routines Pad#Clocked 0\nat 0.2 activate Pad\n"
                   "at 0.2 expect routines Pad#Clocked 1\n"),
              "");
}

TEST_F(Verbs, SetResolvesReferencesWhenAppliedAndFailsTheRunWhenTheyAreNotThere) {
    EXPECT_EQ(
        play("at 0.1 set Pad#Probe.target {\"object\": \"Pad\"}\n"
             "at 0.1 set Pad#Probe.image {\"component\": \"Pad#Image\"}\n"
             "at 0.1 set Pad#Probe.targets [{\"object\": \"Pad\"}, null]\n"
             "at 0.1 set Pad#Probe.material {\"material\": \"Red\"}\n"
             "at 0.1 set Nowhere#Probe.count 1\n"
             "at 0.1 set Pad#Probe.mood \"Busy\"\n"
             "at 0.1 expect field Pad#Probe.target == {\"object\": \"Pad\"}\n"
             "at 0.1 expect field Pad#Probe.targets == [{\"object\": \"Pad\"}, null]\n"
             "at 0.1 expect field Pad#Probe.mood == \"Busy\"\n"
             "at 0.2 expect errors 1\n"),
        "s.session:2: cannot set Pad#Probe.image: \"Pad\" has no Image (it has: "
        "MeshRenderer Clocked Probe)\n"
        "s.session:4: cannot set Pad#Probe.material: expected the name of a material of the build, "
        "found \"Red\"\n"
        "s.session:5: cannot set Nowhere#Probe.count: no object \"Nowhere\" at the scene "
        "root\n");
    // One for each of the three failure lines above; refused sets are counted apart from logged
    // errors.
    EXPECT_EQ(result.refused_inputs, 3u);
    // Frame 0's update ran before the target was set; from frame 1 on it is.
    EXPECT_EQ(result.errors, 1u);
}

struct BadPoke {
    const char* name;
    const char* script;
    const char* message;
    int line = 1;
};

class PokeRefused : public ::testing::TestWithParam<BadPoke> {};

TEST_P(PokeRefused, WhenTheScriptIsRead) {
    auto registry = probe::make_registry();
    const auto parsed = app::parse_session_script(GetParam().script);
    std::vector<app::ScriptError> errors = parsed.errors;
    // Validation runs only on a script that parsed, so each case shows the error of the stage that
    // catches it, and the two kinds never mix.
    if (errors.empty()) {
        // The list the `found` command is checked against. With only Target_A known, Target_B is
        // refused and Target_A is suggested.
        const std::vector<std::string> targets{"Target_A"};
        errors = app::validate_script(parsed.script, *registry, &targets);
    }
    // Exactly one error, so a single mistake must not cause follow-up errors. The ASSERT also
    // guards the index below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, GetParam().line);
    // The whole message is compared, so a change of wording in the parser or the checks must be
    // repeated in the table.
    EXPECT_EQ(errors[0].message, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, PokeRefused,
    ::testing::Values(
        BadPoke{"FloatGetsString", "at 0 set A#Probe.speed \"fast\"", "Probe.speed: expected a number, found the string \"fast\""},
        BadPoke{"IntGetsFraction", "at 0 set A#Probe.count 1.5", "Probe.count: expected an integer in the int32 range, found the number 1.5"},
        BadPoke{"IntTooLarge", "at 0 set A#Probe.count 4294967296", "Probe.count: expected an integer in the int32 range, found the integer 4294967296"},
        BadPoke{"ColourTooShort", "at 0 set A#Probe.tint [1, 1, 1]", "Probe.tint: expected a colour [r,g,b,a], found an array of 3 values"},
        BadPoke{"UnknownEnumName", "at 0 set A#Probe.mood \"Sad\"", "Probe.mood: expected one of the names of enum<Mood> (Calm, Busy), found \"Sad\""},
        BadPoke{"ListGetsOne", "at 0 set A#Probe.targets {\"object\": \"A\"}", "Probe.targets: expected a list (array) of object, found an object with key \"object\""},
        BadPoke{"ReferenceShape", "at 0 set A#Probe.target \"A\"", "Probe.target: expected an object reference {\"object\": \"path\"} or null, found the string \"A\""},
        BadPoke{"ListElementShape", "at 0 set A#Probe.targets [null, \"A\"]", "Probe.targets: element 1: expected an object reference {\"object\": \"path\"} or null, found the string \"A\""},
        BadPoke{"FloatOutOfRange", "at 0 set A#Probe.speed 1e300", "Probe.speed: expected a finite number within float range, found the number 1e+300"},
        BadPoke{"RotationOutOfRange", "at 0 set A#Probe.turn [0, 0, -1e300, 1]", "Probe.turn: expected a finite number within float range, found the number -1e+300"},
        BadPoke{"UnknownField", "at 0 set A#Probe.sped 1", "expected a field of Probe, found \"sped\", did you mean \"speed\"?"},
        BadPoke{"NotJson", "at 0 set A#Probe.speed fast", "expected a JSON value after \"A#Probe.speed\", found \"fast\": expected valid JSON, found an error at line 1, column 3: syntax error while parsing value - invalid literal; last read: 'fas'"},
        BadPoke{"UnknownOperation", "at 0 call A#Probe.poke", "expected a public operation of Probe, found \"poke\", did you mean \"Poke\"?"},
        BadPoke{"UnknownType", "at 0 enable A#Prob", "expected a registered component type, found \"Prob\", did you mean \"Probe\"?"},
        BadPoke{"UnknownTarget", "at 0 found Target_B", "expected a target of the build, found \"Target_B\", did you mean \"Target_A\"?"},
        BadPoke{"UnknownKey", "at 0 key spacebar down", "expected a key name the host knows (see docs/session-scripts.md), found \"spacebar\""},
        BadPoke{"NegativeTimeScale", "at 0 timescale -1", "expected a time scale of at least 0, found \"-1\""},
        BadPoke{"FrameTimeInFrameZero", "at frame 0 frametime 0.5", "frame 0 has no frame time: \"frametime\" is due in frame 1 or later"},
        BadPoke{"FramesBackwards", "at frame 5 click A\nat frame 4 click A", "frames must not go backwards: 4 comes after 5", 2},
        BadPoke{"MaterialNotARenderer", "at 0 expect material A#Probe[0]._Color == 1", "expected a renderer or RawImage type, found \"Probe\""},
        BadPoke{"MaterialSlot", "at 0 expect material A#MeshRenderer[x]._Color == 1", "expected a material slot from 0 to 1000, found \"x\""},
        BadPoke{"TransformPart", "at 0 expect transform A local size ~ 1 0", "expected position, rotation, euler or scale, found \"size\""},
        BadPoke{"NoTolerance", "at 0 expect field A#Probe.speed ~ 1", "expected \"~ VALUE TOLERANCE\", found \"1\""},
        BadPoke{"NoComparison", "at 0 expect camera A view", "expected \"at T expect camera PATH projection|view == VALUE\" or \"at T expect camera PATH projection|view ~ VALUE TOL\""},
        BadPoke{"CountOfUrl", "at 0 expect url \"u\" count -1", "expected a count of at least 0, found \"-1\""}),
    testing_support::CaseName{});
// clang-format on

}  // namespace
