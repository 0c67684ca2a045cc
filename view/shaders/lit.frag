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
flat in float vSymbol;

uniform vec3 uLight;
uniform bool uEdges;
uniform bool uSymbols;
uniform float uHalfSize; // half a cube's width in mesh units
// Each symbol's signed distance over a face (layer = symbol), stored as 0.5 - distance.
uniform sampler2DArray uSymbolAtlas;

out vec4 fragColor;

void main()
{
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
            float d = 0.5 - textureLod(uSymbolAtlas, vec3(uv * 0.5 + 0.5, vSymbol), 0.0).r;
            float cover = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
            float light = dot(vColor.rgb, vec3(0.299, 0.587, 0.114));
            vec3 ink = light > 0.45 ? vec3(0.0) : vec3(1.0);
            rgb = mix(rgb, ink, 0.8 * cover);
        }
    }
    fragColor = vec4(rgb, vColor.a);
}
