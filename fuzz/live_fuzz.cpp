// The demo content running live, driven by the input as a program of byte
// pairs: frames, clicks on any button of the scene, found and lost, the
// held key, scene reloads and time-scale changes. Whatever the order, the
// runtime must neither crash nor leak nor hang.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/run/all_components.hpp"
#include "host/host.hpp"
#include "host/runtime.hpp"
#include "scenefile/content.hpp"

namespace {

struct Demo {
    host::TypeRegistry registry;
    std::unique_ptr<scenefile::Content> content;
    std::vector<std::string> targets;
    Demo() {
        app::register_all_components(registry);
        scenefile::Diagnostics diags;
        content = scenefile::read_content(ARPRINT_DEMO_CONTENT, diags);
        if (content == nullptr || !diags.empty()) __builtin_trap();  // the demo must load
        targets = content->target_names();
    }
};

// Bounds one input's run, so a fuzz case cannot take long.
constexpr int kMaxFrames = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Demo demo;
    host::Runtime runtime(host::RuntimeOptions{1.0 / 60.0, 7, false, &demo.registry});
    scenefile::install_content(*demo.content, demo.registry, runtime);
    runtime.begin(0);
    int frames = 0;
    const auto run = [&](int n) {
        for (int i = 0; i < n && frames < kMaxFrames; ++i, ++frames)
            runtime.step();
    };
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t arg = data[i + 1];
        host::Scene* scene = runtime.scenes().active();
        switch (data[i] % 8) {
            case 0:
                run(arg % 8 + 1);
                break;
            case 1:
                if (scene != nullptr) {
                    std::vector<host::Button*> buttons;
                    scene->find_components(buttons, false);
                    if (!buttons.empty()) buttons[arg % buttons.size()]->click();
                }
                break;
            case 2:
            case 3:
                if (!demo.targets.empty())
                    runtime.ar().set_in_view(demo.targets[arg % demo.targets.size()],
                                             data[i] % 8 == 2);
                break;
            case 4:
                runtime.input().set_key("space", (arg & 1) != 0);
                break;
            case 5:
                runtime.scenes().load(arg % 3);  // 2 is not in the build: refused
                break;
            case 6:
                runtime.clock().set_time_scale(static_cast<float>(arg) / 16.0f);
                break;
            default:
                run(arg * 4);
                break;
        }
    }
    run(2);
    return 0;
}
