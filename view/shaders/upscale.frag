#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// A frame drawn at a whole fraction of the viewer's size, scaled up to it.
uniform sampler2D uFrame;

in vec2 vUv;
out vec4 fragColor;

void main()
{
    fragColor = texture(uFrame, vUv);
}
