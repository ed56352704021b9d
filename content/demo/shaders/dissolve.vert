#version 300 es
// Object space to clip space; the renderer sets u_ObjectToClip.
uniform mat4 u_ObjectToClip;
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ObjectToClip * vec4(a_Position, 1.0);
}
