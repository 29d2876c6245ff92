// The vertex stage of the three full-screen programs ("blur", "video" and
// "distort1"): the quad as transformed by the fixed-function matrices, with
// its texture coordinates from unit 0.
// For "video" it also turns the channel-shift sizes (ro, go, bo) and phases
// (rt, gt, bt, and t, which sets the x and y components apart so that the
// offsets trace ellipses) into the three offsets. They are the same over the
// whole picture, so they are worked out once per vertex rather than once per
// pixel; "blur" and "distort1" do not read them and the linker drops them.
#version 120

uniform float t;
uniform float rt;
uniform float gt;
uniform float bt;
uniform float ro;
uniform float go;
uniform float bo;

varying vec2 redShift;
varying vec2 greenShift;
varying vec2 blueShift;

vec2 channelShift(float size, float phase)
{
    return size * vec2(cos(phase + t), sin(phase - t));
}

void main()
{
    redShift = channelShift(ro, rt);
    greenShift = channelShift(go, gt);
    blueShift = channelShift(bo, bt);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
