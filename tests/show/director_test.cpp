// The director's timeline, swept through its GL-free planning step: values
// at and around the cuts, flashes, rows and the fade-out, the scene called in
// every window, every overlay's drawing arguments where the timeline shows
// it, the quit at the end, the gradient accumulator over several frames, and
// every fixed window one row either side of each edge, so that a window moved
// by a row fails. Expected values are worked out by hand from the timeline.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "music/envelope_tables.h"
#include "render/maths.h"
#include "show/director.h"

namespace {

// A song position past the end of the tables: every envelope sample is 0.
constexpr float silentTable = 100.0f;

FramePlan planAt(float t, float b1 = 0.0f, float frameStepValue = 0.0f, float tableTime = silentTable) {
    FrameInputs in{t, tableTime, {0.0f, b1, 0.0f, 0.0f}, frameStepValue};
    FramePlan plan;
    planShowFrame(in, &plan);
    return plan;
}

// The plan's draw of `texture` with blend `flags` over the main scene, or null.
const OverlayDraw* findDraw(const FramePlan& p, Texture* ShowContent::*texture, RenderFlags flags) {
    for (int i = 0; i < p.overlayCount; ++i)
        if (p.overlays[i].texture == texture && p.overlays[i].flags == flags) return &p.overlays[i];
    return nullptr;
}

constexpr RenderFlags grainFlags = RF_BLEND_ALPHA | RF_NO_DEPTH_TEST;
float grainAlpha(const FramePlan& p) {
    const OverlayDraw* grain = findDraw(p, &ShowContent::noise, grainFlags);
    return grain ? grain->level : 0.0f;
}

// The time of envelope row r, in the tables' patterns.
float rowTime(int r) { return static_cast<float>(r * 40.0 / 60000.0 * 131.0 / 16.0); }

// What the percussion table adds to the gradient pulse at row r, before the
// ease: it saturates at 2 and adds nothing up to 1.
double percussionLevel(int r) {
    return 0.125 * (envelopeTable3[r][2] + envelopeTable3[r][1] + envelopeTable3[r][2] + envelopeTable3[r][3]);
}

struct ValueCase {
    float t;
    float b1;
    float brightness;  // E
    float distort;     // B
    float zoom;        // d
    const char* why;
};

TEST(Director, FrameValuesAlongTheTimeline) {
    const ValueCase cases[] = {
        {-0.1f, 0, 0.0f, 0.0f, 0.1f, "before the start: black"},
        {0.0f, 0, 0.0f, 0.0f, 0.1f, "fade-in starts at 0"},
        {0.125f, 0, 0.5f, 0.0f, 0.1f, "half way through the fade-in"},
        {3.9375f, 0, 1.0f, 0.0f, 0.35f, "zoom grows before the drop"},
        {4.375f, 0, 1.0f, 0.0f, 0.9789063f, "a sixteenth before the cut: full"},
        {4.4375f, 0, 0.0f, 0.2f, 0.0f, "on the cut: black; first distortion row"},
        {4.5f, 0, 1.0f, 0.2f, 0.0f, "a sixteenth after: full again"},
        {6.75f, 0, 1.0f, 0.9f, 0.0f, "distortion rises towards the cut at 7"},
        {8.5f, 0, 1.0f, 0.0f, 0.375f, "streak window: zoom from the lattice picture"},
        {9.0f, 0, 1.0f, 0.025f, 1.0f, "tent peak of row 5; the lattice picture at full zoom"},
        {9.25f, 0, 1.0f, 0.00625f, 0.14644661f, "zoom eases out"},
        {10.875f, 1.5f, 1.0f, 0.25f, 0.0f, "bass-driven distortion before the cut at 11"},
        {11.96875f, 0, 0.25f, 0.0f, 0.0f, "half way down into the cut at 12"},
        {12.5f, 0, 1.0f, 0.0f, 1.125f, "zoom blur without a background"},
        {13.0f, 0, 1.0f, 1.0f, 0.0f, "first flash at full strength"},
        {14.25f, 0, 1.0f, 10.2f, 0.9f, "slab window: rows 9 and 10"},
        {16.0625f, 0, 1.0f, 0.16015625f, 1.35f, "row 6 plus the half flash"},
        {18.5f, 0, 1.0f, 2.5f, 0.0f, "row 7"},
        {20.125f, 0, 1.0f, 5.0f, 0.0f, "row 8 at the top of its swell"},
        {21.0f, 0, 0.0f, 0.0375f, 0.0f, "block field: its own distortion replaces the flash"},
        {21.25f, 0, 0.5f, 0.0375f, 0.0f, "fade back in after 21"},
        {25.9f, 0, 1.0f, 0.0f, 0.0f, "block field distortion has run down"},
        {26.0f, 0, 1.0f, 0.01875f, 0.0f, "and jumps back at 26"},
        {28.0f, 0, 1.0f, 0.1f, 0.9f, "closing slab: row 11 and the background zoom"},
        {32.75f, 0, 0.5f, 0.1f, 0.9f, "half way through the fade-out"},
        {33.5f, 0, 0.0f, 0.1f, 0.9f, "after the fade-out: black"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t << ": " << c.why);
        FramePlan p = planAt(c.t, c.b1);
        EXPECT_NEAR(p.values.showTime, c.t, 0.0f);
        EXPECT_NEAR(p.values.brightness, c.brightness, 1e-5f);
        EXPECT_NEAR(p.values.distortPower, c.distort, 1e-4f);
        EXPECT_NEAR(p.values.zoomAmount, c.zoom, 1e-5f);
    }
}

TEST(Director, PulseSaturationAndGrain) {
    // Silent bands: G0 = 0.125 + 0.125 sin(8 pi t).
    FramePlan opening = planAt(0.0625f);  // G0 = 0.25, F = 1.325 G0
    EXPECT_NEAR(opening.values.pulse, 0.33125f, 1e-6f);
    EXPECT_NEAR(opening.values.colourShift, 0.86273439f, 1e-5f);
    FramePlan drop = planAt(5.0625f);  // after the drop F = clamp01(1.5 G0 - 0.25)
    EXPECT_NEAR(drop.values.pulse, 0.125f, 1e-6f);
    EXPECT_NEAR(planAt(14.25f).values.pulse, 1.0f, 1e-6f);  // row 9 replaces F
    EXPECT_NEAR(planAt(9.0f).values.pulse, 1.0f, 1e-6f);    // row 5 blends towards 1

    // Grain: 0.125 (0.5 + 0.5 sin(1.5 pi F)) + A.
    EXPECT_NEAR(grainAlpha(planAt(14.25f)), 0.0f, 1e-6f);        // F = 1
    EXPECT_NEAR(grainAlpha(planAt(5.0625f)), 0.09722314f, 1e-6f);  // F = 0.125
    EXPECT_NEAR(grainAlpha(planAt(16.25f)), 0.3125f, 1e-6f);     // F = 0, row 6 adds A = 0.25
    // The frame zoom acts only in the first four patterns (and is 0 with silent tables).
    EXPECT_EQ(planAt(2.0f).values.frameZoom, 0.0f);
}

struct SceneCase {
    float t;
    SceneKind main;
    float mainTime;
    int mainArg;
    SceneKind background;
    int backgroundArg;
};

TEST(Director, SceneInEveryWindow) {
    const SceneCase cases[] = {
        {1.0f, SCENE_OPENING, 1.0f, 1, SCENE_OPENING, 0},
        {4.0f, SCENE_OPENING, 4.0f, 1, SCENE_OPENING, 0},
        {4.4f, SCENE_OPENING, 4.4f, 1, SCENE_NONE, 0},  // (t - 3.4375)^2 > 0.9
        {4.7f, SCENE_STRANDS, 0.2625f, 0, SCENE_NONE, 0},
        {5.5f, SCENE_STACK, 0.5f, 3, SCENE_NONE, 0},
        {6.5f, SCENE_STACK, 1.5f, 4, SCENE_NONE, 0},
        {7.5f, SCENE_LATTICE, 0.25f, 0, SCENE_NONE, 0},
        {8.5f, SCENE_LATTICE, 0.75f, 0, SCENE_LATTICE, 1},
        {9.5f, SCENE_LATTICE, 1.25f, 0, SCENE_NONE, 0},
        {10.5f, SCENE_TURN, 21.0f, 5, SCENE_NONE, 0},
        {11.5f, SCENE_ORBIT, 23.0f, 2, SCENE_NONE, 0},
        {12.5f, SCENE_THROUGH, 26.0f, 1, SCENE_NONE, 0},
        {13.25f, SCENE_SPARK_RINGS, 26.5f, 0, SCENE_NONE, 0},
        {13.75f, SCENE_THROUGH, 27.5f, 3, SCENE_NONE, 0},
        {14.25f, SCENE_SLAB, -13.75f, 1, SCENE_SLAB, 0},
        {14.75f, SCENE_ORBIT, 29.5f, 4, SCENE_NONE, 0},
        {15.25f, SCENE_TUNNEL, 0.25f, 0, SCENE_NONE, 0},
        {15.75f, SCENE_TUNNEL, 0.75f, 1, SCENE_NONE, 0},
        {16.5f, SCENE_PETALS, 1.5f, 4, SCENE_NONE, 0},
        {17.25f, SCENE_TUNNEL, 2.25f, 4, SCENE_NONE, 0},
        {17.75f, SCENE_TUNNEL, 2.75f, 0, SCENE_NONE, 0},
        {19.0f, SCENE_STACK, 5.0f, 3, SCENE_NONE, 0},
        {20.5f, SCENE_DENSITY, 0.15625f, 0, SCENE_NONE, 0},
        {20.9f, SCENE_LATTICE, 6.95f, 0, SCENE_NONE, 0},
        {24.0f, SCENE_BLOCK_FIELD, 3.0f, 0, SCENE_NONE, 0},
        {29.0f, SCENE_SLAB, 1.5f, 1, SCENE_SLAB, 0},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        FramePlan p = planAt(c.t);
        EXPECT_EQ(p.main.scene, c.main) << sceneName(p.main.scene);
        EXPECT_NEAR(p.main.time, c.mainTime, 1e-5f);
        EXPECT_EQ(p.main.arg, c.mainArg);
        EXPECT_EQ(p.background.scene, c.background) << sceneName(p.background.scene);
        if (c.background != SCENE_NONE) {
            EXPECT_NEAR(p.background.time, c.mainTime, 1e-5f);
            EXPECT_EQ(p.background.arg, c.backgroundArg);
        }
    }
    EXPECT_NEAR(planAt(24.0f).main.glow, 1.14674546f, 1e-5f);
}

// Every overlay's drawing arguments at a time of the timeline that shows it:
// the picture, the blend, the level, the scale and the offset it is drawn with.
struct DrawCase {
    float t;
    Texture* ShowContent::*texture;
    RenderFlags flags;
    float level;
    float scale[3];
    float offset[3];
    const char* what;
};

TEST(Director, OverlayDrawsAtTheTimesThatShowThem) {
    gradAccumulator = 0.0f;
    const float z2 = 1.1f + easeInOut(0.6000004f);  // the second flare at 14.6: V = 0.6
    const DrawCase cases[] = {
        {2.21875f, &ShowContent::stripV1, RF_BLEND_MUL, 1.0f, {1, -4, 1}, {0, -0.45f, 0}, "opening strip"},
        {2.21875f, &ShowContent::stripV1, RF_BLEND_ADD, 0.0f, {1, -4, 1}, {0, -0.45f, 0}, "its glow, off until 4.3575"},
        {4.4f, &ShowContent::stripV1, RF_BLEND_ADD, 0.3599982f, {1, -4, 1}, {0, 2.4992959f, 0}, "its glow = E at the blink"},
        {6.75f, &ShowContent::v4, RF_BLEND_MUL_INV, 0.5f, {1.6f, -1.6f, 1}, {0.05f, -0.1f, 0}, "first flare: 2 V^2"},
        {6.75f, &ShowContent::v4, RF_BLEND_ADD, 0.25f, {1.6f, -1.6f, 1}, {0.05f, -0.1f, 0}, "first flare: V^2"},
        {14.6f, &ShowContent::stripV3, RF_BLEND_MUL_INV, 0.45f, {z2, -4 * z2, 1}, {0.05f, -0.8999992f, 0},
         "second flare: 1.25 V^2"},
        {14.6f, &ShowContent::stripV3, RF_BLEND_ADD, 0.27f, {z2, -4 * z2, 1}, {0.05f, -0.8999992f, 0},
         "second flare: 0.75 V^2"},
        {29.0f, &ShowContent::credits, RF_BLEND_MUL_INV, 1.0f, {0.5f, -4, 1}, {0, -1, 0}, "credits"},
        {29.0f, &ShowContent::credits, RF_BLEND_ADD, 1.0f, {0.5f, -4, 1}, {0, -1, 0}, "credits"},
        {13.0f, &ShowContent::stripV2, RF_BLEND_ADD, 0.5f, {1, -4, 1}, {0, -3, 0}, "flash strip: H"},
        {16.0625f, &ShowContent::stripV2, RF_BLEND_ADD, 0.048828125f, {1, -4, 1}, {0, -2.625f, 0}, "flash strip"},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " at t = " << c.t);
        FramePlan plan = planAt(c.t);
        const OverlayDraw* d = findDraw(plan, c.texture, c.flags);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, OVERLAY_QUAD);
        EXPECT_NEAR(d->level, c.level, 1e-5f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(d->scale[k], c.scale[k], 1e-5f) << "scale " << k;
            EXPECT_NEAR(d->offset[k], c.offset[k], 1e-5f) << "offset " << k;
        }
    }

    // Just outside their windows they are not drawn.
    const std::pair<float, Texture* ShowContent::*> absent[] = {
        {4.4375f, &ShowContent::stripV1}, {7.0f, &ShowContent::v4},        {14.0f, &ShowContent::stripV3},
        {14.75f, &ShowContent::stripV3},  {27.0f, &ShowContent::credits}, {13.2f, &ShowContent::stripV2},
    };
    for (const auto& [t, texture] : absent) {
        FramePlan p = planAt(t);
        for (int i = 0; i < p.overlayCount; ++i) EXPECT_NE(p.overlays[i].texture, texture) << "t = " << t;
    }

    // In drawing order, the grain last; the credits pair again over the
    // finished picture, with the same arguments.
    FramePlan credits = planAt(29.0f);
    ASSERT_EQ(credits.overlayCount, 3);
    EXPECT_EQ(credits.overlays[0].flags, RF_BLEND_MUL_INV);
    EXPECT_EQ(credits.overlays[1].flags, RF_BLEND_ADD);
    EXPECT_EQ(credits.overlays[2].kind, OVERLAY_GRAIN);
    EXPECT_EQ(credits.overlays[2].texture, &ShowContent::noise);
    EXPECT_EQ(credits.overlays[2].flags, grainFlags);
    ASSERT_EQ(credits.finishingCount, 2);
    for (int i = 0; i < 2; ++i) {
        const OverlayDraw &a = credits.finishing[i], &b = credits.overlays[i];
        EXPECT_EQ(a.texture, &ShowContent::credits);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.offset[1], b.offset[1]);
        EXPECT_EQ(a.scale[0], b.scale[0]);
    }
    EXPECT_EQ(planAt(26.9f).finishingCount, 0);
    FramePlan flare = planAt(6.75f);
    ASSERT_GE(flare.overlayCount, 2);
    EXPECT_EQ(flare.overlays[0].flags, RF_BLEND_MUL_INV);  // darken first, then add
    EXPECT_EQ(flare.overlays[1].flags, RF_BLEND_ADD);

    // The gradient pulse at a row where the percussion table saturates
    // (before t = 10 the lead table adds nothing): U = 1, drawn at 0.25 U.
    int row = -1;
    for (int r = 1; r + 1 < envelopeRowCount && row < 0; ++r)
        if (percussionLevel(r - 1) >= 2.0 && percussionLevel(r) >= 2.0 && percussionLevel(r + 1) >= 2.0) row = r;
    ASSERT_GE(row, 0);
    FramePlan pulsePlan = planAt(5.0f, 0.0f, 0.0f, rowTime(row));
    const OverlayDraw* pulse = findDraw(pulsePlan, &ShowContent::grad, RF_BLEND_ADD);
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->kind, OVERLAY_FLARE);
    EXPECT_NEAR(pulse->level, 0.25f, 1e-6f);
    EXPECT_EQ(pulse->scale[0], 1.0f);
    EXPECT_EQ(pulse->scale[1], 1.0f);
    EXPECT_EQ(findDraw(planAt(5.0f), &ShowContent::grad, RF_BLEND_ADD), nullptr);

    EXPECT_FALSE(planAt(37.99f).quit);
    EXPECT_TRUE(planAt(38.0f).quit);
}

TEST(Director, GradientAccumulatorRisesWhenLoudAndSinksByTheFrameStep) {
    // A row of the first table whose four columns add up to at least 4 makes
    // ease(0.25 * sum) exactly 1: the accumulator rises by 4 frame steps.
    // Its neighbours are loud too, so interpolation near the row changes nothing.
    auto rowSum = [](int r) {
        return envelopeTable1[r][0] + envelopeTable1[r][1] + envelopeTable1[r][2] + envelopeTable1[r][3];
    };
    int loudRow = -1;
    for (int r = 1; r + 1 < envelopeRowCount && loudRow < 0; ++r)
        if (rowSum(r - 1) >= 4.5f && rowSum(r) >= 4.5f && rowSum(r + 1) >= 4.5f) loudRow = r;
    ASSERT_GE(loudRow, 0);
    float loudTime = rowTime(loudRow);
    auto darkening = [](const FramePlan& p) {
        const OverlayDraw* d = findDraw(p, &ShowContent::grad, RF_BLEND_MUL_INV);
        if (d) {
            EXPECT_EQ(d->kind, OVERLAY_FLARE);
            EXPECT_EQ(d->scale[0], 1.0f);
            EXPECT_EQ(d->scale[1], -1.0f);  // the gradient turned over
        }
        return d ? d->level : 0.0f;
    };

    gradAccumulator = 0.0f;
    const float step = 0.01f;
    FramePlan p = planAt(22.0f, 0.0f, step, silentTable);  // quiet: nothing added
    EXPECT_EQ(darkening(p), 0.0f);
    EXPECT_NEAR(gradAccumulator, -0.01f, 1e-7f);
    planAt(22.0f, 0.0f, step, silentTable);
    EXPECT_NEAR(gradAccumulator, -0.02f, 1e-7f);  // no lower bound

    p = planAt(22.0f, 0.0f, step, loudTime);  // loud: +4 steps, drawn, then -1 step
    EXPECT_NEAR(darkening(p), 0.02f, 1e-6f);
    EXPECT_NEAR(gradAccumulator, 0.01f, 1e-6f);
    p = planAt(22.0f, 0.0f, step, loudTime);
    EXPECT_NEAR(darkening(p), 0.05f, 1e-6f);
    EXPECT_NEAR(gradAccumulator, 0.04f, 1e-6f);

    // A frame step of 0 (frozen clock) leaves it where it is.
    planAt(22.0f, 0.0f, 0.0f, loudTime);
    EXPECT_NEAR(gradAccumulator, 0.04f, 1e-6f);
    gradAccumulator = 0.0f;
}

// A live show started at --at T starts cold: its first frame has step 0, the
// next the clock's step; without the cold start (a capture) the first
// step is the jump from the previous frame's time.
TEST(Director, ColdStartGivesTheFirstFrameStepZero) {
    previousPatternTime = 0.0f;
    FrameInputs jump = frameInputsAt(20.0f, 20.25f);
    EXPECT_EQ(jump.frameStep, 20.0f);

    previousPatternTime = 0.0f;
    startColdFrame();
    FrameInputs first = frameInputsAt(20.0f, 20.25f);
    EXPECT_EQ(first.frameStep, 0.0f);
    EXPECT_EQ(frameStep, 0.0f);
    EXPECT_EQ(previousPatternTime, 20.0f);
    FrameInputs second = frameInputsAt(20.5f, 20.75f);
    EXPECT_EQ(second.frameStep, 0.5f);

    // The gradient accumulator stays where it was on the cold frame.
    gradAccumulator = 0.0f;
    startColdFrame();
    FramePlan p;
    planShowFrame(frameInputsAt(24.0f, 24.25f), &p);
    EXPECT_EQ(gradAccumulator, 0.0f);
    previousPatternTime = 0.0f;
}

// ---- the windows at their edges -------------------------------------------------
// Every fixed window of the timeline, one row (1/64 pattern) either side of
// each edge: the last row before it and its first row, or its last row and
// the first row after it. Where a value runs on continuously into its window
// the pair is the edge row and the first row that differs. A window moved by
// a row changes one value of the pair. The edges are written out here, not
// taken from the director's tables.
constexpr double row = 1.0 / 64.0;

// What a window shows: a frame value, the level of an overlay (0 when it is
// not drawn), or the quit request (1).
enum Probe {
    BRIGHTNESS,
    PULSE,
    DISTORTION,
    ZOOM,
    GRAIN,
    FLASH_STRIP,
    OPENING_STRIP,
    FIRST_FLARE,
    SECOND_FLARE,
    CREDITS,
    LEAD_PULSE,  // the gradient pulse where only the lead table is loud
    QUIT,
};

// A song position where the lead table saturates the gradient pulse (W2 = 1)
// and the percussion table adds nothing (W3 = 0), neighbours included; -1
// when the tables have none.
float leadOnlyTableTime() {
    auto leadOnly = [](int r) { return envelopeTable2[r][2] >= 2.0f && percussionLevel(r) <= 1.0; };
    for (int r = 1; r + 1 < envelopeRowCount; ++r)
        if (leadOnly(r - 1) && leadOnly(r) && leadOnly(r + 1)) return rowTime(r);
    return -1.0f;
}

// The bass band at 1.5 makes distortion rows 3 and 4 give 0.25.
constexpr float probeBass = 1.5f;

double probeAt(Probe what, double t) {
    const float tableTime = what == LEAD_PULSE ? leadOnlyTableTime() : silentTable;
    FramePlan p = planAt(static_cast<float>(t), probeBass, 0.0f, tableTime);
    auto level = [&p](Texture* ShowContent::*texture, RenderFlags flags) {
        const OverlayDraw* d = findDraw(p, texture, flags);
        return d ? d->level : 0.0f;
    };
    switch (what) {
        case BRIGHTNESS: return p.values.brightness;
        case PULSE: return p.values.pulse;
        case DISTORTION: return p.values.distortPower;
        case ZOOM: return p.values.zoomAmount;
        case GRAIN: return grainAlpha(p);
        case FLASH_STRIP: return level(&ShowContent::stripV2, RF_BLEND_ADD);
        case OPENING_STRIP: return level(&ShowContent::stripV1, RF_BLEND_MUL);
        case FIRST_FLARE: return level(&ShowContent::v4, RF_BLEND_MUL_INV);
        case SECOND_FLARE: return level(&ShowContent::stripV3, RF_BLEND_MUL_INV);
        case CREDITS: return level(&ShowContent::credits, RF_BLEND_MUL_INV);
        case LEAD_PULSE: return level(&ShowContent::grad, RF_BLEND_ADD);
        case QUIT: return p.quit ? 1.0 : 0.0;
    }
    return -1.0;
}

struct Sample {
    double t;
    double value;
};
struct WindowEdge {
    const char* edge;
    Probe probe;
    Sample outside, inside;
};

TEST(DirectorWindows, FrameValuesOneRowEitherSideOfEveryEdge) {
    ASSERT_GE(leadOnlyTableTime(), 0.0f) << "no row where only the lead table is loud";
    gradAccumulator = 0.0f;
    // Values worked out from the timeline's formulas, with the bass band at 1.5.
    const WindowEdge edges[] = {
        {"fade-in, start", BRIGHTNESS, {0, 0}, {row, 0.0096073598}},
        {"fade-in, end", BRIGHTNESS, {0.25, 1}, {0.25 - row, 0.99039264}},
        {"fade-in after 21, start", BRIGHTNESS, {21 - row, 1}, {21, 0}},
        {"fade-in after 21, end", BRIGHTNESS, {21.5, 1}, {21.5 - row, 0.997592363}},
        {"fade-out, start", BRIGHTNESS, {32.25, 1}, {32.25 + row, 0.999397728}},
        {"fade-out, end", BRIGHTNESS, {33.25, 0}, {33.25 - row, 0.000602271897}},
        {"pulse before the drop, end", PULSE, {4.4375, 0.0247043968}, {4.4375 - row, 0.255263003}},
        {"row 1, start", DISTORTION, {4.4375 - row, 0}, {4.4375, 0.2}},
        {"row 1, end", DISTORTION, {5, 0}, {5 - row, 0.129289322}},
        {"row 2, start", DISTORTION, {5.5, 0}, {5.5 + row, 9.765625e-05}},
        {"row 2, end", DISTORTION, {7, 0}, {7 - row, 2.27695312}},
        {"row 5, start", DISTORTION, {8.5, 0}, {8.5 + row, 2.44140625e-05}},
        {"row 5, end", DISTORTION, {9.5, 0}, {9.5 - row, 2.44140625e-05}},
        {"row 3, start", DISTORTION, {10.75 - row, 0}, {10.75, 0.25}},
        {"row 3, end", DISTORTION, {11, 0}, {11 - row, 0.25}},
        {"row 4, start", DISTORTION, {12.875 - row, 0}, {12.875, 0.25}},
        {"row 4, end (the flash at 13 follows)", DISTORTION, {13, 1}, {13 - row, 0.25}},
        {"row 10, start", DISTORTION, {14 - row, 0}, {14, 0.2}},
        {"row 10, end", DISTORTION, {14.5, 10.0}, {14.5 - row, 10.1292893}},
        {"row 9, start", PULSE, {14 - row, 0.140451253}, {14, 0}},
        {"row 9, end", PULSE, {15, 0.212204397}, {15 - row, 1}},
        {"row 6 and the half flash, start", DISTORTION, {16 - row, 0}, {16, 0.390625}},
        {"row 6, end", DISTORTION, {17, 0}, {17 - row, 1.01788533}},
        {"row 6 grain boost, start", GRAIN, {16 - row, 0.10091162}, {16, 1.11509159}},
        {"row 7 grain boost, start", GRAIN, {18 - row, 0.10091162}, {18, 0.115491587}},
        {"row 7 ends where row 8 starts", DISTORTION, {20, 1.8}, {20 - row, 0.00244140625}},
        {"row 8, end", DISTORTION, {20.84375, 0}, {20.84375 - row, 0.357546303}},
        {"block field distortion, start", DISTORTION, {21 - row, 1}, {21, 0.0375000015}},
        {"block field distortion, end (row 11 from 27)", DISTORTION, {27, 0.1}, {27 - row, 0.0375000015}},
        {"block field run-down, start", DISTORTION, {23.5, 0.0375}, {23.5 + row, 0.0372070313}},
        {"block field run-down, end", DISTORTION, {26, 0.0187500007}, {26 - row, 0}},
        {"opening zoom, end", ZOOM, {4.4375, 0}, {4.4375 - row, 1.06899414}},
        {"lattice zoom, start", ZOOM, {8, 0}, {8 + row, 0.00214004517}},
        {"lattice zoom, end", ZOOM, {9.34375, 0}, {9.34375 - row, 0.000602271897}},
        {"zoom blur, start", ZOOM, {12 - row, 0}, {12, 1}},
        {"zoom blur, end", ZOOM, {12.875, 0}, {12.875 - row, 1.63467026}},
        {"slab zoom, start", ZOOM, {14 - row, 0}, {14, 0.9}},
        {"slab zoom, end", ZOOM, {14.5, 0}, {14.5 - row, 0.829289322}},
        {"petals zoom, start", ZOOM, {16 - row, 0}, {16, 1.2}},
        {"petals zoom, end", ZOOM, {17, 0}, {17 - row, 1.14259749}},
        {"closing zoom, start", ZOOM, {27 - row, 0}, {27, 0.9}},
        {"flash at 13, start", FLASH_STRIP, {13 - row, 0}, {13, 0.5}},
        {"flash at 13, end", FLASH_STRIP, {13.0625, 0}, {13.0625 - row, 0.0167551636}},
        {"flash at 13.4375, start", FLASH_STRIP, {13.4375 - row, 0}, {13.4375, 0.5}},
        {"flash at 13.4375, end; the one at 13.5 starts", FLASH_STRIP, {13.5, 0.5}, {13.5 - row, 0.0167551636}},
        {"flash at 13.5, end", FLASH_STRIP, {13.5625, 0}, {13.5625 - row, 0.0167551636}},
        {"flash at 16, start", FLASH_STRIP, {16 - row, 0}, {16, 0.1953125}},
        {"flash at 16, end", FLASH_STRIP, {16.125, 0}, {16.125 - row, 0.000282926053}},
        {"flash at 16.9375, start", FLASH_STRIP, {16.9375 - row, 0}, {16.9375, 0.5}},
        {"flash at 16.9375, end", FLASH_STRIP, {17.0, 0}, {17.0 - row, 0.0167551636}},
        {"flash at 17.1875, start", FLASH_STRIP, {17.1875 - row, 0}, {17.1875, 0.5}},
        {"flash at 17.1875, end", FLASH_STRIP, {17.25, 0}, {17.25 - row, 0.0167551636}},
        {"flash at 17.4375, start", FLASH_STRIP, {17.4375 - row, 0}, {17.4375, 0.5}},
        {"flash at 17.4375, end", FLASH_STRIP, {17.5, 0}, {17.5 - row, 0.0167551636}},
        {"flash at 20.96875, start", FLASH_STRIP, {20.96875 - row, 0}, {20.96875, 0.5}},
        {"flash at 20.96875, end", FLASH_STRIP, {21.03125, 0}, {21.03125 - row, 0.0167551636}},
        {"opening strip, end", OPENING_STRIP, {4.4375, 0}, {4.4375 - row, 1}},
        {"first flare, start", FIRST_FLARE, {6.5, 0}, {6.5 + row, 0.001953125}},
        {"first flare, end", FIRST_FLARE, {7, 0}, {7 - row, 1.87695312}},
        {"second flare, start", SECOND_FLARE, {14, 0}, {14 + row, 0.00122070312}},
        {"second flare, end", SECOND_FLARE, {14.75, 0}, {14.75 - row, 0.0048828125}},
        {"credits, start", CREDITS, {27, 0}, {27 + row, 1}},
        {"lead pulse, start", LEAD_PULSE, {10 - row, 0}, {10, 0.25}},
        {"lead pulse, off", LEAD_PULSE, {13, 0}, {13 - row, 0.25}},
        {"lead pulse, back", LEAD_PULSE, {14.5 - row, 0}, {14.5, 0.25}},
        {"quit", QUIT, {38 - row, 0}, {38, 1}},
    };
    for (const WindowEdge& e : edges) {
        auto expect = [&e](const Sample& s, const char* side) {
            EXPECT_NEAR(probeAt(e.probe, s.t), s.value, 1e-6 * (1.0 + std::fabs(s.value)))
                << e.edge << ": t = " << s.t << " (" << side << ")";
        };
        expect(e.outside, "outside");
        expect(e.inside, "inside");
    }
}

TEST(DirectorWindows, EveryCutDipsForFourRowsEitherSide) {
    const double cuts[] = {4.4375, 5, 6, 7, 10, 11, 12, 14, 14.5, 15, 15.5, 16.5, 17, 17.5, 18, 20, 27};
    // Full brightness four rows away; (1 - 0.25)^2 three rows away.
    const Sample dip[] = {{-4 * row, 1.0}, {-3 * row, 0.5625}, {3 * row, 0.5625}, {4 * row, 1.0}};
    for (double c : cuts) {
        for (const Sample& s : dip)
            EXPECT_NEAR(probeAt(BRIGHTNESS, c + s.t), s.value, 1e-6) << "cut at " << c << ", " << s.t / row << " rows";
    }
}

struct SlotSample {
    double t;
    SceneKind scene;
    float time;
    int arg;  // the variant or the pass
};
struct SlotEdge {
    const char* edge;
    bool background;
    SlotSample before, after;  // one row apart
};

TEST(DirectorWindows, SceneSlotsOneRowEitherSideOfEveryEdge) {
    const SlotEdge edges[] = {
        {"opening, strands", false, {4.4375 - row, SCENE_OPENING, 4.421875f, 1}, {4.4375, SCENE_STRANDS, 0.0f, 0}},
        {"strands, stack 3", false, {5 - row, SCENE_STRANDS, 0.546875f, 0}, {5, SCENE_STACK, 0.0f, 3}},
        {"stack 3, stack 4", false, {6 - row, SCENE_STACK, 0.984375f, 3}, {6, SCENE_STACK, 1.0f, 4}},
        {"stack 4, lattice", false, {7 - row, SCENE_STACK, 1.984375f, 4}, {7, SCENE_LATTICE, 0.0f, 0}},
        {"lattice, turn", false, {10 - row, SCENE_LATTICE, 1.4921875f, 0}, {10, SCENE_TURN, 20.0f, 5}},
        {"turn, orbit 2", false, {11 - row, SCENE_TURN, 21.96875f, 5}, {11, SCENE_ORBIT, 22.0f, 2}},
        {"orbit 2, through 1", false, {12 - row, SCENE_ORBIT, 23.96875f, 2}, {12, SCENE_THROUGH, 25.0f, 1}},
        {"through 1, spark rings", false, {13 - row, SCENE_THROUGH, 26.96875f, 1}, {13, SCENE_SPARK_RINGS, 26.0f, 0}},
        {"spark rings, through 3", false, {13.5 - row, SCENE_SPARK_RINGS, 26.96875f, 0}, {13.5, SCENE_THROUGH, 27.0f, 3}},
        {"through 3, slab", false, {14 - row, SCENE_THROUGH, 27.96875f, 3}, {14, SCENE_SLAB, -14.0f, 1}},
        {"slab, orbit 4", false, {14.5 - row, SCENE_SLAB, -13.515625f, 1}, {14.5, SCENE_ORBIT, 29.0f, 4}},
        {"orbit 4, tunnel", false, {15 - row, SCENE_ORBIT, 29.96875f, 4}, {15, SCENE_TUNNEL, 0.0f, 0}},
        {"tunnel variants 0, 1", false, {15.5 - row, SCENE_TUNNEL, 0.484375f, 0}, {15.5, SCENE_TUNNEL, 0.5f, 1}},
        {"tunnel, petals", false, {16 - row, SCENE_TUNNEL, 0.984375f, 1}, {16, SCENE_PETALS, 1.0f, 4}},
        {"petals, tunnel", false, {17 - row, SCENE_PETALS, 1.984375f, 4}, {17, SCENE_TUNNEL, 2.0f, 4}},
        {"tunnel variants 4, 0", false, {17.5 - row, SCENE_TUNNEL, 2.484375f, 4}, {17.5, SCENE_TUNNEL, 2.5f, 0}},
        {"tunnel, stack", false, {18 - row, SCENE_TUNNEL, 2.984375f, 0}, {18, SCENE_STACK, 4.0f, 3}},
        {"stack, density", false, {20 - row, SCENE_STACK, 5.984375f, 3}, {20, SCENE_DENSITY, -0.15625f, 0}},
        {"density, lattice", false, {20.84375 - row, SCENE_DENSITY, 0.361328125f, 0},
         {20.84375, SCENE_LATTICE, 6.921875f, 0}},
        {"lattice, block field", false, {21 - row, SCENE_LATTICE, 6.9921875f, 0}, {21, SCENE_BLOCK_FIELD, 0.0f, 0}},
        {"block field, slab", false, {27 - row, SCENE_BLOCK_FIELD, 5.984375f, 0}, {27, SCENE_SLAB, 0.0f, 1}},
        // The background pass runs while 0 < d <= 1.
        {"opening background ends", true, {4.375, SCENE_OPENING, 4.375f, 0}, {4.375 + row, SCENE_NONE, 0.0f, 0}},
        {"lattice background starts", true, {8, SCENE_NONE, 0.0f, 0}, {8 + row, SCENE_LATTICE, 0.5078125f, 1}},
        {"lattice background ends", true, {9.34375 - row, SCENE_LATTICE, 1.1640625f, 1}, {9.34375, SCENE_NONE, 0.0f, 0}},
        {"slab background starts", true, {14 - row, SCENE_NONE, 0.0f, 0}, {14, SCENE_SLAB, -14.0f, 0}},
        {"slab background ends", true, {14.5 - row, SCENE_SLAB, -13.515625f, 0}, {14.5, SCENE_NONE, 0.0f, 0}},
        {"closing slab background starts", true, {27, SCENE_NONE, 0.0f, 0}, {27 + row, SCENE_SLAB, 0.01171875f, 0}},
    };
    for (const SlotEdge& e : edges) {
        for (const SlotSample& s : {e.before, e.after}) {
            FramePlan p = planAt(static_cast<float>(s.t));
            const SceneCall& c = e.background ? p.background : p.main;
            SCOPED_TRACE(testing::Message() << e.edge << ": t = " << s.t);
            EXPECT_EQ(c.scene, s.scene) << sceneName(c.scene);
            if (s.scene == SCENE_NONE) continue;
            EXPECT_NEAR(c.time, s.time, 1e-5f);
            EXPECT_EQ(c.arg, s.arg);
        }
    }
}

}  // namespace
