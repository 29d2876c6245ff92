// The stack scene: five flattened copies stacked along the view move down
// past a camera that looks up the stack; after x = 4 they breathe in width
// and the lights turn warm.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

static constexpr LightColors coolLights[2] = {
    defaultLights[0],
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.15f, 1.0f}, {0.95f, 0.75f, 0.7f, 150.0f}},  // a stronger glint
};
static constexpr LightColors warmLights[2] = {
    {{0.1f, 0.125f, 0.15f, 1.0f}, {0.585f, 0.38f, 0.175f, 1.0f}, {0.95f, 0.55f, 0.15f, 80.0f}},
    {{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.3f, 1.0f}, {0.5f, 1.0f, 0.0f, 140.0f}},
};

void planStackFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    beginObjectFrame(f);
    // A dark red fill that fades in over x = 1..2 and ends there with a jump.
    double red = x < 2.0f ? 0.2 * easeInOut(static_cast<float>(x - 1.0)) : 0.0;
    f->background = Color{static_cast<float>(red), 0.0f, 0.0f, 0.0f};

    setPoint(f->eye, 0.2 * std::sin(a), 0.0, 0.2 * std::cos(2.0 * a));
    double lift = 1.0 - easeInOut(static_cast<float>(std::sin(a)));
    setPoint(f->target, std::cos(2.0 * a), lift * (2.5 * (std::sin(1.5 * a) + 1.0) + 2.5), std::sin(a));
    f->farPlane = 50.0f;
    f->fovY = 90.0f;
    f->roll = static_cast<float>(-45.0 * x);
    f->shake[0] = 0.005;
    f->shake[1] = 0.0025;
    f->shake[2] = 0.005;
    f->fogStart = 0.1f;
    f->fogEnd = static_cast<float>(2.25 + 0.5 * std::sin(8.0 * a) + 0.25 * std::sin(16.0 * a));
    setLightPosition(f, 0, 3.5 * std::sin(4.5 * a), 0.1, 3.5 * std::cos(3.5 * a));
    setLightPosition(f, 1, 3.5 * std::sin(2.5 * a), -0.1, 3.5 * std::cos(2.5 * a));
    const LightColors* lights = x > 4.0f ? warmLights : coolLights;
    f->lights[0] = lights[0];
    f->lights[1] = lights[1];

    double sx = 1.2, sz = 1.2;
    if (x >= 4.0f) {
        double e = easeInOut(static_cast<float>(2.0 * (x - 4.0)));
        sx = 1.2 + (std::sin(4.0 * a) + 1.0) * e;
        sz = 1.2 + (std::cos(4.0 * a) + 1.0) * e;
    }
    // One spacing down every 1/2.25 of scene time, then back: a seamless loop.
    double scroll = std::fmod(2.25 * x, 1.0);
    f->meshNumber = 5;
    for (int i = -2; i <= 2; ++i) {
        ObjectCopy* copy = addCopy(f);
        addScale(copy, static_cast<float>(sx), 0.3f, static_cast<float>(sz));
        addTranslate(copy, 0.0f, static_cast<float>((i - scroll) * 5.9), 0.0f);
        addRotate(copy, static_cast<float>(45.0 * x), 0.0f, 1.0f, 0.0f);
    }
}

void objectSceneStack(float x, int v) {
    ObjectSceneFrame frame;
    planStackFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
