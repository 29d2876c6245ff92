// One direction of a separable Gaussian blur (sigma two steps of radius, the
// step in texture units; the chain passes two texels). Nine reads: the centre
// and four on each side placed between pairs of neighbouring texels, so that
// bilinear filtering weighs each pair exactly and the reads cover seventeen
// texels without gaps. The weights sum to one, so a flat picture stays flat;
// scale and then bias act on the result.
#version 120

uniform sampler2D t_color;
uniform vec2 radius;
uniform float bias;
uniform float scale;

// Texel weights exp(-j*j/32) for j = -8..8, normalised; pair k holds texels
// 2k-1 and 2k and is read at its weighted centre (offsets in steps).
const float w0 = 0.10315262;
const float w1 = 0.19101081;
const float w2 = 0.14042891;
const float w3 = 0.08071546;
const float w4 = 0.03626851;
const float d1 = 0.73829000;
const float d2 = 1.72276500;
const float d3 = 2.70744950;
const float d4 = 3.69245600;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = texture2D(t_color, uv) * w0;
    sum += (texture2D(t_color, uv + d1 * radius) + texture2D(t_color, uv - d1 * radius)) * w1;
    sum += (texture2D(t_color, uv + d2 * radius) + texture2D(t_color, uv - d2 * radius)) * w2;
    sum += (texture2D(t_color, uv + d3 * radius) + texture2D(t_color, uv - d3 * radius)) * w3;
    sum += (texture2D(t_color, uv + d4 * radius) + texture2D(t_color, uv - d4 * radius)) * w4;
    gl_FragColor = sum * scale + bias;
}
