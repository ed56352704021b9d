#pragma once
// The renderer's own passes (camera image, UI, labels, glitch). Material
// shaders are content; these belong to the renderer and change with it.

namespace render::builtin {

// A unit quad (0..1) placed by u_ObjectToClip; uv passed through.
inline constexpr const char* kQuadVertex = R"(#version 300 es
uniform mat4 u_ObjectToClip;
uniform vec4 u_UvRect;  // offset.xy, scale.zw
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
void main() {
    v_UV = u_UvRect.xy + a_UV * u_UvRect.zw;
    gl_Position = u_ObjectToClip * vec4(a_Position, 1.0);
}
)";

// The camera image, already in the texture; no colour change.
inline constexpr const char* kBackgroundFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_Image;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = vec4(texture(u_Image, v_UV).rgb, 1.0); }
)";

// A UI image: sprite × colour, cut by the fill. Methods: 0 horizontal (from
// the left), 1 vertical (from the bottom), 2 radial 90 (about the bottom-left
// corner, from the left edge clockwise to the bottom edge), 3 radial 180
// (about the bottom centre, from the left clockwise over the top), 4 radial
// 360 (about the centre, from the top clockwise).
inline constexpr const char* kImageFragment = R"(#version 300 es
precision highp float;
uniform sampler2D u_Sprite;
uniform vec4 u_Tint;
uniform float u_Fill;
uniform int u_FillMethod;
in vec2 v_UV;
out vec4 o_Color;
const float PI = 3.14159265358979;
float progress(vec2 uv) {
    if (u_FillMethod == 0) return uv.x;
    if (u_FillMethod == 1) return uv.y;
    if (u_FillMethod == 2) return atan(uv.x, uv.y) / (0.5 * PI);
    if (u_FillMethod == 3) { vec2 p = uv - vec2(0.5, 0.0); return atan(p.y, -p.x) / PI; }
    vec2 p = uv - vec2(0.5);
    float a = atan(p.x, p.y);
    if (a < 0.0) a += 2.0 * PI;
    return a / (2.0 * PI);
}
void main() {
    if (u_Fill <= 0.0 || (u_Fill < 1.0 && progress(v_UV) > u_Fill)) discard;
    o_Color = texture(u_Sprite, v_UV) * u_Tint;
}
)";

// Labels: glyph coverage from the atlas's red channel as alpha.
inline constexpr const char* kTextVertex = R"(#version 300 es
uniform vec2 u_Viewport;
layout(location = 0) in vec2 a_Pixel;
layout(location = 1) in vec2 a_Atlas;
out vec2 v_UV;
void main() {
    v_UV = a_Atlas;
    gl_Position = vec4(a_Pixel / u_Viewport * 2.0 - 1.0, 0.0, 1.0);
}
)";
inline constexpr const char* kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D u_Atlas;
uniform vec4 u_Tint;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = vec4(u_Tint.rgb, u_Tint.a * texture(u_Atlas, v_UV).r); }
)";

// The camera glitch: scan-line jitter, vertical jump, horizontal shake and
// colour drift. Every random value is an integer hash of the frame number
// (and the row), so a frame looks the same on every run.
inline constexpr const char* kGlitchFragment = R"(#version 300 es
precision highp float;
precision highp int;
uniform sampler2D u_Picture;
uniform uint u_Frame;
uniform float u_ScanLineJitter;
uniform float u_VerticalJump;
uniform float u_HorizontalShake;
uniform float u_ColorDrift;
uniform vec2 u_Viewport;
in vec2 v_UV;
out vec4 o_Color;
float hash(uint a, uint b) {
    uint x = a * 0x9E3779B9u ^ (b + 0x7F4A7C15u);
    x ^= x >> 16; x *= 0x85EBCA6Bu; x ^= x >> 13; x *= 0xC2B2AE35u; x ^= x >> 16;
    return float(x & 0xFFFFFFu) / 16777216.0;
}
void main() {
    float t = float(u_Frame) / 60.0;
    uint row = uint(v_UV.y * u_Viewport.y);
    float threshold = clamp(1.0 - u_ScanLineJitter * 1.2, 0.0, 1.0);
    float displacement = 0.002 + pow(u_ScanLineJitter, 3.0) * 0.05;
    float jitter = hash(row, u_Frame) * 2.0 - 1.0;
    jitter *= step(threshold, abs(jitter)) * displacement;
    float jump = fract(t * u_VerticalJump * 11.3);
    float v = fract(v_UV.y + jump * u_VerticalJump);
    float shake = (hash(u_Frame, 2u) - 0.5) * u_HorizontalShake * 0.2;
    float drift = sin(jump + t * 606.11) * u_ColorDrift * 0.04;
    vec4 a = texture(u_Picture, vec2(fract(v_UV.x + jitter + shake), v));
    vec4 b = texture(u_Picture, vec2(fract(v_UV.x + jitter + shake + drift), v));
    o_Color = vec4(a.r, b.g, a.b, 1.0);
}
)";

}  // namespace render::builtin
