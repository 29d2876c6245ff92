// The tunnel scene: five small copies one behind the other along the view
// axis, flown through, with a blue-white flash early on, a change of mesh at
// x = 2.5 and a camera that rises and dips.
#include "show/scenes/scenes.h"

#include <cmath>
#include <numbers>

#include "show/scenes/object_scene.h"

void planTunnelFrame(float x, ObjectSceneFrame* f) {
    const double a = x * std::numbers::pi;
    beginObjectFrame(f);
    // The flash: up over x = 0.5..0.55, held to 0.75, down by 1.0833.
    double p = 0.0;
    if (x >= 0.5f)
        p = static_cast<double>(easeInOut(static_cast<float>(20.0 * (x - 0.5)))) *
            easeInOut(static_cast<float>(1.0 - 3.0 * (x - 0.75)));
    f->background = Color{static_cast<float>(0.4 * p), static_cast<float>(0.5 * p), static_cast<float>(0.7 * p), 0.0f};

    double h = 0.4;
    if (x < 2.5f) {
        h = 0.2;
    } else if (x <= 3.5f) {
        h = 0.2 + 0.2 * (x - 2.5);
    }
    setPoint(f->eye, 0.02 * std::sin(a),
             h + 0.002 * std::cos(0.25 * a) - 0.3 * easeInOut(static_cast<float>(8.0 * (x - 2.875))), 0.0);
    setPoint(f->target, 0.001 * std::cos(2.0 * a),
             0.001 * std::sin(a) - 0.3 * easeInOut(static_cast<float>(4.0 * (x - 2.75))), 0.05);
    f->farPlane = 50.0f;
    f->fovY = 50.0f;
    f->roll = static_cast<float>(25.0 * std::sin(a));
    f->shake[0] = f->shake[1] = f->shake[2] = 0.00025;
    f->fogStart = static_cast<float>(0.25 - 0.1 * p);
    f->fogEnd = static_cast<float>(0.5 - 0.25 * p);
    setLightPosition(f, 0, 3.5 * std::sin(4.5 * a), 0.6, 3.5 * std::cos(3.5 * a));
    setLightPosition(f, 1, 3.5 * std::sin(2.5 * a), 0.4, 3.5 * std::cos(2.5 * a));
    auto flashed = [p](double base, double gain) { return static_cast<float>(base + gain * p); };
    f->lights[0] = LightColors{{0.1f, 0.125f, 0.15f, 1.0f},
                               {0.485f, flashed(0.48, 0.25), flashed(0.475, 0.5), 1.0f},
                               {0.35f, flashed(0.35, 0.3), flashed(0.35, 0.6), 80.0f}};
    f->lights[1] = LightColors{{0.0f, 0.0f, 0.0f, 0.0f},
                               {0.25f, flashed(0.2, 0.2), flashed(0.15, 0.5), 1.0f},
                               {0.95f, flashed(0.75, 0.2), flashed(0.7, 0.3), 150.0f}};

    // One unit apart along z, coming toward the camera one unit per unit of x.
    double scroll = std::fmod(static_cast<double>(x), 1.0);
    f->meshNumber = x < 2.5f ? 1 : 2;
    for (int i = -2; i <= 2; ++i) {
        ObjectCopy* copy = addCopy(f);
        addTranslate(copy, 0.0f, 0.0f, static_cast<float>(i - scroll));
        addScale(copy, 0.4f, 0.4f, 0.4f);
    }
}

void objectSceneTunnel(float x, int v) {
    ObjectSceneFrame frame;
    planTunnelFrame(x, &frame);
    drawObjectScene(frame, x, v);
}
