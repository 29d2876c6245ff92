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
#extension GL_ARB_shader_texture_lod : require

uniform sampler2D t_color;
uniform sampler2D t_disp;
uniform sampler2D t_normal;
uniform float parallaxHeight;
uniform float brimul;

varying vec3 viewDir;
varying vec3 lightDir0;
varying float eyeDepth;

#include "relief.glsl"

void main()
{
    ReliefFootprint footprint = reliefFootprint(gl_TexCoord[0].st);
    float side = gl_FrontFacing ? 1.0 : -1.0;
    vec3 view = normalize(viewDir * vec3(1.0, 1.0, side));
    vec3 toLight0 = lightDir0 * vec3(1.0, 1.0, side);

    // One layer per pixel the ray crosses, however many: the field's far,
    // grazing rows cross dozens.
    vec2 uv = reliefHit(gl_TexCoord[0].st, view, float(maxReliefLayers), 1.0, 1.0, footprint);
    vec4 albedo = readAtFootprint(t_color, uv, footprint);
    vec3 normal = normalize(readAtFootprint(t_normal, uv, footprint).xyz * 2.0 - 1.0);
    float specularMask = 0.5 + dot(albedo.rgb, vec3(0.3333));

    vec3 colour = lightContribution(0, toLight0, normal, view, albedo.rgb, specularMask) * brimul;
    gl_FragColor = vec4(mix(gl_Fog.color.rgb, colour, fogVisibility(eyeDepth)), albedo.a);
}
