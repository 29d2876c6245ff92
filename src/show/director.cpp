// The show director: the timeline of the whole show as literal time windows.
// Formulas are evaluated in double precision on the frame's pattern time t
// and stored as floats.
#include "show/director.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "capture/capture.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/shader.h"
#include "music/band_energies.h"
#include "music/music.h"
#include "render/camera.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "show/content.h"
#include "show/frame_log.h"
#include "show/scenes/scenes.h"

// ---- module state ---------------------------------------------------------
float previousPatternTime = 0.0f;
// Pattern time passed since the previous frame, set by readFrameInputs before anything is planned
// or drawn.
float frameStep = 0.0f;
// Carries over from frame to frame and is changed by planShowFrame, so planning the same frame
// twice gives different results.
float gradAccumulator = 0.0f;
// Number of the next capture frame. readFrameInputs takes it and then increments it, which is why
// runShowFrame subtracts one.
int captureFrameCounter = 0;

// Brightness drops to zero at each of these times. Neighbouring cuts are at least 0.5 apart and
// each dip spans 0.125, so dips do not overlap. If the array size exceeded the values listed, the
// rest would be 0.0 and add a dip at time zero.
const float cutTimes[cutTimeCount] = {4.4375f, 5.0f,  6.0f,  7.0f,  10.0f, 11.0f, 12.0f, 14.0f, 14.5f,
                                      15.0f,   15.5f, 16.5f, 17.0f, 17.5f, 18.0f, 20.0f, 27.0f};

// Indexed by SceneKind, so the order must follow the enum. A kind added without a name here would
// leave a null pointer in the table.
static constexpr const char* sceneNames[SCENE_KIND_COUNT] = {
    "none", "opening", "strands", "stack",  "lattice", "turn",    "orbit",
    "through", "spark rings", "slab", "tunnel", "petals", "density", "block field",
};

const char* sceneName(SceneKind scene) {
    return scene >= 0 && scene < SCENE_KIND_COUNT ? sceneNames[scene] : "?";
}

// ---- helpers of the timeline ------------------------------------------------

static constexpr double pi = std::numbers::pi;

static double ease(double x) { return easeInOut(static_cast<float>(x)); }
static double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// Rises from 0 to 1 and falls back to 0 as w goes from 0 to 2; 0.5 and 1.5 both give 0.5. Beyond 2
// it turns negative, so callers limit t to a window first.
static double tri(double w) { return w <= 1.0 ? w : 2.0 - w; }
// fmod keeps the sign, so -0.25 stays -0.25 and does not become 0.75.
static double frac(double x) { return std::fmod(x, 1.0); }
static double square(double x) { return x * x; }
// The end is excluded, so two windows that meet at one time are never both active.
static bool within(double t, double a, double b) { return a <= t && t < b; }

static SceneCall call(SceneKind scene, double time, int arg = 0, double glow = 0.0) {
    return SceneCall{scene, static_cast<float>(time), arg, static_cast<float>(glow)};
}

// ---- frame values -------------------------------------------------------------

static double pulseLevel(double t, const float b[4]) {
    double g0 = 0.125 + 0.125 * std::sin(8.0 * pi * t) + 0.25 * ease(b[3]) +
                0.5 * std::max(0.0, std::sin((static_cast<double>(b[0]) + b[1] + b[2] + b[3]) * 0.25));
    // After the opening the level is stretched and clamped: g0 up to 1/6 gives 0 and from 5/6
    // gives 1. During the opening it is only scaled and may exceed 1.
    return t < 4.4375 ? 1.325 * g0 : clamp01(1.5 * g0 - 0.25);
}

static double brightnessLevel(double t) {
    double e = ease(4.0 * t);
    for (float c : cutTimes) {
        // For the cut at 5.0, t = 4.9375 gives 1, t = 5.0 gives 0 and the value is back near 1
        // just before 5.0625. This replaces the opening fade instead of multiplying it.
        if (c - 0.0625 <= t && t < c + 0.0625) e = square(1.0 - tri(16.0 * (t - c + 0.0625)));
    }
    if (within(t, 21.0, 21.5)) e = ease(2.0 * (t - 21.0));
    if (t >= 32.25) e = 1.0 - ease(t - 32.25);
    return e;
}

// The distortion power B, the grain boost A and the blends of the pulse F,
// row by row; a later row overrides an earlier one.
static void distortionRows(double t, const float b[4], double* B, double* A, double* F) {
    *B = 0.0;
    *A = 0.0;
    if (within(t, 4.4375, 5.0)) *B = 0.2 + 0.1 * std::sin(16.0 * pi * t);
    if (within(t, 5.5, 7.0)) {
        *B = 0.4 * square(clamp01(t - 5.5));
        // The first term has reached 0.4 when this one starts from zero, so there is no jump at
        // 6.5. Just before 7.0 the sum is close to 0.4 + 2.0 = 2.4.
        if (t > 6.5) *B += 8.0 * square(t - 6.5);
    }
    // Band 1 has an effect only above 1.0: a value of 1.5 gives 0.25, and anything up to 1.0 gives
    // 0.
    if (within(t, 10.75, 11.0)) *B = square(clamp01(b[1] - 1.0));
    if (within(t, 12.875, 13.0)) *B = square(clamp01(b[1] - 1.0));
    if (within(t, 8.5, 9.5)) {
        // d moves F towards 1 by that fraction: with d = 0.5, an F of 0.4 becomes 0.7. At d = 0
        // the incoming pulse is untouched, so pulseLevel has to run first.
        double d = square(tri(2.0 * (t - 8.5)));
        *B = 0.025 * d;
        *F = d + (1.0 - d) * *F;
    }
    if (within(t, 16.0, 17.0)) {
        *B = t - 16.0;
        *A = square(clamp01(1.0 - 2.0 * (t - 16.0)));
    }
    if (within(t, 18.0, 20.0)) {
        double d = square(tri(t - 18.0));
        *A = square(0.02 + 0.01 * std::sin(8.0 * pi * t));
        *F = d + (1.0 - d) * *F;
        *B = 10.0 * d;
    }
    if (within(t, 20.0, 20.84375)) {
        // The sine swings the root between 0.2 and 1.0, so d runs from 0.04 to 1 and the power
        // from 0.2 to 5.
        double d = square(0.6 + 0.4 * std::sin(4.0 * pi * t));
        *F = d + (1.0 - d) * *F;
        *B = 5.0 * d;
    }
    if (within(t, 14.0, 15.0)) {
        double d = ease(4.0 * (t - 14.0)) * (1.0 - ease(8.0 * (t - 14.75)));
        *F = d + (1.0 - d) * ease(2.0 * (t - 14.0));  // replaces F
        *B = 10.0 * d;
    }
    // Adds to the power set by the row above, so it has to come after it; in the other order that
    // row would overwrite it.
    if (within(t, 14.0, 14.5)) *B += 0.2 + 0.1 * std::sin(16.0 * pi * t);
    // From 21.0 to 27.0 the block field is the main scene and planShowFrame replaces this value,
    // so the row takes effect from 27.0 on.
    if (t >= 21.0) *B += 0.1 + 0.05 * std::sin(16.0 * pi * t);
}

// The result also switches the background: backgroundScene draws one only for amounts above 0 and
// up to 1. Changing a formula here can therefore make a background layer appear or vanish.
static double zoomAmount(double t) {
    // Starts at 0.1 and ends near 1.1; at t = 3.9375 it is 0.35. It passes 1 at about 4.386, so
    // the opening's background stops shortly before the cut.
    if (t < 4.4375) return square(clamp01(t - 3.4375)) + 0.1;
    if (within(t, 7.0, 10.0))
        return clamp01(t - 7.5) * clamp01(t - 7.75) * clamp01(t - 8.0) * ease(1.0 - 3.0 * (t - 9.0));
    if (within(t, 12.0, 12.875)) return frac(t) * frac(t) * frac(t) + 1.0;
    if (within(t, 14.0, 14.5)) return 0.9 + 0.1 * std::sin(16.0 * pi * t);
    // Ranges from 1.05 to 1.35, above the limit for a background, so this window zooms without
    // one.
    if (within(t, 16.0, 17.0)) return 1.2 + 0.15 * std::sin(8.0 * pi * t);
    if (t >= 27.0) return 0.9 + 0.1 * std::sin(16.0 * pi * t);
    return 0.0;
}

// In the table speed is the inverse of length, as in 16 * 0.0625 = 1, so the eased fall from
// weight spans its whole window. Change the two together.
struct FlashWindow {
    double start, length, weight, speed;
};
static constexpr FlashWindow flashWindows[] = {
    {13.0, 0.0625, 1.0, 16.0},    {13.4375, 0.0625, 1.0, 16.0},  {13.5, 0.0625, 1.0, 16.0},
    {16.0, 0.125, 0.5, 8.0},      {16.9375, 0.0625, 1.0, 16.0},  {17.1875, 0.0625, 1.0, 16.0},
    {17.4375, 0.0625, 1.0, 16.0}, {20.96875, 0.0625, 1.0, 16.0},
};

static double flashSum(double t) {
    double c = 0.0;
    for (const FlashWindow& w : flashWindows)
        if (within(t, w.start, w.start + w.length)) c += w.weight * (1.0 - ease(w.speed * (t - w.start)));
    return c;
}

// ---- the schedule -----------------------------------------------------------------

static SceneCall backgroundScene(double t, double d) {
    if (!(d > 0.0 && d <= 1.0)) return call(SCENE_NONE, 0.0);
    if (t < 4.4375) return call(SCENE_OPENING, t, 0);
    // The zoom amount is 0 between 4.4375 and 7.0 and stays 0 until 8.0, so this row is not
    // reached before then although its test would allow it.
    if (t < 10.0) return call(SCENE_LATTICE, 0.5 * (t - 7.0), 1);
    if (t < 14.5) return call(SCENE_SLAB, t - 28.0, 0);
    if (t > 27.0) return call(SCENE_SLAB, 0.75 * (t - 27.0), 0);
    return call(SCENE_NONE, 0.0);
}

// The rows test upper bounds in rising order, so each scene starts where the previous row ends. A
// new row must go in at its place in time, or an earlier test will hide it.
static SceneCall mainScene(double t) {
    if (t < 4.4375) return call(SCENE_OPENING, t, 1);
    if (t < 5.0) return call(SCENE_STRANDS, t - 4.4375);
    if (t < 6.0) return call(SCENE_STACK, t - 5.0, 3);
    if (t < 7.0) return call(SCENE_STACK, t - 5.0, 4);
    if (t < 10.0) return call(SCENE_LATTICE, 0.5 * (t - 7.0), 0);
    if (t < 11.0) return call(SCENE_TURN, 2.0 * t, 5);
    if (t < 12.0) return call(SCENE_ORBIT, 2.0 * t, 2);
    if (t < 13.0) return call(SCENE_THROUGH, 2.0 * t + 1.0, 1);
    if (t < 13.5) return call(SCENE_SPARK_RINGS, 2.0 * t);
    if (t < 14.0) return call(SCENE_THROUGH, 2.0 * t, 3);
    if (t < 14.5) return call(SCENE_SLAB, t - 28.0, 1);
    if (t < 15.0) return call(SCENE_ORBIT, 2.0 * t, 4);
    // The object changes every half pattern: t = 15.0 gives 30 % 5 = 0 and t = 15.5 gives 31 % 5 =
    // 1. The later tunnel window goes on counting, with 4 at 17.0 and 0 at 17.5.
    if (t < 16.0) return call(SCENE_TUNNEL, t - 15.0, static_cast<int>(2.0 * t) % 5);
    if (t < 17.0) return call(SCENE_PETALS, t - 15.0, 4);
    if (t < 18.0) return call(SCENE_TUNNEL, t - 15.0, static_cast<int>(2.0 * t) % 5);
    if (t < 20.0) return call(SCENE_STACK, t - 14.0, 3);
    if (t < 20.84375) return call(SCENE_DENSITY, 0.625 * (t - 20.25));
    if (t < 21.0) return call(SCENE_LATTICE, 0.5 * (t - 7.0), 0);
    if (t >= 27.0) return call(SCENE_SLAB, 0.75 * (t - 27.0), 1);
    // Reached from 21.0 up to 27.0, since the slab test above takes everything later. The glow
    // swings between 1.1 and 1.6.
    return call(SCENE_BLOCK_FIELD, t - 21.0, 0, 1.35 + 0.25 * std::sin(pi * t + std::sin(pi * pi * t)));
}

SceneCall mainSceneAt(float t) { return mainScene(t); }

// The block field's own distortion power, which replaces every other.
static double blockFieldDistortion(double t) {
    double k = 0.15f;
    // k falls from 0.15 at 23.5 to 0 at 25.5. The next line then scales it up from 25.5, so when
    // this window ends at 26.0 k is 0.15 * 0.5 = 0.075, and it is back at 0.15 by 26.5.
    if (within(t, 23.5, 26.0)) k = std::max(0.15 - ((t - 21.0) - 2.5) * 0.075, 0.0);
    if (t >= 25.5) k *= std::min(t - 25.5, 1.0);
    return 0.25 * k;
}

// ---- the whole frame --------------------------------------------------------------

void planShowFrame(const FrameInputs& in, FramePlan* plan) {
    const double t = in.t;
    const float* b = in.bands;

    double F = pulseLevel(t, b);
    double E = brightnessLevel(t);
    double B, A;
    distortionRows(t, b, &B, &A, &F);
    double d = zoomAmount(t);
    double G = clamp01(1.25 * flashSum(t));
    B += G * G;
    double H = 0.5 * G * G;

    plan->background = backgroundScene(t, d);
    plan->main = mainScene(t);
    // Comes after the flash has been added, so flashes do not alter the block field's distortion.
    if (plan->main.scene == SCENE_BLOCK_FIELD) B = blockFieldDistortion(t);

    // Overlays.
    plan->openingStrip = t < 4.4375;
    plan->openingStripY = static_cast<float>(6.0 * frac(t / 4.4375) - 3.45);
    plan->openingStripGlow = static_cast<float>(ease(32.0 * (t - 4.3575)) * E);

    plan->firstFlare = 6.5 < t && t < 7.0;
    double v1 = clamp01(2.0 * (t - 6.5));
    plan->firstFlareLevel = static_cast<float>(v1);
    plan->firstFlareZoom = static_cast<float>(1.1 + ease(2.0 * (t - 6.5)));

    // Rises over 14.0 to 14.5 and is gone by 14.75; both 14.25 and 14.625 give 0.5. The clamps
    // make it exactly zero outside, which is what secondFlare tests.
    double v2 = clamp01(2.0 * (t - 14.0)) * (1.0 - clamp01(4.0 * (t - 14.5)));
    plan->secondFlare = v2 > 0.0;
    plan->secondFlareLevel = static_cast<float>(v2);
    plan->secondFlareZoom = static_cast<float>(1.1 + ease(t - 14.0));
    plan->secondFlareY = static_cast<float>(2.0 * frac(t - 0.5) - 1.1);

    plan->credits = t > 27.0;
    plan->creditsY = static_cast<float>(2.0 * (t - 27.0) - 5.0);

    // Envelope samples at the table time.
    auto sample = [&](const EnvelopeTable& table, int column) -> double {
        return sampleEnvelope(table, in.tableTime, column);
    };
    double w2 = ease(sample(envelopeTable2, 2) - 1.0);
    if (t < 10.0 || within(t, 13.0, 14.5)) w2 = 0.0;
    double loud = 0.25 * (sample(envelopeTable1, 0) + sample(envelopeTable1, 1) + sample(envelopeTable1, 2) +
                          sample(envelopeTable1, 3));
    // The level gains up to the loudness and drains by one step per frame below, so it grows only
    // while ease(loud) is above 0.25. A step of 0.01 with ease(loud) = 0.5 adds 0.02 and takes
    // 0.01. The plan gets the value before the drain; at zero or less nothing is drawn.
    gradAccumulator = static_cast<float>(gradAccumulator + 4.0 * in.frameStep * ease(loud));
    double w3 = ease(0.125 * (sample(envelopeTable3, 2) + sample(envelopeTable3, 1) + sample(envelopeTable3, 2) +
                              sample(envelopeTable3, 3)) -
                     1.0);
    plan->gradPulse = static_cast<float>(w2 + w3);
    plan->gradDarken = gradAccumulator;
    gradAccumulator -= in.frameStep;

    plan->flashStrip = static_cast<float>(H);
    plan->flashStripY = static_cast<float>(6.0 * frac(t) - 3.0);
    plan->grain = static_cast<float>(0.125 * (0.5 + 0.5 * std::sin(1.5 * pi * F)) + A);
    plan->quit = t >= 38.0;

    // The values handed to post-processing.
    double S = clamp01(std::sin(pi * F));
    double w0 = ease(0.125 * (sample(envelopeTable1, 0) + sample(envelopeTable1, 1) + sample(envelopeTable1, 2) +
                              sample(envelopeTable1, 0)) -
                     0.5);
    double K = 0.1 * w0 * ease(1.0 - 0.25 * t);
    FrameValues& v = plan->values;
    v.showTime = in.t;
    v.brightness = static_cast<float>(E);
    v.pulse = static_cast<float>(F);
    v.distortPower = static_cast<float>(B);
    v.zoomAmount = static_cast<float>(d);
    v.colourShift = static_cast<float>(S);
    v.frameZoom = static_cast<float>(K);
    // Both shifts scale with K and are at most half of it, so the picture stays centred when there
    // is no frame zoom.
    v.frameShiftX = static_cast<float>(0.5 * K * std::sin(pi * b[1] + pi * t));
    v.frameShiftY = static_cast<float>(0.5 * K * std::cos(pi * b[2] + pi * t));
}

// ---- drawing ----------------------------------------------------------------------

static void drawScene(const SceneCall& c) {
    switch (c.scene) {
        case SCENE_OPENING: drawOpeningScene(c.time, c.arg); break;
        case SCENE_STRANDS: drawStrandScene(c.time); break;
        case SCENE_STACK: objectSceneStack(c.time, c.arg); break;
        case SCENE_LATTICE: drawCubeLatticeScene(c.time, c.arg); break;
        case SCENE_TURN: objectSceneTurn(c.time, c.arg); break;
        case SCENE_ORBIT: objectSceneOrbit(c.time, c.arg); break;
        case SCENE_THROUGH: objectSceneThrough(c.time, c.arg); break;
        case SCENE_SPARK_RINGS: drawSparkRingsScene(c.time); break;
        case SCENE_SLAB: drawSlabScene(c.time, c.arg); break;
        case SCENE_TUNNEL: objectSceneTunnel(c.time, c.arg); break;
        case SCENE_PETALS: objectScenePetals(c.time, c.arg); break;
        case SCENE_DENSITY: drawDensityScene(c.time); break;
        case SCENE_BLOCK_FIELD: drawBlockFieldScene(c.time, c.glow); break;
        case SCENE_NONE:
        case SCENE_KIND_COUNT: break;
    }
}

static void drawCreditsPair(float y) {
    // The two passes blend differently over the same place, and the second works on the result of
    // the first, so they cannot be swapped.
    drawTexturedQuad(content.credits, 1.0f, 0.5f, -4.0f, 1.0f, 0.0f, y, 0.0f, RF_BLEND_MUL_INV);
    drawTexturedQuad(content.credits, 1.0f, 0.5f, -4.0f, 1.0f, 0.0f, y, 0.0f, RF_BLEND_ADD);
}

// A fresh grain position every frame, each noise texel over 2 x 2 pixels.
static void drawFilmGrain(float alpha) {
    pushRenderState();  // keeps the texture matrix and blending to this overlay
    beginOverlay(RF_BLEND_ALPHA | RF_NO_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    const Texture* noise = content.noise;
    bindTexture(noise, 0);
    // With a 1920 pixel wide screen and 512 noise texels the picture repeats 1.875 times across,
    // which is 960 texels over 1920 pixels.
    scaleTextureMatrix(0, 0.5f * static_cast<float>(screenWidth) / static_cast<float>(noise->width),
                       0.5f * static_cast<float>(screenHeight) / static_cast<float>(noise->height), 1.0f);
    // Two statements fix which random number is r1. As arguments of one call their order would be
    // unspecified, and captures might differ between compilers.
    float r1 = randomFloat();
    float r2 = randomFloat();
    translateTextureMatrix(0, r1, r2, 0.0f);
    glBegin(GL_POLYGON);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    popRenderState();
}

// Overlays blend over what is already in the target, so their order is part of the picture; the
// grain comes last and covers the others.
static void drawOverlays(const FramePlan& p) {
    if (p.openingStrip) {
        drawTexturedQuad(content.stripV1, 1.0f, 1.0f, -4.0f, 1.0f, 0.0f, p.openingStripY, 0.0f, RF_BLEND_MUL);
        drawTexturedQuad(content.stripV1, p.openingStripGlow, 1.0f, -4.0f, 1.0f, 0.0f, p.openingStripY, 0.0f,
                         RF_BLEND_ADD);
    }
    if (p.firstFlare) {
        float v = p.firstFlareLevel, z = p.firstFlareZoom;
        // Squaring the level makes the flare start slowly: v = 0.5 gives a darkening of 0.5 and an
        // added light of 0.25.
        drawTexturedQuad(content.v4, 2.0f * v * v, z, -z, 1.0f, 0.05f, -0.1f, 0.0f, RF_BLEND_MUL_INV);
        drawTexturedQuad(content.v4, v * v, z, -z, 1.0f, 0.05f, -0.1f, 0.0f, RF_BLEND_ADD);
    }
    if (p.secondFlare) {
        float v = p.secondFlareLevel, z = p.secondFlareZoom;
        drawTexturedQuad(content.stripV3, 1.25f * v * v, z, -4.0f * z, 1.0f, 0.05f, p.secondFlareY, 0.0f,
                         RF_BLEND_MUL_INV);
        drawTexturedQuad(content.stripV3, 0.75f * v * v, z, -4.0f * z, 1.0f, 0.05f, p.secondFlareY, 0.0f,
                         RF_BLEND_ADD);
    }
    if (p.credits) drawCreditsPair(p.creditsY);
    if (p.gradPulse > 0.0f) drawFlare(content.grad, 0.25f * p.gradPulse, 1.0f, 1.0f, 0.0f, RF_BLEND_ADD);
    if (p.gradDarken > 0.0f) drawFlare(content.grad, p.gradDarken, 1.0f, -1.0f, 0.0f, RF_BLEND_MUL_INV);
    if (p.flashStrip > 0.0f)
        drawTexturedQuad(content.stripV2, p.flashStrip, 1.0f, -4.0f, 1.0f, 0.0f, p.flashStripY, 0.0f, RF_BLEND_ADD);
    if (p.grain > 0.0f) drawFilmGrain(p.grain);
}

// The frame's time, the table time and the frame step. Live they come from
// the clock and the playing spectrum; in capture mode every input comes from
// the frame counter (40 ms of music per frame), so a capture gives the same
// frames however fast they are drawn.
static FrameInputs readFrameInputs(double* streamMs) {
    FrameInputs in;
    if (captureMode) {
        int n = captureFrameCounter++;
        double ms = std::trunc(n * captureFrameMs);
        seekMilliseconds(static_cast<int>(ms));  // the sound follows the picture
        in.t = captureFrameTime(n, bpm);
        // Milliseconds become beats and then units of 16 beats: 60000 ms at 120 bpm is 120 beats,
        // or 7.5.
        in.tableTime = static_cast<float>(ms / 60000.0 * bpm * 0.0625);
        analyseSpectrumAt(ms);
        *streamMs = ms;
    } else {
        float T = showClock();
        // Live pattern time runs 0.25 behind the clock, while the envelope tables are read at the
        // clock time itself.
        in.t = static_cast<float>(T - 0.25);
        in.tableTime = static_cast<float>(in.t + 0.25);
        analyseSpectrum();
        *streamMs = 0.0;
    }
    // The difference has to be taken before the previous time is overwritten. The spectrum
    // analysis above likewise has to precede the copying of the bands below.
    frameStep = in.t - previousPatternTime;
    previousPatternTime = in.t;
    in.frameStep = frameStep;
    for (int i = 0; i < 4; ++i) in.bands[i] = bandEnergies[i];
    return in;
}

// The frames before a capture range still run every scene, so that the
// simulations and the shared random sequence reach the range exactly as in
// a whole run; they draw into a single pixel and skip post-processing.
static RenderTarget* skipTarget() {
    // Made on the first skipped frame and reused afterwards, so a run that skips nothing never
    // creates it.
    static RenderTarget* target = createRenderTarget(1, 1, RF_NO_MIPMAP);
    return target;
}

// Takes whichever comes first, the end of the stream or pattern time 38.0, the time at which
// planShowFrame asks to quit. A part frame counts as whole: at 40 ms per frame, 1001 ms gives 26.
int lastShowFrame(double streamMs, float tempo) {
    int streamEnd = static_cast<int>(std::ceil(streamMs / captureFrameMs));
    return std::min(streamEnd, captureFrameAt(38.0f, tempo));
}

// captureEndFrame is exclusive: an end of 100 makes 99 the last frame, unless the show finishes
// sooner.
int lastCaptureFrame() { return std::min(captureEndFrame - 1, lastShowFrame(streamLengthMilliseconds(), bpm)); }

void runShowFrame() {
    double streamMs = 0.0;
    FrameInputs in = readFrameInputs(&streamMs);
    int frame = captureFrameCounter - 1;
    bool skip = captureMode && frame < captureFirstFrame;
    if (captureMode && benchAlternate) {
        // Odd frames inside the range run with benchFloor set and even ones without, so both kinds
        // are measured across the same stretch of the show.
        benchFloor = !skip && frame % 2 == 1;
        selectShowPrograms(benchFloor);
    }
    bool timed = captureMode && !skip && frameLogEnabled();
    if (timed) beginFrameLog();
    FramePlan plan;
    // Runs for skipped frames too, because it advances gradAccumulator.
    planShowFrame(in, &plan);

    if (plan.background.scene != SCENE_NONE) {
        pushRenderTarget(skip ? skipTarget() : compositeTarget);
        drawScene(plan.background);
        popRenderTarget();
    }
    pushRenderTarget(skip ? skipTarget() : mainTarget);
    drawScene(plan.main);
    // Drawn on skipped frames as well: the film grain takes two numbers from the random sequence,
    // and leaving them out would change later frames.
    drawOverlays(plan);
    popRenderTarget();
    if (timed) endFramePhase(FRAME_PHASE_SCENES);

    if (!skip) {
        postProcessFrame(plan.values);
        // A second pair goes over the finished picture, so these credits are not affected by
        // post-processing.
        if (plan.credits) drawCreditsPair(plan.creditsY);
    }
    if (timed) endFramePhase(FRAME_PHASE_POST);
    if (plan.quit) quitRequests += 1;
    if (captureMode) {
        int last = lastCaptureFrame();
        if (!skip) {
            captureFileCounter = frame;  // file n is frame n, whatever range is captured
            captureFrame();
        }
        if (timed) {
            endFramePhase(FRAME_PHASE_READBACK);
            writeFrameLogLine(frame, in.t, sceneName(plan.main.scene), sceneName(plan.background.scene), benchFloor);
        }
        reportCaptureProgress(frame, in.t, last);
        // The comparison also ends a run whose range begins past the last frame, and the second
        // test stops it once the stream position reaches the end.
        if (frame >= last || streamMs >= streamLengthMilliseconds()) {
            finishCaptureProgress();
            captureRangeEnded = true;
            quitRequests += 1;
        }
    }
}
