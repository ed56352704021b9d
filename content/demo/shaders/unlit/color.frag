#version 300 es
// The main colour, unlit. Channels reach the shader unclamped; the
// framebuffer clamps what it stores.
precision highp float;
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = _Color; }
