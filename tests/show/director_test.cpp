// The director's timeline, swept through its GL-free planning step: values
// at and around the cuts, flashes, rows and the fade-out, the scene called in
// every window, the quit at the end, and the gradient accumulator over
// several frames. Expected values are worked out by hand from the timeline.
#include <gtest/gtest.h>

#include "music/envelope_tables.h"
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

TEST(Director, PulseSaturationAndFlashStrip) {
    // Silent bands: G0 = 0.125 + 0.125 sin(8 pi t).
    FramePlan opening = planAt(0.0625f);  // G0 = 0.25, F = 1.325 G0
    EXPECT_NEAR(opening.values.pulse, 0.33125f, 1e-6f);
    EXPECT_NEAR(opening.values.colourShift, 0.86273439f, 1e-5f);
    FramePlan drop = planAt(5.0625f);  // after the drop F = clamp01(1.5 G0 - 0.25)
    EXPECT_NEAR(drop.values.pulse, 0.125f, 1e-6f);
    EXPECT_NEAR(planAt(14.25f).values.pulse, 1.0f, 1e-6f);  // row 9 replaces F
    EXPECT_NEAR(planAt(9.0f).values.pulse, 1.0f, 1e-6f);    // row 5 blends towards 1

    FramePlan flash = planAt(13.0f);
    EXPECT_NEAR(flash.flashStrip, 0.5f, 1e-6f);
    EXPECT_NEAR(flash.flashStripY, -3.0f, 1e-6f);
    EXPECT_NEAR(planAt(16.0625f).flashStrip, 0.048828125f, 1e-6f);
    EXPECT_EQ(planAt(13.2f).flashStrip, 0.0f);

    // Grain: 0.125 (0.5 + 0.5 sin(1.5 pi F)) + A.
    EXPECT_NEAR(planAt(14.25f).grain, 0.0f, 1e-6f);        // F = 1
    EXPECT_NEAR(planAt(5.0625f).grain, 0.09722314f, 1e-6f);  // F = 0.125
    EXPECT_NEAR(planAt(16.25f).grain, 0.3125f, 1e-6f);     // F = 0, row 6 adds A = 0.25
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

TEST(Director, OverlaysAndTheEnd) {
    FramePlan strip = planAt(2.21875f);  // half way through the opening: ty = 6 * 0.5 - 3.45
    EXPECT_TRUE(strip.openingStrip);
    EXPECT_NEAR(strip.openingStripY, -0.45f, 1e-5f);
    EXPECT_EQ(strip.openingStripGlow, 0.0f);
    EXPECT_FALSE(planAt(4.4375f).openingStrip);

    FramePlan flare = planAt(6.75f);  // V = 0.5, Z = 1.1 + ease(0.5)
    EXPECT_TRUE(flare.firstFlare);
    EXPECT_NEAR(flare.firstFlareLevel, 0.5f, 1e-6f);
    EXPECT_NEAR(flare.firstFlareZoom, 1.6f, 1e-6f);
    EXPECT_FALSE(planAt(7.0f).firstFlare);

    EXPECT_FALSE(planAt(14.0f).secondFlare);
    EXPECT_TRUE(planAt(14.6f).secondFlare);
    EXPECT_FALSE(planAt(14.75f).secondFlare);

    EXPECT_FALSE(planAt(27.0f).credits);
    FramePlan credits = planAt(29.0f);
    EXPECT_TRUE(credits.credits);
    EXPECT_NEAR(credits.creditsY, -1.0f, 1e-6f);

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
    float loudTime = static_cast<float>(loudRow * 40.0 / 60000.0 * 131.0 / 16.0);

    gradAccumulator = 0.0f;
    const float step = 0.01f;
    FramePlan p = planAt(22.0f, 0.0f, step, silentTable);  // quiet: nothing added
    EXPECT_EQ(p.gradDarken, 0.0f);
    EXPECT_NEAR(gradAccumulator, -0.01f, 1e-7f);
    planAt(22.0f, 0.0f, step, silentTable);
    EXPECT_NEAR(gradAccumulator, -0.02f, 1e-7f);  // no lower bound

    p = planAt(22.0f, 0.0f, step, loudTime);  // loud: +4 steps, drawn, then -1 step
    EXPECT_NEAR(p.gradDarken, 0.02f, 1e-6f);
    EXPECT_NEAR(gradAccumulator, 0.01f, 1e-6f);
    p = planAt(22.0f, 0.0f, step, loudTime);
    EXPECT_NEAR(p.gradDarken, 0.05f, 1e-6f);
    EXPECT_NEAR(gradAccumulator, 0.04f, 1e-6f);

    // A frame step of 0 (frozen clock) leaves it where it is.
    planAt(22.0f, 0.0f, 0.0f, loudTime);
    EXPECT_NEAR(gradAccumulator, 0.04f, 1e-6f);
    gradAccumulator = 0.0f;
}

}  // namespace
