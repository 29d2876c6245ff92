// The opening scene: its camera and background at the moments the show
// names, which pass steps the swarm, and a frame that shows the glowing cloud.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gl/render_target.h"
#include "music/band_energies.h"
#include "render/camera.h"
#include "show/content.h"
#include "show/director.h"
#include "show/postprocess.h"
#include "show/scenes/opening.h"
#include "show/scenes/scenes.h"
#include "show/scenes/swarm.h"
#include "test_support.h"

namespace {

constexpr float frameLength = 0.0054583f;  // 40 ms of music in patterns

void expectVector(const float* v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v[0], x);
    EXPECT_FLOAT_EQ(v[1], y);
    EXPECT_FLOAT_EQ(v[2], z);
}

TEST(OpeningScene, CameraAndBackgroundAtTheNamedMoments) {
    Camera c = openingCamera(0.0f, 0.0f, 0.0f, 0.0f);
    expectVector(c.eye, 1.0f, 0.2f, 0.0f);
    expectVector(c.target, 0.0f, 0.8f, 0.0f);
    EXPECT_FLOAT_EQ(c.fovY, 70.0f);
    EXPECT_FLOAT_EQ(c.roll, 0.0f);
    // The bass shakes eye and target alike, twice as hard from 4.3125.
    Camera shaken = openingCamera(0.0f, 0.5f, 0.0f, 0.0f);
    EXPECT_NEAR(shaken.eye[0] - c.eye[0], 0.025 * std::sin(1.5), 1e-6);
    EXPECT_NEAR(shaken.target[0] - c.target[0], 0.025 * std::sin(1.5), 1e-6);
    Camera late = openingCamera(4.3125f, 0.0f, 0.0f, 0.5f);
    EXPECT_NEAR(late.eye[2], -5.0f + static_cast<float>(0.05 * std::sin(1.5)), 1e-6);
    EXPECT_FLOAT_EQ(late.fovY, 30.0f);

    struct Case {
        float t, r, g, b;
    } cases[] = {
        {0.0f, 0.00125f, 0.0025f, 0.005f},
        {0.5f, 0.15125f, 0.1775f, 0.205f},     // the first flash at its peak
        {4.3125f, 0.15125f, 0.1775f, 0.205f},  // the second
        {0.75f, 0.00125f, 0.0025f, 0.005f},    // gone a quarter pattern later
    };
    for (const Case& k : cases) {
        Color bg = openingBackground(k.t);
        EXPECT_NEAR(bg.r, k.r, 1e-6) << k.t;
        EXPECT_NEAR(bg.g, k.g, 1e-6) << k.t;
        EXPECT_NEAR(bg.b, k.b, 1e-6) << k.t;
        EXPECT_EQ(bg.a, 0.0f);
    }
}

// Runs the swarm as the opening's main passes would up to t, without drawing.
void runSwarmTo(float t) {
    swarmA.initialized = false;
    clearSwarmHistory();
    frameStep = frameLength;
    for (float s = 0.0f; s < t; s += frameLength) stepSwarm(swarmA, s, true);
}

TEST(OpeningScene, OnlyTheMainPassStepsTheSwarm) {
    ASSERT_TRUE(openTestShow());
    std::memset(bandEnergies, 0, sizeof(bandEnergies));
    runSwarmTo(2.0f);
    pushRenderTarget(mainTarget);
    drawOpeningScene(2.0f, 1);  // the first particle draw of a run fills the rotation table

    // The background pass draws nothing random and leaves the swarm.
    const std::uint32_t state = randomState;
    const int cursor = historyCursor;
    std::vector<float> positions(swarmA.positions, swarmA.positions + swarmParticleCount * 3);
    drawOpeningScene(2.0f, 0);
    EXPECT_EQ(randomState, state);
    EXPECT_EQ(historyCursor, cursor);
    EXPECT_EQ(std::memcmp(positions.data(), swarmA.positions, positions.size() * sizeof(float)), 0);

    // The main pass steps it once: three draws a particle, the next slot.
    drawOpeningScene(2.0f + frameLength, 1);
    std::uint32_t expected = state;
    for (int i = 0; i < 3 * swarmParticleCount; ++i) expected = expected * 69069u + 1u;
    EXPECT_EQ(randomState, expected);
    EXPECT_EQ(historyCursor, cursor % swarmHistorySlotCount + 1);
    popRenderTarget();
}

TEST(OpeningScene, FramesShowTheCloudAndLaterTheDomeAndSlabs) {
    ASSERT_TRUE(openTestShow());
    std::memset(bandEnergies, 0, sizeof(bandEnergies));
    runSwarmTo(2.0f);
    pushRenderTarget(mainTarget);
    drawOpeningScene(2.0f, 1);
    PictureStats cloud = pictureStats(mainTarget);
    // Greenish grey points (a little more green than red and blue) on the
    // nearly black, faintly blue background.
    EXPECT_GT(cloud.litFraction, 0.05);
    EXPECT_LT(cloud.litFraction, 0.9);
    EXPECT_GT(cloud.meanG, cloud.meanR);
    EXPECT_GT(cloud.meanG, cloud.meanB);

    // Without a step the background pass at 2 is only the dark dome.
    drawOpeningScene(2.0f, 0);
    EXPECT_LT(pictureStats(mainTarget).litFraction, 0.01);

    // At 4.35 the sunset dome glows warm around the dark slabs.
    drawOpeningScene(4.35f, 0);
    PictureStats late = pictureStats(mainTarget);
    EXPECT_GT(late.litFraction, 0.5);
    EXPECT_GT(late.meanR, late.meanB);
    popRenderTarget();
}

}  // namespace
