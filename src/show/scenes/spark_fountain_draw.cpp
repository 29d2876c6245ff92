// The spark fountain as the scenes call it: one step of the show's pool by
// the director's frame step, then the whole pool as sprite billboards (or,
// in a frame nobody sees, what drawing them would leave behind).
#include <algorithm>
#include <cmath>

#include "render/particles.h"
#include "show/content.h"
#include "show/director.h"
#include "show/scenes/spark_fountain.h"

// Sorted far to near, each quad turned by its spin, kept behind the eye too.
static constexpr ParticleFlags sparkPoolFlags = PF_SORT | PF_ROTATE | PF_KEEP_BEHIND | PF_FIT_REACH;
static constexpr float sparkSizeScale = 0.09375f;  // a spark's size times this, times the caller's factor

// ---- module state ----
// The sparks a box leaves to be drawn, in pool order (drawSparkPoolInside).
static struct {
    float positions[sparkCount * 3];
    float colors[sparkCount * 3];
    float spin[sparkCount];
    float size[sparkCount];
    float drawLife[sparkCount];
    std::int32_t tile[sparkCount];
} shownSparks;

// Every spark given, alpha blended without depth writes over the scene's
// geometry.
static void drawSparks(const float* positions, const float* spin, const float* size, const float* colors,
                       const float* drawLife, const std::int32_t* tile, int count, float sizeFactor,
                       const Camera& camera) {
    glDisable(GL_LIGHTING);
    drawSpriteParticles(content.sparkSheet, positions, nullptr, spin, size, colors, count, camera, drawLife, tile,
                        sparkSizeScale * sizeFactor, 0.2f, sparkPoolFlags,
                        RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    glEnable(GL_LIGHTING);
}

void drawSparkPool(const SparkPool& p, float sizeFactor, const Camera& camera) {
    drawSparks(p.positions, p.spin, p.size, p.colors, p.drawLife, p.tile, sparkCount, sizeFactor, camera);
}

// The box's frame of a world point.
static void intoBox(const SparkBox& box, const float* world, float out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = box.turn[r][0] * world[0] + box.turn[r][1] * world[1] + box.turn[r][2] * world[2];
}

// How far a point of the box's frame lies outside the box along its
// farthest axis (negative inside).
static float outsideBox(const SparkBox& box, const float q[3]) {
    return std::max({std::fabs(q[0]), std::fabs(q[1]), std::fabs(q[2])}) - box.halfSide;
}

void drawSparkPoolInside(const SparkPool& p, float sizeFactor, const Camera& camera, const SparkBox& box) {
    // The box hides what lies outside it only while the eye is inside, far
    // enough from the walls that the near plane cuts none of them away.
    float eye[3];
    intoBox(box, camera.eye, eye);
    if (outsideBox(box, eye) > -0.1f) {
        drawSparkPool(p, sizeFactor, camera);
        return;
    }
    // A spark's quad lies within its size of its centre; a unit's margin
    // keeps what reaches the walls clear of the depth buffer's precision.
    // A quad wholly behind the eye is clipped away whole: left out too.
    float axis[3] = {camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                     camera.target[2] - camera.eye[2]};
    const float axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (float& a : axis) a = axisLength > 0.0f ? a / axisLength : 0.0f;
    const float sizeScale = sparkSizeScale * sizeFactor;
    int n = 0;
    for (int i = 0; i < sparkCount; ++i) {
        const float* position = p.positions + i * 3;
        const float reach = std::fabs(sizeScale * p.size[i]) + 1.0f;
        float q[3];
        intoBox(box, position, q);
        if (outsideBox(box, q) > reach) continue;
        const float depth = axis[0] * (position[0] - camera.eye[0]) + axis[1] * (position[1] - camera.eye[1]) +
                            axis[2] * (position[2] - camera.eye[2]);
        if (axisLength > 0.0f && depth + reach < 0.0f) continue;
        for (int c = 0; c < 3; ++c) {
            shownSparks.positions[n * 3 + c] = p.positions[i * 3 + c];
            shownSparks.colors[n * 3 + c] = p.colors[i * 3 + c];
        }
        shownSparks.spin[n] = p.spin[i];
        shownSparks.size[n] = p.size[i];
        shownSparks.drawLife[n] = p.drawLife[i];
        shownSparks.tile[n] = p.tile[i];
        ++n;
    }
    // Drawing fills the drawer's rotation table on its first call with a
    // spark to draw: with none shown, what drawing the pool leaves behind.
    if (n == 0) {
        advanceParticles(true, p.positions, nullptr, sparkCount, camera, sparkPoolFlags);
        return;
    }
    const auto& s = shownSparks;
    drawSparks(s.positions, s.spin, s.size, s.colors, s.drawLife, s.tile, n, sizeFactor, camera);
}

void stepShowSparkPool(const float gravity[3], const SparkEmitters& emitters, const float wind[3], float timeScale) {
    stepSparkFountain(sparkPool, gravity, emitters, wind, timeScale, frameStep);
}

void advanceSparkPool(const Camera& camera) {
    advanceParticles(true, sparkPool.positions, nullptr, sparkCount, camera, sparkPoolFlags);
}
