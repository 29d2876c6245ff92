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
#extension GL_ARB_shader_texture_lod : require

uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform sampler2D t_occlusion;
uniform sampler2D t_specular;
uniform float parallaxHeight;
uniform float adaptiveSteps;
uniform float extraLod;
uniform float time;

varying vec3 viewDir;
varying vec3 lightDir0;
varying vec3 lightDir1;
varying float eyeDepth;

#include "relief.glsl"

void main()
{
    ReliefFootprint footprint = reliefFootprint(gl_TexCoord[0].st);
    float side = gl_FrontFacing ? 1.0 : -1.0;
    vec3 view = normalize(viewDir * vec3(1.0, 1.0, side));
    vec3 toLight0 = lightDir0 * vec3(1.0, 1.0, side);
    vec3 toLight1 = lightDir1 * vec3(1.0, 1.0, side);

    float layers = clamp(adaptiveSteps * mix(2.0, 6.0, 1.0 - view.z), 2.0, 48.0);
    vec2 uv = reliefHit(gl_TexCoord[0].st, view, layers, 1.0, extraLod * 0.0125, footprint);
    vec4 albedo = readAtFootprint(t_color, uv, footprint);
    vec3 normal = normalize(readAtFootprint(t_normal, uv, footprint).xyz * 2.0 - 1.0);
    float occlusion = mix(1.0, dot(readAtFootprint(t_occlusion, uv, footprint).rgb, vec3(0.3333)), 0.6);
    float shimmer = 0.9 + 0.1 * sin(time * 6.0 + (uv.x + uv.y) * 40.0);
    float specularMask = dot(readAtFootprint(t_specular, uv, footprint).rgb, vec3(0.3333)) * shimmer;

    vec3 colour = (lightContribution(0, toLight0, normal, view, albedo.rgb, specularMask)
                   + lightContribution(1, toLight1, normal, view, albedo.rgb, specularMask)) * occlusion;
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), albedo.a);
}
