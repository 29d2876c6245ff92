// The spark rings: eight dim, slowly turning flower rings around a point
// three units up, the spark fountain spraying sparks and smoke out of eleven
// jittering emitters there, under a camera circling the centre.
#include <cmath>
#include <numbers>

#include "render/camera.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/scenes.h"
#include "show/scenes/spark_fountain.h"

// ---- module state ----
// Rewritten whole on every frame; the particles themselves live in the pool.
static SparkEmitters ringEmitters;

static constexpr double pi = std::numbers::pi;

// Circling the centre from above.
static Camera sparkRingsCamera(float t) {
    const double theta = 0.2 * pi * t;
    Camera camera = defaultCamera(0.0f);
    camera.eye[0] = static_cast<float>(4.0 * std::sin(theta));
    camera.eye[1] = 6.0f;
    camera.eye[2] = static_cast<float>(4.0 * std::cos(theta));
    camera.target[0] = 0.0f;
    camera.target[1] = 4.0f;
    camera.target[2] = 0.0f;
    camera.fovY = 30.0f;
    camera.roll = 0.0f;
    return camera;
}

// Emitters jitter around the centre; now and then one throws its particles
// in random directions (k rises above 0 only while the sine exceeds 12/13).
// Three draws per emitter, whatever k is. Then the pool's step.
static void stepRingFountain(float t) {
    SparkEmitters& e = ringEmitters;
    for (int i = 0; i < sparkGroupCount; ++i) {
        e.lifeSpan[i] = 1.0f;
        e.mode[i] = 1;
        double offset[3];
        emitterSway(t, i, offset);
        const double centre[3] = {0.0, 3.0, 0.0};
        for (int c = 0; c < 3; ++c) {
            e.position[i][c] = static_cast<float>(offset[c] + centre[c]);
            e.velocity[i][c] = static_cast<float>(40.0 * offset[c]);
        }
        const double k = easeInOut(static_cast<float>(13.0 * std::sin(4.0 * t + 0.64 * i) - 12.0));
        for (int c = 0; c < 3; ++c) {
            const double r = randomFloat();
            e.velocity[i][c] = static_cast<float>((1.0 - k) * e.velocity[i][c] + 50.0 * k * (0.5 - r));
        }
    }
    const float gravity[3] = {0.0f, 10.0f, 0.0f};
    const float wind[3] = {10.0f, 0.0f, 20.0f};
    stepShowSparkPool(gravity, e, wind, 0.5f);
}

void advanceSparkRingsScene(float t) {
    stepRingFountain(t);
    advanceSparkPool(sparkRingsCamera(t));
}

void drawSparkRingsScene(float t) {
    resetFrameState(&defaultClearColor);
    const Camera camera = sparkRingsCamera(t);

    // The background only: no blending, no depth.
    drawColorQuad(Color{0.09f, 0.025f, 0.0225f, 1.0f}, 0);
    applyCamera(camera);

    // Unlit: the colour tints the texture down to a glow.
    glColor3f(0.1f, 0.03f, 0.01f);
    const Mesh* ring = content.embeddedMeshes[5];
    const float wobble = static_cast<float>(4.5 * std::sin(0.25 * pi * t) - 33.0);
    for (int i = 0; i < 8; ++i) {
        bindTexture(content.flower, 0);
        glPushMatrix();
        glTranslatef(0.0f, 3.0f, 0.0f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(static_cast<float>(90.0 * t + 45.0 * i), 0.0f, 0.0f, 1.0f);
        glRotatef(wobble, 0.0f, 1.0f, 0.0f);
        glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
        glScalef(0.00625f, 0.00625f, 0.00625f);
        drawMesh(ring, 0);
        glPopMatrix();
    }
    glColor3f(1.0f, 1.0f, 1.0f);

    stepRingFountain(t);
    drawSparkPool(sparkPool, 0.5f, camera);
}
