// The swarm simulation without a window: the step against a plain
// particle-by-particle evaluation written straight from the rules, the box,
// the generator draws, and the history ring with the delayed copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "render/camera.h"
#include "show/director.h"
#include "show/scenes/swarm.h"

namespace {

constexpr int N = swarmParticleCount;
constexpr double pi = std::numbers::pi;

// ---- the plain evaluation ---------------------------------------------------
// One particle after another, every formula as written, in double precision
// with positions, sizes, colours and the per-step quantities stored as floats.

struct PlainSwarm {
    bool initialized = false;
    std::vector<float> positions = std::vector<float>(N * 3);
    std::vector<float> previous = std::vector<float>(N * 3);
    std::vector<float> sizes = std::vector<float>(N);
    std::vector<float> colors = std::vector<float>(N * 4);
};

double draw(std::uint32_t& state) {
    state = state * 69069u + 1u;
    return state * 0x1p-32;
}

// Both return double, so that every formula around them is evaluated in
// double precision.
double ease(double x) { return easeInOut(static_cast<float>(x)); }
double tsin(double x) { return tableSin(static_cast<float>(x)); }
double clampTo(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

void plainStep(PlainSwarm& s, float tf, float stepf, bool innerReset, std::uint32_t& state) {
    const double t = tf, dt = stepf;
    if (!s.initialized) {
        for (int i = 0; i < N; ++i) {
            double u1 = draw(state), u2 = draw(state), u3 = draw(state);
            s.positions[i * 3] = s.previous[i * 3] = static_cast<float>(u1 * 0.0004);
            s.positions[i * 3 + 1] = s.previous[i * 3 + 1] = static_cast<float>(u2 * 40);
            s.positions[i * 3 + 2] = s.previous[i * 3 + 2] = static_cast<float>(u3 * 0.0004);
        }
        s.initialized = true;
    }
    const double K = 0.15915494309189535;
    const float e4 = static_cast<float>(ease(4 * (t - 0.25)));
    const double B = 2 * (t - 0.25);
    const float q = static_cast<float>(ease(B) + 4 * ease(B) * (1 - ease(B)));
    const float kx = static_cast<float>(1 / (4 - 3 * ease(1 - t / 3)));
    const float ky = static_cast<float>(1 / (9 - 8 * ease(1 - t / 3)));
    const float c = static_cast<float>(1 - t / 2.15625);
    const float h = static_cast<float>(ease(t / 2));
    const float ex = static_cast<float>(h * (235 * ease(c) + 4));
    const float ey = static_cast<float>(h * (231 * ease(c) + 9));
    const float ez = static_cast<float>(h * (239 * ease(c) + 1));
    const float zc = static_cast<float>(4 * std::sin(0.5 * pi * t));
    const float a = static_cast<float>(1.5 * q * q * dt);
    double rate = 340;
    if (t < 4.25) rate = 140;
    else if (t <= 4.28125) rate = 140 + 6400 * (t - 4.25);
    const float X = static_cast<float>(clampTo(dt * rate, 0, 1));

    for (int i = 0; i < N; ++i) {
        float* P = &s.positions[i * 3];
        const bool leader = i < 3;
        double col[3] = {0.04f, 0.046f, 0.034f};
        float si = static_cast<float>(0.8 + 0.2 * tsin((0.1 * pi * i + 1.7 * t) * K));
        if (i % 1800 == 0) si = static_cast<float>(10.0 * si);
        P[0] = static_cast<float>(P[0] + tsin((1.1 * i + 0.44 * t) * K) * static_cast<double>(a) * (leader ? 4.0 : 2.0));
        P[1] = static_cast<float>(P[1] + tsin((1.3 * i + 0.41 * t) * K) * static_cast<double>(a) * (leader ? 9.0 : 2.0));
        P[2] = static_cast<float>(P[2] + tsin((0.7 * i + 0.51 * t) * K) * static_cast<double>(a) * (leader ? 1.0 : 2.0));
        const double m = leader ? 1 : 2;
        for (int k = 0; k < 3; ++k) {
            double u = draw(state);
            P[k] = static_cast<float>(P[k] - (1 - 2 * u) * 0.5 * q * dt * m);
        }
        if (leader) P[1] = static_cast<float>(P[1] + dt * si);
        double D = std::sqrt(static_cast<double>(P[0]) * P[0] + static_cast<double>(P[1]) * P[1] +
                             (static_cast<double>(P[2]) - zc) * (static_cast<double>(P[2]) - zc));
        double d[3];
        for (int k = 0; k < 3; ++k) {
            const float* L = &s.positions[k * 3];
            double dx = static_cast<double>(L[0]) - P[0], dy = static_cast<double>(L[1]) - P[1],
                   dz = static_cast<double>(L[2]) - P[2];
            d[k] = clampTo(0.57 * (dx * dx + dy * dy + dz * dz), 0, 1);
        }
        double w = clampTo(1.5 * tsin((4 * pi * D + 4 * t) * K) + 0.5, 0, 1);
        double V = ((1 - d[0]) + (1 - d[1]) + (1 - d[2]) + (1 - d[0]) * (1 - d[1]) * (1 - d[2])) * (0.5 + w);
        double g = 0.2;
        if (!leader) {
            double Y = static_cast<double>(e4) * X * V;
            P[0] = static_cast<float>(P[0] + 1.2 * kx * Y);
            P[1] = static_cast<float>(P[1] + 2.7 * ky * Y);
            P[2] = static_cast<float>(P[2] + 0.3 * Y);
            g = 0.002 * (i % 37) + 0.0005;
        }
        double v[3];
        for (int k = 0; k < 3; ++k) v[k] = static_cast<double>(P[k]) - s.previous[i * 3 + k];
        double W = ex * (g * kx + 0.2);
        if (P[0] > W) P[0] = static_cast<float>(P[0] - 2 * W);
        if (P[0] < -W) P[0] = static_cast<float>(P[0] + 2 * W);
        W = ez * (g + 0.2);
        if (P[2] < -W) P[2] = static_cast<float>(P[2] + 2 * W);
        if (P[2] > W) P[2] = static_cast<float>(P[2] - 2 * W);
        if (t < 4.25) {
            W = ey * (g * ky + 0.2);
            if (P[1] > W) P[1] = static_cast<float>(P[1] - 2 * W);
            if (P[1] < -W) P[1] = static_cast<float>(P[1] + 2 * W);
        }
        if (innerReset && t < 4.25 && std::fabs(P[0]) < 0.2 * (ex - 0.1) && std::fabs(P[1]) < 0.2 * (ey - 0.1) &&
            std::fabs(P[2]) < 0.2 * (ez - 0.1))
            si = static_cast<float>(clampTo(1 - t / 4, 0, 1));
        double f = std::fmod(0.211 * i + 3.3 * t + 8.0 * P[0] * P[1] * P[2], 1.0) +
                   4.8 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k) col[k] *= f;
        for (int k = 0; k < 3; ++k) s.previous[i * 3 + k] = P[k];
        s.sizes[i] = si;
        for (int k = 0; k < 3; ++k) s.colors[i * 4 + k] = static_cast<float>(col[k]);
        s.colors[i * 4 + 3] = 0.0f;
    }
}

// ---- helpers ------------------------------------------------------------------------

// A fresh run: no swarm initialised, an empty history, a known generator.
void freshRun(std::uint32_t seed) {
    swarmA.initialized = false;
    swarmB.initialized = false;
    clearSwarmHistory();
    randomState = seed;
}

std::uint32_t lcgSteps(std::uint32_t state, int n) {
    for (int i = 0; i < n; ++i) state = state * 69069u + 1u;
    return state;
}

bool sameBits(const float* a, const float* b, int n) { return std::memcmp(a, b, sizeof(float) * n) == 0; }

// The box's half-sizes for particle i at time t, as the wrap uses them.
struct HalfSizes {
    double x, y, z;
};
HalfSizes boxOf(double t, int i) {
    const float c = static_cast<float>(1 - t / 2.15625);
    const float h = static_cast<float>(ease(t / 2));
    const float ex = static_cast<float>(h * (235 * ease(c) + 4));
    const float ey = static_cast<float>(h * (231 * ease(c) + 9));
    const float ez = static_cast<float>(h * (239 * ease(c) + 1));
    const float kx = static_cast<float>(1 / (4 - 3 * ease(1 - t / 3)));
    const float ky = static_cast<float>(1 / (9 - 8 * ease(1 - t / 3)));
    const double g = 0.002 * (i % 37) + 0.0005;
    return {ex * (g * kx + 0.2), ey * (g * ky + 0.2), ez * (g + 0.2)};
}

// ---- tests --------------------------------------------------------------------------

// The inline table sine of the step reads the same as the shared one,
// negative turns and large arguments included.
TEST(SwarmStep, MatchesThePlainEvaluationBitForBit) {
    // The opening at 25 frames a second with a paused frame, a backwards
    // seek, a long frame and the whole ramp to 4.4375; then swarm B's
    // window 2.0 .. 2.75 without the inner reset.
    struct Frame {
        float t, step;
    };
    std::vector<Frame> frames;
    const float frameLength = 0.0054583f;  // 40 ms at 131 beats a minute
    for (float t = 0.0f; t < 4.44f; t += 0.02f) frames.push_back({t, frameLength});
    frames[10].step = 0.0f;
    frames[20].step = -0.05f;
    frames[30].step = 0.3f;
    for (float t = 4.24f; t < 4.3f; t += 0.004f) frames.push_back({t, 0.004f});

    const std::uint32_t seed = 0x9e3779b9u;
    freshRun(seed);
    PlainSwarm plain;
    std::uint32_t plainState = seed;
    for (std::size_t n = 0; n < frames.size(); ++n) {
        frameStep = frames[n].step;
        stepSwarm(swarmA, frames[n].t, true);
        plainStep(plain, frames[n].t, frames[n].step, true, plainState);
        ASSERT_TRUE(sameBits(swarmA.positions, plain.positions.data(), N * 3)) << "frame " << n;
        ASSERT_TRUE(sameBits(swarmA.sizes, plain.sizes.data(), N)) << "frame " << n;
        ASSERT_TRUE(sameBits(swarmA.colors, plain.colors.data(), N * 4)) << "frame " << n;
        ASSERT_EQ(randomState, plainState) << "frame " << n;
    }
    EXPECT_GT(frames.size(), 230u);

    PlainSwarm plainB;
    for (int n = 0; n < 60; ++n) {
        float t = 2.0f + 0.0125f * n;
        frameStep = frameLength;
        stepSwarm(swarmB, t, false);
        plainStep(plainB, t, frameLength, false, plainState);
        ASSERT_TRUE(sameBits(swarmB.positions, plainB.positions.data(), N * 3)) << "B frame " << n;
        ASSERT_TRUE(sameBits(swarmB.colors, plainB.colors.data(), N * 4)) << "B frame " << n;
        ASSERT_TRUE(sameBits(swarmB.sizes, plainB.sizes.data(), N)) << "B frame " << n;
    }
    EXPECT_EQ(randomState, plainState);
}

TEST(SwarmStep, StartsAsAThinColumnAndDrawsThreeNumbersPerParticle) {
    freshRun(12345u);
    frameStep = 0.0f;  // at t = 0 nothing moves yet: the step shows the start
    stepSwarm(swarmA, 0.0f, true);
    EXPECT_EQ(randomState, lcgSteps(12345u, 6 * N));  // the start column, then the jitter
    float top = 0.0f;
    for (int i = 0; i < N; ++i) {
        const float* p = swarmA.positions + i * 3;
        ASSERT_TRUE(p[0] >= 0.0f && p[0] <= 0.0004f && p[2] >= 0.0f && p[2] <= 0.0004f) << i;
        ASSERT_TRUE(p[1] >= 0.0f && p[1] <= 40.0f) << i;
        top = std::max(top, p[1]);
    }
    EXPECT_GT(top, 39.9f);
    frameStep = 0.005f;
    stepSwarm(swarmA, 0.005f, true);
    EXPECT_EQ(randomState, lcgSteps(12345u, 9 * N));
}

TEST(SwarmStep, PausedClockMovesNothingButStillRecomputesLooks) {
    freshRun(7u);
    const float step = 0.0054583f;
    frameStep = step;
    float t = 0.0f;
    for (int n = 0; n < 400; ++n, t += step) stepSwarm(swarmA, t, true);
    const float last = t - step;
    std::vector<float> before(swarmA.positions, swarmA.positions + N * 3);
    std::vector<float> colorsBefore(swarmA.colors, swarmA.colors + N * 4);
    const std::uint32_t stateBefore = randomState;
    frameStep = 0.0f;
    stepSwarm(swarmA, last, false);
    // Every particle is inside its box, so the wrap moves none of them; the
    // jitter still draws its numbers.
    EXPECT_TRUE(sameBits(swarmA.positions, before.data(), N * 3));
    EXPECT_EQ(randomState, lcgSteps(stateBefore, 3 * N));
    // Standing still, the brightness loses its speed term.
    int dimmer = 0;
    for (int i = 0; i < N; ++i) dimmer += swarmA.colors[i * 4 + 1] < colorsBefore[i * 4 + 1];
    EXPECT_GT(dimmer, N / 2);
    // Particles 0, 1800, 3600, ... are ten times larger than their
    // neighbours (whose size differs by the sine's phase only).
    for (int i = 0; i < N; i += 1800) {
        float ratio = swarmA.sizes[i] / swarmA.sizes[i + 1];
        EXPECT_GT(ratio, 6.0f) << i;
        EXPECT_LT(ratio, 17.0f) << i;
        EXPECT_LT(swarmA.sizes[i + 1], 1.0001f) << i;
    }
}

// The x and y walls hold every particle. The z box is thin (half-size about
// 0.2 late in the opening) while the pull near the leaders can carry a
// particle further than one wrap brings back, so a few stand outside it for
// a frame or two; none strays far.
TEST(SwarmStep, StaysInItsBoxUntilTheYWallOpens) {
    freshRun(99u);
    const float step = 0.0054583f;
    frameStep = step;
    float t = 0.0f;
    int frames = 0;
    for (; t < 4.2f; t += step, ++frames) stepSwarm(swarmA, t, true);
    ASSERT_GT(frames, 700);
    const double last = t - step;
    int outsideXY = 0, outsideZ = 0, farZ = 0;
    double highest = 0.0, wallY = 0.0;
    for (int i = 3; i < N; ++i) {
        const HalfSizes box = boxOf(last, i);
        const float* p = swarmA.positions + i * 3;
        outsideXY += std::fabs(p[0]) > box.x || std::fabs(p[1]) > box.y;
        outsideZ += std::fabs(p[2]) > box.z;
        farZ += std::fabs(p[2]) > 3.0 * box.z;
        highest = std::max(highest, static_cast<double>(p[1]));
        wallY = std::max(wallY, box.y);
    }
    EXPECT_EQ(outsideXY, 0);
    EXPECT_LT(outsideZ, N / 100);
    EXPECT_EQ(farZ, 0);
    EXPECT_GT(highest, 0.8 * wallY);  // and the cloud fills the box

    // From 4.25 the y wall is gone: the push carries the cloud out of the top.
    frameStep = 0.03f;
    for (float s = 4.29f; s < 4.4f; s += 0.03f) stepSwarm(swarmA, s, true);
    highest = 0.0;
    for (int i = 3; i < N; ++i) highest = std::max(highest, static_cast<double>(swarmA.positions[i * 3 + 1]));
    EXPECT_GT(highest, 1.5 * wallY);
}

TEST(SwarmHistory, CursorAndDelayedCopiesReadTheSlotsBehind) {
    freshRun(3u);
    frameStep = 0.0054583f;
    // Before any step every slot is empty.
    for (int k : {-1, 0, 1}) {
        const SwarmSnapshot& slot = swarmHistorySlot(delayedCopySlot(k));
        EXPECT_EQ(slot.sizes[0], 0.0f);
        EXPECT_EQ(slot.colors[7], 0.0f);
    }
    // Remember particle 5's x after each step: enough to tell the steps apart.
    std::vector<float> marks;
    for (int n = 0; n < 260; ++n) {
        stepSwarm(swarmA, 1.0f + 0.0054583f * n, true);
        marks.push_back(swarmA.positions[15]);
        EXPECT_EQ(historyCursor, n % 200 + 1);
        const SwarmSnapshot& newest = swarmHistorySlot(historyCursor - 1);
        ASSERT_TRUE(sameBits(newest.positions, swarmA.positions, N * 3));
        ASSERT_TRUE(sameBits(newest.sizes, swarmA.sizes, N));
        ASSERT_TRUE(sameBits(newest.colors, swarmA.colors, N * 4));
        // The copy 199 steps behind is empty until the ring is full.
        if (n == 198) {
            EXPECT_EQ(swarmHistorySlot(delayedCopySlot(-1)).sizes[100], 0.0f);
        }
    }
    const int last = 259;
    EXPECT_EQ(swarmHistorySlot(delayedCopySlot(-1)).positions[15], marks[last - 199]);
    EXPECT_EQ(swarmHistorySlot(delayedCopySlot(0)).positions[15], marks[last - 49]);
    EXPECT_EQ(swarmHistorySlot(delayedCopySlot(1)).positions[15], marks[last - 99]);

    // Swarm B writes the slot at the cursor and leaves the cursor.
    historyCursor = 0;
    stepSwarm(swarmB, 2.0f, false);
    EXPECT_EQ(historyCursor, 0);
    EXPECT_TRUE(sameBits(swarmHistorySlot(0).positions, swarmB.positions, N * 3));

    // A clear empties every slot and restarts at 0.
    historyCursor = 57;
    clearSwarmHistory();
    EXPECT_EQ(historyCursor, 0);
    for (int slot : {0, 57, 199}) {
        const SwarmSnapshot& s = swarmHistorySlot(slot);
        EXPECT_EQ(s.positions[3 * N - 1], 0.0f);
        EXPECT_EQ(s.sizes[N - 1], 0.0f);
        EXPECT_EQ(s.colors[0], 0.0f);
    }
}

}  // namespace
