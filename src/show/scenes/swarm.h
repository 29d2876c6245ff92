#pragma once
// The particle swarm: 15,000 glowing points drifting through a box that wraps
// at its walls, stirred by table-sine noise and jitter from the shared random
// generator, pulsing in waves around a moving centre and clustering near three
// leader particles. The opening scene owns swarm A, the block field's overlay
// swarm B. Every step is also written into one slot of a ring of 200
// snapshots, from which the opening scene draws delayed copies of its cloud.
// No GL here: tests and benchmarks step swarms without a window.

constexpr int swarmParticleCount = 15000;
constexpr int swarmHistorySlotCount = 200;

// One step's picture, laid out as drawParticles reads it.
struct SwarmSnapshot {
    float positions[swarmParticleCount * 3];
    float sizes[swarmParticleCount];
    float colors[swarmParticleCount * 4];  // r, g, b, and alpha 0
};

struct ParticleSwarm {
    bool initialized;                         // set by the first step
    float positions[swarmParticleCount * 3];  // particles 0, 1 and 2 lead
    float sizes[swarmParticleCount];
    float colors[swarmParticleCount * 4];
};

// The wall factor the step leaves for its last particle, 0.002 * (14999 mod
// 37) + 0.0005: the opening scene places its slabs and copies with it.
constexpr double swarmLastWallFactor = 0.002 * (14999 % 37) + 0.0005;

// ---- module state (defined in swarm.cpp) ----------------------------------
extern ParticleSwarm swarmA;  // the opening scene's
extern ParticleSwarm swarmB;  // the block field's overlay
extern int historyCursor;     // the slot the next step writes, 0..200 (200 wraps to 0)

// One simulation step at pattern time t with the director's frameStep and the
// shared random generator (three draws per particle, 45,000 more on the first
// step), then the result into history slot historyCursor. Swarm A advances
// the cursor past the slot it wrote; any other swarm leaves it. innerReset
// (swarm A) shrinks particles that come near the centre early in the show.
void stepSwarm(ParticleSwarm& swarm, float t, bool innerReset);

// Every slot reads as zero (draws nothing) and the cursor goes back to 0.
void clearSwarmHistory();

// Slot `slot` (0..199) as last written, or all zeros when it has not been
// written since the last clear.
const SwarmSnapshot& swarmHistorySlot(int slot);

// The slot of the opening scene's delayed copy `copy` (-1, 0, 1) after a
// step of swarm A: 199, 49 and 99 steps behind the newest snapshot.
int delayedCopySlot(int copy);
