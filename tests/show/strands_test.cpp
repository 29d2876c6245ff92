// The strand field without a window: the start-up growth run leaves the
// roots sorted by strength on their ring, repeatable from the generator
// state; each update draws exactly its random numbers and keeps every
// segment within the length limit, whatever the rate; the billboards thread
// along the chains without drawing random numbers. Then a frame of the
// strand scene on the real content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gl/render_target.h"
#include "render/camera.h"
#include "show/director.h"
#include "show/postprocess.h"
#include "show/scenes/scenes.h"
#include "show/scenes/strand_field.h"
#include "test_support.h"

namespace {

// The generator state after `draws` more draws from `state`.
std::uint32_t advanced(std::uint32_t state, int draws) {
    for (int i = 0; i < draws; ++i) state = state * randomMultiplier + 1u;
    return state;
}

double distance(const float* a, const float* b) {
    double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(StrandField, GrowthLeavesSortedRootsOnTheRingAndRepeatsFromTheSameState) {
    randomState = 0x2468ace;
    growStrandField();
    const std::uint32_t stateAfter = randomState;
    std::vector<StrandRoot> roots(strandRoots, strandRoots + strandRootCount);

    for (int j = 0; j < strandRootCount; ++j) {
        const StrandRoot& r = roots[j];
        double fromCentre = std::sqrt(double(r.x) * r.x + double(r.z) * r.z);
        EXPECT_GE(fromCentre, 0.5) << j;
        EXPECT_LE(fromCentre, 1.3) << j;
        EXPECT_GE(r.rootStrength, 0.0f) << j;
        EXPECT_LE(r.rootStrength, 1.0f) << j;
        if (j > 0) {
            EXPECT_LE(roots[j - 1].rootStrength, r.rootStrength) << j;
        }
    }
    // The run really competes: roots with room grew from their start range
    // (0.25..0.5) up to the limit, crowded ones were pushed below 0.1.
    EXPECT_EQ(roots.back().rootStrength, 1.0f);
    EXPECT_LT(roots.front().rootStrength, 0.1f);

    // Every chain starts as the straight line (0, 0, 0.05 i).
    for (int c = 0; c < strandChainCount; ++c)
        for (int i = 0; i < strandChainPoints; ++i) {
            EXPECT_EQ(strandChains[c][i][0], 0.0f);
            EXPECT_EQ(strandChains[c][i][1], 0.0f);
            EXPECT_FLOAT_EQ(strandChains[c][i][2], 0.05f * i);
        }

    // From the same state: the same roots and the same generator state after.
    randomState = 0x2468ace;
    growStrandField();
    EXPECT_EQ(randomState, stateAfter);
    EXPECT_EQ(std::memcmp(roots.data(), strandRoots, sizeof(strandRoots)), 0);
}

// Rates as the scene passes them: a normal frame, a paused clock, a long
// frame whose 1 - rate is negative, and a very long one.
TEST(StrandField, UpdatesDrawTheirNumbersAndKeepTheLengthLimitAtAnyRate) {
    for (float rate : {0.15f, 0.0f, 2.5f, 30.0f}) {
        SCOPED_TRACE(rate);
        randomState = 77;
        growStrandField();
        float t = 0.0f;
        for (int frame = 0; frame < 12; ++frame, t += 0.04f) {
            std::uint32_t before = randomState;
            updateStrands(t, rate);
            ASSERT_EQ(randomState, advanced(before, strandDrawsPerUpdate));
        }
        for (int c = 1; c <= strandChainCount; ++c) {
            const StrandRoot& root = strandRoots[strandRootCount - 1 - c];
            const float(*chain)[3] = strandChains[c - 1];
            EXPECT_EQ(chain[0][0], root.x);
            EXPECT_EQ(chain[0][1], 0.0f);
            EXPECT_EQ(chain[0][2], root.z);
            const double longest = 0.05 / (1.0 - 0.325 * root.rootStrength);
            for (int i = 1; i < strandChainPoints; ++i) {
                ASSERT_TRUE(std::isfinite(chain[i][0]) && std::isfinite(chain[i][1]) && std::isfinite(chain[i][2]));
                EXPECT_LE(distance(chain[i], chain[i - 1]), longest * (1.0 + 1e-5)) << c << " " << i;
            }
        }
    }
}

TEST(StrandField, PausedStrandsStillSway) {
    randomState = 5;
    growStrandField();
    updateStrands(0.0f, 1.0f);  // out of the start-up line, onto the roots
    float before[strandChainCount][strandChainPoints][3];
    std::memcpy(before, strandChains, sizeof(before));
    updateStrands(0.25f, 0.0f);
    int moved = 0;
    for (int c = 0; c < strandChainCount; ++c)
        for (int i = 1; i < strandChainPoints; ++i) moved += distance(before[c][i], strandChains[c][i]) > 1e-6;
    EXPECT_EQ(moved, strandChainCount * (strandChainPoints - 1));
}

TEST(StrandField, BillboardsThreadAlongTheChainsWithoutRandomDraws) {
    randomState = 99;
    growStrandField();
    float t = 0.0f;
    for (int frame = 0; frame < 20; ++frame, t += 0.01f) updateStrands(t, 0.3f);

    auto particles = std::make_unique<StrandParticles>();
    const std::uint32_t before = randomState;
    threadStrandParticles(t, particles.get());
    EXPECT_EQ(randomState, before);

    int k = 0;
    for (int c = 1; c <= strandChainCount; ++c)
        for (int i = 0; i + 1 < strandChainPoints; ++i)
            for (int s = 0; s < strandStepsPerSegment; ++s, ++k) {
                const float* p = particles->positions + k * 3;
                const float* a = strandChains[c - 1][i];
                const float* b = strandChains[c - 1][i + 1];
                // On the segment from a to b, up to the small circling wobble.
                float onSegment[3];
                for (int m = 0; m < 3; ++m) onSegment[m] = a[m] + (b[m] - a[m]) * s / 6.0f;
                EXPECT_LE(distance(p, onSegment), 0.025 * std::sqrt(2.0) + 1e-4);
                EXPECT_FLOAT_EQ(strandParticleSpins[k], 0.0125f * (k + 1));
                EXPECT_EQ(strandParticleLives[k], 0.0f);
                EXPECT_EQ(strandParticleRows[k], 0);
                // The first particle of a strand and everything from segment
                // 16 on has size 0; the rest is a visible size.
                if ((i == 0 && s == 0) || i >= 16) {
                    EXPECT_EQ(strandParticleSizes[k], 0.0f) << k;
                } else {
                    EXPECT_GT(strandParticleSizes[k], 0.0f) << k;
                }
                if (p[1] < 0.0f) {
                    for (int m = 0; m < 3; ++m) EXPECT_EQ(particles->colors[k * 3 + m], 0.0f);
                }
                // Pale blue: blue above green above red.
                EXPECT_LE(particles->colors[k * 3], particles->colors[k * 3 + 1]);
                EXPECT_LE(particles->colors[k * 3 + 1], particles->colors[k * 3 + 2]);
            }
    EXPECT_EQ(k, strandParticleCount);

    // A strand pushed under the ground is black.
    for (auto& point : strandChains[0]) point[1] = -0.1f;
    threadStrandParticles(t, particles.get());
    for (int m = 0; m < strandParticlesPerChain * 3; ++m) ASSERT_EQ(particles->colors[m], 0.0f);
    EXPECT_GT(particles->colors[strandParticlesPerChain * 3 + 3 * 10 + 2], 0.0f);  // the next strand is not

    // The strands have faded out by t = 0.8.
    threadStrandParticles(0.8f, particles.get());
    for (int m = 0; m < strandParticleCount * 3; ++m) ASSERT_EQ(particles->colors[m], 0.0f);
}

// ---- the scene on the real content ---------------------------------------

TEST(StrandScene, FramesShowTheMeshAndTheStrandsGrowing) {
    ASSERT_TRUE(openTestShow());
    growStrandField();
    // The first frame: strands of size 0, only the mesh.
    frameStep = 0.0f;
    pushRenderTarget(mainTarget);
    drawStrandScene(0.0f);
    PictureStats first = pictureStats(mainTarget);
    popRenderTarget();
    EXPECT_GT(first.meanB, 0.5);          // the dim mesh in the fog
    EXPECT_LT(first.litFraction, 0.05);   // no strands yet

    // Some frames on, the strands stand lit in front of the mesh: brighter.
    frameStep = 0.04f / 7.33f;
    float t = 0.0f;
    for (int frame = 0; frame < 30; ++frame, t += 0.005f) updateStrands(t, 30.0f * frameStep);
    pushRenderTarget(mainTarget);
    drawStrandScene(0.15f);
    PictureStats later = pictureStats(mainTarget);
    popRenderTarget();
    EXPECT_GT(later.litFraction, 0.2);
    EXPECT_GT(later.meanB, 5.0 * first.meanB);
    EXPECT_GT(later.greyDeviation, 15.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
