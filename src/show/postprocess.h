#pragma once
// The post-processing chain that turns the frame drawn into mainTarget (and a
// background scene in backgroundTarget) into the picture in the window:
// distortion, glow (copied at half size, blurred into its half-size level),
// zoom blur, composition and the final colour pass with its pulsing echo.
// Also the separable blurs of a render target.
#include "gl/render_target.h"
#include "gl/shader.h"

// The values the director hands over each frame.
struct FrameValues {
    float showTime;      // t, pattern time
    float brightness;    // E: scales everything composed
    float pulse;         // F: sets the saturation of the final pass
    float distortPower;  // B: the distortion pass runs only when B > 0
    float zoomAmount;    // d: zoom blur when d > 0, with the background when d <= 1
    float colourShift;   // S: amount of the channel shift, 0..1
    float frameZoom;     // K: the final picture is scaled by 1 + K
    float frameShiftX;   // X
    float frameShiftY;   // Y
};
static_assert(sizeof(FrameValues) == 9 * sizeof(float));

// Render targets of the director and the chain (full size unless noted),
// assigned by the content build. The programs are those of the catalogue in
// gl/shader.h: blurProgram, distort1Program and videoProgram are used here.
extern RenderTarget* mainTarget;
extern RenderTarget* compositeTarget;
extern RenderTarget* distortTarget;
extern RenderTarget* glowTarget;         // half size; its half-size level holds the glow
extern RenderTarget* glowScratchTarget;  // half size
extern RenderTarget* zoomTarget;         // quarter size
extern RenderTarget* zoomScratchTarget;  // quarter size
extern RenderTarget* backgroundTarget;   // half size: the frame's background scene

// Creates the nine targets of the content build's target step, in its order:
// a spare full-size target, mainTarget, compositeTarget, distortTarget,
// backgroundTarget, glowTarget, glowScratchTarget (half size = width / 2 x
// height / 2), zoomTarget, zoomScratchTarget (a quarter: width / 4 x
// height / 4), flags 0. Nothing draws into the spare; it exists because the build
// counts it.
void createPostProcessTargets(int width, int height);
// Remakes the eight targets the frame draws into at a new frame size (the
// live window resized or the render scale changed); the spare keeps its
// size. Their contents are gone: the next frame draws them afresh.
void resizePostProcessTargets(int width, int height);

// Blurs source into its own half-size level (level 1 of its colour
// texture), as the chain blurs the glow: horizontally into the half-size
// level of scratch (same size as source), then vertically from there into
// source's half-size level, at that level's size; source's level 0 keeps
// the picture. The kernel (blur.fs) is made for that, so the glow reaches as
// far as the radius of two source texels implies without skipping a texel,
// and a quarter of the pixels draw its second half. With blurUsesHalfLevel
// false (for timing the previous one-texel kernel against it) the first
// half writes scratch at its size and the second reads it there. The stack
// and both matrices are unchanged.
extern bool blurUsesHalfLevel;
void blurTarget(RenderTarget* source, RenderTarget* scratch, float bias, float scale);
// The zoom source's blur of source in place, through scratch (same size): a
// bell of sigma about 0.77 texels across, then down (soft_blur.fs), as the
// chain's two soft-blur passes draw it.
void softBlurTarget(RenderTarget* source, RenderTarget* scratch);

// ---- the chain's passes ---------------------------------------------------------
// One frame's chain is planned as a list of passes, each drawn into one
// target from the pictures it reads (its terms), and then drawn: by the
// chain's own programs, or by a stand-in that draws the same list its own
// way (the benchmark's floor, show/bench_floor.h, draws each term as one
// bare quad). A pass added or changed here is drawn by both.
enum PostPassKind {
    POST_DISTORT,      // distort1 of term 0 with power `amount`
    POST_COPY,         // term 0 times its weight, over the whole target
    POST_BLUR_ACROSS,  // the blur's first half: term 0 into the half-size level of the target
    POST_BLUR_DOWN,    // its second half: that level of term 0 into the target's half-size level
    POST_SOFT_BLUR_ACROSS,  // the zoom source's blur (soft_blur.fs): term 0 along x into the target
    POST_SOFT_BLUR_DOWN,    // its second half: term 0 along y into the target
    POST_ZOOM_SOURCE,  // term 0 averaged over the 4 x 4 pixels a texel covers, plus term 1 (zoom_source.fs)
    POST_COMPOSE,      // the frame state reset, then terms 0, 1 (and 2), each times its weight, in one draw
    POST_ZOOM,         // term 0's copies summed, each larger and fainter (zoom.fs)
    POST_FINAL,        // the colour pass of term 0 into the window, placed, its echo (term 1) added
};
struct PostTerm {
    const RenderTarget* from;
    float weight;
    int copies = 1;         // drawn this many times, copy i scaled 1 + i * copyStep about the centre
    float copyStep = 0.0f;
    int level = 0;          // the level of its texture read (1: the half-size level)
};
constexpr int maxPostTerms = 3;
struct PostPass {
    PostPassKind kind;
    RenderTarget* into;            // null: the window
    const ShaderProgram* program;  // the program drawing it; null for a fixed-function draw
    bool adds;                     // added to what the target holds, rather than replacing it
    float amount;                  // POST_DISTORT: the power B
    PostTerm terms[maxPostTerms];
    int termCount;
};
constexpr int maxPostPasses = 12;
struct PostPlan {
    FrameValues values;
    PostPass passes[maxPostPasses];
    int count;
};
// The passes of one frame, in drawing order.
void planPostProcess(const FrameValues& values, PostPlan* plan);
// The chain's drawing of a plan. Consecutive passes into one target are
// drawn within one push of it.
void drawPostPlan(const PostPlan& plan);
// What postProcessFrame draws a plan with: drawPostPlan, unless a stand-in
// has taken its place.
extern void (*postPlanDrawer)(const PostPlan& plan);

// Precondition: the stack holds only the window and mainTarget holds the
// frame (backgroundTarget its background when 0 < d <= 1). Afterwards the
// window's back buffer holds the finished picture and the stack holds only
// the window.
void postProcessFrame(const FrameValues& values);
