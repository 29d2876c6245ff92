// The automatic render scale on recorded frame times: a load where every
// frame costs a fixed part and a part in proportion to the pixels drawn.
#include "app/render_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/live_frame.h"

namespace {

// Frame time in seconds at scale s: fixed + pixels * s^2.
struct Load {
    double fixed, pixels;
};

double frameTime(const Load& load, float s) { return load.fixed + load.pixels * s * s; }

struct Change {
    double at;  // seconds into the run
    int step;
};

// Feeds `seconds` of frames of scene window `window` from loadAt(time) with
// +-noise (a fixed pseudo-random sequence) and records every change of the
// scale.
template <typename LoadAt>
std::vector<Change> run(ScaleController* c, double seconds, LoadAt loadAt, double noise = 0.0, int window = 0) {
    std::vector<Change> changes;
    std::uint32_t random = 12345;
    double now = 0.0;
    bool skipNext = false;
    while (now < seconds) {
        random = random * 1664525u + 1013904223u;
        double jitter = 1.0 + noise * (static_cast<double>(random >> 8) / 8388608.0 - 1.0);
        double dt = frameTime(loadAt(now), renderScaleSteps[c->step]) * jitter;
        now += dt;
        if (skipNext) {  // the frame that remade the targets does not count
            skipNext = false;
            continue;
        }
        if (feedScaleController(c, dt, window)) {
            changes.push_back({now, c->step});
            skipNext = true;
        }
    }
    return changes;
}

double fpsAt(const Load& load, int step) { return 1.0 / frameTime(load, renderScaleSteps[step]); }

TEST(RenderScale, StepsDownUnderLoadUntilTheRateHoldsThenStays) {
    // 9 fps at full size, mostly pixels: 24 fps needs about half the size.
    const Load heavy = {0.01, 0.1};
    ScaleController c = newScaleController();
    std::vector<Change> changes = run(&c, 120.0, [&](double) { return heavy; }, 0.2);
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes.back().at, 10.0) << "settled within the first seconds";
    EXPECT_GE(fpsAt(heavy, c.step), scaleTargetFps);
    EXPECT_LT(fpsAt(heavy, c.step - 1), scaleTargetFps) << "and no lower than it needs";
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_GT(changes[i].step, changes[i - 1].step) << "only down";
}

TEST(RenderScale, StepsBackUpAsFarAsTheRateHoldsWhenTheLoadDrops) {
    const Load heavy = {0.01, 0.1}, light = {0.004, 0.02};  // light: 42 fps at full size
    ScaleController c = newScaleController();
    run(&c, 20.0, [&](double) { return heavy; });
    int low = c.step;
    ASSERT_GT(low, 1);
    std::vector<Change> changes = run(&c, 60.0, [&](double) { return light; }, 0.2);
    EXPECT_EQ(c.step, 0) << "back at full size";
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes.back().at, 4.0) << "within a few seconds, not a step every few seconds";
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_LT(changes[i].step, i == 0 ? low : changes[i - 1].step) << "only up";
        EXPECT_GE(fpsAt(light, changes[i].step), scaleTargetFps) << "to steps that hold the rate";
    }
}

TEST(RenderScale, ASuddenLoadIsMetWithinAFifthOfASecond) {
    const Load light = {0.004, 0.02}, heavy = {0.01, 0.1};  // 9 fps at full size
    ScaleController c = newScaleController();
    run(&c, 5.0, [&](double) { return light; });
    ASSERT_EQ(c.step, 0);
    std::vector<Change> changes = run(&c, 10.0, [&](double) { return heavy; });
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes[0].at, 0.35);
    EXPECT_GE(changes[0].step, 3) << "several steps at once, to " << renderScaleSteps[changes[0].step];
    EXPECT_GE(fpsAt(heavy, c.step), scaleTargetFps);
}

TEST(RenderScale, AStepUpNeedsTheModelToPredictTheMarginOverTheTarget) {
    // From 0.5 to 0.6. While the scene has not been seen at two scales the
    // fixed part of the frame is unknown and counts as nothing: a step up
    // looks as dear as its pixels, and a fixed share makes no difference.
    const double ratio = renderScaleSteps[4] / renderScaleSteps[3];
    ASSERT_EQ(renderScaleSteps[4], 0.5f);
    const struct {
        double estimate;    // fps at 0.5 x (0.5 / 0.6)^2 / scaleTargetFps
        double fixedShare;  // of the frame time at 0.5
        bool stepsUp;
    } unknown[] = {
        {1.02, 0.0, false}, {1.12, 0.0, false}, {1.12, 0.5, false},
        {1.18, 0.0, true},  {1.18, 0.5, true},  {1.3, 0.0, true},
    };
    for (const auto& c : unknown) {
        const double at05 = ratio * ratio / (c.estimate * scaleTargetFps);  // frame time at 0.5
        const Load load = {c.fixedShare * at05, (1.0 - c.fixedShare) * at05 / 0.25};
        ScaleController controller = newScaleController(4);
        std::vector<Change> changes = run(&controller, 30.0, [&](double) { return load; });
        SCOPED_TRACE(testing::Message() << "estimate " << c.estimate << ", fixed share " << c.fixedShare);
        if (c.stepsUp) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].step, 3);
            EXPECT_LT(changes[0].at, 1.6) << "after a calm second";
        } else {
            EXPECT_TRUE(changes.empty()) << "stepped to " << renderScaleSteps[changes[0].step];
        }
    }
    // Once the scene has been drawn at 0.6 (23 fps) and at 0.5, the model
    // knows its fixed part: when the load eases to give `rate` x the target
    // at 0.6, it steps up on the margin, where the pixels alone never would.
    const struct {
        double fixedShare;  // of the frame time at 0.6
        double rate;        // at 0.6 once eased, over the target
        bool stepsUp;
    } known[] = {
        {0.3, 1.1, false}, {0.3, 1.2, true}, {0.6, 1.1, false}, {0.6, 1.2, true},
    };
    for (const auto& c : known) {
        const double at06 = 1.0 / 23.0;
        const Load heavy = {c.fixedShare * at06, (1.0 - c.fixedShare) * at06 / 0.36};
        const double eased = 23.0 / (c.rate * scaleTargetFps);
        const Load light = {heavy.fixed * eased, heavy.pixels * eased};
        ScaleController controller = newScaleController(3);
        SCOPED_TRACE(testing::Message() << "fixed share " << c.fixedShare << ", rate " << c.rate);
        std::vector<Change> first = run(&controller, 5.0, [&](double) { return heavy; });
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(first[0].step, 4) << "0.6 falls short, 0.5 holds";
        std::vector<Change> changes = run(&controller, 30.0, [&](double) { return light; });
        if (c.stepsUp) {
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].step, 3);
            EXPECT_LT(fpsAt(light, 4) * ratio * ratio, scaleTargetFps * scaleStepUpMargin)
                << "the pixels alone would not have said so";
        } else {
            EXPECT_TRUE(changes.empty()) << "stepped to " << renderScaleSteps[changes[0].step];
        }
    }
}

TEST(RenderScale, AMostlyFixedLoadSettlesOnTheHighestStepThatHolds) {
    // 20 fps at full size, 26 at 0.7, and no scale gives more than 34: the
    // pixels-only guess would go far lower than it needs.
    const Load fixedHeavy = {0.029, 0.02};
    ScaleController c = newScaleController();
    std::vector<Change> changes = run(&c, 120.0, [&](double) { return fixedHeavy; }, 0.2);
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes.back().at, 10.0) << "settled within the first seconds";
    EXPECT_GE(fpsAt(fixedHeavy, c.step), scaleTargetFps);
    EXPECT_LE(c.step, 3) << "at most one step below 0.7, at " << renderScaleSteps[c.step];
    EXPECT_GT(c.fixedShare[0], 0.5f);
    EXPECT_LT(c.fixedShare[0], 3.0f) << "about 0.029 / 0.02";
}

TEST(RenderScale, ALoadThatGrowsAcrossAStepIsNoMeasure) {
    // 20 fps at 0.6, all pixels; as the step to 0.5 is taken the load grows
    // by half, so 0.5 runs slower still. Read as a measure, that would make
    // the frame all fixed cost and send the scale to the bottom.
    const Load base = {0.0, 0.05 / 0.36}, grown = {0.0, 1.5 * 0.05 / 0.36};
    ScaleController c = newScaleController(3);
    std::vector<Change> changes = run(&c, 10.0, [&](double) { return c.step >= 4 ? grown : base; });
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].step, 4);
    EXPECT_EQ(changes[1].step, 5) << "by the pixels, to 0.42";
    EXPECT_LT(c.fixedShare[0], 0.01f) << "only the second step measured: all pixels";
}

TEST(RenderScale, EachSceneWindowKeepsItsOwnMeasure) {
    // Window 0 is mostly fixed cost and is measured at two scales; window 1
    // is all pixels, at 40 fps at 0.7, where 0.85 would give 27: with the
    // first window's measure the model would promise 36 there and step up.
    const Load fixedHeavy = {0.029, 0.02}, pixels = {0.0, 0.051};
    ScaleController c = newScaleController();
    run(&c, 20.0, [&](double) { return fixedHeavy; });
    ASSERT_EQ(renderScaleSteps[c.step], 0.7f);
    ASSERT_GT(c.fixedShare[0], 0.5f);
    std::vector<Change> changes = run(&c, 30.0, [&](double) { return pixels; }, 0.1, 1);
    EXPECT_TRUE(changes.empty()) << "stepped to " << renderScaleSteps[changes[0].step];
    EXPECT_LT(c.fixedShare[1], 0.0f) << "not measured";
    EXPECT_GT(c.fixedShare[0], 0.5f) << "kept for the next time";
}

TEST(RenderScale, ALoadBetweenTwoStepsDoesNotFlicker) {
    // 28 fps at 0.5 and 21 at 0.6: the step above never holds the rate.
    const Load edge = {0.00866, 0.1082};
    ASSERT_GT(1.0 / frameTime(edge, 0.5f), 27.9);
    ASSERT_LT(1.0 / frameTime(edge, 0.6f), 22.0);
    ScaleController c = newScaleController();
    std::vector<Change> changes = run(&c, 300.0, [&](double) { return edge; }, 0.3);
    ASSERT_FALSE(changes.empty());
    EXPECT_LT(changes.back().at, 10.0) << "no change after settling";
    EXPECT_EQ(renderScaleSteps[c.step], 0.5f);
}

TEST(RenderScale, AStepUpThatNeverHoldsIsTriedLessAndLessOften) {
    // At 0.6 the frames cost far more than the pixels say (a cliff the
    // pessimistic estimate cannot see): every step up from 0.5 is taken
    // back, and each calls for a longer calm spell before the next try.
    const Load fine = {0.004, 0.06}, cliff = {0.0284, 0.06};  // 52 fps at 0.5, 20 at 0.6
    ScaleController c = newScaleController(4);
    auto load = [&](double) { return renderScaleSteps[c.step] > 0.55f ? cliff : fine; };
    std::vector<Change> changes = run(&c, 600.0, load, 0.1);
    std::vector<double> tries;
    for (const Change& change : changes)
        if (change.step == 3) tries.push_back(change.at);
    ASSERT_GE(tries.size(), 3u);
    EXPECT_LE(tries.size(), 14u) << "not every few seconds";
    for (std::size_t i = 2; i < tries.size() && i < 6; ++i)
        EXPECT_GT(tries[i] - tries[i - 1], tries[i - 1] - tries[i - 2]) << "try " << i << " waits longer";
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_TRUE(changes[i].step == 3 || changes[i].step == 4);
        if (changes[i].step == 4) {
            EXPECT_LT(changes[i].at - changes[i - 1].at, 3.5) << "each try is taken back";
        }
    }
}

TEST(RenderScale, SoftwareRasterisersAreRecognisedByName) {
    EXPECT_TRUE(isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRenderer("softpipe"));
    EXPECT_TRUE(isSoftwareRenderer("Mesa X11 / swrast"));
    EXPECT_FALSE(isSoftwareRenderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(isSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(isSoftwareRenderer(nullptr));
}

TEST(RenderScale, TheFrameFollowsTheWindowTimesTheScale) {
    struct Case {
        int width, height;
        float scale;
        int frameWidth, frameHeight;
    } cases[] = {
        {1280, 720, 1.0f, 1280, 720},
        {1280, 720, 0.5f, 640, 360},
        {1920, 1080, 0.42f, 806, 454},
        {1001, 333, 0.25f, 250, 83},
        {3, 3, 0.25f, 2, 2},  // never below 2 x 2
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        liveFrameSize(c.width, c.height, c.scale, &w, &h);
        EXPECT_EQ(w, c.frameWidth) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ(h, c.frameHeight) << c.width << "x" << c.height << " at " << c.scale;
    }
}

}  // namespace
