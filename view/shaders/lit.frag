#version 330 core
// The material is emission dominant: emission, plus the scene ambient 0.2
// times the material ambient 0.2, plus the light's diffuse 0.3 times the
// material diffuse 0.8 on faces turned to the point light. No specular.
in vec3 vWorld;
in vec3 vNormal;
flat in vec4 vColor;
flat in float vId;

uniform vec3 uLight;
uniform bool uPick;

out vec4 fragColor;

void main()
{
    if (uPick) {
        fragColor = vec4(vId / 255.0, 0.0, 0.0, 1.0);
        return;
    }
    float lambert = max(dot(normalize(vNormal), normalize(uLight - vWorld)), 0.0);
    vec3 rgb = vColor.rgb + vec3(0.2 * 0.2) + vec3(0.3 * 0.8) * lambert;
    fragColor = vec4(min(rgb, vec3(1.0)), vColor.a);
}
