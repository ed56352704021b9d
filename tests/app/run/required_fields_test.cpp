// The references each component type always uses, as `check` warns about
// them: one row per type, every type with such references listed.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/run/all_components.hpp"
#include "host/host.hpp"

namespace {

// Registers the app's components in a fresh registry, gathers the names of the fields flagged as
// required under their type's name, and compares the whole map with a written-out table. The
// comparison works both ways: a flag that is added, dropped or renamed fails until the table is
// changed with it.
TEST(RequiredFields, EachTypeMarksTheReferencesItAlwaysUses) {
    // clang-format off
    const std::map<std::string, std::vector<std::string>> expected = {
        {"LostFound",       {"myObject", "myButtonInfo", "PanelInfo_SCAN"}},
        {"MainUIManager",   {"SoundOnIMG", "SoundOffIMG"}},
        {"ImageCicle2",     {"Logo"}},
        {"ImageSicle",      {"Logo"}},
        {"EffectGlitchAR",  {"AR_Cam"}},
        {"OnOffCamGlitch",  {"Cam"}},
        {"ActiveManager",   {"OnePart", "BlackScreen", "Borders", "Info", "Black_Glitch"}},
        {"RocketTimer",     {"Rocket1", "Rocket2"}},
        {"SoundSource",     {"clip"}},
        {"CloudTimer",      {"Cloud", "MatCloud", "TP"}},
        {"TextManager",     {"Txt1", "Line1", "Line2", "Txt2", "Txt22", "Line11", "Line22", "Txt3",
                             "Line111", "Line222"}},
        {"TypeText",        {"textUI"}},
        {"RefreshMove",     {"Text1", "Text2"}},
        {"OnOff",           {"Part1", "Part2"}},
        {"PahPahPah",       {"Pah"}},
        {"OnDestroyMe",     {"ObjMe"}},
        {"RawCircle",       {"BlackPhone_Image", "WhiteFON", "POLOSKI"}},
        {"ChangeMe",        {"txt"}},
        {"ChangeMe2",       {"txt"}},
        {"ColorFadePlus",   {"Mat1", "Mat2"}},
        {"Mate",            {"mat1", "mat2", "mat3"}},
        {"GlitchEffect",    {"Img1", "Img2"}},
        {"ChangeColorVE",   {"Ramka", "Txt"}},
        {"TouchController", {"MUpDown", "CubeMax", "CubeMin"}},
    };
    // clang-format on
    host::TypeRegistry registry;
    app::register_all_components(registry);
    // A type gets an entry only when its first required field is found, so types without any must
    // be left out of the table rather than listed with an empty list.
    std::map<std::string, std::vector<std::string>> marked;
    for (const auto& type : registry.types())
        for (const host::FieldInfo& f : type->fields)
            if (f.required) marked[type->name].push_back(f.name);
    // The order in which types are registered doesn't matter, as the map sorts them, but fields
    // must be listed in the order the type holds them: Rocket2 before Rocket1 would fail.
    EXPECT_EQ(marked, expected);
}

}  // namespace
