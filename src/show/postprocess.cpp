// Post-processing: distortion, glow, zoom blur, composition and the final
// colour pass into the window.
#include "show/postprocess.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
int blurSourceLevel = 1;
static RenderTarget* spareTarget = nullptr;      // created, never drawn into
static RenderTarget* spareHalfTarget = nullptr;  // created, never drawn into

constexpr RenderFlags targetSampling = RF_CLAMP | RF_NO_MIPMAP;              // bilinear, clamped
constexpr RenderFlags zoomCopySampling = RF_BLEND_ADD | RF_NO_MIPMAP | RF_CLAMP;  // 0x422
static_assert(zoomCopySampling == 0x422);
constexpr int zoomCopies = 20;

void createPostProcessTargets(int width, int height) {
    spareTarget = createRenderTarget(width, height, 0);
    mainTarget = createRenderTarget(width, height, 0);
    compositeTarget = createRenderTarget(width, height, 0);
    distortTarget = createRenderTarget(width, height, 0);
    spareHalfTarget = createRenderTarget(width / 2, height / 2, 0);
    glowTarget = createRenderTarget(width / 2, height / 2, 0);
    glowScratchTarget = createRenderTarget(width / 2, height / 2, 0);
    zoomTarget = createRenderTarget(width, height, 0);
    zoomScratchTarget = createRenderTarget(width, height, 0);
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

// Brings the half-size level of the colour texture bound on unit 0 (level 1,
// which averages every two-by-two block) up to date with level 0 and makes it
// the level that sampling reads. The maximum level stays 1: nothing reads a
// target's smaller levels, so only level 1 is ever made.
static void readHalfLevel() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 1);
}

// Back to level 0 for every later reader of the target.
static void readFullLevel(GLuint texture) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
}

// One direction of the blur: reads from's colour texture into the current
// target. The kernel is made for the half-size level (see blur.fs).
static void drawBlurPass(const RenderTarget* from, float stepX, float stepY, float bias, float scale) {
    glUseProgramObjectARB(blurProgram);
    setSampler(blurProgram, "t_color", 0);
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    if (blurSourceLevel == 1) readHalfLevel();
    glUniform2fARB(glGetUniformLocationARB(blurProgram, "radius"), stepX, stepY);
    setUniform(blurProgram, "bias", bias);
    setUniform(blurProgram, "scale", scale);
    drawFullscreenQuad();
    if (blurSourceLevel == 1) readFullLevel(from->colorTexture);
    glUseProgramObjectARB(0);
}

void blurTarget(RenderTarget* source, RenderTarget* scratch, float bias, float scale) {
    pushMatrices();

    pushRenderTarget(scratch);
    resetPassState(nullptr);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);
    disableTextureUnits();
    drawBlurPass(source, 2.0f / static_cast<float>(source->width), 0.0f, bias, scale);
    popRenderTarget();

    pushRenderTarget(source);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);
    drawBlurPass(scratch, 0.0f, 2.0f / static_cast<float>(source->height), bias, scale);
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

// The zoom source: the main picture (full strength only in the sections
// that ask for it) plus, when d <= 1, this frame's background scene.
static void buildZoomSource(double t, float d, float e) {
    pushRenderTarget(zoomTarget);
    bool strong = t < 4.4375 || (t >= 10.0 && t < 14.0) || (t > 14.5 && t < 21.0);
    float k = strong ? d * e : 0.1f * d * e;
    drawTargetOverlay(mainTarget, k, 0);
    if (d <= 1.0f) drawTargetOverlay(compositeTarget, d * e, RF_BLEND_ADD);
    popRenderTarget();
    blurTarget(zoomTarget, zoomScratchTarget, 0.0f, 1.0f);
}

// Twenty additive copies of the zoom source, scaled 1.00 .. 1.95 about the
// centre with weights falling from 0.5 E q to 0.025 E q.
static void drawZoomCopies(float q, float e) {
    for (int i = 0; i < zoomCopies; ++i) {
        float s = 0.05f * static_cast<float>(i);
        float a = 0.5f * (1.0f - s) * e * q;
        beginOverlay(RF_BLEND_ADD);
        disableTextureUnits();
        bindTargetTexture(zoomTarget, GL_TEXTURE0_ARB, zoomCopySampling);
        glColor4f(a, a, a, a);
        glScalef(1.0f + s, 1.0f + s, 1.0f);
        drawFullscreenQuad();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
}

static void compose(const FrameValues& v) {
    pushRenderTarget(compositeTarget);
    resetFrameState(&defaultClearColor);
    drawTargetOverlay(mainTarget, v.brightness, 0);
    drawTargetOverlay(glowTarget, v.brightness, RF_BLEND_ADD);
    if (v.zoomAmount > 0.0f) {
        float q = v.zoomAmount > 1.0f ? v.zoomAmount - 1.0f : v.zoomAmount;
        drawZoomCopies(q, v.brightness);
    }
    popRenderTarget();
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
    popMatrices();
}

// An additive copy of the composite that pulses eight times per pattern.
static void drawEcho(const FrameValues& v) {
    float a = static_cast<float>(0.25 * std::cos(8.0 * std::numbers::pi * v.showTime) + 0.25);
    beginOverlay(RF_BLEND_ADD);
    disableTextureUnits();
    bindTargetTexture(compositeTarget, GL_TEXTURE0_ARB, zoomCopySampling);
    glColor4f(a, a, a, a);
    placeFinalPicture(v);
    drawFullscreenQuad();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void postProcessFrame(const FrameValues& values) {
    if (values.distortPower > 0.0f) distortMainTarget(values.distortPower);

    pushRenderTarget(glowTarget);
    drawTargetOverlay(mainTarget, values.brightness, 0);
    popRenderTarget();
    blurTarget(glowTarget, glowScratchTarget, 0.0f, 1.0f);

    if (values.zoomAmount > 0.0f) buildZoomSource(values.showTime, values.zoomAmount, values.brightness);

    compose(values);
    drawFinalPass(values);
    drawEcho(values);
}
