#pragma once
// Plays a session script against a runtime at 10 fps whose one scene the
// test builds, with the probe component types registered:
//   load_script("at 0.1 click Button\nend 0.2\n");
//   EXPECT_EQ(run([](host::Scene& s) { ... }), "");

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/session/session_player.hpp"
#include "app/session/trace_writer.hpp"
#include "host/host.hpp"
#include "scenefile/probe.hpp"

namespace testing_support {

class SessionPlay : public ::testing::Test {
protected:
    // Parses `text`, which the test expects to be a valid script.
    void load_script(const std::string& text) {
        const auto parsed = app::parse_session_script(text);
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front().message;
        script = parsed.script;
    }

    // Plays the loaded script on scene "main" made by `build`; returns the
    // failure lines.
    std::string run(host::SceneBuilder build, app::TraceWriter* trace = nullptr) {
        runtime.scenes().set_build({{"main", std::move(build)}});
        std::ostringstream failures;
        app::SessionPlayer player(runtime, *registry, script, "s.session", failures);
        if (trace != nullptr) player.add_listener(*trace);
        result = player.run();
        return failures.str();
    }

    std::unique_ptr<host::TypeRegistry> registry = probe::make_registry();
    host::Runtime runtime{host::RuntimeOptions{1.0 / 10.0, 1, false, registry.get()}};
    app::SessionScript script;
    app::SessionPlayer::Result result;
};

}  // namespace testing_support
