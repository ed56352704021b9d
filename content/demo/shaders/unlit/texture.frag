#version 300 es
// The main texture tinted by the main colour, unlit.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * _Color; }
