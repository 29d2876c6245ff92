// The vertex stage of the full-screen programs ("blur", "video", "zoom" and
// "distort1"): the quad as transformed by the fixed-function matrices, with
// its texture coordinates from unit 0.
// For "video" it also turns the channel-shift sizes (ro, go, bo) and phases
// (rt, gt, bt, and t, which sets the x and y components apart so that the
// offsets trace ellipses) into the three offsets. They are the same over the
// whole picture, so they are worked out once per vertex rather than once per
// pixel. For "blur" it works out, from the step "radius" (2 / source size
// along the pass, 0 across it), one texel of the half-size level along the
// pass and the position on that level, which varies linearly over the quad
// (the vertical pass reads that level). Each program reads only its own outputs; the linker drops the
// others.
#version 120

uniform float t;
uniform float rt;
uniform float gt;
uniform float bt;
uniform float ro;
uniform float go;
uniform float bo;
uniform vec2 radius;

varying vec2 redShift;
varying vec2 greenShift;
varying vec2 blueShift;
varying vec2 blurUnit;       // one half-level texel along the pass, in texture units
varying float blurPosition;  // position along the pass in half-level texels, 0 at the first texel's centre

vec2 channelShift(float size, float phase)
{
    return size * vec2(cos(phase + t), sin(phase - t));
}

void main()
{
    redShift = channelShift(ro, rt);
    greenShift = channelShift(go, gt);
    blueShift = channelShift(bo, bt);

    // The half-size level of a source of n texels has floor(n / 2).
    float spacing = max(radius.x + radius.y, 1.0e-9);
    vec2 along = radius / spacing;
    float texels = floor(1.0 / spacing + 0.25);
    blurUnit = along / texels;
    blurPosition = dot(gl_MultiTexCoord0.st, along) * texels - 0.5;

    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
