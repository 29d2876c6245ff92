// Post-processing: distortion, glow, zoom blur, composition and the final
// colour pass into the window.
#include "show/postprocess.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "core/error.h"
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

// The targets of the content build's target step, in its order, each at the
// frame's size, a half or a quarter of it; the spare is created and
// counted, never drawn into, so a resize leaves it. The glow, the zoom blur
// and the background scene it reads are low-frequency pictures: they are
// drawn at half size, the zoom blur at a quarter.
struct ChainTarget {
    RenderTarget** target;
    int divisor;  // of the frame's width and height
    bool spare;
};
static constexpr ChainTarget chainTargets[] = {
    {&spareTarget, 1, true},       {&mainTarget, 1, false},     {&compositeTarget, 1, false},
    {&distortTarget, 1, false},    {&backgroundTarget, 2, false}, {&glowTarget, 2, false},
    {&glowScratchTarget, 2, false}, {&zoomTarget, 4, false},      {&zoomScratchTarget, 4, false},
};

static void createChainTargets(int width, int height, bool spares) {
    for (const ChainTarget& c : chainTargets) {
        if (c.spare && !spares) continue;
        *c.target = createRenderTarget(std::max(width / c.divisor, 1), std::max(height / c.divisor, 1), 0);
    }
    sampleSceneTargets();
}

void createPostProcessTargets(int width, int height) { createChainTargets(width, height, true); }

void resizePostProcessTargets(int width, int height) {
    for (const ChainTarget& c : chainTargets) {
        if (c.spare) continue;
        deleteRenderTarget(*c.target);
        *c.target = nullptr;
    }
    // The half-size level framebuffers belong to textures just deleted,
    // whose names the GL may hand out again.
    for (HalfLevel& h : halfLevels) {
        if (h.framebuffer) glDeleteFramebuffersEXT(1, &h.framebuffer);
        h = HalfLevel{0, 0};
    }
    nextHalfLevel = 0;
    createChainTargets(width, height, false);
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

// The final pass clears the window to transparent black whatever clear
// colour a scene left (its placed picture may leave a border). The other
// passes draw one unblended quad over their whole target and clear nothing.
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
// as its base) into the current target; ownSize 1 for a vertical pass into
// the size of the level it reads.
static void drawBlurPass(const RenderTarget* from, int level, float stepX, float stepY, float bias, float scale,
                         float ownSize = 0.0f) {
    glUseProgramObjectARB(blurProgram);
    setSampler(blurProgram, "t_color", 0);
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    if (level) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    glUniform2fARB(glGetUniformLocationARB(blurProgram, "radius"), stepX, stepY);
    setUniform(blurProgram, "bias", bias);
    setUniform(blurProgram, "scale", scale);
    setUniform(blurProgram, "ownSize", ownSize);
    drawFullscreenQuad();
    if (level) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glBindTexture(GL_TEXTURE_2D, from->colorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    }
    glUseProgramObjectARB(0);
}

// The blur's first half, into the pushed scratch: the source read at full
// size, written into the half-size level of scratch. The half-size level
// averages every two rows, so the vertical pass skips none, and the
// horizontal pass, at a quarter of the pixels, can afford taps over the
// glow's whole width.
static void drawBlurAcross(const RenderTarget* source, RenderTarget* scratch, float bias, float scale) {
    const bool half = blurUsesHalfLevel;
    if (half) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, halfLevelFramebuffer(scratch));
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);
    if (half) glViewport(0, 0, std::max(scratch->width / 2, 1), std::max(scratch->height / 2, 1));
    disableTextureUnits();
    drawBlurPass(source, 0, 2.0f / static_cast<float>(source->width), 0.0f, bias, scale);
}

// The second half as the chain's glow draws it: the half-size level of
// scratch read at its own size and written into the half-size level of
// source, which the composition reads back up bilinearly (the glow is wide
// and soft: a quarter of the pixels draw it).
static void drawBlurDownAtHalfLevel(const RenderTarget* scratch, const RenderTarget* source, float bias, float scale) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, halfLevelFramebuffer(source));
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);
    glViewport(0, 0, std::max(source->width / 2, 1), std::max(source->height / 2, 1));
    disableTextureUnits();
    if (blurUsesHalfLevel)
        drawBlurPass(scratch, 1, 0.0f, 1.0f / static_cast<float>(std::max(scratch->height / 2, 1)), bias, scale, 1.0f);
    else
        drawBlurPass(scratch, 0, 0.0f, 2.0f / static_cast<float>(scratch->height), bias, scale);
}

void blurTarget(RenderTarget* source, RenderTarget* scratch, float bias, float scale) {
    pushMatrices();
    pushRenderTarget(scratch);
    drawBlurAcross(source, scratch, bias, scale);
    popRenderTarget();
    pushRenderTarget(source);
    drawBlurDownAtHalfLevel(scratch, source, bias, scale);
    popRenderTarget();
    popMatrices();
}

// The zoom source's blur reads at 0.7 of a texel's steps: with the four by
// four pixels each texel takes in and the two bilinear reads back up (the
// zoom copies and the composition), the zoom blur is as wide on the screen
// as it was at half size, where the blur had a sigma of four pixels (the
// zoom frames of the golden set closest to their PNGs, between 0.6 and 1.2).
constexpr float softBlurRadius = 0.7f;

// One direction of the zoom source's blur (soft_blur.fs, a bell of about
// 0.7 texels of its quarter-size targets): `from` read across, or down,
// into the pushed target.
static void drawSoftBlurPass(const RenderTarget* from, bool down) {
    const float stepX = down ? 0.0f : softBlurRadius / static_cast<float>(from->width);
    const float stepY = down ? softBlurRadius / static_cast<float>(from->height) : 0.0f;
    pushMatrices();
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);
    disableTextureUnits();
    glUseProgramObjectARB(softBlurProgram);
    setSampler(softBlurProgram, "t_color", 0);
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    glUniform2fARB(glGetUniformLocationARB(softBlurProgram, "radius"), stepX, stepY);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
    popMatrices();
}

void softBlurTarget(RenderTarget* source, RenderTarget* scratch) {
    pushRenderTarget(scratch);
    drawSoftBlurPass(source, false);
    popRenderTarget();
    pushRenderTarget(source);
    drawSoftBlurPass(scratch, true);
    popRenderTarget();
}

// The distortion of `from` into the pushed target.
static void drawDistortion(const RenderTarget* from, float power) {
    pushMatrices();
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);

    glUseProgramObjectARB(distort1Program);
    setSampler(distort1Program, "texture", 0);
    setUniform(distort1Program, "texWidth", static_cast<float>(from->width));
    setUniform(distort1Program, "texHeight", static_cast<float>(from->height));
    setUniform(distort1Program, "power", power);
    setUniform(distort1Program, "metallic", 1.0f);
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    popMatrices();
}

// `picture` times `pictureWeight` plus `added` times `addedWeight` (plus,
// with a third term, `zoom` times its weight), in one draw (compose.fs) that
// writes the whole of `into`. A picture of into's size is read at its texel
// centres, where nearest filtering reads what bilinear does, at a quarter of
// the reads.
static void drawPictureAndAdded(const RenderTarget* into, const RenderTarget* picture, float pictureWeight,
                                const PostTerm& added, const PostTerm* zoom = nullptr) {
    pushRenderState();
    beginOverlay(0);
    disableTextureUnits();
    if (zoom) bindTargetTexture(zoom->from, GL_TEXTURE2_ARB, targetSampling);
    bindTargetTexture(added.from, GL_TEXTURE1_ARB, targetSampling);
    if (added.level) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, added.level);
    bindTargetTexture(picture, GL_TEXTURE0_ARB, targetSampling);
    if (into && picture->width == into->width && picture->height == into->height) restAtNearest();
    glUseProgramObjectARB(composeProgram);
    setSampler(composeProgram, "t_picture", 0);
    setSampler(composeProgram, "t_added", 1);
    setSampler(composeProgram, "t_zoom", 2);
    setUniform(composeProgram, "pictureWeight", pictureWeight);
    setUniform(composeProgram, "addedWeight", added.weight);
    setUniform(composeProgram, "zoomWeight", zoom ? zoom->weight : 0.0f);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    for (GLenum unit : {GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        if (unit != GL_TEXTURE2_ARB || zoom) restAtNearest();
        if (unit == GL_TEXTURE1_ARB && added.level) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    }
    disableTextureUnits();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    popRenderState();
}

// The zoom source (zoom_source.fs) into the pushed quarter-size target, in
// one draw that writes all of it: `picture` times its weight, averaged over
// the four by four of its pixels each texel covers, plus the background
// times its weight when there is one.
static void drawZoomSource(const RenderTarget* picture, float pictureWeight, const PostTerm* background) {
    pushRenderState();
    beginOverlay(0);
    disableTextureUnits();
    if (background) bindTargetTexture(background->from, GL_TEXTURE1_ARB, targetSampling);
    bindTargetTexture(picture, GL_TEXTURE0_ARB, targetSampling);
    glUseProgramObjectARB(zoomSourceProgram);
    setSampler(zoomSourceProgram, "t_picture", 0);
    setSampler(zoomSourceProgram, "t_added", 1);
    glUniform2fARB(glGetUniformLocationARB(zoomSourceProgram, "pictureTexel"),
                   1.0f / static_cast<float>(picture->width), 1.0f / static_cast<float>(picture->height));
    setUniform(zoomSourceProgram, "pictureWeight", pictureWeight);
    setUniform(zoomSourceProgram, "addedWeight", background ? background->weight : 0.0f);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
    if (background) {
        glActiveTextureARB(GL_TEXTURE1_ARB);
        restAtNearest();
    }
    disableTextureUnits();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    popRenderState();
}

// The twenty copies of `from`, scaled 1.00 .. 1.95 about the centre with
// weights falling from `weight` to a twentieth of it, in one draw that
// writes the whole target: the zoom program reads the twenty scaled taps and
// sums them (neither a clear nor blending, which would only add them to 0).
static void drawZoomCopies(const RenderTarget* from, float weight) {
    beginOverlay(0);
    disableTextureUnits();
    bindTargetTexture(from, GL_TEXTURE0_ARB, zoomCopySampling);
    glUseProgramObjectARB(zoomProgram);
    setSampler(zoomProgram, "t_color", 0);
    setUniform(zoomProgram, "weight", weight);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
}

static void placeFinalPicture(const FrameValues& v) {
    glTranslatef(v.frameShiftX, v.frameShiftY, 0.0f);
    glScalef(1.0f + v.frameZoom, 1.0f + v.frameZoom, 1.0f);
}

// The colour pass of `from` into the window, with its echo added by the
// pass itself (video.fs).
static void drawFinalPass(const RenderTarget* from, float echo, const FrameValues& v) {
    constexpr double pi = std::numbers::pi;
    double t = v.showTime, s = v.colourShift, s2 = s * s;

    pushMatrices();
    resetPassState(nullptr);
    clearColour();
    beginOverlay(RF_NO_DEPTH_TEST);

    glUseProgramObjectARB(videoProgram);
    setSampler(videoProgram, "texture", 0);
    setUniform(videoProgram, "saturation", static_cast<float>(std::clamp(1.5 * v.pulse - 0.25, 0.0, 1.0)));
    setUniform(videoProgram, "echo", echo);
    setUniform(videoProgram, "shifting", s != 0.0 ? 1.0f : 0.0f);
    setUniform(videoProgram, "t", static_cast<float>(2.0 * t * s2));
    setUniform(videoProgram, "rt", static_cast<float>((4.0 * t + pi / 8.0) * s));
    setUniform(videoProgram, "gt", static_cast<float>((4.0 * t + 0.325 * pi) * s));
    setUniform(videoProgram, "bt", static_cast<float>((4.0 * t + 0.7 * pi) * s));
    setUniform(videoProgram, "ro", static_cast<float>((std::sin(4.0 * t) + 0.5 * std::sin(8.0 * pi * t)) * 0.006 * s2));
    setUniform(videoProgram, "go",
               static_cast<float>((std::sin(4.5 * t + pi / 4.0) + 0.5 * std::sin(8.2 * pi * t)) * 0.0065 * s2));
    setUniform(videoProgram, "bo",
               static_cast<float>((std::sin(3.2 * t + pi / 2.0) + 0.5 * std::sin(9.3 * pi * t)) * 0.0055 * s2));
    bindTextureUnit(from->colorTexture, 0, GL_TEXTURE_2D, targetSampling);
    placeFinalPicture(v);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    restAtNearest();
    popMatrices();
}

// ---- the plan -------------------------------------------------------------------------

static PostPass& addPass(PostPlan* plan, PostPassKind kind, RenderTarget* into, const ShaderProgram* program,
                         std::initializer_list<PostTerm> terms) {
    if (plan->count == maxPostPasses) fatalError("the post-processing plan is full");
    PostPass& p = plan->passes[std::min(plan->count++, maxPostPasses - 1)];
    p = PostPass{kind, into, program, false, 0.0f, {}, 0};
    for (const PostTerm& t : terms)
        if (p.termCount < maxPostTerms) p.terms[p.termCount++] = t;
    return p;
}

// The zoom source blurred in place through `scratch`, both passes at the
// targets' own size.
static void planSoftBlur(PostPlan* plan, RenderTarget* source, RenderTarget* scratch) {
    addPass(plan, POST_SOFT_BLUR_ACROSS, scratch, &softBlurProgram, {{source, 1.0f}});
    addPass(plan, POST_SOFT_BLUR_DOWN, source, &softBlurProgram, {{scratch, 1.0f}});
}

// The echo: an additive copy of the composite, pulsing eight times per
// pattern.
static float echoStrength(const FrameValues& v) {
    return static_cast<float>(0.25 * std::cos(8.0 * std::numbers::pi * v.showTime) + 0.25);
}

void planPostProcess(const FrameValues& v, PostPlan* plan) {
    plan->values = v;
    plan->count = 0;
    const float e = v.brightness, d = v.zoomAmount;
    // Distortion: mainTarget through distort1; the passes after it read the
    // distorted picture where it was drawn.
    const RenderTarget* picture = mainTarget;
    if (v.distortPower > 0.0f) {
        addPass(plan, POST_DISTORT, distortTarget, &distort1Program, {{mainTarget, 1.0f}}).amount = v.distortPower;
        picture = distortTarget;
    }
    // Glow: the main picture at half size, blurred across into the scratch's
    // half-size level and down into the glow's own half-size level.
    addPass(plan, POST_COPY, glowTarget, nullptr, {{picture, e}});
    addPass(plan, POST_BLUR_ACROSS, glowScratchTarget, &blurProgram, {{glowTarget, 1.0f}});
    addPass(plan, POST_BLUR_DOWN, glowTarget, &blurProgram, {{glowScratchTarget, 1.0f}});
    const PostTerm glow = {glowTarget, e, 1, 0.0f, 1};
    // The zoom source, at quarter size: the main picture (full strength only
    // in the sections that ask for it) averaged over four by four pixels,
    // plus, when d <= 1, this frame's background scene; blurred. Then the
    // twenty zoom copies, weights falling from 0.5 E q, summed at quarter
    // size into the blur's scratch.
    const bool zooms = d > 0.0f;
    if (zooms) {
        const double t = v.showTime;
        const bool strong = t < 4.4375 || (t >= 10.0 && t < 14.0) || (t > 14.5 && t < 21.0);
        const float k = strong ? d * e : 0.1f * d * e;
        if (d <= 1.0f)
            addPass(plan, POST_ZOOM_SOURCE, zoomTarget, &zoomSourceProgram, {{picture, k}, {backgroundTarget, d * e}});
        else
            addPass(plan, POST_ZOOM_SOURCE, zoomTarget, &zoomSourceProgram, {{picture, k}});
        planSoftBlur(plan, zoomTarget, zoomScratchTarget);
        const float q = d > 1.0f ? d - 1.0f : d;
        addPass(plan, POST_ZOOM, zoomScratchTarget, &zoomProgram, {{zoomTarget, 0.5f * e * q, zoomCopies, 0.05f}});
    }
    // Composition: main, glow and the zoom blur (read back up bilinearly).
    if (zooms)
        addPass(plan, POST_COMPOSE, compositeTarget, &composeProgram,
                {{picture, e}, glow, {zoomScratchTarget, 1.0f}});
    else
        addPass(plan, POST_COMPOSE, compositeTarget, &composeProgram, {{picture, e}, glow});
    // The final pass into the window, and its echo.
    addPass(plan, POST_FINAL, nullptr, &videoProgram, {{compositeTarget, 1.0f}, {compositeTarget, echoStrength(v)}});
}

// ---- drawing the plan -------------------------------------------------------------------

static void drawPostPass(const PostPass& p, const FrameValues& v) {
    const PostTerm& a = p.terms[0];
    const PostTerm& b = p.terms[p.termCount > 1 ? 1 : 0];
    switch (p.kind) {
        case POST_DISTORT: drawDistortion(a.from, p.amount); break;
        case POST_COPY: drawTargetOverlay(a.from, a.weight, 0); break;
        case POST_BLUR_ACROSS:
            pushMatrices();
            drawBlurAcross(a.from, p.into, 0.0f, 1.0f);
            popMatrices();
            break;
        case POST_BLUR_DOWN:
            pushMatrices();
            drawBlurDownAtHalfLevel(a.from, p.into, 0.0f, 1.0f);
            popMatrices();
            break;
        case POST_SOFT_BLUR_ACROSS: drawSoftBlurPass(a.from, false); break;
        case POST_SOFT_BLUR_DOWN: drawSoftBlurPass(a.from, true); break;
        case POST_COMPOSE:
            // The draw writes every pixel: the state is reset, the target not
            // cleared.
            resetFrameState(nullptr);
            drawPictureAndAdded(p.into, a.from, a.weight, b, p.termCount > 2 ? &p.terms[2] : nullptr);
            break;
        case POST_ZOOM_SOURCE: drawZoomSource(a.from, a.weight, p.termCount > 1 ? &b : nullptr); break;
        case POST_ZOOM: drawZoomCopies(a.from, a.weight); break;
        case POST_FINAL: drawFinalPass(a.from, b.weight, v); break;
    }
}

void drawPostPlan(const PostPlan& plan) {
    for (int k = 0; k < plan.count; ++k) {
        const PostPass& p = plan.passes[k];
        const bool first = k == 0 || plan.passes[k - 1].into != p.into;
        const bool last = k + 1 == plan.count || plan.passes[k + 1].into != p.into;
        if (first && p.into) pushRenderTarget(p.into);
        drawPostPass(p, plan.values);
        if (last && p.into) popRenderTarget();
    }
}

void (*postPlanDrawer)(const PostPlan& plan) = drawPostPlan;

void postProcessFrame(const FrameValues& values) {
    PostPlan plan;
    planPostProcess(values, &plan);
    postPlanDrawer(plan);
}
