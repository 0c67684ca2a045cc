#version 330 core
// SPDX-License-Identifier: GPL-3.0-or-later
// The material is emission dominant: emission, plus the scene ambient 0.2
// times the material ambient 0.2, plus the light's diffuse 0.3 times the
// material diffuse 0.8 on faces turned to the point light. No specular.
// Cubes darken towards their edges, so that each stands out from the
// background and from its neighbours; with symbols on, each face carries the
// symbol of its colour, dark on light colours and light on dark ones.
in vec3 vWorld;
in vec3 vNormal;
in vec3 vLocal;
flat in vec4 vColor;
flat in float vId;
flat in float vSymbol;

uniform vec3 uLight;
uniform bool uPick;
uniform bool uEdges;
uniform bool uSymbols;
uniform float uHalfSize; // half a cube's width in mesh units

out vec4 fragColor;

float Box(vec2 p, vec2 size)
{
    vec2 d = abs(p) - size;
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0);
}

float Triangle(vec2 p, float r)
{
    const float k = sqrt(3.0);
    p.x = abs(p.x) - r;
    p.y = p.y + r / k;
    if (p.x + k * p.y > 0.0)
        p = vec2(p.x - k * p.y, -k * p.x - p.y) / 2.0;
    p.x -= clamp(p.x, -2.0 * r, 0.0);
    return -length(p) * sign(p.y);
}

// Signed distance to symbol s on a face spanning -1..1 (negative inside).
float Symbol(int s, vec2 p)
{
    const float r2 = 0.70710678;
    vec2 q = vec2(p.x + p.y, p.y - p.x) * r2; // turned by 45 degrees
    switch (s) {
    case 0: return length(p) - 0.45;                                   // disc
    case 1: return abs(length(p) - 0.4) - 0.1;                         // ring
    case 2: return Box(p, vec2(0.38));                                 // square
    case 3: return Box(q, vec2(0.36));                                 // diamond
    case 4: return min(Box(p, vec2(0.55, 0.13)), Box(p, vec2(0.13, 0.55))); // plus
    case 5: return min(Box(q, vec2(0.6, 0.12)), Box(q, vec2(0.12, 0.6)));   // cross
    case 6: return Triangle(vec2(p.x, p.y + 0.08), 0.5);               // triangle, point up
    case 7: return Triangle(vec2(p.x, 0.08 - p.y), 0.5);               // triangle, point down
    case 8: return Box(p, vec2(0.6, 0.14));                            // bar across
    case 9: return Box(p, vec2(0.14, 0.6));                            // bar upright
    case 10: return min(length(p - vec2(0.3, 0.0)), length(p + vec2(0.3, 0.0))) - 0.2; // two dots
    case 11: return abs(Box(p, vec2(0.36))) - 0.09;                    // frame
    case 12: {                                                         // four dots
        vec2 a = abs(p) - vec2(0.32);
        return length(a) - 0.17;
    }
    }
    return 1.0;
}

void main()
{
    if (uPick) {
        fragColor = vec4(vId / 255.0, 0.0, 0.0, 1.0);
        return;
    }
    float lambert = max(dot(normalize(vNormal), normalize(uLight - vWorld)), 0.0);
    vec3 rgb = min(vColor.rgb + vec3(0.2 * 0.2) + vec3(0.3 * 0.8) * lambert, vec3(1.0));
    if (uEdges) {
        // Face coordinates -1..1 across the two axes the face spans.
        vec3 n = abs(vNormal);
        // On the top face "up" points away from the viewer of the start view.
        vec2 uv = (n.x > 0.5 ? vLocal.zy : n.y > 0.5 ? vec2(vLocal.x, -vLocal.z) : vLocal.xy) / uHalfSize;
        float edge = max(abs(uv.x), abs(uv.y));
        float w = max(fwidth(edge), 1e-4);
        rgb *= 1.0 - 0.45 * smoothstep(0.86 - w, 0.86 + w, edge);
        if (uSymbols && vSymbol >= 0.0) {
            float d = Symbol(int(vSymbol + 0.5), uv);
            float cover = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
            float light = dot(vColor.rgb, vec3(0.299, 0.587, 0.114));
            vec3 ink = light > 0.45 ? vec3(0.0) : vec3(1.0);
            rgb = mix(rgb, ink, 0.8 * cover);
        }
    }
    fragColor = vec4(rgb, vColor.a);
}
