// The petals scene: sixteen small copies of the ring mesh in two rings of
// eight around the view axis, tilted like petals that open and close, in a
// dark red fog with bright, warm lights.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

static constexpr LightColors petalLights[2] = {
    {{0.1f, 0.125f, 0.15f, 1.0f}, {0.7275f, 0.72f, 0.7125f, 1.0f}, {0.7f, 0.7f, 0.7f, 80.0f}},
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.15f, 1.0f}, {1.7f, 1.5f, 0.7f, 150.0f}},
};

// The tilt, the lean out of the ring and the size shared by every petal.
static void addPetalSteps(ObjectCopy* copy, float w) {
    addRotate(copy, w, 0.0f, 1.0f, 0.0f);
    addRotate(copy, 90.0f, -1.0f, 0.0f, 0.0f);
    addScale(copy, 0.0125f, 0.0125f, 0.0125f);
}

void planPetalsFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    beginObjectFrame(f);
    f->background = Color{0.135f, 0.0375f, 0.03375f, 0.0f};
    setPoint(f->eye, -0.1, 0.0, -3.0);
    setPoint(f->target, 0.0, 0.0, 0.0);
    f->farPlane = 100.0f;
    f->fovY = static_cast<float>(std::cos(4.0 * a) + 36.0);
    f->roll = static_cast<float>(45.0 * std::sin(0.5 * a));
    f->shake[0] = f->shake[1] = f->shake[2] = 0.0025;
    f->fogStart = 1.0f;
    f->fogEnd = static_cast<float>(0.25 * std::sin(4.0 * a) + 3.25 + 1.0);
    setLightPosition(f, 0, 3.5 * std::sin(4.5 * a), 0.1, 3.5 * std::cos(3.5 * a));
    setLightPosition(f, 1, 3.5 * std::sin(2.5 * a), -0.1, 3.5 * std::cos(2.5 * a));
    f->lights[0] = petalLights[0];
    f->lights[1] = petalLights[1];

    // The petals open between 30 and 60 degrees twice per unit of x. The
    // first ring is mirrored by a half turn about x and offset half a step.
    const float w = static_cast<float>(15.0 * std::sin(4.0 * a) + 45.0);
    f->meshNumber = 6;
    for (int i = 0; i < 8; ++i) {
        ObjectCopy* mirrored = addCopy(f);
        addRotate(mirrored, 180.0f, 1.0f, 0.0f, 0.0f);
        addRotate(mirrored, static_cast<float>(45.0 * i + 22.5), 0.0f, 0.0f, 1.0f);
        addPetalSteps(mirrored, w);
        ObjectCopy* plain = addCopy(f);
        addRotate(plain, static_cast<float>(45.0 * i), 0.0f, 0.0f, 1.0f);
        addPetalSteps(plain, w);
    }
}

void objectScenePetals(float x, int v) {
    ObjectSceneFrame frame;
    planPetalsFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
