// Relief-mapped surface lit per pixel by GL lights 0 and 1, in linear fog.
// The height map (unit 1, white = high) is searched along the view ray in
// tangent space (relief.glsl): one layer per screen pixel the ray crosses,
// at most a count that grows with adaptiveSteps and with the grazing angle,
// the height map read extraLod / 80 levels coarser than the pixel's
// footprint, then the hit refined to half a pixel. Colour (unit 0), normal
// (unit 2), occlusion (unit 3) and specular mask (unit 4) are read at the
// hit at the footprint's level. Diffuse and specular colours come from the
// light state, the specular exponent from the fourth specular component;
// time makes the specular shimmer slightly. Back faces are lit as seen from
// their own side.
#version 120
#define RELIEF_TWO_LIGHTS
#include "relief.glsl"

uniform sampler2D t_occlusion;
uniform sampler2D t_specular;

void main()
{
    ReliefPixel pixel = beginReliefPixel();
    ReliefFootprint footprint = pixel.footprint;
    vec3 view = pixel.view;

    float layers = clamp(adaptiveSteps * mix(2.0, 6.0, 1.0 - view.z), 2.0, 48.0);
    vec2 uv = reliefHit(gl_TexCoord[0].st, view, layers, 1.0, extraLod * 0.0125, footprint);
    vec4 albedo = readAtFootprint(t_color, uv, footprint);
    vec3 normal = normalize(readAtFootprint(t_normal, uv, footprint).xyz * 2.0 - 1.0);
    float occlusion = mix(1.0, dot(readAtFootprint(t_occlusion, uv, footprint).rgb, vec3(0.3333)), 0.6);
    float shimmer = 0.9 + 0.1 * sin(time * 6.0 + (uv.x + uv.y) * 40.0);
    float specularMask = dot(readAtFootprint(t_specular, uv, footprint).rgb, vec3(0.3333)) * shimmer;

    vec3 colour = (lightContribution(0, pixel.toLight0, normal, view, albedo.rgb, specularMask)
                   + lightContribution(1, pixel.toLight1, normal, view, albedo.rgb, specularMask)) * occlusion;
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), albedo.a);
}
