#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// Wall lines are unlit; their outer half pixel fades out (smooth edges).
uniform vec3 uColor;
uniform float uWidth;

in float vAcross;
out vec4 fragColor;

void main()
{
    float coverage = clamp(uWidth * 0.5 + 0.5 - abs(vAcross), 0.0, 1.0);
    fragColor = vec4(uColor, coverage);
}
