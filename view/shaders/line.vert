#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// Core profile drivers may refuse wide lines, so each line is a ribbon of two
// triangles of uWidth pixels on screen, reaching half a width beyond its ends
// so that the grid's corners close. On screen the ribbon is one pixel wider,
// and vAcross (pixels from the centre line) lets the fragment shader fade that
// fringe, so lines are smooth without multisampling. Widening here rather than
// in a geometry shader keeps software renderers' first frame quick.
layout(location = 0) in vec3 aFrom;
layout(location = 1) in vec3 aTo;
layout(location = 2) in vec2 aCorner; // x: 0 at aFrom, 1 at aTo; y: the side, +1 or -1

uniform mat4 uViewProj;
uniform vec2 uViewport; // device pixels
uniform float uWidth;   // device pixels

out float vAcross;

void main()
{
    vec4 p0 = uViewProj * vec4(aFrom, 1.0);
    vec4 p1 = uViewProj * vec4(aTo, 1.0);
    // Cut the part behind the eye before dividing by w; the near plane clips the rest.
    const float eps = 1e-4;
    if (p0.w < eps && p1.w < eps) {
        vAcross = 0.0;
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0); // outside: the whole ribbon is clipped
        return;
    }
    if (p0.w < eps)
        p0 = mix(p0, p1, (eps - p0.w) / (p1.w - p0.w));
    else if (p1.w < eps)
        p1 = mix(p1, p0, (eps - p1.w) / (p0.w - p1.w));

    vec2 s0 = p0.xy / p0.w * uViewport * 0.5;
    vec2 s1 = p1.xy / p1.w * uViewport * 0.5;
    vec2 dir = s1 - s0;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(1.0, 0.0);
    float halfWidth = uWidth * 0.5 + 0.5;
    vec2 side = vec2(-dir.y, dir.x) * halfWidth;
    vec2 along = dir * (uWidth * 0.5);
    vec2 toNdc = 2.0 / uViewport;

    bool atFrom = aCorner.x < 0.5;
    vec4 p = atFrom ? p0 : p1;
    vec2 offset = (atFrom ? -along : along) + (aCorner.y > 0.0 ? side : -side);
    vAcross = aCorner.y > 0.0 ? halfWidth : -halfWidth;
    gl_Position = vec4(p.xy + offset * toNdc * p.w, p.zw);
}
