// The through scene: the camera circles close to the centre of a relief-mapped
// object, looking through it to the far side.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

void planThroughFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    const double r = 1.9f;  // the float radius, widened
    beginObjectFrame(f);
    setPoint(f->eye, r * std::sin(a), 0.0, r * std::cos(a));
    // The target mirrors the eye through the centre, before the shake.
    for (int k = 0; k < 3; ++k) f->target[k] = -f->eye[k];
    f->farPlane = 100.0f;
    f->fovY = static_cast<float>(std::cos(4.0 * a) + 16.0);
    f->roll = static_cast<float>(45.0 * x);
    f->shake[0] = f->shake[1] = f->shake[2] = 0.0025;
    f->background = Color{0.0f, 0.0f, 0.0f, 0.0f};
    f->fogStart = 40.0f;
    f->fogEnd = 60.0f;
    setLightPosition(f, 0, 3.5 * std::sin(4.5 * a), 0.1, 3.5 * std::cos(3.5 * a));
    setLightPosition(f, 1, 3.5 * std::sin(2.5 * a), -0.1, 3.5 * std::cos(2.5 * a));

    f->meshNumber = 4;
    ObjectCopy* copy = addCopy(f);
    addScale(copy, 2.0f, 2.0f, 2.0f);
    addRotate(copy, static_cast<float>(45.0 * std::sin(a)), 1.0f, 0.0f, 0.0f);
}

void objectSceneThrough(float x, int v) {
    ObjectSceneFrame frame;
    planThroughFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
