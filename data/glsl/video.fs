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

varying vec2 redShift;
varying vec2 greenShift;
varying vec2 blueShift;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 green = texture2D(texture, uv + greenShift);
    float red = texture2D(texture, uv + redShift).r;
    float blue = texture2D(texture, uv + blueShift).b;
    vec3 colour = vec3(red, green.g, blue);
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    vec4 picture = clamp(vec4(mix(vec3(grey), colour, saturation), green.a), 0.0, 1.0);
    vec4 echoed = texture2D(texture, uv) * clamp(echo, 0.0, 1.0);
    gl_FragColor = min(floor(picture * 255.0 + 0.5) + floor(echoed * 255.0 + 0.5), 255.0) / 255.0;
}
