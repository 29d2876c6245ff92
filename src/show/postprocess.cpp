// Post-processing: distortion, glow, zoom blur, composition and the final
// colour pass into the window.
#include "show/postprocess.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "render/quads.h"
#include "render/render_state.h"

// ---- module state ---------------------------------------------------------
RenderTarget* mainTarget = nullptr;
RenderTarget* compositeTarget = nullptr;
RenderTarget* distortTarget = nullptr;
RenderTarget* glowTarget = nullptr;
RenderTarget* glowScratchTarget = nullptr;
RenderTarget* zoomTarget = nullptr;
RenderTarget* zoomScratchTarget = nullptr;
RenderTarget* backgroundTarget = nullptr;
bool blurUsesHalfLevel = true;
// Framebuffers onto the half-size level of the blur's scratch targets.
struct HalfLevel {
    GLuint texture;
    GLuint framebuffer;
};
constexpr int halfLevelCount = 8;
static HalfLevel halfLevels[halfLevelCount];
static int nextHalfLevel = 0;  // the slot a new target takes (the oldest)
static RenderTarget* spareTarget = nullptr;  // created, never drawn into

constexpr RenderFlags targetSampling = RF_CLAMP | RF_NO_MIPMAP;              // bilinear, clamped
constexpr RenderFlags zoomCopySampling = RF_BLEND_ADD | RF_NO_MIPMAP | RF_CLAMP;  // 0x422
static_assert(zoomCopySampling == 0x422);
constexpr int zoomCopies = 20;

// With anti-aliasing the scenes draw into multisampled buffers of the two
// targets they draw into, resolved before the passes read them (the window's
// own samples would only smooth the edges of the final full-screen quad).
static void sampleSceneTargets() {
    if (!antiAlias) return;
    if (addTargetSamples(mainTarget, antiAliasSamples) && addTargetSamples(compositeTarget, antiAliasSamples)) return;
    antiAlias = 0;
    warning("The GL has no multisampled render targets (GL_EXT_framebuffer_multisample), anti-aliasing is off");
}

void createPostProcessTargets(int width, int height) {
    spareTarget = createRenderTarget(width, height, 0);
    mainTarget = createRenderTarget(width, height, 0);
    compositeTarget = createRenderTarget(width, height, 0);
    sampleSceneTargets();
    distortTarget = createRenderTarget(width, height, 0);
    backgroundTarget = createRenderTarget(width / 2, height / 2, 0);
    glowTarget = createRenderTarget(width / 2, height / 2, 0);
    glowScratchTarget = createRenderTarget(width / 2, height / 2, 0);
    zoomTarget = createRenderTarget(width / 2, height / 2, 0);
    zoomScratchTarget = createRenderTarget(width / 2, height / 2, 0);
}

void resizePostProcessTargets(int width, int height) {
    RenderTarget** used[] = {&mainTarget,        &compositeTarget, &distortTarget,     &backgroundTarget,
                             &glowTarget,        &glowScratchTarget, &zoomTarget, &zoomScratchTarget};
    for (RenderTarget** target : used) {
        deleteRenderTarget(*target);
        *target = nullptr;
    }
    // The half-size level framebuffers belong to textures just deleted,
    // whose names the GL may hand out again.
    for (HalfLevel& h : halfLevels) {
        if (h.framebuffer) glDeleteFramebuffersEXT(1, &h.framebuffer);
        h = HalfLevel{0, 0};
    }
    nextHalfLevel = 0;
    mainTarget = createRenderTarget(width, height, 0);
    compositeTarget = createRenderTarget(width, height, 0);
    sampleSceneTargets();
    distortTarget = createRenderTarget(width, height, 0);
    backgroundTarget = createRenderTarget(width / 2, height / 2, 0);
    glowTarget = createRenderTarget(width / 2, height / 2, 0);
    glowScratchTarget = createRenderTarget(width / 2, height / 2, 0);
    zoomTarget = createRenderTarget(width / 2, height / 2, 0);
    zoomScratchTarget = createRenderTarget(width / 2, height / 2, 0);
}

// Uniforms are looked up by name every time they are set.
static void setUniform(ShaderProgram program, const char* name, float value) {
    glUniform1fARB(glGetUniformLocationARB(program, name), value);
}
static void setSampler(ShaderProgram program, const char* name, int unit) {
    glUniform1iARB(glGetUniformLocationARB(program, name), unit);
}

static void pushMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

static void popMatrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// The passes clear to transparent black whatever clear colour a scene left.
static void clearColour() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Render-target textures rest at nearest filtering between uses: sets it on
// the texture bound to the active unit.
static void restAtNearest() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

// A framebuffer onto level 1 (the half-size level) of a target's colour
// texture, made on first use; the level is (re)defined then.
static GLuint halfLevelFramebuffer(const RenderTarget* target) {
    for (const HalfLevel& h : halfLevels)
        if (h.texture == target->colorTexture) return h.framebuffer;
    HalfLevel& h = halfLevels[nextHalfLevel];
    nextHalfLevel = (nextHalfLevel + 1) % halfLevelCount;
    if (h.framebuffer) glDeleteFramebuffersEXT(1, &h.framebuffer);
    h.texture = target->colorTexture;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, h.texture);
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA, std::max(target->width / 2, 1), std::max(target->height / 2, 1), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &h.framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, h.framebuffer);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, h.texture, 1);
    return h.framebuffer;
}

// One direction of the blur: reads from's colour texture (the level bound
// as its base) into the current target.
static void drawBlurPass(const RenderTarget* from, int level, float stepX, float stepY, float bias, float scale) {
    glUseProgramObjectARB(blurProgram);
    setSampler(blurProgram, "t_color", 0);
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    if (level) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    glUniform2fARB(glGetUniformLocationARB(blurProgram, "radius"), stepX, stepY);
    setUniform(blurProgram, "bias", bias);
    setUniform(blurProgram, "scale", scale);
    drawFullscreenQuad();
    if (level) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, from->colorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    }
    glUseProgramObjectARB(0);
}

// The horizontal pass reads the source at full size and writes the
// half-size level of scratch; the vertical pass reads that level and writes
// the source at full size (see blur.fs). The half-size level averages every
// two rows, so the vertical pass skips none, and the horizontal pass, at a
// quarter of the pixels, can afford taps over the glow's whole width.
void blurTarget(RenderTarget* source, RenderTarget* scratch, float bias, float scale) {
    int level = blurUsesHalfLevel ? 1 : 0;
    pushMatrices();

    pushRenderTarget(scratch);
    if (level) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, halfLevelFramebuffer(scratch));
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);
    if (level) glViewport(0, 0, std::max(scratch->width / 2, 1), std::max(scratch->height / 2, 1));
    clearColour();
    disableTextureUnits();
    drawBlurPass(source, 0, 2.0f / static_cast<float>(source->width), 0.0f, bias, scale);
    popRenderTarget();

    pushRenderTarget(source);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);
    drawBlurPass(scratch, level, 0.0f, 2.0f / static_cast<float>(source->height), bias, scale);
    popRenderTarget();

    popMatrices();
}

static void distortMainTarget(float power) {
    pushRenderTarget(distortTarget);
    pushMatrices();
    resetPassState(nullptr);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);

    glUseProgramObjectARB(distort1Program);
    setSampler(distort1Program, "texture", 0);
    setUniform(distort1Program, "texWidth", static_cast<float>(mainTarget->width));
    setUniform(distort1Program, "texHeight", static_cast<float>(mainTarget->height));
    setUniform(distort1Program, "power", power);
    setUniform(distort1Program, "metallic", 1.0f);
    bindTextureUnit(mainTarget->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    popMatrices();
    popRenderTarget();

    pushRenderTarget(mainTarget);
    drawTargetOverlay(distortTarget, 1.0f, 0);
    popRenderTarget();
}

// `picture` times `pictureWeight` plus `added` times `addedWeight`, in one
// draw (compose.fs) that writes the whole of the current target.
static void drawPictureAndAdded(const RenderTarget* picture, float pictureWeight, const RenderTarget* added,
                                float addedWeight) {
    pushRenderState();
    beginOverlay(0);
    disableTextureUnits();
    bindTargetTexture(added, GL_TEXTURE1_ARB, targetSampling);
    bindTargetTexture(picture, GL_TEXTURE0_ARB, targetSampling);
    glUseProgramObjectARB(composeProgram);
    setSampler(composeProgram, "t_picture", 0);
    setSampler(composeProgram, "t_added", 1);
    setUniform(composeProgram, "pictureWeight", pictureWeight);
    setUniform(composeProgram, "addedWeight", addedWeight);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        restAtNearest();
    }
    disableTextureUnits();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    popRenderState();
}

// The zoom source: the main picture (full strength only in the sections
// that ask for it) plus, when d <= 1, this frame's background scene.
static void buildZoomSource(double t, float d, float e) {
    pushRenderTarget(zoomTarget);
    bool strong = t < 4.4375 || (t >= 10.0 && t < 14.0) || (t > 14.5 && t < 21.0);
    float k = strong ? d * e : 0.1f * d * e;
    if (d <= 1.0f)
        drawPictureAndAdded(mainTarget, k, backgroundTarget, d * e);
    else
        drawTargetOverlay(mainTarget, k, 0);
    popRenderTarget();
    pushMatrices();
    for (int pass = 0; pass < 2; ++pass) {
        RenderTarget* from = pass ? zoomScratchTarget : zoomTarget;
        pushRenderTarget(pass ? zoomTarget : zoomScratchTarget);
        resetPassState(nullptr);
        beginOverlay(RF_NO_DEPTH_TEST);
        disableTextureUnits();
        glUseProgramObjectARB(softBlurProgram);
        setSampler(softBlurProgram, "t_color", 0);
        bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
        glUniform2fARB(glGetUniformLocationARB(softBlurProgram, "radius"), pass ? 0.0f : 2.0f / from->width,
                       pass ? 2.0f / from->height : 0.0f);
        drawFullscreenQuad();
        glUseProgramObjectARB(0);
        restAtNearest();
        popRenderTarget();
    }
    popMatrices();
}

// Twenty copies of the zoom source, scaled 1.00 .. 1.95 about the centre
// with weights falling from 0.5 E q to 0.025 E q, added in one draw: the
// zoom program reads the twenty scaled taps and sums them.
static void drawZoomCopies(float q, float e) {
    beginOverlay(RF_BLEND_ADD);
    disableTextureUnits();
    bindTargetTexture(zoomTarget, GL_TEXTURE0_ARB, zoomCopySampling);
    glUseProgramObjectARB(zoomProgram);
    setSampler(zoomProgram, "t_color", 0);
    setUniform(zoomProgram, "weight", 0.5f * e * q);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
}

static void compose(const FrameValues& v) {
    if (v.zoomAmount > 0.0f) {
        float q = v.zoomAmount > 1.0f ? v.zoomAmount - 1.0f : v.zoomAmount;
        pushRenderTarget(glowScratchTarget);
        resetPassState(nullptr);
        clearColour();
        drawZoomCopies(q, v.brightness);
        popRenderTarget();
    }
    pushRenderTarget(compositeTarget);
    resetFrameState(&defaultClearColor);
    drawPictureAndAdded(mainTarget, v.brightness, glowTarget, v.brightness);
    if (v.zoomAmount > 0.0f) drawTargetOverlay(glowScratchTarget, 1.0f, RF_BLEND_ADD);
    popRenderTarget();
}

// The echo: an additive copy of the composite, pulsing eight times per
// pattern, added by the final pass itself (video.fs).
static float echoStrength(const FrameValues& v) {
    return static_cast<float>(0.25 * std::cos(8.0 * std::numbers::pi * v.showTime) + 0.25);
}

static void placeFinalPicture(const FrameValues& v) {
    glTranslatef(v.frameShiftX, v.frameShiftY, 0.0f);
    glScalef(1.0f + v.frameZoom, 1.0f + v.frameZoom, 1.0f);
}

static void drawFinalPass(const FrameValues& v) {
    constexpr double pi = std::numbers::pi;
    double t = v.showTime, s = v.colourShift, s2 = s * s;

    pushMatrices();
    resetPassState(nullptr);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);

    glUseProgramObjectARB(videoProgram);
    setSampler(videoProgram, "texture", 0);
    setUniform(videoProgram, "saturation", static_cast<float>(std::clamp(1.5 * v.pulse - 0.25, 0.0, 1.0)));
    setUniform(videoProgram, "echo", echoStrength(v));
    setUniform(videoProgram, "t", static_cast<float>(2.0 * t * s2));
    setUniform(videoProgram, "rt", static_cast<float>((4.0 * t + pi / 8.0) * s));
    setUniform(videoProgram, "gt", static_cast<float>((4.0 * t + 0.325 * pi) * s));
    setUniform(videoProgram, "bt", static_cast<float>((4.0 * t + 0.7 * pi) * s));
    setUniform(videoProgram, "ro", static_cast<float>((std::sin(4.0 * t) + 0.5 * std::sin(8.0 * pi * t)) * 0.006 * s2));
    setUniform(videoProgram, "go",
               static_cast<float>((std::sin(4.5 * t + pi / 4.0) + 0.5 * std::sin(8.2 * pi * t)) * 0.0065 * s2));
    setUniform(videoProgram, "bo",
               static_cast<float>((std::sin(3.2 * t + pi / 2.0) + 0.5 * std::sin(9.3 * pi * t)) * 0.0055 * s2));
    bindTextureUnit(compositeTarget->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    placeFinalPicture(v);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
    popMatrices();
}

// ---- the benchmark floor ------------------------------------------------------
// With benchFloor set the frame goes through the same targets at the same
// sizes as below, but pass for pass as the chain drew it before its merges
// (twenty zoom copies, the composition's two draws and the echo, each its
// own draw, where the chain now draws one), so the floor draws more passes
// than the chain and tables from before and after the merges compare. Each
// is one bare quad that reads one texel per pixel (the catalogue's programs
// are then one-fetch stand-ins, the other passes fixed-function), without
// clears or state brackets: the floor the whole-show benchmark sets the
// chain against. Null `into` draws into the window.
static void drawBareQuad(RenderTarget* into, const RenderTarget* from, ShaderProgram program, bool add,
                         float scale) {
    if (into) pushRenderTarget(into);
    glBindTexture(GL_TEXTURE_2D, from->colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glUseProgramObjectARB(program);
    if (add)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glLoadIdentity();
    glScalef(scale, scale, 1.0f);
    drawFullscreenQuad();
    restAtNearest();
    if (into) popRenderTarget();
}

static void postProcessFloorFrame(const FrameValues& v) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    beginOverlay(0);
    disableTextureUnits();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    if (v.distortPower > 0.0f) {
        drawBareQuad(distortTarget, mainTarget, distort1Program, false, 1.0f);
        drawBareQuad(mainTarget, distortTarget, 0, false, 1.0f);
    }
    drawBareQuad(glowTarget, mainTarget, 0, false, 1.0f);
    drawBareQuad(glowScratchTarget, glowTarget, blurProgram, false, 1.0f);
    drawBareQuad(glowTarget, glowScratchTarget, blurProgram, false, 1.0f);
    if (v.zoomAmount > 0.0f) {
        drawBareQuad(zoomTarget, mainTarget, 0, false, 1.0f);
        if (v.zoomAmount <= 1.0f) drawBareQuad(zoomTarget, compositeTarget, 0, true, 1.0f);
        drawBareQuad(zoomScratchTarget, zoomTarget, blurProgram, false, 1.0f);
        drawBareQuad(zoomTarget, zoomScratchTarget, blurProgram, false, 1.0f);
    }
    drawBareQuad(compositeTarget, mainTarget, 0, false, 1.0f);
    drawBareQuad(compositeTarget, glowTarget, 0, true, 1.0f);
    if (v.zoomAmount > 0.0f) {
        pushRenderTarget(compositeTarget);
        for (int i = 0; i < zoomCopies; ++i) drawBareQuad(nullptr, zoomTarget, 0, true, 1.0f + 0.05f * i);
        popRenderTarget();
    }
    drawBareQuad(nullptr, compositeTarget, videoProgram, false, 1.0f);
    drawBareQuad(nullptr, compositeTarget, 0, true, 1.0f);
    glUseProgramObjectARB(0);
}

void postProcessFrame(const FrameValues& values) {
    if (benchBareFloor()) {
        postProcessFloorFrame(values);
        return;
    }
    if (values.distortPower > 0.0f) distortMainTarget(values.distortPower);

    pushRenderTarget(glowTarget);
    drawTargetOverlay(mainTarget, values.brightness, 0);
    popRenderTarget();
    blurTarget(glowTarget, glowScratchTarget, 0.0f, 1.0f);

    if (values.zoomAmount > 0.0f) buildZoomSource(values.showTime, values.zoomAmount, values.brightness);

    compose(values);
    drawFinalPass(values);
}
