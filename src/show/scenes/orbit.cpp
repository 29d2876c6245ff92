// The orbit scene: the camera circles a large relief-mapped object.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

// Plans and draws a single object seen from an eye that circles the origin at distance 7, starting
// on the positive z axis and closing the circle every 2 units of x.
void planOrbitFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    beginObjectFrame(f);
    setPoint(f->eye, 7.0 * std::sin(a), 0.0, 7.0 * std::cos(a));
    setPoint(f->target, 0.0, 0.0, 0.0);
    f->farPlane = 200.0f;
    f->fovY = static_cast<float>(2.0 * std::cos(4.0 * a) + 28.0);
    f->roll = static_cast<float>(45.0 * x);
    f->shake[0] = f->shake[1] = f->shake[2] = 0.0025;
    f->background = Color{0.0f, 0.0f, 0.0f, 0.0f};
    // The origin lies about 7 from the eye, beyond the fog's end, so only the parts of the object
    // nearer than 6 stand out from the black.
    f->fogStart = 4.0f;
    f->fogEnd = 6.0f;
    setLightPosition(f, 0, 14.0 * std::sin(3.25 * a), 3.5, 14.0 * std::cos(3.25 * a));
    setLightPosition(f, 1, 14.0 * std::sin(1.45 * a), -3.5, 17.5 * std::cos(1.45 * a));

    f->meshNumber = 3;
    ObjectCopy* copy = addCopy(f);
    addScale(copy, 7.0f, 7.0f, 7.0f);
    addRotate(copy, static_cast<float>(45.0 * std::sin(a)), 1.0f, 0.0f, 0.0f);
}

void objectSceneOrbit(float x, int v) {
    ObjectSceneFrame frame;
    planOrbitFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
