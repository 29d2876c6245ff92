// Relief-mapped surface lit per pixel by GL light 0, scaled by brimul, in
// linear fog. The height map (unit 1, white = high) is searched along the
// view ray in tangent space (relief.glsl) with one layer per screen pixel
// the ray crosses, the height map read one level coarser than the pixel's
// footprint. Colour (unit 0) and normal (unit 2) are read at the hit at the
// footprint's level, the colour's brightness doubling as the specular mask.
// Diffuse and specular colours come from the light state, the specular
// exponent from the fourth specular component. Back faces are lit as seen
// from their own side.
#version 120
#include "relief.glsl"

uniform float brimul;

void main()
{
    ReliefPixel pixel = beginReliefPixel();
    ReliefFootprint footprint = pixel.footprint;
    vec3 view = pixel.view;

    // One layer per pixel the ray crosses, however many: the field's far,
    // grazing rows cross dozens.
    vec2 uv = reliefHit(gl_TexCoord[0].st, view, float(maxReliefLayers), 1.0, 1.0, footprint);
    vec4 albedo = readAtFootprint(t_color, uv, footprint);
    vec3 normal = normalize(readAtFootprint(t_normal, uv, footprint).xyz * 2.0 - 1.0);
    float specularMask = 0.5 + dot(albedo.rgb, vec3(0.3333));

    vec3 colour = lightContribution(0, pixel.toLight0, normal, view, albedo.rgb, specularMask) * brimul;
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), albedo.a);
}
