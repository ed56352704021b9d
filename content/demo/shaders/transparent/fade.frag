#version 300 es
// Main texture × main colour with its alpha; use a render queue above
// 2500 so it is blended over what is behind.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_UV;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * _Color; }
