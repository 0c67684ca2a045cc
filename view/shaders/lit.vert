#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// Cubes and the arrow: one mesh drawn once per instance at its own place.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aOffset;
layout(location = 3) in vec4 aColor; // emission rgb, alpha
layout(location = 4) in float aSymbol; // -1: none
layout(location = 5) in float aSize; // 1 but while a removed cube shrinks away

uniform mat4 uViewProj;
uniform vec3 uScale; // the mesh's size: 1 but for the flat target mark

out vec3 vWorld;
out vec3 vNormal;
out vec3 vLocal;
flat out vec4 vColor;
flat out float vSymbol;

void main()
{
    vWorld = aPos * uScale * aSize + aOffset;
    vNormal = aNormal;
    vLocal = aPos;
    vSymbol = aSymbol;
    vColor = aColor;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
}
