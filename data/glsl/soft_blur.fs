// One direction of a separable blur for the zoom source. Five bilinear
// reads along the pass at 0, +-0.704 and +-1.647 times radius, weighted
// 0.204, 0.304 and 0.094: with radius two texels they read nine taps one
// texel apart, each pair at the point where the filtering weighs it as a
// Gaussian of sigma two texels does; with radius 0.7 of a texel, what the
// chain passes for its quarter-size zoom source (where the four by four
// pixels each texel takes in and the reads back up blur the rest), they
// make a bell of sigma about 0.77 texels. radius is 0 across the pass; the
// weights sum to one, so a flat picture stays flat.
#version 120

uniform sampler2D t_color;
uniform vec2 radius;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 near = 0.70366670 * radius, far = 1.64710749 * radius;
    vec4 sum = texture2D(t_color, uv) * 0.20416369;
    sum += (texture2D(t_color, uv + near) + texture2D(t_color, uv - near)) * 0.30400536;
    sum += (texture2D(t_color, uv + far) + texture2D(t_color, uv - far)) * 0.09391280;
    gl_FragColor = sum;
}
