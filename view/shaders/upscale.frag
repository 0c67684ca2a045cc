#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// A frame drawn at a reduced size, filtered up to the viewer's.
uniform sampler2D uFrame;

in vec2 vUv;
out vec4 fragColor;

void main()
{
    fragColor = texture(uFrame, vUv);
}
