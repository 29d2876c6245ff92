// One direction of a separable Gaussian blur for a wide glow. It reads the
// half-size level of the source (the chain brings it up to date before each
// pass), where every two-by-two block of source texels is averaged, and
// weighs ten taps one texel of that level apart with sigma two of them: four
// source texels, so the glow reaches about four radius steps (radius = two
// source texels) each way without skipping a texel.
//
// The ten taps are read in five bilinear reads, each placed between two
// neighbouring taps so that the filtering weighs the pair as the Gaussian
// does. A source pixel's centre lies a quarter texel to one side or the
// other of a half-level texel centre, alternately from pixel to pixel; the
// offsets below are for a centre 0.75 texel past the texel before it and are
// mirrored for 0.25. The weights sum to one, so a flat picture stays flat;
// scale and then bias act on the result.
#version 120

uniform sampler2D t_color;
uniform float bias;
uniform float scale;

varying vec2 blurUnit;
varying float blurPosition;

// Offsets from the pixel centre in half-level texels, and the weights of the
// tap pairs: exp(-d*d/8) at the ten distances d = -4.75 .. 4.25, normalised.
const float offset1 = -4.00683199;
const float offset2 = -2.11296921;
const float offset3 = -0.23438008;
const float offset4 = 1.64233683;
const float offset5 = 3.53140561;
const float weight1 = 0.04685031;
const float weight2 = 0.21616927;
const float weight3 = 0.38858419;
const float weight4 = 0.27335163;
const float weight5 = 0.07504460;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 unit = blurUnit * (2.0 * step(0.5, fract(blurPosition)) - 1.0);
    vec4 sum = texture2D(t_color, uv + offset1 * unit) * weight1;
    sum += texture2D(t_color, uv + offset2 * unit) * weight2;
    sum += texture2D(t_color, uv + offset3 * unit) * weight3;
    sum += texture2D(t_color, uv + offset4 * unit) * weight4;
    sum += texture2D(t_color, uv + offset5 * unit) * weight5;
    gl_FragColor = sum * scale + bias;
}
