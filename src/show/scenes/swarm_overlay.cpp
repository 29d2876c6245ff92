// The swarm overlay: swarm B, stepped and drawn at once into the caller's
// view. It keeps no history of its own: every step writes slot 0 of the
// ring and draws it straight back.
#include "show/scenes/swarm_overlay.h"

#include <algorithm>

#include "music/band_energies.h"
#include "render/maths.h"
#include "render/particles.h"
#include "show/content.h"
#include "show/scenes/swarm.h"


void swarmOverlayScales(float tf, float b0, float b2, float strength, float* sizeScale, float* colorScale) {
    const double t = tf;
    const double e4 = ease(4.0 * (t - 0.25));
    double C = ease(8.0 * e4) * (b2 + ease(2.0 * t - 1.0) + 3.0 * clamp01(b0 - 0.5)) * 2.0 * strength;
    if (t >= 4.25) C *= clamp01(1.0 - 0.5 * (t - 4.25));
    *sizeScale = static_cast<float>(0.2 * ease(2.0 * e4));
    *colorScale = static_cast<float>(C);
}

void advanceSwarmOverlay(float t, const Camera& camera) {
    historyCursor = 0;
    stepSwarm(swarmB, t, false);
    advanceParticles(false, swarmHistorySlot(0).positions, nullptr, swarmParticleCount, camera, PF_KEEP_BEHIND);
}

void drawSwarmOverlay(float t, Camera camera, float strength) {
    historyCursor = 0;
    stepSwarm(swarmB, t, false);
    glDisable(GL_FOG);
    glPushMatrix();
    float S, C;
    swarmOverlayScales(t, bandEnergies[0], bandEnergies[2], strength, &S, &C);
    const SwarmSnapshot& snapshot = swarmHistorySlot(0);
    drawParticles(content.flare2, snapshot.positions, nullptr, nullptr, snapshot.sizes, snapshot.colors,
                  swarmParticleCount, camera, S, C, PF_KEEP_BEHIND | PF_FIT_REACH, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    glPopMatrix();
}
