// The spark fountain's step: spawning, motion, the floor, ageing, wind,
// colour, size and the sprite tile of every particle. GL-free; the drawing
// is in spark_fountain_draw.cpp.
//
// Formulas are evaluated in double precision and every stored value (a pool
// field or a per-particle intermediate such as dt or the floor friction u)
// is rounded to float, statement by statement. The organisation only avoids
// work and never changes an operation's operands or their order: respawns
// run first in particle order (the only random draws), then the living are
// updated kind by kind from index lists; the per-particle spin sines come
// from a table filled once; gravity and wind are widened once per step;
// eases past their ramp are answered without a call, and one ease serves
// the two steps that need it.
#include "show/scenes/spark_fountain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/maths.h"

// ---- module state ----
SparkPool sparkPool;
// sin(0.3264 i) for every particle: the spin rate of particle i.
static double spinSines[sparkCount];
static bool spinSinesReady = false;
// This step's living particles by path: sparks, and smoke with bursts.
static int sparkIndices[sparkCount];
static int puffIndices[sparkCount];

static void fillSpinSines() {
    for (int i = 0; i < sparkCount; ++i) spinSines[i] = std::sin(0.3264 * i);
    spinSinesReady = true;
}

// One particle (re)born at its group's emitter. On the pool's first fill
// its life is drawn at random; on a respawn it is 1 - the group's life span.
static void spawnSpark(SparkPool& p, int i, const SparkEmitters& e, bool firstFill) {
    const int g = i / sparkGroupSize;
    float* position = p.positions + i * 3;
    float* velocity = p.velocities + i * 3;
    float* color = p.colors + i * 3;
    if (firstFill)
        p.life[i] = randomFloat();
    else
        p.life[i] = static_cast<float>(1.0 - e.lifeSpan[g]);
    float lifeRate = static_cast<float>(2.0 * randomFloat() + 1.0);
    position[0] = static_cast<float>(e.position[g][0] + 0.01 * randomFloat());
    position[1] = static_cast<float>(e.position[g][1] - 0.01 * randomFloat());
    position[2] = static_cast<float>(e.position[g][2] + 0.01 * randomFloat());
    float weight = static_cast<float>(0.125 * randomFloat() + 0.875);
    p.flash[i] = -1.0f;
    color[0] = color[1] = color[2] = 0.0f;
    p.size[i] = 0.0f;
    float heat = static_cast<float>(0.25 * randomFloat() + 0.75);
    std::int32_t kind = PK_SPARK;
    p.spin[i] = randomFloat();
    if (weight > 0.95 || e.mode[g] == 0) {
        kind = PK_SMOKE;
        weight = static_cast<float>(-0.125 * weight);
        if (i % 4 == 0) weight = static_cast<float>(weight * 3.0);
        for (int c = 0; c < 3; ++c) velocity[c] = static_cast<float>(1.5 * e.velocity[g][c]);
        lifeRate = static_cast<float>(lifeRate * 4.0);
        if (e.mode[g] == 0) {
            kind = PK_BURST;
            lifeRate = static_cast<float>(lifeRate * 6.0);
            for (int c = 0; c < 3; ++c)
                velocity[c] = static_cast<float>(velocity[c] * (2.0 * (0.5 - randomFloat()) + 4.0));
        }
    } else {
        heat = static_cast<float>(heat * 1.2);
        for (int c = 0; c < 3; ++c) velocity[c] = e.velocity[g][c];
    }
    if (i % 2 == 0) heat = static_cast<float>(heat * 0.75);
    p.lifeRate[i] = lifeRate;
    p.weight[i] = weight;
    p.heat[i] = heat;
    p.kind[i] = kind;
}

// The step's gravity and wind, widened once; a particle on the floor feels
// a tenth of the wind (rounded to float, as a stored wind).
struct StepForces {
    double gravity[3];
    double wind[3];
    double floorWind[3];
};

// Ageing: hot particles age at a fixed rate, cold ones faster. Returns the new life.
static inline float agedLife(double life, double heat, double lifeRate, double dt) {
    float rate;
    if (heat < 0.0)
        rate = static_cast<float>(dt * 1.4);
    else if (heat > 1.0)
        rate = static_cast<float>(dt * 0.9);
    else
        rate = static_cast<float>(dt * (1.0 - 0.5 * heat + 0.4));
    return static_cast<float>(life + rate * lifeRate);
}

// Floor friction on one velocity component from this step's displacement d.
static inline void floorFriction(float& velocity, double dt, double d) {
    const float u = static_cast<float>(0.25 * dt / (d + 0.001));
    if (u < 0.0f) return;
    if (u <= 1.0f)
        velocity = static_cast<float>(velocity * (1.0 - u));
    else if (u > 1.0f)
        velocity = 0.0f;
}

// Sparks and bursts: launch velocity slowed by heat, pulled against gravity;
// the floor stops them, takes friction off the velocity along the step's
// displacement, cuts the wind to a tenth and starts the flash on first
// contact. Returns the wind for the rest of the update.
[[gnu::always_inline]] static inline const double* moveOverFloor(SparkPool& p, int i, const StepForces& forces,
                                                                 double dt) {
    float* position = p.positions + i * 3;
    float* velocity = p.velocities + i * 3;
    const double heat = p.heat[i], weight = p.weight[i], life = p.life[i];
    const double x0 = position[0], z0 = position[2];
    const double drive = 0.75 * (1.0 - heat) + 0.25, pull = weight * life;
    for (int c = 0; c < 3; ++c)
        position[c] = static_cast<float>(position[c] + dt * (drive * velocity[c] - pull * forces.gravity[c]));
    const float dx = static_cast<float>(position[0] - x0), dz = static_cast<float>(position[2] - z0);
    float flash = p.flash[i];
    bool touched = false;
    if (position[1] <= sparkFloorHeight) {
        position[1] = sparkFloorHeight;
        floorFriction(velocity[0], dt, dx);
        floorFriction(velocity[2], dt, dz);
        touched = true;
        if (flash == -1.0f) flash = 1.0f;
    }
    if (flash != -1.0f) {
        if (flash > 0.0f) flash = static_cast<float>(flash - 10.0 * dt);
        if (flash < 0.0f) flash = 0.0f;
    }
    p.flash[i] = flash;
    return touched ? forces.floorWind : forces.wind;
}

[[gnu::always_inline]] static inline void updateSpark(SparkPool& p, int i, const StepForces& forces, double dt) {
    float* position = p.positions + i * 3;
    float* color = p.colors + i * 3;
    const double heat = p.heat[i], weight = p.weight[i];
    const double* w = moveOverFloor(p, i, forces, dt);
    const float flash = p.flash[i];

    const float aged = agedLife(p.life[i], heat, p.lifeRate[i], dt);
    p.life[i] = aged;
    p.drawLife[i] = aged;
    const double life = aged;

    // Wind, stronger the colder the spark.
    const float cold = clamp01(1.0 - heat);
    const double windScale = dt * life * weight * cold;  // the product's first factors, in its order
    for (int c = 0; c < 3; ++c) position[c] = static_cast<float>(position[c] + windScale * w[c]);

    // Base colour: white-hot to red, a green and blue flare while young.
    const float ease5 = ease(5.0 * life);
    float r = static_cast<float>(1.0 - 0.4 * (life * life));
    float g = static_cast<float>(0.4 * heat * (1.0 - ease(2.0 * life)) + 0.1);
    float b = static_cast<float>(0.125 - 0.075 * std::min(3.0 * (life * life), 1.0));
    r = static_cast<float>(r + (1.0 - ease(3.0 * life)));
    g = static_cast<float>(g + 0.75 * (1.0 - ease(4.0 * life)));
    b = static_cast<float>(b + 0.25 * (1.0 - ease5));
    r = static_cast<float>(r * 1.5);
    g = static_cast<float>(g * 1.25);

    const float k = clamp01(9.0 - 10.0 * life);
    float size = static_cast<float>(heat * k);

    if (weight > 0.9) {
        r = static_cast<float>(2.5 * r * (1.0 - 0.75 * ease5) + 0.15);
        g = static_cast<float>(1.5 * g * (1.0 - 0.75 * ease(10.0 * life)) + 0.1);
        b = static_cast<float>(0.5 * b * (1.0 - 0.75 * ease(12.0 * life)) + 0.05);
    }
    if (flash != -1.0f) {
        r = static_cast<float>(r + 20.0 * flash);
        g = static_cast<float>(g + (flash + 0.5 * (static_cast<double>(flash) * flash * flash)));
        b = static_cast<float>(b + 0.125 * flash);
    }
    p.spin[i] = static_cast<float>(p.spin[i] + 12.0 * size * dt * spinSines[i]);
    size = static_cast<float>(size * (0.175 * (1.0 - life) + 0.175));
    std::int32_t tile = i % 4 + 4;
    if (i % 3 == 0) {
        tile = i % 4 + 3;
        r = static_cast<float>(r * 1.5);
        size = static_cast<float>(size * 1.25);
        g = static_cast<float>(g * 1.25);
        b = static_cast<float>(b * 0.75);
    }
    color[0] = static_cast<float>(r * 1.5);
    color[1] = static_cast<float>(g * 1.5);
    color[2] = static_cast<float>(b * 1.5);
    p.size[i] = static_cast<float>(size * 2.0);
    p.tile[i] = tile;
}

// Smoke and bursts: grey puffs that grow as they age; bursts move like
// sparks (floor included) at twice the time step, smoke drifts without a floor.
static void updatePuff(SparkPool& p, int i, const StepForces& forces, double dt, bool burst) {
    float* position = p.positions + i * 3;
    const float* velocity = p.velocities + i * 3;
    float* color = p.colors + i * 3;
    const double heat = p.heat[i], weight = p.weight[i];

    const double* w = forces.wind;
    if (burst) {
        w = moveOverFloor(p, i, forces, dt);
    } else {
        const double life = p.life[i];
        const double drive = 0.5 * (1.0 - heat) + 0.5, pull = weight * life, halfDt = 0.5 * dt;
        for (int c = 0; c < 3; ++c)
            position[c] = static_cast<float>(position[c] + halfDt * (drive * velocity[c] - pull * forces.gravity[c]));
    }

    const float aged = agedLife(p.life[i], heat, p.lifeRate[i], dt);
    p.life[i] = aged;
    p.drawLife[i] = aged;
    const double life = aged;

    const double windScale = dt * life * (1.0 - heat);
    for (int c = 0; c < 3; ++c) position[c] = static_cast<float>(position[c] + windScale * w[c]);

    const float k = clamp01(9.0 - 10.0 * life);
    float size;
    if (burst)
        size = static_cast<float>(2.0 * heat * ease(4.0 * life - 0.1) * ease(9.0 - 10.0 * life));
    else
        size = static_cast<float>(heat * k);

    float grey = static_cast<float>(0.1 * size + 0.1);
    const float m = clamp01(4.0 - 5.0 * life);
    p.spin[i] = static_cast<float>(p.spin[i] + 0.6 * size * dt * spinSines[i] * m);
    if (i % 24 == 0) size = static_cast<float>(size * (3.0 * life + 1.0));
    size = static_cast<float>(size * 2.0);
    if (i % 3 == 0) grey = static_cast<float>(grey * 0.5);
    grey = static_cast<float>(grey * 2.5);
    float r = grey, g = grey, b = grey;
    if (!burst) {
        r = static_cast<float>(r + 8.0 * ease(1.0 - 3.0 * life));
        g = static_cast<float>(g + 2.5 * ease(1.0 - 4.0 * life));
    }
    r = static_cast<float>(r + life);
    g = static_cast<float>(g + life);
    b = static_cast<float>(b + life);
    const double scale = burst ? 4.0 : 0.5;
    color[0] = static_cast<float>(r * scale);
    color[1] = static_cast<float>(g * scale);
    color[2] = static_cast<float>(b * scale);
    p.size[i] = static_cast<float>(size + 2.0 * life * k);
    p.tile[i] = i % 4;
}

void stepSparkFountain(SparkPool& p, const float gravity[3], const SparkEmitters& emitters, const float wind[3],
                       float timeScale, float frameStep) {
    if (!spinSinesReady) fillSpinSines();
    if (!p.created) {
        for (int i = 0; i < sparkCount; ++i) spawnSpark(p, i, emitters, true);
        p.created = true;
    }
    const float dt = static_cast<float>(static_cast<double>(timeScale) * frameStep);
    const float burstDt = static_cast<float>(2.0 * timeScale * frameStep);
    // Respawns first, in particle order (they draw from the shared
    // generator); the living are then updated by kind, each kind in one
    // run. Particles do not interact, so the order of updates is free.
    int sparks = 0, puffs = 0;
    for (int i = 0; i < sparkCount; ++i) {
        const float life = p.life[i];
        if (life >= 1.0f || life < 0.0f) {
            p.tile[i] = 0;
            spawnSpark(p, i, emitters, false);
            continue;
        }
        const bool spark = p.kind[i] == PK_SPARK;
        sparkIndices[sparks] = i;
        puffIndices[puffs] = i;
        sparks += spark;
        puffs += !spark;
    }
    StepForces forces;
    for (int c = 0; c < 3; ++c) {
        forces.gravity[c] = gravity[c];
        forces.wind[c] = wind[c];
        forces.floorWind[c] = static_cast<float>(0.1 * wind[c]);
    }
    for (int n = 0; n < sparks; ++n) updateSpark(p, sparkIndices[n], forces, dt);
    for (int n = 0; n < puffs; ++n) {
        const int i = puffIndices[n];
        const bool burst = p.kind[i] == PK_BURST;
        updatePuff(p, i, forces, burst ? burstDt : dt, burst);
    }
}

void emitterSway(double t, int i, double offset[3]) {
    offset[0] = 0.2 * std::sin(3.5 * t + 1.34 * i) + 0.3 * std::cos(2.36 * t);
    offset[1] = 0.2 * std::sin(3.7 * i + 3.84 * t) - 0.3 * std::cos(2.27 * t);
    offset[2] = 0.2 * std::cos(1.63 * i + 3.64 * t) + 0.3 * std::sin(2.42 * t);
}
