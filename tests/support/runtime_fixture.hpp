#pragma once
// A runtime on the fixed 60 fps clock with one scene built by the test.

#include <functional>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/runtime.hpp"

namespace testing_support {

class RuntimeFixture {
public:
    explicit RuntimeFixture(double fps = 60.0, const host::TypeRegistry* registry = nullptr)
        : runtime(host::RuntimeOptions{1.0 / fps, 1, false, registry}) {
        runtime.log().capture(100000);
    }

    // Builds scene 0 (and further scenes) and loads scene 0 before frame 0.
    void load(std::function<void(host::Scene&)> build,
              std::vector<std::function<void(host::Scene&)>> more = {}) {
        std::vector<host::SceneEntry> entries{{"scene0", std::move(build)}};
        for (std::size_t i = 0; i < more.size(); ++i)
            entries.push_back({"scene" + std::to_string(i + 1), std::move(more[i])});
        runtime.scenes().set_build(std::move(entries));
        runtime.begin(0);
    }

    // Names the reference fields of `c` as the scene loader does, so failure
    // lines read as in an authored run. Call after the fields are filled.
    template <class T>
    T& named(T& c) const {
        if (const host::TypeRegistry* registry = runtime.registry())
            if (const host::TypeInfo* t = registry->find_of(c))
                for (const host::FieldInfo& f : t->fields)
                    f.label(f.address(c));
        return c;
    }

    host::Scene& scene() { return *runtime.scenes().active(); }
    host::Object& at(const std::string& path) {
        host::Object* o = scene().find(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            runtime.step();
    }
    std::uint64_t frame() const { return runtime.clock().frame(); }
    std::size_t log_count(const std::string& text) const { return runtime_log().count(text); }
    const host::Log& runtime_log() const { return runtime.log(); }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& l : runtime_log().captured())
            if (l.level == host::LogLevel::Error) out.push_back(l.text);
        return out;
    }

    host::Runtime runtime;
};

}  // namespace testing_support
