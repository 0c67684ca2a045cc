#version 330 core
// Wall lines are unlit.
uniform vec3 uColor;
uniform float uId;
uniform bool uPick;

out vec4 fragColor;

void main()
{
    fragColor = uPick ? vec4(uId / 255.0, 0.0, 0.0, 1.0) : vec4(uColor, 1.0);
}
