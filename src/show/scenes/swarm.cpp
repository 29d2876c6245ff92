// The particle swarm simulation and its history ring.
//
// Formulas are evaluated in double precision; positions, sizes, colours and
// the per-step quantities are stored as floats. The step is organised for
// speed (per-step values hoisted, the table sine and the generator inline,
// the leaders read once their own updates are done) without changing one
// operation of the arithmetic, so every result is bit for bit the one of a
// plain particle-by-particle evaluation.
#include "show/scenes/swarm.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "render/camera.h"
#include "render/maths.h"
#include "show/director.h"
#include "show/scenes/scenes.h"

// ---- module state ---------------------------------------------------------
ParticleSwarm swarmA;
ParticleSwarm swarmB;
int historyCursor = 0;
static float previousPositions[swarmParticleCount * 3];  // shared: the swarm stepped last
// The ring: 200 x 480,000 bytes = 96,000,000 bytes, the show's largest
// buffer, in static storage, so it starts zeroed without being touched: its
// memory comes in during the opening's first 200 steps, not during the
// content build. A clear only forgets which slots were written, so clearing
// in the middle of the show costs nothing. Unwritten slots read as the zero
// snapshot.
static SwarmSnapshot historySlots[swarmHistorySlotCount];
static bool slotWritten[swarmHistorySlotCount];
static SwarmSnapshot zeroSnapshot;  // never written: what an unwritten slot reads as

static constexpr double pi = std::numbers::pi;
static constexpr double perTurn = 0.15915494309189535;  // x / 2pi as the step writes it

// ---- the history ----------------------------------------------------------------

void clearSwarmHistory() {
    std::memset(slotWritten, 0, sizeof(slotWritten));
    historyCursor = 0;
}

const SwarmSnapshot& swarmHistorySlot(int slot) {
    if (slot < 0 || slot >= swarmHistorySlotCount || !slotWritten[slot]) return zeroSnapshot;
    return historySlots[slot];
}

int delayedCopySlot(int copy) { return (historyCursor + 150 * (copy + 1)) % swarmHistorySlotCount; }

// ---- arithmetic helpers -------------------------------------------------------------

// One draw of the shared generator in double precision.
static inline double nextUniform(std::uint32_t& state) {
    state = state * randomMultiplier + 1u;
    return static_cast<double>(state) * 0x1p-32;
}

// ---- the step -------------------------------------------------------------------------

// Everything that depends only on t and frameStep.
struct StepValues {
    double t;
    float dt;
    float e4, q, kx, ky, ex, ey, ez, zc, a, X;
    bool wrapY;
    bool innerReset;
    float innerSize;  // s_i of a particle reset near the centre
};

static StepValues stepValues(float tf, float dt, bool innerReset) {
    const double t = tf;
    StepValues v;
    v.t = t;
    v.dt = dt;
    v.e4 = ease(4.0 * (t - 0.25));
    const float eB = ease(2.0 * (t - 0.25));
    v.q = static_cast<float>(eB + 4.0 * eB * (1.0 - eB));
    const float early = ease(1.0 - t / 3.0);
    v.kx = static_cast<float>(1.0 / (4.0 - 3.0 * early));
    v.ky = static_cast<float>(1.0 / (9.0 - 8.0 * early));
    const float c = static_cast<float>(1.0 - t / 2.15625);
    const float h = ease(t / 2.0);
    const float ec = ease(c);
    v.ex = static_cast<float>(h * (235.0 * ec + 4.0));
    v.ey = static_cast<float>(h * (231.0 * ec + 9.0));
    v.ez = static_cast<float>(h * (239.0 * ec + 1.0));
    v.zc = static_cast<float>(4.0 * std::sin(0.5 * pi * t));
    v.a = static_cast<float>(1.5 * v.q * v.q * dt);
    double rate = t < 4.25 ? 140.0 : (t <= 4.28125 ? 140.0 + 6400.0 * (t - 4.25) : 340.0);
    v.X = static_cast<float>(clamp01(dt * rate));
    v.wrapY = t < 4.25;
    v.innerReset = innerReset && t < 4.25;
    v.innerSize = static_cast<float>(clamp01(1.0 - t / 4.0));
    return v;
}

// Leader positions as the particles after them read them.
struct Leaders {
    double p[3][3];
};

// One particle, steps 1 to 14. `leaders` null: read the leaders from the
// position array as they are at this moment (particles 0..2 themselves).
template <bool isLeader>
static inline void stepParticle(int i, float* positions, const Leaders* leaders, const StepValues& v,
                                std::uint32_t& state, SwarmSnapshot& out) {
    float* P = positions + i * 3;
    const double t = v.t;
    const double dt = v.dt;
    const double di = i;

    // 2. Size.
    float s = static_cast<float>(0.8 + 0.2 * tableSin(static_cast<float>((0.1 * pi * di + 1.7 * t) * perTurn)));
    if (i % 1800 == 0) s = static_cast<float>(10.0 * s);

    // 3. Noise drift.
    const double a = v.a;
    const double fx = isLeader ? 4.0 : 2.0, fy = isLeader ? 9.0 : 2.0, fz = isLeader ? 1.0 : 2.0;
    P[0] = static_cast<float>(P[0] + tableSin(static_cast<float>((1.1 * di + 0.44 * t) * perTurn)) * a * fx);
    P[1] = static_cast<float>(P[1] + tableSin(static_cast<float>((1.3 * di + 0.41 * t) * perTurn)) * a * fy);
    P[2] = static_cast<float>(P[2] + tableSin(static_cast<float>((0.7 * di + 0.51 * t) * perTurn)) * a * fz);

    // 4. Jitter.
    const double m = isLeader ? 1.0 : 2.0;
    const double q = v.q;
    const double u1 = nextUniform(state), u2 = nextUniform(state), u3 = nextUniform(state);
    P[0] = static_cast<float>(P[0] - (1.0 - 2.0 * u1) * 0.5 * q * dt * m);
    P[1] = static_cast<float>(P[1] - (1.0 - 2.0 * u2) * 0.5 * q * dt * m);
    P[2] = static_cast<float>(P[2] - (1.0 - 2.0 * u3) * 0.5 * q * dt * m);

    // 5. Leaders climb.
    if (isLeader) P[1] = static_cast<float>(P[1] + dt * s);

    // 6, 7. Distance to the pulse centre and to the leaders; wave and pull.
    const double px = P[0], py = P[1], pz = P[2];
    const double dzc = pz - v.zc;
    const double D = std::sqrt(px * px + py * py + dzc * dzc);
    double d[3];
    for (int k = 0; k < 3; ++k) {
        double lx, ly, lz;
        if (isLeader) {
            lx = positions[k * 3];
            ly = positions[k * 3 + 1];
            lz = positions[k * 3 + 2];
        } else {
            lx = leaders->p[k][0];
            ly = leaders->p[k][1];
            lz = leaders->p[k][2];
        }
        const double dx = lx - px, dy = ly - py, dz = lz - pz;
        d[k] = clamp01(0.57 * (dx * dx + dy * dy + dz * dz));
    }
    const double w = clamp01(1.5 * tableSin(static_cast<float>((4.0 * pi * D + 4.0 * t) * perTurn)) + 0.5);
    const double V = ((1.0 - d[0]) + (1.0 - d[1]) + (1.0 - d[2]) + (1.0 - d[0]) * (1.0 - d[1]) * (1.0 - d[2])) *
                     (0.5 + w);

    // 8. Flow, and the wall factor.
    double g;
    if (isLeader) {
        g = 0.2;
    } else {
        const double Y = static_cast<double>(v.e4) * v.X * V;
        P[0] = static_cast<float>(P[0] + 1.2 * v.kx * Y);
        P[1] = static_cast<float>(P[1] + 2.7 * v.ky * Y);
        P[2] = static_cast<float>(P[2] + 0.3 * Y);
        g = 0.002 * (i % 37) + 0.0005;
    }

    // 9. Velocity before wrapping.
    float* prev = previousPositions + i * 3;
    const double vx = static_cast<double>(P[0]) - prev[0];
    const double vy = static_cast<double>(P[1]) - prev[1];
    const double vz = static_cast<double>(P[2]) - prev[2];

    // 10. The periodic box.
    double W = v.ex * (g * v.kx + 0.2);
    if (P[0] > W) P[0] = static_cast<float>(P[0] - 2.0 * W);
    if (P[0] < -W) P[0] = static_cast<float>(P[0] + 2.0 * W);
    W = v.ez * (g + 0.2);
    if (P[2] < -W) P[2] = static_cast<float>(P[2] + 2.0 * W);
    if (P[2] > W) P[2] = static_cast<float>(P[2] - 2.0 * W);
    if (v.wrapY) {
        W = v.ey * (g * v.ky + 0.2);
        if (P[1] > W) P[1] = static_cast<float>(P[1] - 2.0 * W);
        if (P[1] < -W) P[1] = static_cast<float>(P[1] + 2.0 * W);
    }

    // 11. Shrink near the centre.
    if (v.innerReset && std::fabs(P[0]) < 0.2 * (v.ex - 0.1) && std::fabs(P[1]) < 0.2 * (v.ey - 0.1) &&
        std::fabs(P[2]) < 0.2 * (v.ez - 0.1))
        s = v.innerSize;

    // 12. Brightness.
    const double f = frac(0.211 * di + 3.3 * t + 8.0 * P[0] * P[1] * P[2]) +
                     4.8 * (vx * vx + vy * vy + vz * vz);
    const float r = static_cast<float>(static_cast<double>(0.04f) * f);
    const float gr = static_cast<float>(static_cast<double>(0.046f) * f);
    const float b = static_cast<float>(static_cast<double>(0.034f) * f);

    // 13, 14. Remember the position; write the snapshot.
    prev[0] = P[0];
    prev[1] = P[1];
    prev[2] = P[2];
    out.positions[i * 3] = P[0];
    out.positions[i * 3 + 1] = P[1];
    out.positions[i * 3 + 2] = P[2];
    out.sizes[i] = s;
    out.colors[i * 4] = r;
    out.colors[i * 4 + 1] = gr;
    out.colors[i * 4 + 2] = b;
    out.colors[i * 4 + 3] = 0.0f;
}

void stepSwarm(ParticleSwarm& swarm, float t, bool innerReset) {
    std::uint32_t state = randomState;

    // A thin vertical column of height 40 above the origin.
    if (!swarm.initialized) {
        for (int i = 0; i < swarmParticleCount; ++i) {
            const double u1 = nextUniform(state), u2 = nextUniform(state), u3 = nextUniform(state);
            float* p = swarm.positions + i * 3;
            p[0] = static_cast<float>(u1 * 0.0004);
            p[1] = static_cast<float>(u2 * 40.0);
            p[2] = static_cast<float>(u3 * 0.0004);
            std::memcpy(previousPositions + i * 3, p, 3 * sizeof(float));
        }
        swarm.initialized = true;
    }

    const StepValues v = stepValues(t, frameStep, innerReset);
    if (historyCursor > swarmHistorySlotCount - 1) historyCursor = 0;
    const int slot = historyCursor;
    SwarmSnapshot& out = historySlots[slot];

    for (int i = 0; i < 3; ++i) stepParticle<true>(i, swarm.positions, nullptr, v, state, out);
    Leaders leaders;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) leaders.p[k][c] = swarm.positions[k * 3 + c];
    for (int i = 3; i < swarmParticleCount; ++i) stepParticle<false>(i, swarm.positions, &leaders, v, state, out);

    std::memcpy(swarm.sizes, out.sizes, sizeof(swarm.sizes));
    std::memcpy(swarm.colors, out.colors, sizeof(swarm.colors));
    slotWritten[slot] = true;
    if (&swarm == &swarmA) historyCursor = slot + 1;
    randomState = state;
}
