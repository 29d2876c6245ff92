// The zoom blur in one pass: twenty copies of the zoom source (unit 0,
// read bilinearly and clamped), scaled 1.00 .. 1.95 about the centre, copy
// i weighted (1 - 0.05 i) times `weight` (0.5 E q), summed in one draw
// into a quarter-size target that the composition adds to its picture. Each
// copy is rounded to the 8-bit levels before it is summed, as each of
// twenty additive draws into an 8-bit target would be.
#version 120

uniform sampler2D t_color;
uniform float weight;

const int zoomCopies = 20;

void main()
{
    vec2 fromCentre = gl_TexCoord[0].st - 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < zoomCopies; ++i) {
        float s = 0.05 * float(i);
        sum += floor(texture2D(t_color, 0.5 + fromCentre / (1.0 + s)) * (weight * (1.0 - s)) * 255.0 + 0.5);
    }
    gl_FragColor = sum / 255.0;
}
