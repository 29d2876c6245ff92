// The composition's first two draws in one: the main picture (unit 0) and
// the glow (unit 1, half size), both read bilinearly and clamped, each times
// the brightness, clamped to 0..1 as a vertex colour is. Each is rounded to
// the 8-bit levels before they are summed, as a copy and an additive draw
// into the 8-bit composite would round them: the picture stays the two
// draws' to the byte.
#version 120

uniform sampler2D t_main;
uniform sampler2D t_glow;
uniform float brightness;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float e = clamp(brightness, 0.0, 1.0);
    vec4 main = floor(clamp(texture2D(t_main, uv) * e, 0.0, 1.0) * 255.0 + 0.5);
    vec4 glow = floor(clamp(texture2D(t_glow, uv) * e, 0.0, 1.0) * 255.0 + 0.5);
    gl_FragColor = min(main + glow, 255.0) / 255.0;
}
