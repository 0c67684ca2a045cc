#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// One triangle that covers the viewport, from the vertex number alone.
out vec2 vUv;

void main()
{
    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
