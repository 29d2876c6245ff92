// One direction of a separable Gaussian blur for a wide glow: sigma four
// source texels, so that the glow reaches about four steps of radius (radius
// = two source texels, as the chain passes it) each way, and no texel is
// skipped. The chain runs the two passes at different sizes:
//
// Horizontal (radius.y = 0): reads the source at full size and writes the
// half-size level of the scratch target, whose pixel centres lie midway
// between two source texels. Sixteen taps one source texel apart, at
// 0.5 .. 7.5 texels each side, weights exp(-d*d/32). Read midway between two
// rows, each tap also averages them.
//
// Vertical: reads that half-size level and writes the source at full size.
// Sixteen taps one half-level texel apart, weights exp(-d*d/8) (sigma two of
// them). A full-size pixel centre lies a quarter of a half-level texel to one
// side or the other of a half-level texel centre, alternately; the offsets
// are for a centre 0.75 texel past the texel before it and are mirrored for
// 0.25. Across the pass the half level is read bilinearly, which brings the
// intermediate back to full size.
//
// With ownSize 1 the vertical pass writes the half-size level's own size
// (the glow of the chain, read back up bilinearly by the composition): its
// pixel centres are the level's texel centres, and it reads taps 0 .. 6
// texels each way with the same weights, the centre and three pairs on
// each side (the centre's weight split between two reads at offset 0).
//
// Each pass reads its sixteen taps in eight bilinear reads, each placed
// between two neighbouring taps so that the filtering weighs the pair as the
// Gaussian does. Both passes run the same instructions with their own
// offsets and weights (a branch would cost the rasteriser both ways). The
// weights of each pass sum to one, so a flat picture stays flat; scale and
// then bias act on the result.
#version 120

uniform sampler2D t_color;
uniform vec2 radius;
uniform float bias;
uniform float scale;
uniform float ownSize;  // 1: the vertical pass writes the level it reads, at its size

varying vec2 blurUnit;
varying float blurPosition;

// Read offsets (in the pass's texels from the pixel centre) and weights.
const vec4 acrossOffsetsLow = vec4(-6.89233683, -4.92250463, -2.95326185, -0.98438008);
const vec4 acrossOffsetsHigh = vec4(0.98438008, 2.95326185, 4.92250463, 6.89233683);
const vec4 acrossWeightsLow = vec4(0.04589354, 0.09603807, 0.15711455, 0.20095384);
const vec4 acrossWeightsHigh = vec4(0.20095384, 0.15711455, 0.09603807, 0.04589354);
const vec4 downOffsetsLow = vec4(-6.89033625, -4.96206880, -3.05735802, -1.17250463);
const vec4 downOffsetsHigh = vec4(0.70326185, 2.58458944, 4.48370636, 6.40610490);
const vec4 downWeightsLow = vec4(0.00078007, 0.01508593, 0.11190605, 0.32197456);
const vec4 downWeightsHigh = vec4(0.36202127, 0.15921711, 0.02722423, 0.00179077);
const vec4 ownOffsetsLow = vec4(-5.20181322, -3.29421497, -1.40733340, 0.0);
const vec4 ownOffsetsHigh = vec4(1.40733340, 3.29421497, 5.20181322, 0.0);
const vec4 ownWeightsLow = vec4(0.01099133, 0.09184834, 0.29732251, 0.09983781);
const vec4 ownWeightsHigh = vec4(0.29732251, 0.09184834, 0.01099133, 0.09983781);

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float down = step(1.0e-7, abs(radius.y));  // 1 in the vertical pass
    vec2 side = blurUnit * (2.0 * step(0.5, fract(blurPosition)) - 1.0);
    float own = down * ownSize;
    vec2 unit = mix(mix(0.5 * radius, side, down), radius, own);
    vec4 offsetsLow = mix(mix(acrossOffsetsLow, downOffsetsLow, down), ownOffsetsLow, own);
    vec4 offsetsHigh = mix(mix(acrossOffsetsHigh, downOffsetsHigh, down), ownOffsetsHigh, own);
    vec4 weightsLow = mix(mix(acrossWeightsLow, downWeightsLow, down), ownWeightsLow, own);
    vec4 weightsHigh = mix(mix(acrossWeightsHigh, downWeightsHigh, down), ownWeightsHigh, own);
    vec4 sum = texture2D(t_color, uv + offsetsLow.x * unit) * weightsLow.x;
    sum += texture2D(t_color, uv + offsetsLow.y * unit) * weightsLow.y;
    sum += texture2D(t_color, uv + offsetsLow.z * unit) * weightsLow.z;
    sum += texture2D(t_color, uv + offsetsLow.w * unit) * weightsLow.w;
    sum += texture2D(t_color, uv + offsetsHigh.x * unit) * weightsHigh.x;
    sum += texture2D(t_color, uv + offsetsHigh.y * unit) * weightsHigh.y;
    sum += texture2D(t_color, uv + offsetsHigh.z * unit) * weightsHigh.z;
    sum += texture2D(t_color, uv + offsetsHigh.w * unit) * weightsHigh.w;
    gl_FragColor = sum * scale + bias;
}
