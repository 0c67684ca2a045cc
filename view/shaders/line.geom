#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// Core profile drivers may refuse wide lines, so each line becomes a quad of
// uWidth pixels on screen, reaching half a width beyond its ends so that the
// grid's corners close. On screen the quad is one pixel wider, and vAcross
// (pixels from the centre line) lets the fragment shader fade that fringe, so
// lines are smooth without multisampling.
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;

uniform vec2 uViewport; // device pixels
uniform float uWidth;   // device pixels
uniform bool uPick;

out float vAcross;

void main()
{
    vec4 p0 = gl_in[0].gl_Position;
    vec4 p1 = gl_in[1].gl_Position;
    // Cut the part behind the eye before dividing by w; the near plane clips the rest.
    const float eps = 1e-4;
    if (p0.w < eps && p1.w < eps)
        return;
    if (p0.w < eps)
        p0 = mix(p0, p1, (eps - p0.w) / (p1.w - p0.w));
    else if (p1.w < eps)
        p1 = mix(p1, p0, (eps - p1.w) / (p0.w - p1.w));

    vec2 s0 = p0.xy / p0.w * uViewport * 0.5;
    vec2 s1 = p1.xy / p1.w * uViewport * 0.5;
    vec2 dir = s1 - s0;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(1.0, 0.0);
    float halfWidth = uPick ? uWidth * 0.5 : uWidth * 0.5 + 0.5;
    vec2 side = vec2(-dir.y, dir.x) * halfWidth;
    vec2 along = dir * (uWidth * 0.5);
    vec2 toNdc = 2.0 / uViewport;

    vAcross = halfWidth; gl_Position = vec4(p0.xy + (-along + side) * toNdc * p0.w, p0.zw); EmitVertex();
    vAcross = -halfWidth; gl_Position = vec4(p0.xy + (-along - side) * toNdc * p0.w, p0.zw); EmitVertex();
    vAcross = halfWidth; gl_Position = vec4(p1.xy + (along + side) * toNdc * p1.w, p1.zw); EmitVertex();
    vAcross = -halfWidth; gl_Position = vec4(p1.xy + (along - side) * toNdc * p1.w, p1.zw); EmitVertex();
    EndPrimitive();
}
