// One direction of a separable Gaussian blur: nine taps one texel apart
// (sigma two texels) when radius, the step in texture units, is two texels
// as the chain passes it. The taps are read in five bilinear reads: the
// centre, and on each side one read per pair of neighbouring taps, placed
// between them so that the filtering weighs the pair exactly; the reads
// therefore cover the nine texels without gaps. The weights sum to one, so a
// flat picture stays flat; scale and then bias act on the result.
#version 120

uniform sampler2D t_color;
uniform vec2 radius;
uniform float bias;
uniform float scale;

// Tap weights exp(-j*j/8), j = -4..4, normalised; pair k holds taps 2k-1 and
// 2k and is read at its weighted centre (offsets in steps of radius).
const float centreWeight = 0.20416369;
const float nearWeight = 0.30400536;
const float farWeight = 0.09391280;
const float nearOffset = 0.70366670;
const float farOffset = 1.64710749;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 near = nearOffset * radius, far = farOffset * radius;
    vec4 sum = texture2D(t_color, uv) * centreWeight;
    sum += (texture2D(t_color, uv + near) + texture2D(t_color, uv - near)) * nearWeight;
    sum += (texture2D(t_color, uv + far) + texture2D(t_color, uv - far)) * farWeight;
    gl_FragColor = sum * scale + bias;
}
