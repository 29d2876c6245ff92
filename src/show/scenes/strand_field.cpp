// The strand field's simulation and billboard threading (no GL here): the
// root growth run at start-up, the per-frame chain relaxation and the
// particles threaded along the chains.
#include "show/scenes/strand_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// ---- module state ---------------------------------------------------------
StrandRoot strandRoots[strandRootCount];
float strandChains[strandChainCount][strandChainPoints][3];
StrandParticles strandParticles;
float strandParticleSizes[strandParticleCount];
float strandParticleSpins[strandParticleCount];
float strandParticleLives[strandParticleCount];
std::int32_t strandParticleRows[strandParticleCount];
static float particleTints[strandParticleCount];  // c0 of the colour, per particle

constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * std::numbers::pi;

// ---- set-up -----------------------------------------------------------------

// A root somewhere on the ring 0.5..1.3 around the origin; a first try off
// the ring is redrawn from the smaller square |x|, |z| <= 0.95.
static StrandRoot scatterRoot() {
    StrandRoot root;
    root.x = static_cast<float>(1.5 * (1.0 - 2.0 * randomFloat()));
    root.z = static_cast<float>(1.5 * (1.0 - 2.0 * randomFloat()));
    root.rootStrength = static_cast<float>(0.25 * randomFloat() + 0.25);
    for (;;) {
        double distance = std::sqrt(static_cast<double>(root.x) * root.x + static_cast<double>(root.z) * root.z);
        if (distance >= 0.5 && distance <= 1.3) break;
        root.x = static_cast<float>(0.95 * (1.0 - 2.0 * randomFloat()));
        root.z = static_cast<float>(0.95 * (1.0 - 2.0 * randomFloat()));
    }
    return root;
}

// One growth step: every root above 0.1 grows a little and suppresses the
// other roots by how far its strength reaches past twice their distance
// (the root itself counts with a reach of 0: it does not hold itself back,
// so roots with room grow up to 1). Strengths are read as they change.
static void growRoots() {
    float g = static_cast<float>(0.09 * randomFloat() + 0.01);
    for (StrandRoot& grower : strandRoots) {
        if (!(grower.rootStrength > 0.1)) continue;
        double s = grower.rootStrength;
        grower.rootStrength = static_cast<float>(s + (0.99 * randomFloat() + 0.01) * s * g);
        if (grower.rootStrength > 1.0f) grower.rootStrength = 1.0f;
        for (StrandRoot& other : strandRoots) {
            if (&other == &grower) continue;
            double dx = static_cast<double>(grower.x) - other.x, dz = static_cast<double>(grower.z) - other.z;
            double reach = grower.rootStrength - 2.0 * std::sqrt(dx * dx + dz * dz);
            float b = static_cast<float>(std::clamp(reach, 0.0, 1.0));
            other.rootStrength = static_cast<float>(other.rootStrength * (1.0 - static_cast<double>(g) * b * b));
        }
    }
}

// The particles' values that do not change with time. Sizes taper in over
// the first 24 particles of a strand and are 0 from segment 16 on; spins
// and tints follow the running number n.
static void fillParticleTables() {
    float taper[strandParticlesPerChain];
    for (int i = 0; i + 1 < strandChainPoints; ++i)
        for (int s = 0; s < strandStepsPerSegment; ++s) {
            float q = static_cast<float>((s + 6 * i) * 5.0 / 120.0);
            taper[i * strandStepsPerSegment + s] = static_cast<float>(static_cast<double>(easeInOut(4.0f - q)) *
                                                                      easeInOut(q));
        }
    for (int k = 0; k < strandParticleCount; ++k) {
        const int n = k + 1;
        double base = 0.025 * tableSin(static_cast<float>(0.005 * pi * n / twoPi)) + 0.075;
        strandParticleSizes[k] = static_cast<float>(base * taper[k % strandParticlesPerChain]);
        strandParticleSpins[k] = static_cast<float>(0.0125 * n);
        particleTints[k] = static_cast<float>(0.125 * tableSin(static_cast<float>(0.025 * n / twoPi)));
        strandParticleLives[k] = 0.0f;
        strandParticleRows[k] = 0;
    }
}

void growStrandField() {
    for (StrandRoot& root : strandRoots) root = scatterRoot();
    randomFloat();  // one draw is discarded before the growth run
    for (int step = 0; step < 100; ++step) growRoots();

    // 140 bubble passes, whole entries swapped when the first is larger.
    for (int pass = 0; pass < strandRootCount; ++pass)
        for (int p = 0; p + 1 < strandRootCount; ++p)
            if (strandRoots[p].rootStrength > strandRoots[p + 1].rootStrength)
                std::swap(strandRoots[p], strandRoots[p + 1]);

    straightenStrandChains();
    fillParticleTables();
}

void straightenStrandChains() {
    for (auto& chain : strandChains)
        for (int i = 0; i < strandChainPoints; ++i) {
            chain[i][0] = 0.0f;
            chain[i][1] = 0.0f;
            chain[i][2] = static_cast<float>(0.05 * i);
        }
}

// ---- relaxation ---------------------------------------------------------------

void updateStrands(float t, float rate) {
    const double f = rate, keep = 1.0 - f, halfT = 0.5 * static_cast<double>(t);
    for (int c = 1; c <= strandChainCount; ++c) {
        const StrandRoot& root = strandRoots[strandRootCount - 1 - c];
        float (*chain)[3] = strandChains[c - 1];
        chain[0][0] = root.x;
        chain[0][1] = 0.0f;
        chain[0][2] = root.z;
        // Stronger roots carry longer segments.
        const double stretch = 1.0 - 0.325 * static_cast<double>(root.rootStrength);
        for (int i = 1; i < strandChainPoints; ++i) {
            const float* p = chain[i - 1];  // already moved this frame
            float* q = chain[i];
            const double w = (i / 20.0) * 0.3 * 0.05;
            double rx = randomFloat();
            double x = f * p[0] + f * 0.125 * (0.5 - rx) + keep * q[0] +
                       0.5 * w * tableSin(static_cast<float>((2.86 * halfT + 1.71 * c + 0.33 * i) / twoPi));
            double ry = randomFloat();
            double y = f * p[1] + f * 0.25 * ry + keep * q[1] +
                       w * (0.5 * tableSin(static_cast<float>((2.93 * halfT + 1.67 * c + 0.25 * i) / twoPi)) + 0.5);
            double rz = randomFloat();
            double z = f * p[2] + f * 0.125 * (0.5 - rz) + keep * q[2] +
                       0.5 * w * tableSin(static_cast<float>((2.81 * halfT + 1.73 * c + 0.18 * i) / twoPi));
            q[0] = static_cast<float>(x);
            q[1] = static_cast<float>(y);
            q[2] = static_cast<float>(z);

            double dx = static_cast<double>(q[0]) - p[0], dy = static_cast<double>(q[1]) - p[1],
                   dz = static_cast<double>(q[2]) - p[2];
            double limit = stretch * std::sqrt(dx * dx + dy * dy + dz * dz);
            if (limit > 0.05) {
                double k = 0.05 / limit;
                q[0] = static_cast<float>(p[0] + dx * k);
                q[1] = static_cast<float>(p[1] + dy * k);
                q[2] = static_cast<float>(p[2] + dz * k);
            }
        }
    }
}

// ---- threading ----------------------------------------------------------------

void threadStrandParticles(float t, StrandParticles* out) {
    const double fade = 1.0 - easeInOut(static_cast<float>(1.25 * t));
    const double sway = 63.0 * t;
    int k = 0;
    for (int c = 1; c <= strandChainCount; ++c) {
        const float (*chain)[3] = strandChains[c - 1];
        // Dark at the ground, darker for weak roots.
        const double strength = 0.5 * strandRoots[strandRootCount - 1 - c].rootStrength + 0.5;
        for (int i = 0; i + 1 < strandChainPoints; ++i) {
            const float* a = chain[i];
            const float* b = chain[i + 1];
            for (int s = 0; s < strandStepsPerSegment; ++s, ++k) {
                const int n = k + 1;
                const double u = s / 6.0;
                const double angle = sway + 0.04 * pi * n;  // a small circling wobble
                float* position = out->positions + k * 3;
                position[0] = static_cast<float>((1.0 - u) * a[0] + u * b[0] +
                                                 0.025 * tableSin(static_cast<float>(angle / twoPi)));
                position[1] = static_cast<float>((1.0 - u) * a[1] + u * b[1]);
                position[2] = static_cast<float>((1.0 - u) * a[2] + u * b[2] + 0.025 * std::cos(angle + 0.5));

                const double y = position[1];
                const double v = y < 0.0 ? 0.0 : strength * std::min(2.0 * y, 1.0);
                const double c0 = particleTints[k];
                float* color = out->colors + k * 3;
                color[0] = static_cast<float>((0.52 + c0) * v * fade);
                color[1] = static_cast<float>((0.63 + c0) * v * fade);
                color[2] = static_cast<float>((0.70 + c0) * v * fade);
            }
        }
    }
}
