// The final colour pass: a colour-channel shift and a saturation control.
// Red, green and blue are read at their own offsets; each offset has the
// size ro, go or bo and turns with the phase rt, gt or bt plus a slow wave
// across the picture driven by t. With ro = go = bo = 0 every channel is
// read where it is and saturation 1 returns the picture unchanged;
// saturation 0 gives its luminance.
#version 120

uniform sampler2D texture;
uniform float saturation;
uniform float t;
uniform float rt;
uniform float gt;
uniform float bt;
uniform float ro;
uniform float go;
uniform float bo;

vec2 channelOffset(vec2 uv, float size, float phase)
{
    return size * vec2(cos(phase + 9.0 * uv.y + t), sin(phase + 7.0 * uv.x - t));
}

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 green = texture2D(texture, uv + channelOffset(uv, go, gt));
    float red = texture2D(texture, uv + channelOffset(uv, ro, rt)).r;
    float blue = texture2D(texture, uv + channelOffset(uv, bo, bt)).b;
    vec3 colour = vec3(red, green.g, blue);
    float grey = dot(colour, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(vec3(grey), colour, saturation), green.a);
}
