// The spark fountain as the scenes call it: one step of the show's pool by
// the director's frame step, then the whole pool as sprite billboards (or,
// in a frame nobody sees, what drawing them would leave behind).
#include "render/particles.h"
#include "show/content.h"
#include "show/director.h"
#include "show/scenes/spark_fountain.h"

// Sorted far to near, each quad turned by its spin, kept behind the eye too.
static constexpr ParticleFlags sparkPoolFlags = PF_SORT | PF_ROTATE | PF_KEEP_BEHIND;

void drawSparkPool(const SparkPool& p, float sizeFactor, const Camera& camera) {
    // Alpha blended without depth writes over the scene's geometry.
    glDisable(GL_LIGHTING);
    drawSpriteParticles(content.sparkSheet, p.positions, nullptr, p.spin, p.size, p.colors, sparkCount, camera,
                        p.drawLife, p.tile, static_cast<float>(0.09375 * sizeFactor), 0.2f, sparkPoolFlags,
                        RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    glEnable(GL_LIGHTING);
}

void stepShowSparkPool(const float gravity[3], const SparkEmitters& emitters, const float wind[3], float timeScale) {
    stepSparkFountain(sparkPool, gravity, emitters, wind, timeScale, frameStep);
}

void advanceSparkPool(const Camera& camera) {
    advanceParticles(true, sparkPool.positions, nullptr, sparkCount, camera, sparkPoolFlags);
}
