// The spark fountain as the scenes call it: one step of the show's pool by
// the director's frame step, then the whole pool as sprite billboards.
#include "render/particles.h"
#include "show/content.h"
#include "show/director.h"
#include "show/scenes/spark_fountain.h"

void drawSparkPool(const SparkPool& p, float sizeFactor, const Camera& camera) {
    // Sorted far to near, each quad turned by its spin, kept behind the eye
    // too; alpha blended without depth writes over the scene's geometry.
    constexpr ParticleFlags flags = PF_SORT | PF_ROTATE | PF_KEEP_BEHIND;
    glDisable(GL_LIGHTING);
    drawSpriteParticles(content.sparkSheet, p.positions, nullptr, p.spin, p.size, p.colors, sparkCount, camera,
                        p.drawLife, p.tile, static_cast<float>(0.09375 * sizeFactor), 0.2f, flags,
                        RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    glEnable(GL_LIGHTING);
}

void runSparkFountain(const float gravity[3], const SparkEmitters& emitters, const float wind[3], float sizeFactor,
                      float timeScale, Camera camera) {
    stepSparkFountain(sparkPool, gravity, emitters, wind, timeScale, frameStep);
    drawSparkPool(sparkPool, sizeFactor, camera);
}
