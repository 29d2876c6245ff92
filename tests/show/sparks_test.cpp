// The spark fountain's step, without a window: it stays bit for bit what a
// plain, statement-by-statement implementation (one record per particle,
// below) computes, random generator included; and the pool's invariants hold
// (the floor stops sparks and they flash once a life, smoke rises along the
// gravity vector and turns grey, particle i belongs to group i / 2000, burst
// groups give short-lived bursts, a group with life span 0 never shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/camera.h"
#include "show/scenes/spark_fountain.h"

namespace {

// ---- the plain implementation ---------------------------------------------------------
// Every formula is evaluated in double precision and each assignment stores
// a float, in the order the statements are written.

struct PlainParticle {
    // Every field is a float, so each assignment in the plain code rounds once and can be compared
    // bit for bit with the pool's arrays.
    float position[3], velocity[3];
    float life, lifeRate;
    // 2 is a spark, 0 smoke and 55 a burst. Smoke and bursts carry a negative weight, which turns
    // the pull of gravity into a push.
    int kind;
    // flash is -1 until the particle first touches the floor in its life, then counts down from 1
    // and rests at 0.
    float weight, heat, spin, flash, size;
    float color[3];
    int tile;
    // Life as it stood after the last update. A respawn does not write it, so a fresh particle
    // keeps the old value for one call.
    float drawLife;
};

struct PlainPool {
    // Set by the first step, which fills all the particles before it updates them.
    bool created = false;
    std::vector<PlainParticle> particles = std::vector<PlainParticle>(sparkCount, PlainParticle{});
};

// The argument is narrowed to float before easing. That rounding is part of the result, so the
// formulas must go through this helper.
float plainEase(double x) { return easeInOut(static_cast<float>(x)); }

// The order of the randomFloat calls is part of what is compared. A respawn takes 7 draws, the
// first spawn one more for its life, and burst mode three more for the velocity.
void plainSpawn(PlainParticle& p, int i, const SparkEmitters& e, bool first) {
    // 22000 particles in blocks of 2000 give groups 0 to 10, so particle 4500 belongs to group 2.
    int g = i / 2000;
    // First spawns are scattered over the whole life so that the pool doesn't pulse. Respawns
    // start at 1 - life span: a span of 1 starts at 0, 0.4 starts at 0.6, and 0 starts at 1, which
    // is due again on the next step.
    if (first)
        p.life = randomFloat();
    else
        p.life = static_cast<float>(1.0 - static_cast<double>(e.lifeSpan[g]));
    p.lifeRate = static_cast<float>(2.0 * static_cast<double>(randomFloat()) + 1.0);
    p.position[0] = static_cast<float>(static_cast<double>(e.position[g][0]) + 0.01 * static_cast<double>(randomFloat()));
    // The jitter goes downwards on y, but upwards on x and z.
    p.position[1] = static_cast<float>(static_cast<double>(e.position[g][1]) + -0.01 * static_cast<double>(randomFloat()));
    p.position[2] = static_cast<float>(static_cast<double>(e.position[g][2]) + 0.01 * static_cast<double>(randomFloat()));
    p.weight = static_cast<float>(0.125 * static_cast<double>(randomFloat()) + 0.875);
    // Clears the contact of the previous life, so that the particle can flash again.
    p.flash = -1.0f;
    p.color[0] = 0.0f;
    p.color[1] = 0.0f;
    p.color[2] = 0.0f;
    // With size 0 a respawned particle shows nothing until its first update, one call later.
    p.size = 0.0f;
    p.heat = static_cast<float>(0.25 * static_cast<double>(randomFloat()) + 0.75);
    p.kind = 2;
    p.spin = randomFloat();
    // Weight runs from 0.875 to 1, so about 40 % of the draws, (1 - 0.95) / 0.125, turn a fountain
    // particle into smoke. In mode 0 the whole group takes this branch, whatever the weight.
    if (static_cast<double>(p.weight) > 0.95 || e.mode[g] == 0) {
        p.kind = 0;
        // A weight of 0.96 becomes -0.12, or -0.36 for every fourth particle, which then rises
        // three times as fast.
        p.weight = static_cast<float>(-0.125 * static_cast<double>(p.weight));
        if (i % 4 == 0) p.weight = static_cast<float>(static_cast<double>(p.weight) * 3.0);
        for (int c = 0; c < 3; ++c) p.velocity[c] = static_cast<float>(1.5 * static_cast<double>(e.velocity[g][c]));
        // Smoke ages at 4 to 12. The further factor 6 for bursts makes that 24 to 72.
        p.lifeRate = static_cast<float>(static_cast<double>(p.lifeRate) * 4.0);
        if (e.mode[g] == 0) {
            p.kind = 55;
            p.lifeRate = static_cast<float>(static_cast<double>(p.lifeRate) * 6.0);
            // One draw per axis, with a factor between 3 and 5. Together with the 1.5 above, a
            // burst leaves at 4.5 to 7.5 times its emitter's velocity, and no longer in quite the
            // same direction.
            for (int c = 0; c < 3; ++c) {
                double r = randomFloat();
                p.velocity[c] = static_cast<float>(static_cast<double>(p.velocity[c]) * (2.0 * (0.5 - r) + 4.0));
            }
        }
    } else {
        // Sparks start with heat from 0.9 to 1.2. Values above 1 are meant to occur and are
        // handled by the clamps in the step.
        p.heat = static_cast<float>(static_cast<double>(p.heat) * 1.2);
        for (int c = 0; c < 3; ++c) p.velocity[c] = e.velocity[g][c];
    }
    // This comes after the branch, so it cools even particles of all three kinds.
    if (i % 2 == 0) p.heat = static_cast<float>(static_cast<double>(p.heat) * 0.75);
}

// One call moves, ages and colours each particle in turn. Movement uses the life from before the
// call, while wind, colour and size use the aged one, so the blocks can't be reordered without
// changing bits.
void plainStep(PlainPool& pool, const float gravity[3], const SparkEmitters& e, const float wind[3],
               float timeScale, float frameStepValue) {
    // The first call goes on into the update below, so new particles are already moved and
    // coloured when it returns.
    if (!pool.created) {
        for (int i = 0; i < 22000; ++i) plainSpawn(pool.particles[i], i, e, true);
        pool.created = true;
    }
    for (int i = 0; i < 22000; ++i) {
        PlainParticle& p = pool.particles[i];
        // 1, 2
        p.tile = 0;
        // The test comes before the update. A particle that passes life 1 is therefore still
        // updated in that call, and is replaced in the next one, where the continue leaves it
        // unmoved with size 0 and tile 0.
        if (p.life >= 1.0f || p.life < 0.0f) {
            plainSpawn(p, i, e, false);
            continue;
        }
        // 3
        float dt = static_cast<float>(static_cast<double>(timeScale) * static_cast<double>(frameStepValue));
        // Bursts run at twice the time of the other kinds, in both motion and ageing.
        if (p.kind == 55)
            dt = static_cast<float>(2.0 * static_cast<double>(timeScale) * static_cast<double>(frameStepValue));
        // A copy for this particle, because contact with the floor weakens the wind for it alone.
        float w[3] = {wind[0], wind[1], wind[2]};
        double DT = dt, heat = p.heat, weight = p.weight;
        // 4
        if (p.kind == 2 || p.kind == 55) {
            // Kept to measure the real sideways movement of this call, which sets the friction on
            // the floor.
            float oldX = p.position[0], oldZ = p.position[2];
            double life = p.life;
            // Hot particles are slower: heat 1 uses 0.25 of the velocity, heat 0.75 uses 0.4375.
            // The gravity term grows with life, so a path starts straight and bends later. No
            // velocity is accumulated from gravity.
            for (int c = 0; c < 3; ++c)
                p.position[c] = static_cast<float>(
                    static_cast<double>(p.position[c]) +
                    DT * ((0.75 * (1.0 - heat) + 0.25) * static_cast<double>(p.velocity[c]) -
                          weight * life * static_cast<double>(gravity[c])));
            float dx = static_cast<float>(static_cast<double>(p.position[0]) - static_cast<double>(oldX));
            float dz = static_cast<float>(static_cast<double>(p.position[2]) - static_cast<double>(oldZ));
            // The floor lies at y = -20. The clamp keeps the particle exactly on it, which the
            // floor test checks by equality.
            if (p.position[1] <= -20.0f) {
                p.position[1] = -20.0f;
                // Friction relative to the distance covered. With DT = 0.01 and dx = 0.1, u is
                // 0.0025 / 0.101, about 0.025, and the velocity loses 2.5 %. With dx = 0, u is 2.5
                // and the velocity becomes 0. A negative u changes nothing, and a zero step gives
                // u = 0, which keeps the velocity too.
                float u = static_cast<float>(0.25 * DT / (static_cast<double>(dx) + 0.001));
                if (u < 0.0f) {
                } else if (u <= 1.0f) {
                    p.velocity[0] = static_cast<float>(static_cast<double>(p.velocity[0]) * (1.0 - static_cast<double>(u)));
                } else if (u > 1.0f) {
                    p.velocity[0] = 0.0f;
                }
                u = static_cast<float>(0.25 * DT / (static_cast<double>(dz) + 0.001));
                if (u < 0.0f) {
                } else if (u <= 1.0f) {
                    p.velocity[2] = static_cast<float>(static_cast<double>(p.velocity[2]) * (1.0 - static_cast<double>(u)));
                } else if (u > 1.0f) {
                    p.velocity[2] = 0.0f;
                }
                // A particle on the floor feels a tenth of the wind. This uses the untouched wind
                // argument and lasts for this call only.
                for (int c = 0; c < 3; ++c) w[c] = static_cast<float>(0.1 * static_cast<double>(wind[c]));
                // Only the -1 of an untouched particle starts a flash. Later contacts find 0 or
                // more and leave it alone, so there is one flash per life.
                if (p.flash == -1.0f) p.flash = 1.0f;
            }
            // This also runs in the call of the contact itself, so with DT = 0.01 the first flash
            // value seen outside is 0.9.
            if (p.flash != -1.0f) {
                if (p.flash > 0.0f) p.flash = static_cast<float>(static_cast<double>(p.flash) - 10.0 * DT);
                // Stops at 0 rather than -1, since -1 would let the next contact flash again.
                if (p.flash < 0.0f) p.flash = 0.0f;
            }
        } else {
            // Smoke moves at half speed and has no floor. Its weight is negative, so subtracting
            // the gravity term moves it along gravity: weight -0.12, life 0.5, gravity 10 and DT
            // 0.01 give a rise of 0.003.
            double life = p.life;
            for (int c = 0; c < 3; ++c)
                p.position[c] = static_cast<float>(
                    static_cast<double>(p.position[c]) +
                    0.5 * DT * ((0.5 * (1.0 - heat) + 0.5) * static_cast<double>(p.velocity[c]) -
                                weight * life * static_cast<double>(gravity[c])));
        }
        // 5
        float rate;
        // Cold particles age faster. The middle formula gives 1.4 at heat 0 and 0.9 at heat 1, so
        // the two outer branches hold its end values and the rate has no jump.
        if (p.heat < 0.0f)
            rate = static_cast<float>(DT * 1.4);
        else if (p.heat > 1.0f)
            rate = static_cast<float>(DT * 0.9);
        else
            rate = static_cast<float>(DT * (1.0 - 0.5 * heat + 0.4));
        p.life = static_cast<float>(static_cast<double>(p.life) + static_cast<double>(rate) * static_cast<double>(p.lifeRate));
        p.drawLife = p.life;
        // Shadows nothing from the movement blocks, whose own copy held the life before ageing.
        // Everything from here on uses the new value.
        double life = p.life;
        // 6
        if (p.kind == 2) {
            // Only the cooler sparks are carried by the wind. Heat 1.2 would give -0.2 and blow a
            // spark against it, hence the clamp at 0.
            float c = static_cast<float>(1.0 - heat);
            if (c < 0.0f) c = 0.0f;
            if (c > 1.0f) c = 1.0f;
            for (int k = 0; k < 3; ++k)
                p.position[k] = static_cast<float>(static_cast<double>(p.position[k]) +
                                                   DT * life * weight * static_cast<double>(c) * static_cast<double>(w[k]));
        } else {
            // Weight is left out because it is negative here and would turn the wind round. No
            // clamp is needed, as smoke and bursts never get the factor 1.2 and their heat stays
            // at or below 1.
            for (int k = 0; k < 3; ++k)
                p.position[k] = static_cast<float>(static_cast<double>(p.position[k]) +
                                                   DT * life * (1.0 - heat) * static_cast<double>(w[k]));
        }
        // 7
        if (p.kind == 2) {
            p.color[0] = static_cast<float>(1.0 - 0.4 * (life * life));
            p.color[1] = static_cast<float>(0.4 * heat * (1.0 - plainEase(2.0 * life)) + 0.1);
            p.color[2] = static_cast<float>(0.125 - 0.075 * std::fmin(3.0 * (life * life), 1.0));
            // The young spark's glow fades channel by channel. The ease arguments reach 1 at life
            // 1/3 for red, 1/4 for green and 1/5 for blue, so the colour shifts towards red.
            p.color[0] = static_cast<float>(static_cast<double>(p.color[0]) + (1.0 - plainEase(3.0 * life)));
            p.color[1] = static_cast<float>(static_cast<double>(p.color[1]) + 0.75 * (1.0 - plainEase(4.0 * life)));
            p.color[2] = static_cast<float>(static_cast<double>(p.color[2]) + 0.25 * (1.0 - plainEase(5.0 * life)));
            p.color[0] = static_cast<float>(static_cast<double>(p.color[0]) * 1.5);
            p.color[1] = static_cast<float>(static_cast<double>(p.color[1]) * 1.25);
        }
        // 8
        float k = static_cast<float>(9.0 - 10.0 * life);
        // k is 1 up to life 0.8, falls to 0 at 0.9 and stays there, so a particle has shrunk away
        // before it is respawned.
        if (k < 0.0f) k = 0.0f;
        if (k > 1.0f) k = 1.0f;
        // A burst also grows in: its first ease argument is negative until life 0.025.
        if (p.kind == 55)
            p.size = static_cast<float>(2.0 * heat * plainEase(4.0 * life - 0.1) * plainEase(9.0 - 10.0 * life));
        else
            p.size = static_cast<float>(heat * static_cast<double>(k));
        // Fixed by the index, so each particle keeps its own turning direction and speed. Particle
        // 0 gets 0 and doesn't turn.
        double sine = std::sin(0.3264 * i);
        if (p.kind == 0 || p.kind == 55) {
            // 9
            for (float& ch : p.color) ch = static_cast<float>(0.1 * static_cast<double>(p.size) + 0.1);
            // Smoke and bursts use tiles 0 to 3, sparks 3 to 7.
            p.tile = i % 4;
            // The turning is undamped up to life 0.6 and has stopped at 0.8.
            float m = static_cast<float>(4.0 - 5.0 * life);
            if (m < 0.0f) m = 0.0f;
            if (m > 1.0f) m = 1.0f;
            p.spin = static_cast<float>(static_cast<double>(p.spin) +
                                        0.6 * static_cast<double>(p.size) * DT * sine * static_cast<double>(m));
            // Every 24th particle swells with age, from 1 up to 4 times the size. The spin above
            // has already used the size before this change.
            if (i % 24 == 0) p.size = static_cast<float>(static_cast<double>(p.size) * (3.0 * life + 1.0));
            p.size = static_cast<float>(static_cast<double>(p.size) * 2.0);
            if (i % 3 == 0)
                for (float& ch : p.color) ch = static_cast<float>(static_cast<double>(ch) * 0.5);
            for (float& ch : p.color) ch = static_cast<float>(static_cast<double>(ch) * 2.5);
            if (p.kind == 0) {
                // The fire tint ends at life 1/3 for red and 1/4 for green. After that the three
                // channels pass through the same operations and stay equal, so the smoke is
                // exactly grey.
                p.color[0] = static_cast<float>(static_cast<double>(p.color[0]) + 8.0 * plainEase(1.0 - 3.0 * life));
                p.color[1] = static_cast<float>(static_cast<double>(p.color[1]) + 2.5 * plainEase(1.0 - 4.0 * life));
            }
            for (float& ch : p.color) ch = static_cast<float>(static_cast<double>(ch) + life);
            for (float& ch : p.color)
                ch = static_cast<float>(static_cast<double>(ch) * (p.kind == 55 ? 4.0 : 0.5));
            // Both parts of a smoke particle's size carry k, so they vanish together at life 0.9.
            p.size = static_cast<float>(static_cast<double>(p.size) + 2.0 * life * static_cast<double>(k));
        } else {
            // 10
            double r = p.color[0], g = p.color[1], b = p.color[2];
            // Sparks have weights from 0.875 to 0.95. Those above 0.9 start brighter, then lose up
            // to three quarters of that as the eases rise.
            if (weight > 0.9) {
                p.color[0] = static_cast<float>(2.5 * r * (1.0 - 0.75 * plainEase(5.0 * life)) + 0.15);
                p.color[1] = static_cast<float>(1.5 * g * (1.0 - 0.75 * plainEase(10.0 * life)) + 0.1);
                p.color[2] = static_cast<float>(0.5 * b * (1.0 - 0.75 * plainEase(12.0 * life)) + 0.05);
            }
            // At flash 0.9 this adds 18 to red, about 1.26 to green and 0.11 to blue, before the
            // final factor 1.5. The cubed term lets green die away faster than red.
            if (p.flash != -1.0f) {
                double f = p.flash;
                p.color[0] = static_cast<float>(static_cast<double>(p.color[0]) + 20.0 * f);
                p.color[1] = static_cast<float>(static_cast<double>(p.color[1]) + (f + 0.5 * (f * f * f)));
                p.color[2] = static_cast<float>(static_cast<double>(p.color[2]) + 0.125 * f);
            }
            // Uses the size before the next line scales it. Swapping the two would slow the spin.
            p.spin = static_cast<float>(static_cast<double>(p.spin) + 12.0 * static_cast<double>(p.size) * DT * sine);
            // The factor falls from 0.35 at life 0 to 0.175 at life 1.
            p.size = static_cast<float>(static_cast<double>(p.size) * (0.175 * (1.0 - life) + 0.175));
            p.tile = (i % 4) + 4;
            if (i % 3 == 0) {
                // Replaces the tile chosen above, so every third spark takes one of tiles 3 to 6
                // instead of 4 to 7.
                p.tile = (i % 4) + 3;
                p.color[0] = static_cast<float>(static_cast<double>(p.color[0]) * 1.5);
                p.size = static_cast<float>(static_cast<double>(p.size) * 1.25);
                p.color[1] = static_cast<float>(static_cast<double>(p.color[1]) * 1.25);
                p.color[2] = static_cast<float>(static_cast<double>(p.color[2]) * 0.75);
            }
            for (float& ch : p.color) ch = static_cast<float>(static_cast<double>(ch) * 1.5);
            p.size = static_cast<float>(static_cast<double>(p.size) * 2.0);
        }
    }
}

// ---- helpers ----------------------------------------------------------------------------

std::unique_ptr<SparkPool> newPool() {
    auto pool = std::make_unique<SparkPool>();
    // Zeroing makes created false, so the first step spawns, and gives the fields the same start
    // values as the plain pool.
    std::memset(pool.get(), 0, sizeof(SparkPool));
    return pool;
}

// Comparing bits tells -0 from +0, which == would take as equal.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The first particle where the two pools differ, with the field, or "" when equal.
std::string firstDifference(const SparkPool& a, const PlainPool& b) {
    // Fields are tested in a fixed order and the search ends at the first mismatch, so the message
    // names one field of the lowest differing particle.
    for (int i = 0; i < sparkCount; ++i) {
        const PlainParticle& p = b.particles[i];
        auto same3 = [&](const float* x, const float* y) {
            return bits(x[0]) == bits(y[0]) && bits(x[1]) == bits(y[1]) && bits(x[2]) == bits(y[2]);
        };
        const char* field = nullptr;
        if (!same3(a.positions + i * 3, p.position)) field = "position";
        else if (!same3(a.velocities + i * 3, p.velocity)) field = "velocity";
        else if (bits(a.life[i]) != bits(p.life)) field = "life";
        else if (bits(a.lifeRate[i]) != bits(p.lifeRate)) field = "lifeRate";
        else if (a.kind[i] != p.kind) field = "kind";
        else if (bits(a.weight[i]) != bits(p.weight)) field = "weight";
        else if (bits(a.heat[i]) != bits(p.heat)) field = "heat";
        else if (bits(a.spin[i]) != bits(p.spin)) field = "spin";
        else if (bits(a.flash[i]) != bits(p.flash)) field = "flash";
        else if (bits(a.size[i]) != bits(p.size)) field = "size";
        else if (!same3(a.colors + i * 3, p.color)) field = "colour";
        else if (a.tile[i] != p.tile) field = "tile";
        else if (bits(a.drawLife[i]) != bits(p.drawLife)) field = "drawLife";
        if (field) return std::string(field) + " of particle " + std::to_string(i);
    }
    return "";
}

// Emitters of a made-up scene: fountain groups swaying about a centre, with
// some groups in burst mode or with other life spans.
SparkEmitters swayingEmitters(double t, float centreY) {
    // Both loops together set every mode, life span, position and velocity, so a test only
    // overrides what it needs.
    SparkEmitters e;
    for (int g = 0; g < sparkGroupCount; ++g) {
        e.mode[g] = 1;
        e.lifeSpan[g] = 1.0f;
        const double offset[3] = {0.3 * std::sin(3.1 * t + g), 0.3 * std::cos(2.3 * t + 0.7 * g), 0.3 * std::sin(1.7 * t - g)};
        for (int c = 0; c < 3; ++c) {
            e.position[g][c] = static_cast<float>(offset[c] + (c == 1 ? centreY : 0.0));
            // Proportional to the sway without centreY: offsets up to 0.3 give at most 12 per
            // axis, pointing away from the centre.
            e.velocity[g][c] = static_cast<float>(40.0 * offset[c]);
        }
    }
    return e;
}

// ---- tests ------------------------------------------------------------------------------

TEST(SparkFountain, StepEqualsThePlainImplementationBitForBit) {
    auto pool = newPool();
    PlainPool plain;
    const float wind[3] = {10.0f, 0.0f, 20.0f};
    randomState = 12345u;
    // Follows the generator as the plain code leaves it, to show that both sides enter each step
    // from the same state.
    std::uint32_t plainState = randomState;
    // A mix of what the show does: gravity along y (sparks reach the floor,
    // emitters start just above it) then along z; frame steps of a 25 fps
    // capture, a stall, a backwards seek, and long steps; burst groups and
    // a group that never lives.
    for (int step = 0; step < 400; ++step) {
        const double t = step * 0.01;
        SparkEmitters e = swayingEmitters(t, step < 200 ? -18.0f : 3.0f);
        // For steps 41 to 49 of every 50. The mode is read only when a particle spawns, so group 3
        // holds old and new kinds side by side.
        if (step % 50 > 40) e.mode[3] = 0;
        if (step > 100) e.mode[7] = 0;
        // Group 5 respawns with life 1 on every call, while group 6 starts at 0.6 and lives the
        // last 0.4 only.
        e.lifeSpan[5] = 0.0f;
        e.lifeSpan[6] = 0.4f;
        const float gravity[3] = {0.0f, step < 200 ? 10.0f : 0.0f, step < 200 ? 0.0f : 10.0f};
        float frameStepValue = 0.0054583f;
        if (step == 37) frameStepValue = 0.0f;
        // Ageing runs backwards here and takes young particles below life 0, which step 121 then
        // respawns.
        if (step == 120) frameStepValue = -0.4f;
        if (step % 90 == 89) frameStepValue = 0.2f;

        // Both implementations must draw the same numbers: the state is saved, the real step runs,
        // the state is put back, and the plain step runs from there.
        std::uint32_t before = randomState;
        stepSparkFountain(*pool, gravity, e, wind, 0.5f, frameStepValue);
        std::uint32_t fastState = randomState;
        randomState = before;
        ASSERT_EQ(before, plainState);
        plainStep(plain, gravity, e, wind, 0.5f, frameStepValue);
        plainState = randomState;
        // Checked before the fields, because one draw too many shifts all later values and would
        // make the field message misleading.
        ASSERT_EQ(fastState, plainState) << "random draws differ at step " << step;
        ASSERT_EQ(firstDifference(*pool, plain), "") << "at step " << step;
    }
}

TEST(SparkFountain, FirstCallSpawnsAllWithRandomLifeInTheirGroupsThenUpdates) {
    auto pool = newPool();
    SparkEmitters e = swayingEmitters(0.0, 0.0f);
    for (int g = 0; g < sparkGroupCount; ++g) {
        // The jitter is at most 0.01, so a distance of 100 makes the group readable from x alone.
        e.position[g][0] = 100.0f * g;  // groups far apart on x
        e.position[g][1] = 0.0f;
        e.position[g][2] = 0.0f;
    }
    const float gravity[3] = {0, 10, 0}, wind[3] = {0, 0, 0};
    randomState = 99u;
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.0f);  // no motion, no ageing
    EXPECT_TRUE(pool->created);
    int bothHalves[2] = {0, 0};
    for (int i = 0; i < sparkCount; ++i) {
        const float* p = pool->positions + i * 3;
        ASSERT_GE(p[0], 100.0f * (i / 2000)) << i;
        ASSERT_LE(p[0], 100.0f * (i / 2000) + 0.01f) << i;
        ASSERT_GE(pool->life[i], 0.0f);
        ASSERT_LT(pool->life[i], 1.0f);
        ASSERT_EQ(pool->drawLife[i], pool->life[i]);  // updated in the same call
        // Index 1 counts lives below 0.5. An even spread puts about 11000 in each half, so 10000
        // leaves room for chance.
        bothHalves[pool->life[i] < 0.5f] += 1;
    }
    EXPECT_GT(bothHalves[0], 10000);
    EXPECT_GT(bothHalves[1], 10000);
}

TEST(SparkFountain, FloorStopsSparksAndTheyFlashOncePerLife) {
    auto pool = newPool();
    const float gravity[3] = {0, 10, 0}, wind[3] = {5, 0, 5};
    randomState = 7u;
    // The flash after the previous step, -1 while there was no contact. It is what the
    // once-per-life rule is checked against.
    std::vector<float> lastFlash(sparkCount, -1.0f);
    int touched = 0, redFlashes = 0;
    for (int step = 0; step < 300; ++step) {
        SparkEmitters e = swayingEmitters(step * 0.02, -19.0f);
        // Read before the step, since a respawn overwrites the life that caused it.
        std::vector<float> lifeBefore(pool->life, pool->life + sparkCount);
        stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.02f);
        for (int i = 0; i < sparkCount; ++i) {
            // Step 0 spawns and updates in one call, so none of its particles is in the bare
            // respawned state checked below.
            const bool respawned = step > 0 && (lifeBefore[i] >= 1.0f || lifeBefore[i] < 0.0f);
            const float flash = pool->flash[i];
            if (respawned) {
                ASSERT_EQ(flash, -1.0f);
                ASSERT_EQ(pool->size[i], 0.0f);
                ASSERT_EQ(pool->tile[i], 0);
                lastFlash[i] = -1.0f;
                continue;
            }
            // Smoke passes through the floor height without contact, so its flash must keep the
            // spawn value.
            if (pool->kind[i] == PK_SMOKE) {
                ASSERT_EQ(flash, -1.0f);
                continue;
            }
            // Holds exactly because the wind has no y part. It is applied after the clamp and
            // could otherwise push a spark below the floor.
            ASSERT_GE(pool->positions[i * 3 + 1], -20.0f) << i;
            if (flash != -1.0f) {
                ASSERT_GE(flash, 0.0f);
                ASSERT_LE(flash, 1.0f);
                if (lastFlash[i] == -1.0f) {
                    // The first contact: on the floor, flash 1 already counted down once.
                    ASSERT_EQ(pool->positions[i * 3 + 1], -20.0f) << i;
                    // dt is 0.5 * 0.02 = 0.01, so the first value is 0.9.
                    ASSERT_NEAR(flash, 1.0f - 10.0f * 0.01f, 1e-6f);
                    touched += 1;
                    // A flash of 0.9 alone gives red 20 * 0.9 * 1.5 = 27, while a spark without
                    // one stays near 17 at most, so 20 separates them.
                    if (pool->kind[i] == PK_SPARK && pool->colors[i * 3] > 20.0f) redFlashes += 1;
                } else {
                    ASSERT_LE(flash, lastFlash[i]) << "a flash only goes down within a life";
                }
            } else {
                ASSERT_EQ(lastFlash[i], -1.0f) << "flash never returns to -1 within a life";
            }
            lastFlash[i] = flash;
        }
    }
    EXPECT_GT(touched, 1000);
    EXPECT_GT(redFlashes, 500);
}

TEST(SparkFountain, SmokeRisesAlongGravityAndTurnsGrey) {
    auto pool = newPool();
    SparkEmitters e = swayingEmitters(0.0, 0.0f);
    for (auto& v : e.velocity) v[0] = v[1] = v[2] = 0.0f;  // smoke moves by gravity alone
    const float gravity[3] = {0, 0, 10}, wind[3] = {0, 0, 0};
    randomState = 3u;
    // A step of length 0 creates the pool without moving it, so the first z0 holds real positions.
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.0f);
    std::vector<float> z0(sparkCount);
    // Index 1 is for the particles with i % 4 == 0, which have tripled weight, and index 0 for the
    // others.
    double driftPerLife[2] = {0, 0};
    int counted[2] = {0, 0};
    for (int step = 0; step < 20; ++step) {
        for (int i = 0; i < sparkCount; ++i) z0[i] = pool->positions[i * 3 + 2];
        std::vector<float> lifeBefore(pool->life, pool->life + sparkCount);
        stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.005f);
        int smoke = 0;
        for (int i = 0; i < sparkCount; ++i) {
            // A respawned particle jumps back to its emitter, so its change in z is no drift.
            if (pool->kind[i] != PK_SMOKE || lifeBefore[i] >= 1.0f) continue;
            smoke += 1;
            ASSERT_LT(pool->weight[i], 0.0f);
            const float rise = pool->positions[i * 3 + 2] - z0[i];
            ASSERT_GE(rise, 0.0f) << i;
            // The movement used the life before ageing. Dividing by it leaves 0.0125 * |weight|,
            // the same in every step.
            const float life = lifeBefore[i];
            // Grey from a third of its life on: the red and green tints are gone.
            if (pool->life[i] > 1.0f / 3.0f) {
                ASSERT_EQ(pool->colors[i * 3], pool->colors[i * 3 + 2]) << i;
                ASSERT_EQ(pool->colors[i * 3 + 1], pool->colors[i * 3 + 2]) << i;
            } else if (pool->life[i] < 0.2f) {
                // Below life 0.2 the red ease argument is still above 0.4, so the tint stands well
                // clear of the grey.
                ASSERT_GT(pool->colors[i * 3], pool->colors[i * 3 + 2] + 1.0f) << "young smoke is red-orange";
            }
            // The drift per unit of life shows the weight: every fourth smoke
            // particle carries three times as much.
            if (life > 0.01f) driftPerLife[i % 4 == 0] += rise / life, counted[i % 4 == 0] += 1;
        }
        EXPECT_GT(smoke, 5000);
    }
    // Compares the mean drifts of both sets, with a tolerance of a tenth of the plain one.
    EXPECT_NEAR(driftPerLife[1] / counted[1], 3.0 * driftPerLife[0] / counted[0], 0.1 * driftPerLife[0] / counted[0]);
    int tripled = 0, plain = 0;
    for (int i = 0; i < sparkCount; ++i) {
        if (pool->kind[i] != PK_SMOKE) continue;
        // Undoes the tripling, so both sets must lie in the one range that weights from 0.95 to 1
        // give: -0.125 to -0.11875.
        const float base = pool->weight[i] / (i % 4 == 0 ? 3.0f : 1.0f);
        ASSERT_GE(base, -0.125f * 1.0f - 1e-6f);
        ASSERT_LE(base, -0.125f * 0.95f + 1e-6f);
        (i % 4 == 0 ? tripled : plain) += 1;
    }
    EXPECT_GT(tripled, 1000);
    EXPECT_GT(plain, 3000);
}

TEST(SparkFountain, BurstGroupsGiveShortLivedBurstsAndASpanOfZeroNeverShows) {
    auto pool = newPool();
    const float gravity[3] = {0, 0, 10}, wind[3] = {0, 0, 0};
    randomState = 11u;
    SparkEmitters e = swayingEmitters(0.0, 0.0f);
    // Creates the pool with all groups in fountain mode, so group 4 has to change over through
    // respawns.
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.005f);
    e.mode[4] = 0;         // group 4 bursts from now on
    e.lifeSpan[9] = 0.0f;  // group 9 respawns on every call
    // Long steps: every particle of the pool lives out its life.
    for (int step = 0; step < 60; ++step) stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.05f);
    // The slowest spark ages 0.025 * 0.9 = 0.0225 per long step and needs 45 steps for a whole
    // life, so after 60 every particle was spawned under the new modes.
    for (int i = 0; i < sparkCount; ++i) ASSERT_EQ(pool->kind[i] == PK_BURST, i / 2000 == 4) << i;

    int longest = 0;
    // Updates since the last respawn. Bursts already under way start at 0 too, which can only make
    // their count too short.
    std::vector<int> age(sparkCount, 0);
    for (int step = 0; step < 100; ++step) {
        std::vector<float> lifeBefore(pool->life, pool->life + sparkCount);
        stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.005f);
        for (int i = 4 * 2000; i < 5 * 2000; ++i) {
            // The smallest rate is 1 * 4 * 6.
            ASSERT_GE(pool->lifeRate[i], 24.0f);
            if (lifeBefore[i] >= 1.0f) age[i] = 0;
            else longest = std::max(longest, ++age[i]);
        }
        for (int i = 9 * 2000; i < 10 * 2000; ++i) {
            // 1 - 0 is due again at once, so the group never reaches the update that would give it
            // a size.
            ASSERT_EQ(pool->life[i], 1.0f);
            ASSERT_EQ(pool->size[i], 0.0f);
        }
    }
    // A burst ages at least 2 * 0.5 * 0.005 * 0.9 * 24 per call: at most 10 calls.
    EXPECT_GT(longest, 3);
    EXPECT_LE(longest, 10);
}

TEST(SparkFountain, ZeroStepRedrawsTheSamePoolAndBackwardsStepsRespawnLater) {
    auto pool = newPool();
    const float gravity[3] = {0, 0, 10}, wind[3] = {1, 2, 3};
    randomState = 5u;
    SparkEmitters e = swayingEmitters(0.3, 0.0f);
    for (int step = 0; step < 30; ++step) stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.005f);
    // Nothing about to respawn: a zero step changes nothing at all.
    for (int i = 0; i < sparkCount; ++i)
        if (pool->life[i] >= 1.0f) pool->life[i] = 0.5f;
    // Brings size and colour in line with the lives set by hand above. Without it the comparison
    // below would see those changes.
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.0f);
    auto copy = newPool();
    std::memcpy(copy.get(), pool.get(), sizeof(SparkPool));
    const std::uint32_t state = randomState;
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.0f);
    EXPECT_EQ(std::memcmp(copy.get(), pool.get(), sizeof(SparkPool)), 0);
    // With no respawn due, the step takes no random numbers.
    EXPECT_EQ(randomState, state);

    // A seek backwards ages particles below 0; they respawn on the next call.
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, -2.0f);
    // Collected now, because the next call overwrites the negative lives.
    std::vector<int> young;
    for (int i = 0; i < sparkCount; ++i)
        if (pool->life[i] < 0.0f) young.push_back(i);
    EXPECT_GT(young.size(), 10000u);
    stepSparkFountain(*pool, gravity, e, wind, 0.5f, 0.005f);
    for (int i : young) {
        // Exactly 0 although that call had a positive frame step, since a respawned particle isn't
        // aged in the same call.
        ASSERT_EQ(pool->life[i], 0.0f);  // 1 - life span 1
        ASSERT_EQ(pool->size[i], 0.0f);
    }
}

}  // namespace
