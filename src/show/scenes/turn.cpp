// The turn scene: one object turning about the vertical axis in front of a
// fixed eye, with a target and a field of view that swing with the time.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

void planTurnFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    const float e = easeInOut(static_cast<float>(std::sin(a) + 0.5));
    beginObjectFrame(f);
    setPoint(f->eye, 1.4, 0.0, -0.1);
    setPoint(f->target, e * 1.4f * 1.5f, -0.0, 0.1);  // float arithmetic: 2.1 e
    f->farPlane = 100.0f;
    f->fovY = static_cast<float>(36.0 + 90.0 * e + std::cos(4.0 * a));
    f->roll = static_cast<float>(45.0 * std::sin(0.5 * a));
    f->shake[0] = f->shake[1] = f->shake[2] = 0.0025;
    f->background = Color{0.0f, 0.0f, 0.0f, 0.0f};
    f->fogStart = 0.0f;
    f->fogEnd = static_cast<float>((1.0 - e) * (1.0 - e) + 0.25 * std::sin(4.0 * a) + 1.25);
    setLightPosition(f, 0, 3.5 * std::sin(4.5 * a), 0.1, 3.5 * std::cos(3.5 * a));
    setLightPosition(f, 1, 3.5 * std::sin(2.5 * a), -0.1, 3.5 * std::cos(2.5 * a));

    f->meshNumber = 7;
    addRotate(addCopy(f), static_cast<float>(90.0 * x + 180.0), 0.0f, 1.0f, 0.0f);
}

void objectSceneTurn(float x, int v) {
    ObjectSceneFrame frame;
    planTurnFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
