// The show director: the timeline of the whole show as literal time windows.
// Formulas are evaluated in double precision on the frame's pattern time t
// and stored as floats.
#include "show/director.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "core/run_state.h"
#include "core/settings.h"
#include "gl/shader.h"
#include "music/band_energies.h"
#include "music/music.h"
#include "render/camera.h"
#include "render/maths.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "show/content.h"
#include "show/scenes/scenes.h"

// ---- module state ---------------------------------------------------------
float previousPatternTime = 0.0f;
// Pattern time since the previous frame. frameInputsAt sets it, and drawFilmGrain reads it
// directly instead of receiving it in the plan.
float frameStep = 0.0f;
// Level of the darkening gradient, carried from frame to frame: planShowFrame fills it with the
// loudness and drains it by the frame step. It has no lower limit, and nothing is drawn from it
// while it is zero or less.
float gradAccumulator = 0.0f;
void (*framePhaseHook)(FramePhase phase) = nullptr;
static bool coldStart = false;  // the next frame's step is 0
static float grainOffset[2] = {0.0f, 0.0f};  // the film grain's position, kept while the time stands
static std::uint32_t startRandomState = 0;  // the shared generator as the content build left it

// The moments around which brightnessLevel shapes the brightness, each from 0.0625 before to
// 0.0625 after. Neighbouring cuts are at least 0.5 apart, so these windows do not overlap.
const float cutTimes[cutTimeCount] = {4.4375f, 5.0f,  6.0f,  7.0f,  10.0f, 11.0f, 12.0f, 14.0f, 14.5f,
                                      15.0f,   15.5f, 16.5f, 17.0f, 17.5f, 18.0f, 20.0f, 27.0f};

// ---- the scenes ---------------------------------------------------------------
// Every scene the schedule calls: its kind, its name (the storyboard's label
// and the frame log's), how a call draws it, and how it advances in a frame
// that runs without drawing (scenes.h).
struct ShowScene {
    // Must equal the row's own position in showScenes, because the table is indexed directly by
    // kind.
    SceneKind kind;
    const char* name;
    void (*draw)(const SceneCall& call);
    void (*advance)(const SceneCall& call);
};
// For scenes whose table row declares nothing to carry over to the next frame, so a frame without
// drawing can skip them.
static void carriesNothing(const SceneCall&) {}
static constexpr ShowScene showScenes[] = {
    {SCENE_NONE, "none", [](const SceneCall&) {}, carriesNothing},
    {SCENE_OPENING, "opening", [](const SceneCall& c) { drawOpeningScene(c.time, c.arg); },
     [](const SceneCall& c) { advanceOpeningScene(c.time, c.arg); }},
    {SCENE_STRANDS, "strands", [](const SceneCall& c) { drawStrandScene(c.time); },
     [](const SceneCall& c) { advanceStrandScene(c.time); }},
    {SCENE_STACK, "stack", [](const SceneCall& c) { objectSceneStack(c.time, c.arg); }, carriesNothing},
    {SCENE_LATTICE, "lattice", [](const SceneCall& c) { drawCubeLatticeScene(c.time, c.arg); },
     [](const SceneCall& c) { advanceCubeLatticeScene(c.time, c.arg); }},
    {SCENE_TURN, "turn", [](const SceneCall& c) { objectSceneTurn(c.time, c.arg); }, carriesNothing},
    {SCENE_ORBIT, "orbit", [](const SceneCall& c) { objectSceneOrbit(c.time, c.arg); }, carriesNothing},
    {SCENE_THROUGH, "through", [](const SceneCall& c) { objectSceneThrough(c.time, c.arg); }, carriesNothing},
    {SCENE_SPARK_RINGS, "spark rings", [](const SceneCall& c) { drawSparkRingsScene(c.time); },
     [](const SceneCall& c) { advanceSparkRingsScene(c.time); }},
    {SCENE_SLAB, "slab", [](const SceneCall& c) { drawSlabScene(c.time, c.arg); }, carriesNothing},
    {SCENE_TUNNEL, "tunnel", [](const SceneCall& c) { objectSceneTunnel(c.time, c.arg); }, carriesNothing},
    {SCENE_PETALS, "petals", [](const SceneCall& c) { objectScenePetals(c.time, c.arg); }, carriesNothing},
    {SCENE_DENSITY, "density", [](const SceneCall& c) { drawDensityScene(c.time); }, carriesNothing},
    {SCENE_BLOCK_FIELD, "block field", [](const SceneCall& c) { drawBlockFieldScene(c.time, c.glow); },
     [](const SceneCall& c) { advanceBlockFieldScene(c.time); }},
};

// Runs at compile time. A scene kind added without a row, a row in the wrong place or an empty
// entry stops the build, which lets drawScene and runShowFrame index the table and call its
// functions unchecked.
static consteval bool everyKindInItsRow() {
    int row = 0;
    for (const ShowScene& s : showScenes)
        if (s.kind != row++ || !s.name || !s.draw || !s.advance) return false;
    return row == SCENE_KIND_COUNT;
}
static_assert(everyKindInItsRow(), "one row per scene kind, in the order of SceneKind");

const char* sceneName(SceneKind scene) {
    // Values outside the table give "?" instead of reading past it, as a log or label may be asked
    // for any number.
    return scene >= 0 && scene < SCENE_KIND_COUNT ? showScenes[scene].name : "?";
}

// ---- helpers of the timeline ------------------------------------------------

static constexpr double pi = std::numbers::pi;

// The end is excluded, so of two windows that meet, such as 18 to 20 and 20 to 20.84375, just one
// holds at the shared time.
static bool within(double t, double a, double b) { return a <= t && t < b; }

// Scene times are computed in double and narrowed once, here.
static SceneCall call(SceneKind scene, double time, int arg = 0, double glow = 0.0) {
    return SceneCall{scene, static_cast<float>(time), arg, static_cast<float>(glow)};
}

// ---- frame values -------------------------------------------------------------

static double pulseLevel(double t, const float b[4]) {
    // Three parts: a slow swing between 0 and 0.25 with a period of a quarter pattern, a share of
    // the highest band, and the positive half of a sine over the sum of all four bands. The cast
    // makes that sum a double one.
    double g0 = 0.125 + 0.125 * std::sin(8.0 * pi * t) + 0.25 * ease(b[3]) +
                0.5 * std::max(0.0, std::sin((static_cast<double>(b[0]) + b[1] + b[2] + b[3]) * 0.25));
    // The opening is scaled without a clamp and may pass 1. Afterwards the contrast is stretched
    // around 0.5: g0 = 0.5 stays 0.5, values up to 1/6 give 0 and values from 5/6 give 1.
    return t < 4.4375 ? 1.325 * g0 : clamp01(1.5 * g0 - 0.25);
}

static double brightnessLevel(double t) {
    // The fade-in over the first quarter pattern is the base value. Each rule below replaces it
    // and does not multiply it, so the last one that applies decides.
    double e = ease(4.0 * t);
    for (float c : cutTimes) {
        // The argument of tri runs from 0 to 2 across the window and is 1 on the cut itself. For
        // the cut at 6.0 it is 0 at 5.9375, 1 at 6.0 and would reach 2 at 6.0625.
        if (c - 0.0625 <= t && t < c + 0.0625) e = square(1.0 - tri(16.0 * (t - c + 0.0625)));
    }
    if (within(t, 21.0, 21.5)) e = ease(2.0 * (t - 21.0));
    // The final fade has its full argument of 1 at 33.25, well before the show quits at 38.
    if (t >= 32.25) e = 1.0 - ease(t - 32.25);
    return e;
}

// The distortion power B, the grain boost A and the blends of the pulse F,
// row by row; a later row overrides an earlier one.
static void distortionRows(double t, const float b[4], double* B, double* A, double* F) {
    *B = 0.0;
    *A = 0.0;
    // Swings between 0.1 and 0.3, eight times per pattern.
    if (within(t, 4.4375, 5.0)) *B = 0.2 + 0.1 * std::sin(16.0 * pi * t);
    if (within(t, 5.5, 7.0)) {
        *B = 0.4 * square(clamp01(t - 5.5));
        // Starts from 0 at 6.5, so the power does not jump there. It climbs from 0.4 at 6.5
        // towards 0.4 + 8 * 0.25 = 2.4 at 7.0.
        if (t > 6.5) *B += 8.0 * square(t - 6.5);
    }
    if (within(t, 10.75, 11.0)) *B = square(clamp01(b[1] - 1.0));
    // Only the part of the band above 1 counts, so quieter music leaves the picture undistorted
    // here.
    if (within(t, 12.875, 13.0)) *B = square(clamp01(b[1] - 1.0));
    if (within(t, 8.5, 9.5)) {
        // The blend d + (1 - d) * F pulls the pulse towards 1: d = 0 leaves F alone and d = 1
        // makes it 1. With d = 0.5, an F of 0.4 becomes 0.7.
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
        double d = square(0.6 + 0.4 * std::sin(4.0 * pi * t));
        *F = d + (1.0 - d) * *F;
        *B = 5.0 * d;
    }
    if (within(t, 14.0, 15.0)) {
        // Rises between 14.0 and 14.25, holds, and falls between 14.75 and 14.875, so both the
        // distortion and the blend are over before 15.0.
        double d = ease(4.0 * (t - 14.0)) * (1.0 - ease(8.0 * (t - 14.75)));
        *F = d + (1.0 - d) * ease(2.0 * (t - 14.0));  // replaces F
        *B = 10.0 * d;
    }
    // Adds to the power the row above has just set, so it must come after that row.
    if (within(t, 14.0, 14.5)) *B += 0.2 + 0.1 * std::sin(16.0 * pi * t);
    // Takes effect from 27.0 on, because from 21.0 to 27.0 the block field is the main scene and
    // planShowFrame replaces B.
    if (t >= 21.0) *B += 0.1 + 0.05 * std::sin(16.0 * pi * t);
}

// The result also decides whether a background is drawn: backgroundScene accepts values above 0
// and up to 1, and gives no scene for others.
static double zoomAmount(double t) {
    // Stays at 0.1 until 3.4375, then grows to 1.1 at the end of the opening. Once it passes 1,
    // the background is no longer drawn.
    if (t < 4.4375) return square(clamp01(t - 3.4375)) + 0.1;
    if (within(t, 7.0, 10.0))
        return clamp01(t - 7.5) * clamp01(t - 7.75) * clamp01(t - 8.0) * ease(1.0 - 3.0 * (t - 9.0));
    // Lies above 1 as soon as t has passed 12.0, so this zoom runs without a background.
    if (within(t, 12.0, 12.875)) return frac(t) * frac(t) * frac(t) + 1.0;
    // Stays between 0.8 and 1.0, which keeps the slab's background drawn throughout the window.
    if (within(t, 14.0, 14.5)) return 0.9 + 0.1 * std::sin(16.0 * pi * t);
    // Between 1.05 and 1.35, always too large for a background.
    if (within(t, 16.0, 17.0)) return 1.2 + 0.15 * std::sin(8.0 * pi * t);
    if (t >= 27.0) return 0.9 + 0.1 * std::sin(16.0 * pi * t);
    return 0.0;
}

// One flash, at its strongest at start. In each row length * speed is 1, as in 0.0625 * 16 and
// 0.125 * 8, so the decay runs its full course exactly when the window closes; change the two
// together.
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
    // Written as a negated range so that a NaN is refused too.
    if (!(d > 0.0 && d <= 1.0)) return call(SCENE_NONE, 0.0);
    if (t < 4.4375) return call(SCENE_OPENING, t, 0);
    // The same time as the lattice in mainScene, with argument 1 instead of 0, so the two pictures
    // stay in step.
    if (t < 10.0) return call(SCENE_LATTICE, 0.5 * (t - 7.0), 1);
    if (t < 14.5) return call(SCENE_SLAB, t - 28.0, 0);
    if (t > 27.0) return call(SCENE_SLAB, 0.75 * (t - 27.0), 0);
    return call(SCENE_NONE, 0.0);
}

// The tests are upper bounds in rising order, so each line covers the span from the previous bound
// to its own. A new scene has to be inserted at its place in time.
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
    // The argument changes every half pattern: 15.0 gives 30 % 5 = 0 and 15.5 gives 31 % 5 = 1.
    // The same formula at 17.0 and 17.5 gives 4 and 0.
    if (t < 16.0) return call(SCENE_TUNNEL, t - 15.0, static_cast<int>(2.0 * t) % 5);
    if (t < 17.0) return call(SCENE_PETALS, t - 15.0, 4);
    if (t < 18.0) return call(SCENE_TUNNEL, t - 15.0, static_cast<int>(2.0 * t) % 5);
    if (t < 20.0) return call(SCENE_STACK, t - 14.0, 3);
    // Scene time runs from -0.15625 at t = 20.0 through 0 at 20.25 to about 0.371, so the scene
    // has to accept negative times.
    if (t < 20.84375) return call(SCENE_DENSITY, 0.625 * (t - 20.25));
    if (t < 21.0) return call(SCENE_LATTICE, 0.5 * (t - 7.0), 0);
    if (t >= 27.0) return call(SCENE_SLAB, 0.75 * (t - 27.0), 1);
    // What remains is 21.0 to 27.0. The glow swings between 1.1 and 1.6 in an uneven rhythm,
    // because one sine shifts the phase of the other.
    return call(SCENE_BLOCK_FIELD, t - 21.0, 0, 1.35 + 0.25 * std::sin(pi * t + std::sin(pi * pi * t)));
}

SceneCall mainSceneAt(float t) { return mainScene(t); }

// The block field's own distortion power, which replaces every other.
static double blockFieldDistortion(double t) {
    // Holds 0.15 until 23.5, then loses 0.075 per pattern and reaches 0 at 25.5. It stays there
    // until 26.0, where it restarts from 0.15 times the ramp below: 0.075 at 26.0 and the full
    // 0.15 from 26.5.
    double k = 0.15f;
    if (within(t, 23.5, 26.0)) k = std::max(0.15 - ((t - 21.0) - 2.5) * 0.075, 0.0);
    if (t >= 25.5) k *= std::min(t - 25.5, 1.0);
    return 0.25 * k;
}

// ---- the overlays -----------------------------------------------------------------

// The levels of the overlays that the frame values give: the brightness E,
// the gradient pulse U, the darkening gradient (the accumulator as drawn),
// the flash strip's alpha H and the film grain's alpha N.
struct OverlayLevels {
    double brightness;
    float gradPulse, gradDarken, flashStrip, grain;
};

// The texture is given as a pointer to a member of ShowContent and looked up when drawing, so a
// plan can be made without touching any texture.
static OverlayDraw overlayQuad(Texture* ShowContent::*texture, float level, float sx, float sy, float tx, float ty,
                               RenderFlags flags) {
    return OverlayDraw{OVERLAY_QUAD, texture, level, {sx, sy, 1.0f}, {tx, ty, 0.0f}, flags};
}

// Each overlay is a pair of draws (darken or multiply, then add) or one draw,
// listed in drawing order; the credits also go over the finished picture.
static void planOverlays(double t, const OverlayLevels& l, FramePlan* plan) {
    // Both lists start again from empty, so the caller may reuse one plan for many frames.
    plan->overlayCount = 0;
    plan->finishingCount = 0;
    // There is no bounds check. The four timed pairs exclude one another, so a frame holds at most
    // six overlays: one pair, two gradients, the flash strip and the grain. An added overlay may
    // need more room in the plan.
    auto add = [plan](const OverlayDraw& o) { plan->overlays[plan->overlayCount++] = o; };
    if (t < 4.4375) {  // the opening's scrolling strip
        // One pass over the opening, from -3.45 at t = 0 to nearly 2.55 at its end.
        const float y = static_cast<float>(6.0 * frac(t / 4.4375) - 3.45);
        // The multiplying draw below is there throughout, while this level brings in the adding
        // draw from 4.3575 on, for the last 0.08 patterns of the opening.
        const float glow = static_cast<float>(ease(32.0 * (t - 4.3575)) * l.brightness);
        add(overlayQuad(&ShowContent::stripV1, 1.0f, 1.0f, -4.0f, 0.0f, y, RF_BLEND_MUL));
        add(overlayQuad(&ShowContent::stripV1, glow, 1.0f, -4.0f, 0.0f, y, RF_BLEND_ADD));
    }
    if (6.5 < t && t < 7.0) {  // the first flare
        const float v = static_cast<float>(clamp01(2.0 * (t - 6.5)));
        const float z = static_cast<float>(1.1 + ease(2.0 * (t - 6.5)));
        add(overlayQuad(&ShowContent::v4, 2.0f * v * v, z, -z, 0.05f, -0.1f, RF_BLEND_MUL_INV));
        add(overlayQuad(&ShowContent::v4, v * v, z, -z, 0.05f, -0.1f, RF_BLEND_ADD));
    }
    // Rises from 14.0 to 14.5 and falls back to 0 at 14.75. Outside that span one of the factors
    // is 0, so the value itself serves as the window.
    const double v2 = clamp01(2.0 * (t - 14.0)) * (1.0 - clamp01(4.0 * (t - 14.5)));
    if (v2 > 0.0) {  // the second flare
        const float v = static_cast<float>(v2);
        const float z = static_cast<float>(1.1 + ease(t - 14.0));
        const float y = static_cast<float>(2.0 * frac(t - 0.5) - 1.1);
        add(overlayQuad(&ShowContent::stripV3, 1.25f * v * v, z, -4.0f * z, 0.05f, y, RF_BLEND_MUL_INV));
        add(overlayQuad(&ShowContent::stripV3, 0.75f * v * v, z, -4.0f * z, 0.05f, y, RF_BLEND_ADD));
    }
    if (t > 27.0) {  // the credits
        // The credits begin at -5, pass 0 at t = 29.5 and move on by 2 per pattern.
        const float y = static_cast<float>(2.0 * (t - 27.0) - 5.0);
        // The order matters: the picture is darkened first and the text added afterwards.
        for (RenderFlags flags : {RF_BLEND_MUL_INV, RF_BLEND_ADD}) {
            add(overlayQuad(&ShowContent::credits, 1.0f, 0.5f, -4.0f, 0.0f, y, flags));
            // Copies the draw that add has just stored, so it must directly follow that call.
            plan->finishing[plan->finishingCount++] = plan->overlays[plan->overlayCount - 1];
        }
    }
    if (l.gradPulse > 0.0f)
        add(OverlayDraw{OVERLAY_FLARE, &ShowContent::grad, 0.25f * l.gradPulse, {1.0f, 1.0f, 0.0f}, {}, RF_BLEND_ADD});
    // The negative height turns the gradient upside down compared with the pulse above.
    if (l.gradDarken > 0.0f)
        add(OverlayDraw{OVERLAY_FLARE, &ShowContent::grad, l.gradDarken, {1.0f, -1.0f, 0.0f}, {}, RF_BLEND_MUL_INV});
    if (l.flashStrip > 0.0f) {
        // Starts over at -3 with each whole pattern.
        const float y = static_cast<float>(6.0 * frac(t) - 3.0);
        add(overlayQuad(&ShowContent::stripV2, l.flashStrip, 1.0f, -4.0f, 0.0f, y, RF_BLEND_ADD));
    }
    // Planned last, so the grain lies over all the other overlays of the main picture.
    if (l.grain > 0.0f)
        add(OverlayDraw{OVERLAY_GRAIN, &ShowContent::noise, l.grain, {}, {}, RF_BLEND_ALPHA | RF_NO_DEPTH_TEST});
}

// ---- the whole frame --------------------------------------------------------------

void planShowFrame(const FrameInputs& in, FramePlan* plan) {
    // Widened once so that the formulas below run in double precision.
    const double t = in.t;
    const float* b = in.bands;

    double F = pulseLevel(t, b);
    double E = brightnessLevel(t);
    double B, A;
    // F must already hold the pulse, because the rows blend into it; B and A are set to 0 inside
    // before they are used.
    distortionRows(t, b, &B, &A, &F);
    double d = zoomAmount(t);
    double G = clamp01(1.25 * flashSum(t));
    B += G * G;
    double H = 0.5 * G * G;

    plan->background = backgroundScene(t, d);
    plan->main = mainScene(t);
    // Comes after the flash has been added to B, so the block field discards that as well. This
    // matters just after 21.0, as the last flash lasts until 21.03125.
    if (plan->main.scene == SCENE_BLOCK_FIELD) B = blockFieldDistortion(t);

    // Envelope samples at the table time.
    auto sample = [&](const EnvelopeTable& table, int column) -> double {
        // The tables follow their own time, which in a live frame is 0.25 patterns ahead of t.
        return sampleEnvelope(table, in.tableTime, column);
    };
    double w2 = ease(sample(envelopeTable2, 2) - 1.0);
    if (t < 10.0 || within(t, 13.0, 14.5)) w2 = 0.0;
    double loud = 0.25 * (sample(envelopeTable1, 0) + sample(envelopeTable1, 1) + sample(envelopeTable1, 2) +
                          sample(envelopeTable1, 3));
    // The level is filled, then read for drawing, then drained, so a frame shows its own gain
    // before its own loss. The net change is step * (4 * ease(loud) - 1): it rises while the eased
    // loudness is above 0.25 and sinks below that.
    gradAccumulator = static_cast<float>(gradAccumulator + 4.0 * in.frameStep * ease(loud));
    double w3 = ease(0.125 * (sample(envelopeTable3, 2) + sample(envelopeTable3, 1) + sample(envelopeTable3, 2) +
                              sample(envelopeTable3, 3)) -
                     1.0);
    const float gradPulse = static_cast<float>(w2 + w3);
    const float gradDarken = gradAccumulator;
    gradAccumulator -= in.frameStep;

    const float flashStrip = static_cast<float>(H);
    // The pulse gives an alpha between 0 and 0.125, and the boost A from the distortion rows comes
    // on top.
    const float grain = static_cast<float>(0.125 * (0.5 + 0.5 * std::sin(1.5 * pi * F)) + A);
    planOverlays(t, OverlayLevels{E, gradPulse, gradDarken, flashStrip, grain}, plan);
    plan->quit = t >= 38.0;

    // The values handed to post-processing.
    double S = clamp01(std::sin(pi * F));
    double w0 = ease(0.125 * (sample(envelopeTable1, 0) + sample(envelopeTable1, 1) + sample(envelopeTable1, 2) +
                              sample(envelopeTable1, 0)) -
                     0.5);
    // The last factor's argument falls from 1 at t = 0 to 0 at t = 4, so this zoom belongs to the
    // beginning of the show.
    double K = 0.1 * w0 * ease(1.0 - 0.25 * t);
    FrameValues& v = plan->values;
    v.showTime = in.t;
    v.brightness = static_cast<float>(E);
    v.pulse = static_cast<float>(F);
    v.distortPower = static_cast<float>(B);
    v.zoomAmount = static_cast<float>(d);
    v.colourShift = static_cast<float>(S);
    v.frameZoom = static_cast<float>(K);
    // The sideways shift is at most half the zoom K and vanishes together with it.
    v.frameShiftX = static_cast<float>(0.5 * K * std::sin(pi * b[1] + pi * t));
    v.frameShiftY = static_cast<float>(0.5 * K * std::cos(pi * b[2] + pi * t));
}

// ---- drawing ----------------------------------------------------------------------

static void drawScene(const SceneCall& c) { showScenes[c.scene].draw(c); }

// A fresh grain position every frame whose time moved, each noise texel over
// 2 x 2 pixels; while the show stands still (a frame step of 0: paused, or
// the first frame of a cold start) the grain stands with it.
static void drawFilmGrain(const Texture* noise, float alpha, RenderFlags flags) {
    if (frameStep != 0.0f) {
        grainOffset[0] = randomFloat();
        grainOffset[1] = randomFloat();
    }
    pushRenderState();  // keeps the texture matrix and blending to this overlay
    beginOverlay(flags);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    bindTexture(noise, 0);
    const PixelSize frame = frameSizes.render;
    // Half the frame size over the noise size gives the number of repeats: a frame 1024 pixels
    // wide with noise 512 wide gives 1, so each texel covers two pixels.
    scaleTextureMatrix(0, 0.5f * static_cast<float>(frame.width) / static_cast<float>(noise->width),
                       0.5f * static_cast<float>(frame.height) / static_cast<float>(noise->height), 1.0f);
    translateTextureMatrix(0, grainOffset[0], grainOffset[1], 0.0f);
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

// The overlays of a frame that runs without drawing: only the grain draws
// from the shared generator (its position, two draws).
static void advanceOverlays(std::span<const OverlayDraw> overlays) {
    for (const OverlayDraw& o : overlays)
        if (o.kind == OVERLAY_GRAIN) {
            randomFloat();
            randomFloat();
        }
}

static void drawOverlays(std::span<const OverlayDraw> overlays) {
    for (const OverlayDraw& o : overlays) {
        // Looks up the planned member in the one global catalogue, which must have been built by
        // now.
        const Texture* texture = content.*o.texture;
        if (o.kind == OVERLAY_QUAD)
            drawTexturedQuad(texture, o.level, o.scale[0], o.scale[1], o.scale[2], o.offset[0], o.offset[1],
                             o.offset[2], o.flags);
        else if (o.kind == OVERLAY_FLARE)
            drawFlare(texture, o.level, o.scale[0], o.scale[1], o.scale[2], o.flags);
        else
            drawFilmGrain(texture, o.level, o.flags);
    }
}

// ---- the frame --------------------------------------------------------------------

FrameInputs frameInputsAt(float t, float tableTime) {
    // Call this once per frame. It moves previousPatternTime on and uses up a cold start, so a
    // second call for the same time would report a step of 0.
    FrameInputs in;
    in.t = t;
    in.tableTime = tableTime;
    // The step is taken before the previous time is overwritten. It turns negative if the caller
    // goes back in time without a cold start.
    frameStep = coldStart ? 0.0f : in.t - previousPatternTime;
    coldStart = false;
    previousPatternTime = in.t;
    in.frameStep = frameStep;
    // Copied so that the plan works on fixed values; the caller must have brought bandEnergies up
    // to date before.
    for (int i = 0; i < 4; ++i) in.bands[i] = bandEnergies[i];
    return in;
}

// Lasts for one frame: frameInputsAt clears it after use. It suits a start in the middle of the
// show, where the distance from the previous time would be a huge step.
void startColdFrame() { coldStart = true; }

// Live: the clock runs 0.25 patterns ahead of the show's time.
static FrameInputs readLiveFrameInputs() {
    float T = showClock();
    // Must run before frameInputsAt, which copies the band energies.
    analyseSpectrum();
    // At clock 0 the show's time is -0.25, so the timeline has to accept negative times; the
    // schedule answers them with the opening.
    float t = static_cast<float>(T - 0.25);
    return frameInputsAt(t, static_cast<float>(t + 0.25));
}

static void reportFramePhase(FramePhase phase) {
    if (framePhaseHook) framePhaseHook(phase);
}

// The plan is filled in for the caller, who can inspect it after the call in either mode.
void runShowFrame(const FrameInputs& in, FrameDrawing drawing, FramePlan* plan) {
    planShowFrame(in, plan);
    const std::span<const OverlayDraw> overlays = {plan->overlays, static_cast<std::size_t>(plan->overlayCount)};
    // Advances the same scenes in the same order as a drawn frame, background, main, then
    // overlays, so that draws from the shared random generator keep their sequence. No phase is
    // reported on this path.
    if (drawing == FRAME_RUN_ONLY) {
        showScenes[plan->background.scene].advance(plan->background);
        showScenes[plan->main.scene].advance(plan->main);
        advanceOverlays(overlays);
        if (plan->quit) quitRequests += 1;
        return;
    }
    // Without a background, the composite target is not touched here; the zoom amount of 0 or
    // above 1 handed to post-processing goes with that case.
    if (plan->background.scene != SCENE_NONE) {
        pushRenderTarget(compositeTarget);
        drawScene(plan->background);
        popRenderTarget();
    }
    pushRenderTarget(mainTarget);
    // The overlays go into the main target on top of the scene, so post-processing works on them
    // too.
    drawScene(plan->main);
    drawOverlays(overlays);
    popRenderTarget();
    reportFramePhase(FRAME_PHASE_SCENES);

    postProcessFrame(plan->values);
    // Drawn after post-processing, so the second copy of the credits is not distorted with the
    // picture.
    drawOverlays({plan->finishing, static_cast<std::size_t>(plan->finishingCount)});
    reportFramePhase(FRAME_PHASE_POST);
    // Counts up in every frame from t = 38 on, not just once.
    if (plan->quit) quitRequests += 1;
}

void runShowFrame() {
    FramePlan plan;
    runShowFrame(readLiveFrameInputs(), FRAME_DRAWN, &plan);
}

// ---- the start of a run -------------------------------------------------------------

void markShowStart() { startRandomState = randomState; }

// Puts back what one frame hands to the next, so that a run can be repeated from its start. State
// newly kept between frames has to be reset here as well.
void restartShowHistory() {
    previousPatternTime = 0.0f;
    frameStep = 0.0f;
    gradAccumulator = 0.0f;
    coldStart = false;
    grainOffset[0] = grainOffset[1] = 0.0f;
    // Needs an earlier markShowStart; before that call the saved state is 0.
    randomState = startRandomState;
    forgetParticleRotations();
    restartSceneSimulations();
}
