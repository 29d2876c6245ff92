// The spark rings and the cube lattice on the real content at 640 x 360:
// frames of both are not empty, the lattice's streak picture is warm and
// leaves the pool, the generator, the lights and the program alone, each
// main pass takes exactly its 33 emitter draws plus those of the respawns
// and cleans up its texture units, the cameras start where they should, and
// the spark pool carries over from the lattice into the rings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gl/render_target.h"
#include "render/camera.h"
#include "show/content.h"
#include "show/director.h"
#include "show/postprocess.h"
#include "show/scenes/cube_lattice.h"
#include "show/scenes/scenes.h"
#include "show/scenes/spark_fountain.h"
#include "test_support.h"

namespace {

constexpr float captureFrameStep = 0.04f / 60.0f * 131.0f / 16.0f;  // one 25 fps frame in patterns

class SparkScenes : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openTestShow(640, 360)); }
    void SetUp() override { frameStep = captureFrameStep; }
};

// Draws like the director: into a target, which is left bound no longer.
template <typename Draw>
void drawInto(RenderTarget* target, Draw draw) {
    pushRenderTarget(target);
    draw();
    popRenderTarget();
}

// Draws of the shared generator between two states (stepping a copy).
int drawsBetween(std::uint32_t from, std::uint32_t to) {
    for (int n = 0; n < 1000000; ++n) {
        if (from == to) return n;
        from = from * randomMultiplier + 1u;
    }
    return -1;
}

int respawnsDue(const SparkPool& p) {
    int n = 0;
    for (float life : p.life) n += life >= 1.0f || life < 0.0f;
    return n;
}

std::unique_ptr<SparkPool> snapshot() {
    auto copy = std::make_unique<SparkPool>();
    std::memcpy(copy.get(), &sparkPool, sizeof(SparkPool));
    return copy;
}

TEST_F(SparkScenes, LatticeMainPassDrawsAndCleansUpAfterItself) {
    drawInto(mainTarget, [] { drawCubeLatticeScene(0.75f, 0); });  // the pool and rotation tables exist from here
    for (float t : {0.76f, 1.2f, 6.95f}) {
        const std::uint32_t before = randomState;
        const int respawns = respawnsDue(sparkPool);
        drawInto(mainTarget, [t] { drawCubeLatticeScene(t, 0); });
        EXPECT_EQ(drawsBetween(before, randomState), 33 + 7 * respawns) << t;

        PictureStats stats = pictureStats(mainTarget);
        EXPECT_GT(stats.litFraction, 0.5) << t;
        EXPECT_GT(stats.greyDeviation, 5.0) << t;

        // No program, the relief units off again, unit 0 active; the pool
        // leaves lighting on, light 0 is off.
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        for (int unit = 1; unit < 4; ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    }
}

TEST_F(SparkScenes, StreakPictureIsWarmAndTouchesNothingElse) {
    drawInto(mainTarget, [] { drawCubeLatticeScene(0.5f, 0); });
    auto pool = snapshot();
    const std::uint32_t state = randomState;
    glDisable(GL_LIGHTING);
    for (float t : {0.5f, 1.0f, 1.1f}) {
        drawInto(compositeTarget, [t] { drawCubeLatticeScene(t, 1); });
        // The warm background (1, 0.6, 0.4) shows only through the holes of
        // the darkening layers.
        PictureStats stats = pictureStats(compositeTarget);
        EXPECT_GT(stats.litFraction, 0.02) << t;
        EXPECT_LT(stats.meanR, 0.5 * 255) << t;
        EXPECT_GT(stats.meanR, stats.meanG) << t;
        EXPECT_GT(stats.meanG, stats.meanB) << t;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
    }
    EXPECT_EQ(randomState, state);
    EXPECT_EQ(std::memcmp(pool.get(), &sparkPool, sizeof(SparkPool)), 0);

    // At t = 0 the background is black: ease(0) = 0.
    drawInto(compositeTarget, [] { drawCubeLatticeScene(0.0f, 1); });
    EXPECT_LT(pictureStats(compositeTarget).litFraction, 0.01);
}

TEST_F(SparkScenes, CamerasStartAtTheirFirstPlaces) {
    // The lattice at t = 0: from the origin down -z, 70 degrees, no roll.
    pushRenderTarget(mainTarget);
    Camera lattice = beginCubeLattice(0.0f, 0);
    popRenderTarget();
    EXPECT_EQ(lattice.eye[0], 0.0f);
    EXPECT_EQ(lattice.eye[1], 0.0f);
    EXPECT_EQ(lattice.eye[2], 0.0f);
    EXPECT_EQ(lattice.target[2], -1.0f);
    EXPECT_EQ(lattice.fovY, 70.0f);
    EXPECT_EQ(lattice.roll, 0.0f);
    EXPECT_FLOAT_EQ(lattice.nearPlane, 0.01f);

    // The rings at t = 0: eye (0, 6, 4) looking at (0, 4, 0); after the
    // scene the model-view matrix still holds that view.
    drawInto(mainTarget, [] {
        drawSparkRingsScene(0.0f);
        const float centre[3] = {0.0f, 4.0f, 0.0f}, eye[3] = {0.0f, 6.0f, 4.0f};
        float a[3], b[3];
        transformPoint(centre, a);
        transformPoint(eye, b);
        EXPECT_NEAR(a[0], 0.0f, 1e-5f);
        EXPECT_NEAR(a[1], 0.0f, 1e-5f);
        EXPECT_NEAR(a[2], -std::sqrt(20.0f), 1e-5f);
        EXPECT_NEAR(b[0] * b[0] + b[1] * b[1] + b[2] * b[2], 0.0f, 1e-8f);
    });
}

TEST_F(SparkScenes, PoolCarriesOverFromTheLatticeIntoTheRings) {
    for (int frame = 0; frame < 25; ++frame) {
        const float t = 0.7f + 0.5f * captureFrameStep * frame;
        drawInto(mainTarget, [t] { drawCubeLatticeScene(t, 0); });
    }
    auto before = snapshot();
    const std::uint32_t state = randomState;
    drawInto(mainTarget, [] { drawSparkRingsScene(26.0f); });
    EXPECT_EQ(drawsBetween(state, randomState), 33 + 7 * respawnsDue(*before));

    // Only the particles whose life ran out moved to the rings' emitters;
    // the others fly on with their kind, weight and heat, a small step further.
    int carried = 0, moved = 0;
    for (int i = 0; i < sparkCount; ++i) {
        const bool due = before->life[i] >= 1.0f || before->life[i] < 0.0f;
        const float* p = sparkPool.positions + i * 3;
        const float* q = before->positions + i * 3;
        if (due) {
            ASSERT_NEAR(p[1], 3.0f, 1.0f) << i;  // at an emitter about (0, 3, 0)
            ASSERT_EQ(sparkPool.size[i], 0.0f);
            moved += 1;
            continue;
        }
        ASSERT_EQ(sparkPool.kind[i], before->kind[i]) << i;
        ASSERT_EQ(sparkPool.weight[i], before->weight[i]) << i;
        ASSERT_EQ(sparkPool.heat[i], before->heat[i]) << i;
        ASSERT_GT(sparkPool.life[i], before->life[i]) << i;
        const float step = std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]);
        ASSERT_LT(step, 2.0f) << i;
        carried += 1;
    }
    EXPECT_GT(carried, 20000);
    EXPECT_GT(moved, 0);

    // The rings' frame shows the background, the dim rings and the sparks.
    PictureStats stats = pictureStats(mainTarget);
    EXPECT_GT(stats.litFraction, 0.9);
    EXPECT_GT(stats.meanR, stats.meanB);
}

TEST_F(SparkScenes, RingsFrameShowsSparksOverItsBackground) {
    for (int frame = 0; frame < 40; ++frame) {
        const float t = 26.0f + 2.0f * captureFrameStep * frame;
        drawInto(mainTarget, [t] { drawSparkRingsScene(t); });
    }
    PictureStats stats = pictureStats(mainTarget);
    // The background alone is (0.09, 0.025, 0.0225): about (23, 6, 6).
    EXPECT_GT(stats.litFraction, 0.9);
    EXPECT_GT(stats.meanR, 24.0);
    EXPECT_GT(stats.greyDeviation, 1.0);
}

}  // namespace
