#version 300 es
// "_DissolveAmount" 0 is whole, 1 is gone. A texel is cut where the noise
// value (red of _NoiseTex) is below the amount; within _EdgeWidth above the
// cut it shows _EdgeColor, the burning rim.
precision highp float;
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform vec4 _Color;
uniform vec4 _EdgeColor;
uniform float _EdgeWidth;
uniform float _DissolveAmount;
in vec2 v_UV;
out vec4 o_Color;
void main() {
    float amount = clamp(_DissolveAmount, 0.0, 1.0);
    if (amount >= 1.0) discard;
    float noise = texture(_NoiseTex, v_UV).r;
    if (amount > 0.0 && noise < amount) discard;
    vec4 base = texture(_MainTex, v_UV) * _Color;
    o_Color = (amount > 0.0 && noise < amount + _EdgeWidth) ? _EdgeColor : base;
}
