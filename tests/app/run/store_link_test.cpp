// A build without a store base gives a store link without a host: the
// host refuses it, and the log names the object and component that asked.

#include <gtest/gtest.h>

#include "app/run/all_components.hpp"
#include "shell/menu_controller.hpp"
#include "support/runtime_fixture.hpp"

namespace {

TEST(StoreLink, WithoutAStoreBaseIsRefusedAndLoggedAgainstTheAsker) {
    host::TypeRegistry registry;
    app::register_all_components(registry);
    testing_support::RuntimeFixture f(60.0, &registry);
    shell::MainUIManager* ui = nullptr;
    f.load([&](host::Scene& s) {
        ui = &s.create_root("Canvas").add_component<shell::MainUIManager>();
    });
    f.runtime.application() = {"com.arprint.demo", ""};
    EXPECT_TRUE(host::call_operation(*ui, "RateUs"));
    EXPECT_TRUE(f.runtime.urls().opened().empty());
    EXPECT_EQ(f.errors(), (std::vector<std::string>{
                              "error: Canvas MainUIManager.RateUs: open_url refused: the address "
                              "has no scheme (such as \"https:\" or \"mailto:\")"}));
}

}  // namespace
