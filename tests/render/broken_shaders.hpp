#pragma once
// A content folder's worth of shaders, one good and several broken, for the
// renderer's run-time handling and for `arprint check`.

#include <filesystem>
#include <fstream>

#include "tests/scenefile/temp_content.hpp"

namespace render_testing {

constexpr const char* kVertex = R"(#version 300 es
uniform mat4 u_ObjectToClip;
layout(location = 0) in vec3 a_Position;
out vec2 v_UV;
void main() { v_UV = vec2(0.0); gl_Position = u_ObjectToClip * vec4(a_Position, 1.0); }
)";
constexpr const char* kGoodFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = _Color; }
)";

// A content folder with one good shader and several broken ones.
inline void write_shaders(const probe::TempContent& c) {
    c.write("shaders/good.vert", kVertex);
    c.write("shaders/good.frag", kGoodFragment);
    c.write("shaders/syntax.vert", kVertex);
    c.write("shaders/syntax.frag", "#version 300 es\nvoid main() { this is not glsl }\n");
    c.write("shaders/nolink.vert", kVertex);
    c.write("shaders/nolink.frag",
            "#version 300 es\nprecision mediump float;\nin vec3 v_UV;\nout vec4 o;\n"
            "void main() { o = vec4(v_UV, 1.0); }\n");
    c.write("shaders/oldglsl.vert", "#version 100\nvoid main() {}\n");
    c.write("shaders/oldglsl.frag", kGoodFragment);
    c.write("shaders/novert.frag", kGoodFragment);
    // A symlink out of the content folder is not followed.
    std::ofstream(c.outside() / "outside.vert") << kVertex;
    std::filesystem::create_symlink(c.outside() / "outside.vert", c.dir() / "shaders/escape.vert");
    c.write("shaders/escape.frag", kGoodFragment);
}

}  // namespace render_testing
