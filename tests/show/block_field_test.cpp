// The block field: the camera at the moments the show names, the blocks'
// brightness, swell and places, the swarm history cleared once per run, the
// overlay swarm that starts at 4.5, and frames that carry the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "gl/render_target.h"
#include "music/band_energies.h"
#include "render/camera.h"
#include "render/render_state.h"
#include "show/director.h"
#include "show/postprocess.h"
#include "show/scenes/block_field.h"
#include "show/scenes/scenes.h"
#include "show/scenes/swarm.h"
#include "show/scenes/swarm_overlay.h"
#include "test_support.h"

namespace {

constexpr double pi = std::numbers::pi;

TEST(BlockField, CameraAtTheNamedMoments) {
    // The overview: almost straight down, narrow and rolled.
    Camera c = blockFieldCamera(0.0f);
    EXPECT_FLOAT_EQ(c.eye[0], 0.0f);
    EXPECT_FLOAT_EQ(c.eye[1], 0.0f);
    EXPECT_FLOAT_EQ(c.eye[2], 0.0625f);
    EXPECT_FLOAT_EQ(c.target[1], -2.0f);
    EXPECT_FLOAT_EQ(c.fovY, 15.0f);
    EXPECT_FLOAT_EQ(c.roll, -70.0f);
    EXPECT_FLOAT_EQ(c.nearPlane, 0.01f);
    EXPECT_FLOAT_EQ(c.farPlane, 200.0f);

    // Just below 1.25 the blend has nearly reached the flight; from 1.25 it
    // is the flight itself.
    Camera before = blockFieldCamera(1.2499f);
    Camera flight = blockFieldCamera(1.25f);
    EXPECT_FLOAT_EQ(flight.fovY, 65.0f);
    EXPECT_NEAR(before.fovY, 65.0f, 1e-3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(before.eye[i], flight.eye[i], 2e-3) << i;
    const double P = pi * 1.25;
    EXPECT_FLOAT_EQ(flight.eye[1], static_cast<float>(0.075 * std::cos(0.5 * (std::sin(2.5 * P) + P)) + 0.1));
    EXPECT_FLOAT_EQ(flight.roll, static_cast<float>(10.0 * std::sin(0.15 * P) + 5.0));

    // The flight's target follows its eye as stored, rounded to float.
    for (float u = 1.25f; u < 1.5f; u += 0.001f) {
        const Camera f = blockFieldCamera(u);
        const double Q = pi * u;
        ASSERT_EQ(f.target[0], static_cast<float>(0.75 * std::sin(0.95 * Q) * f.eye[0])) << u;
        ASSERT_EQ(f.target[2], static_cast<float>(0.75 * std::sin(0.95 * Q) * f.eye[2])) << u;
    }

    // Settled at 1.75; a pattern later the target has come in to 3/4.
    Camera settled = blockFieldCamera(1.75f);
    EXPECT_FLOAT_EQ(settled.eye[1], 0.01f);
    EXPECT_FLOAT_EQ(settled.target[0], -0.285f);
    EXPECT_NEAR(settled.target[1], -0.5288, 1e-4);
    EXPECT_FLOAT_EQ(settled.target[2], 0.225f);
    Camera later = blockFieldCamera(2.75f);
    EXPECT_FLOAT_EQ(later.target[0], 0.75f * -0.285f);
    EXPECT_FLOAT_EQ(later.target[2], 0.75f * 0.225f);
    EXPECT_NEAR(later.target[1], -0.5288 - 0.25, 1e-4);

    // The climb.
    EXPECT_NEAR(blockFieldCamera(4.0f).eye[1], 0.85, 0.01);
    EXPECT_NEAR(blockFieldCamera(4.5f).eye[1], 3.66, 0.01);
    EXPECT_NEAR(blockFieldCamera(5.999f).eye[1], 37.5, 0.1);
}

TEST(BlockField, BrightnessAndSwellOfEveryBlock) {
    const float glow = 1.35f;
    for (int a = 0; a < 2; ++a)
        for (int b = -9; b <= 9; ++b)
            for (int c = -4; c <= 4; ++c) {
                // Flickering around the glow, not clamped, and no swell.
                for (float u : {0.0f, 1.3f, 3.99f}) {
                    BlockLook k = blockLook(u, glow, a, b, c);
                    EXPECT_GE(k.brightness, glow - 0.5f - 1e-6f);
                    EXPECT_LE(k.brightness, glow + 0.5f + 1e-6f);
                    EXPECT_EQ(k.swell, 0.0f);
                }
                // From 4 clamped to 0..1 and dimming; black from 5.175.
                for (float u : {4.0f, 4.6f, 5.0f}) {
                    BlockLook k = blockLook(u, glow, a, b, c);
                    EXPECT_GE(k.brightness, 0.0f);
                    EXPECT_LE(k.brightness, 1.0f);
                }
                EXPECT_EQ(blockLook(5.175f, glow, a, b, c).brightness, 0.0f);
                EXPECT_EQ(blockLook(5.9f, glow, a, b, c).brightness, 0.0f);
                // Swelling from 4.5; full (edge 1.5) between 4.75 and 4.875.
                EXPECT_EQ(blockLook(4.5f, glow, a, b, c).swell, 0.0f);
                EXPECT_LT(blockLook(4.7499f, glow, a, b, c).swell, 0.25f);
                EXPECT_EQ(blockLook(4.875f, glow, a, b, c).swell, 0.25f);
            }
}

// The modelview steps of the scene compose to 342 blocks at the places the
// field is made of: two layers at -1.85 and -0.6, 9 across x, 19 along z.
TEST(BlockField, BlocksStandInTwoLayersOfNineByNineteen) {
    ASSERT_TRUE(openTestShow());
    std::set<std::tuple<long, long, long>> centres;
    std::set<long> heights, xs, zs;
    for (int a = 0; a < 2; ++a)
        for (int b = -9; b <= 9; ++b)
            for (int c = -4; c <= 4; ++c) {
                glMatrixMode(GL_MODELVIEW);
                glPushMatrix();
                glLoadIdentity();
                placeBlockLayer(a);
                placeBlockRow(b);
                placeBlock(c, 0.25f);
                float m[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, m);
                glPopMatrix();
                // Scale 0.75 on each axis (the cube's corners at +-1: edge 1.5).
                for (int col = 0; col < 3; ++col) {
                    double length = std::sqrt(m[col * 4] * m[col * 4] + m[col * 4 + 1] * m[col * 4 + 1] +
                                              m[col * 4 + 2] * m[col * 4 + 2]);
                    EXPECT_NEAR(length, 0.75, 1e-5);
                }
                auto key = [](float v) { return std::lround(v * 100.0f); };
                centres.insert({key(m[12]), key(m[13]), key(m[14])});
                xs.insert(key(m[12]));
                heights.insert(key(m[13]));
                zs.insert(key(m[14]));
            }
    EXPECT_EQ(centres.size(), 342u);
    EXPECT_EQ(heights, (std::set<long>{-185, -60}));
    EXPECT_EQ(xs.size(), 9u);
    EXPECT_EQ(*xs.begin(), -500);
    EXPECT_EQ(*xs.rbegin(), 500);
    EXPECT_EQ(zs.size(), 19u);
    EXPECT_EQ(*zs.begin(), -1125);
    EXPECT_EQ(*zs.rbegin(), 1125);
}

// Nearest first: upper layer before the lower one for an eye above them,
// rows and columns by their distance from the eye.
TEST(BlockField, DrawOrderIsNearestFirst) {
    Camera c = blockFieldCamera(2.0f);
    BlockOrder order = blockDrawOrder(c);
    EXPECT_EQ(order.layers[0], 1);
    EXPECT_EQ(order.layers[1], 0);
    std::set<int> rows(order.rows, order.rows + 19), columns(order.columns, order.columns + 9);
    EXPECT_EQ(rows.size(), 19u);
    EXPECT_EQ(columns.size(), 9u);
    for (int k = 1; k < 19; ++k)
        EXPECT_LE(std::fabs(-1.25 * order.rows[k - 1] - c.eye[2]), std::fabs(-1.25 * order.rows[k] - c.eye[2]));
    for (int k = 1; k < 9; ++k)
        EXPECT_LE(std::fabs(1.25 * order.columns[k - 1] - c.eye[0]), std::fabs(1.25 * order.columns[k] - c.eye[0]));
}

void advance(std::uint32_t& state, int draws) {
    for (int i = 0; i < draws; ++i) state = state * 69069u + 1u;
}

// The first frame of the run clears the opening's history whatever u is, a
// later one does not; below 4.5 nothing random happens, from 4.5 swarm B
// steps through slot 0 and rises through the blocks.
TEST(BlockField, ClearsTheHistoryOnceAndStartsTheSwarmAtFourAndAHalf) {
    ASSERT_TRUE(openTestShow());
    std::memset(bandEnergies, 0, sizeof(bandEnergies));
    frameStep = 0.0054583f;
    swarmA.initialized = false;
    swarmB.initialized = false;
    clearSwarmHistory();
    for (int n = 0; n < 5; ++n) stepSwarm(swarmA, 1.0f + 0.01f * n, true);
    ASSERT_EQ(historyCursor, 5);
    ASSERT_NE(swarmHistorySlot(2).sizes[0], 0.0f);

    pushRenderTarget(mainTarget);
    blockFieldHistoryCleared = false;  // a fresh run
    std::uint32_t state = randomState;
    drawBlockFieldScene(3.0f, 1.35f);
    EXPECT_EQ(historyCursor, 0);
    EXPECT_EQ(swarmHistorySlot(2).sizes[0], 0.0f);
    EXPECT_EQ(randomState, state);
    PictureStats flight = pictureStats(mainTarget);

    // A later frame leaves a history it did not make.
    stepSwarm(swarmA, 1.1f, true);
    drawBlockFieldScene(3.1f, 1.35f);
    EXPECT_EQ(historyCursor, 1);
    EXPECT_NE(swarmHistorySlot(0).sizes[0], 0.0f);

    // At 4.5 swarm B starts: its start column and its first step.
    drawBlockFieldScene(4.5f, 1.35f);  // the first particle draw may fill the rotation table
    EXPECT_TRUE(swarmB.initialized);
    std::uint32_t before = randomState;
    drawBlockFieldScene(5.9f, 1.35f);
    advance(before, 3 * swarmParticleCount);
    EXPECT_EQ(randomState, before);
    EXPECT_EQ(historyCursor, 0);
    EXPECT_EQ(std::memcmp(swarmHistorySlot(0).positions, swarmB.positions, sizeof(swarmB.positions)), 0);
    PictureStats end = pictureStats(mainTarget);
    popRenderTarget();

    // The low flight fills the picture with the many-coloured relief; at the
    // end the dark blocks stand in the dark blue fill, under the stars and
    // the swarm's points.
    EXPECT_GT(flight.litFraction, 0.9);
    EXPECT_GT(flight.greyDeviation, 20.0);
    EXPECT_GT(end.meanB, end.meanG);
    EXPECT_GT(end.meanG, end.meanR);
    EXPECT_GT(end.greyDeviation, 10.0);
}

TEST(SwarmOverlay, StrengthZeroStepsButShowsNothing) {
    ASSERT_TRUE(openTestShow());
    std::memset(bandEnergies, 0, sizeof(bandEnergies));
    frameStep = 0.0054583f;
    float S, C;
    swarmOverlayScales(0.25f, 1.0f, 1.0f, 1.0f, &S, &C);
    EXPECT_EQ(S, 0.0f);
    EXPECT_EQ(C, 0.0f);
    swarmOverlayScales(6.25f, 1.0f, 1.0f, 1.0f, &S, &C);
    EXPECT_EQ(C, 0.0f);

    pushRenderTarget(mainTarget);
    Camera camera = blockFieldCamera(5.0f);
    drawSwarmOverlay(2.2f, camera, 1.0f);  // starts swarm B if no test did
    resetFrameState(&defaultClearColor);
    applyCamera(camera);
    glScalef(6.5f, 6.5f, 6.5f);
    std::vector<float> positions(swarmB.positions, swarmB.positions + swarmParticleCount * 3);
    drawSwarmOverlay(2.25f, camera, 0.0f);
    EXPECT_NE(std::memcmp(positions.data(), swarmB.positions, positions.size() * sizeof(float)), 0);
    EXPECT_EQ(pictureStats(mainTarget).litFraction, 0.0);
    drawSwarmOverlay(2.3f, camera, 1.0f);
    EXPECT_GT(pictureStats(mainTarget).litFraction, 0.001);
    popRenderTarget();
}

}  // namespace
