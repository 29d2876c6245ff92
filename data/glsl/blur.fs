// One direction of a separable Gaussian blur: nine taps spaced by radius
// (the step in texture units), sigma two taps. The weights sum to one, so a
// flat picture stays flat; bias and scale then act on the result.
#version 120

uniform sampler2D t_color;
uniform vec2 radius;
uniform float bias;
uniform float scale;

// exp(-k*k/8) for k = 0..4, normalised over k = -4..4.
const float w0 = 0.20416369;
const float w1 = 0.18017382;
const float w2 = 0.12383154;
const float w3 = 0.06628225;
const float w4 = 0.02763055;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = texture2D(t_color, uv) * w0;
    sum += (texture2D(t_color, uv + radius) + texture2D(t_color, uv - radius)) * w1;
    sum += (texture2D(t_color, uv + 2.0 * radius) + texture2D(t_color, uv - 2.0 * radius)) * w2;
    sum += (texture2D(t_color, uv + 3.0 * radius) + texture2D(t_color, uv - 3.0 * radius)) * w3;
    sum += (texture2D(t_color, uv + 4.0 * radius) + texture2D(t_color, uv - 4.0 * radius)) * w4;
    gl_FragColor = sum * scale + bias;
}
