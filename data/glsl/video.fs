// The final colour pass: a colour-channel shift and a saturation control.
// Red, green and blue are read at their own offsets, which the vertex stage
// (blur.vs) derives from the sizes ro, go, bo and the phases rt, gt, bt, t.
// With ro = go = bo = 0 every channel is read where it is and saturation 1
// returns the picture unchanged; saturation 0 gives its luminance.
// The pulsing echo is added in the same pass: the picture at this pixel times
// `echo` (0 when unset). Both are rounded to the 8-bit levels and summed, as
// the pass and an additive draw over it into the 8-bit window would be.
#version 120

uniform sampler2D texture;
uniform float saturation;
uniform float echo;
uniform float shifting;  // 0 when every channel sits where it is (ro = go = bo = 0)

varying vec2 redShift;
varying vec2 greenShift;
varying vec2 blueShift;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 here = texture2D(texture, uv);
    // Unshifted, the three channels are the read at the pixel itself (the
    // same for the whole draw: the other reads are skipped).
    vec4 green = here;
    vec3 colour = here.rgb;
    if (shifting > 0.0) {
        green = texture2D(texture, uv + greenShift);
        colour = vec3(texture2D(texture, uv + redShift).r, green.g, texture2D(texture, uv + blueShift).b);
    }
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    vec4 picture = clamp(vec4(mix(vec3(grey), colour, saturation), green.a), 0.0, 1.0);
    vec4 echoed = here * clamp(echo, 0.0, 1.0);
    gl_FragColor = min(floor(picture * 255.0 + 0.5) + floor(echoed * 255.0 + 0.5), 255.0) / 255.0;
}
