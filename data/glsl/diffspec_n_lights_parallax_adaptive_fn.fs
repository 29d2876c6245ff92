// Glassy relief-mapped surface lit per pixel by GL lights 0 and 1, in linear
// fog, drawn with alpha blending: the alpha grows towards grazing angles
// (a Fresnel-like curve), so faces seen head-on let what is behind show.
// The height map (unit 1, white = high) is searched along the view ray in
// tangent space (relief.glsl) with adaptiveSteps layers per screen pixel
// the ray crosses (the lattice asks for one), the height map read
// extraLod / 80 levels coarser than the pixel's footprint. Colour (unit 0)
// and normal (unit 2) are read at the hit at the footprint's level, the
// colour's brightness doubling as the specular mask. Diffuse and specular
// colours come from the light state, the specular exponent from the fourth
// specular component; time makes the specular shimmer slightly. Back faces
// (the lattice is seen from inside) are lit as seen from their own side.
#version 120
#define RELIEF_TWO_LIGHTS
#include "relief.glsl"

void main()
{
    ReliefPixel pixel = beginReliefPixel();
    ReliefFootprint footprint = pixel.footprint;
    vec3 view = pixel.view;

    // adaptiveSteps layers per pixel the ray crosses, however many: a few
    // steps for the whole ray would skip the glass's ridges.
    vec2 uv = reliefHit(gl_TexCoord[0].st, view, float(maxReliefLayers), adaptiveSteps, extraLod * 0.0125, footprint);
    vec4 albedo = readAtFootprint(t_color, uv, footprint);
    vec3 normal = normalize(readAtFootprint(t_normal, uv, footprint).xyz * 2.0 - 1.0);
    float shimmer = 0.9 + 0.1 * sin(time * 6.0 + (uv.x + uv.y) * 40.0);
    float specularMask = (0.5 + dot(albedo.rgb, vec3(0.3333))) * shimmer;

    vec3 colour = lightContribution(0, pixel.toLight0, normal, view, albedo.rgb, specularMask)
                  + lightContribution(1, pixel.toLight1, normal, view, albedo.rgb, specularMask);
    float grazing = 1.0 - abs(dot(normal, view));
    float alpha = albedo.a * (0.3 + 0.7 * grazing * grazing * grazing);
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), alpha);
}
