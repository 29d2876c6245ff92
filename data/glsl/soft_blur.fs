// One direction of a separable Gaussian blur, sigma two texels, for the zoom
// source at half size (four pixels of the full picture, as wide as the
// glow's kernel reaches at full size). Nine taps one texel apart, read in
// five bilinear reads: the centre, and each pair of neighbouring taps at the
// point between them where the filtering weighs the pair as the Gaussian
// does. radius is two texels along the pass (the chain's step), 0 across
// it; the weights sum to one, so a flat picture stays flat.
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
