// The final colour pass: a colour-channel shift and a saturation control.
// Red, green and blue are read at their own offsets, which the vertex stage
// (blur.vs) derives from the sizes ro, go, bo and the phases rt, gt, bt, t.
// With ro = go = bo = 0 every channel is read where it is and saturation 1
// returns the picture unchanged; saturation 0 gives its luminance.
#version 120

uniform sampler2D texture;
uniform float saturation;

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
    gl_FragColor = vec4(mix(vec3(grey), colour, saturation), green.a);
}
