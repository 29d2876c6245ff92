// The cube lattice: inside a 3 x 3 x 3 lattice of glassy relief cubes, the
// camera swings out from the centre onto a wandering, rolling orbit, two
// coloured lights move through the lattice, fog closes in, and the spark
// fountain throws sparks upward along +z out of eleven rising emitters.
// Pass 1 draws the same lattice darkening a warm background: the director's
// picture for its streaks.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gl/shader.h"
#include "render/camera.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/cube_lattice.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"
#include "show/scenes/spark_fountain.h"

// ---- module state ----
// Rewritten whole by every main-pass frame; separate from the rings' emitters.
static SparkEmitters latticeEmitters;

namespace {

constexpr double pi = std::numbers::pi;

// Squashes an orbit coordinate so the camera lingers near the lattice's walls.
double squash(double c) { return c / std::sqrt(1.0 + 3.5 * c * c); }

// Start camera A (the centre, looking down -z) blended into the orbit B.
Camera latticeCamera(double t) {
    const double T = pi * t, x = 2.0 * t;
    Camera a = defaultCamera(0.0f);
    a.eye[0] = a.eye[1] = a.eye[2] = 0.0f;
    a.target[0] = 0.0f;
    a.target[1] = 0.0f;
    a.target[2] = -1.0f;

    Camera b = defaultCamera(0.0f);
    const double wanderA = 0.75 * std::sin(0.5 * T) + 0.2, wanderB = 0.75 * std::cos(0.5 * T) + 0.2;
    b.eye[0] = static_cast<float>(14.0 * squash(std::sin(T)));
    b.eye[1] = 0.0f;
    b.eye[2] = static_cast<float>(14.0 * squash(std::cos(T)));
    b.target[0] = static_cast<float>(14.0 * squash(std::sin(T + wanderA)) + 0.1);
    b.target[1] = 0.0f;
    b.target[2] = static_cast<float>(14.0 * squash(std::cos(T + wanderB)) + 0.1);
    b.nearPlane = 0.01f;
    b.farPlane = 200.0f;
    b.fovY = 70.0f;
    b.roll = static_cast<float>(-90.0 * t);

    const double k = ease(x - 0.375);
    for (int c = 0; c < 3; ++c) {
        b.eye[c] = static_cast<float>(k * b.eye[c] + (1.0 - k) * a.eye[c]);
        b.target[c] = static_cast<float>(k * b.target[c] + (1.0 - k) * a.target[c]);
    }
    const double u = 1.5 * t - 1.125;
    b.target[2] = static_cast<float>(b.target[2] + 60.0 * ease(u));
    b.fovY = static_cast<float>(70.0 + 120.0 * ease(u) * ease(2.0 - 1.25 * t));
    return b;
}

// Light 0 wanders through the lattice; light 1 circles near the eye with a
// flicker and is read only by the relief program. Positions are world
// positions, given under the scene camera's view.
void setLatticeLights(double t, const Camera& camera) {
    const double T = pi * t, flicker = 0.5 * std::sin(8.0 * T) + 0.5;
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float light0[4] = {static_cast<float>(13.5 * std::sin(0.325 * T + std::cos(1.5 * T))),
                             static_cast<float>(13.5 * std::sin(0.75 * T)),
                             static_cast<float>(13.5 * std::sin(0.654 * T + std::sin(0.65 * T))), 1.0f};
    const LightColors colors0 = {{0.02f, 0.03f, 0.04f, 1.0f}, {1.0f, 0.75f, 0.5f, 1.0f}, {0.9f, 0.85f, 0.75f, 15.0f}};
    setLight(GL_LIGHT0, light0, colors0);

    const float light1[4] = {static_cast<float>(camera.eye[0] + 5.0 * std::sin(3.3 * T)),
                             static_cast<float>(camera.eye[1] + 5.0 * std::cos(4.78 * T)),
                             static_cast<float>(camera.eye[2] - 5.0 * std::sin(5.64 * T)), 1.0f};
    auto f = [](double v) { return static_cast<float>(v); };
    const double h = flicker;
    const LightColors colors1 = {{0.01f, 0.01f, 0.01f, 1.0f},
                                 {f(0.25 * (1.0 + h)), f(0.05 * (1.0 + h)), f(0.075 * (1.0 + h)), 1.0f},
                                 {f(0.98 * h), f(0.96 * h), f(0.86 * h), 35.0f}};
    setLight(GL_LIGHT1, light1, colors1);

    beginReliefPass(parallaxFnProgram, light0, light1, ReliefSettings{0.024f, 1.0f, 40.0f, static_cast<float>(t), false},
                    content.manda);
}

// The lattice's tumble once t passes 1: degrees about an axis (not unit).
struct LatticeTurn {
    float degrees, axis[3];
};

LatticeTurn latticeTurn(double t) {
    const double T = pi * t;
    const double w = ease(std::sin(0.25 * pi * (t - 1.0)));
    return LatticeTurn{static_cast<float>(360.0 * w * std::sin(0.25 * T)),
                       {static_cast<float>(w * squash(std::sin(T))), 0.0f, static_cast<float>(w * squash(std::cos(T)))}};
}

// The centre cube as the box that hides the sparks: the camera never leaves
// it (its orbit stays 0.9 inside every wall, and the tumble turns about the
// eye's own direction), and its inner walls, drawn with depth writes and an
// alpha of at least 0.3, cover the whole frame. The rows of the box's turn
// are the tumble's inverse (Rodrigues' formula, transposed).
SparkBox latticeCentreBox(double t) {
    const LatticeTurn turn = latticeTurn(t);
    SparkBox box = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, 7.5f};
    const double length = std::hypot(turn.axis[0], turn.axis[1], turn.axis[2]);
    if (length == 0.0) return box;
    const double n[3] = {turn.axis[0] / length, turn.axis[1] / length, turn.axis[2] / length};
    const double a = turn.degrees * pi / 180.0, c = std::cos(a), s = std::sin(a);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            const double cross = r == k ? 0.0 : (k == (r + 1) % 3 ? -n[(r + 2) % 3] : n[(r + 1) % 3]);
            box.turn[r][k] = static_cast<float>((r == k ? c : 0.0) + (1.0 - c) * n[r] * n[k] - s * cross);
        }
    return box;
}

// 27 cubes of side 15 about the origin, the whole lattice tumbling once
// t passes 1. Only inner faces show: front faces are culled.
void drawLattice(double t, int pass) {
    const LatticeTurn turn = latticeTurn(t);
    glPushMatrix();
    glScalef(7.5f, 7.5f, 7.5f);
    glRotatef(turn.degrees, turn.axis[0], turn.axis[1], turn.axis[2]);
    for (int i = -1; i <= 1; ++i) {
        glPushMatrix();
        for (int j = -1; j <= 1; ++j) {
            glPushMatrix();
            for (int k = -1; k <= 1; ++k) {
                glPushMatrix();
                glTranslatef(static_cast<float>(2.001 * i), static_cast<float>(2.001 * j), static_cast<float>(2.001 * k));
                if (pass == 1) {
                    bindTexture(content.mandaMult, 0);
                    drawMesh(content.latticeCube, RF_BLEND_MUL_INV | RF_CULL_FRONT);
                } else {
                    drawMesh(content.latticeCube, RF_BLEND_ALPHA | RF_CULL_FRONT);
                }
                glPopMatrix();
            }
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
}

// Eleven emitters rising from z of about -27.5 to 2.5, spreading out as they
// climb; now and then one throws its sparks in random directions, upward only.
void placeEmitters(double t) {
    SparkEmitters& e = latticeEmitters;
    for (int i = 0; i < sparkGroupCount; ++i) {
        e.lifeSpan[i] = 1.0f;
        e.mode[i] = 1;
        double p[3];
        emitterSway(t, i, p);
        e.velocity[i][0] = static_cast<float>(10.0 * p[0]);
        e.velocity[i][1] = static_cast<float>(10.0 * p[1]);
        e.velocity[i][2] = static_cast<float>(40.0 * p[2]);
        const double z = p[2] - 20.0 * ease(1.0 - 3.0 * t) - 7.5 + 10.0 * ease(1.5 * t - 1.0);
        const double m = 1.0 + std::clamp((z + 7.5) / 2.0, 0.0, 1.0);
        e.position[i][0] = static_cast<float>(m * p[0]);
        e.position[i][1] = static_cast<float>(m * p[1]);
        e.position[i][2] = static_cast<float>(z);
        const double kk = ease(13.0 * std::sin(4.0 * t + 0.64 * i) - 12.0);
        const double r1 = randomFloat(), r2 = randomFloat(), r3 = randomFloat();
        e.velocity[i][0] = static_cast<float>((1.0 - kk) * e.velocity[i][0] + 80.0 * kk * (0.5 - r1));
        e.velocity[i][1] = static_cast<float>((1.0 - kk) * e.velocity[i][1] + 80.0 * kk * (0.5 - r2));
        e.velocity[i][2] = static_cast<float>((1.0 - kk) * e.velocity[i][2] + 50.0 * kk * r3);
    }
}

}  // namespace

Camera beginCubeLattice(float t, int pass) {
    const double x = 2.0 * t;

    // The fill colour doubles as the fog colour; a brief flash between
    // x = 2.2 and about 2.83.
    Color fill = {0.0f, 0.02f, 0.05f, 0.0f};
    if (x >= 2.2) {
        const double h = ease(20.0 * (x - 2.2)) * ease(1.0 - 3.0 * (x - 2.5));
        fill.r = static_cast<float>(fill.r + 0.4 * h);
        fill.g = static_cast<float>(fill.g + 0.5 * h);
        fill.b = static_cast<float>(fill.b + 0.7 * h);
    }
    if (pass == 1) {
        const double e = ease(x);
        fill = Color{static_cast<float>(e), static_cast<float>(0.6 * e), static_cast<float>(0.4 * e), 0.0f};
    }

    resetFrameState(&defaultClearColor);
    const Camera camera = latticeCamera(t);
    applyCamera(camera);
    drawColorQuad(fill, 0);
    // The background multiplied by the picture turned upside down.
    drawTexturedQuad(content.v4, 1.0f, 1.1f, -1.1f, 1.0f, 0.05f, -0.1f, 0.0f, RF_BLEND_MUL | RF_NO_DEPTH_WRITE);
    const float fogColor[4] = {fill.r, fill.g, fill.b, fill.a};
    setLinearFog(fogColor, static_cast<float>(15.0 * ease(4.0 * t)), static_cast<float>(40.0 * ease(5.0 * t)));
    return camera;
}

void drawCubeLatticeReliefPass(float t, const Camera& camera) {
    setLatticeLights(t, camera);
    drawLattice(t, 0);
    endReliefPass();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

// The main pass's fountain step: the emitters placed (three draws each),
// then the pool stepped.
static void stepLatticeFountain(float t) {
    const double T = pi * t, x = 2.0 * t;
    placeEmitters(t);
    const float gravity[3] = {0.0f, 0.0f, 10.0f};
    const float wind[3] = {static_cast<float>(10.0 * std::sin(4.0 * T)), static_cast<float>(10.0 * std::cos(4.0 * T)),
                           static_cast<float>(100.0 * ease(1.0 - x))};
    stepShowSparkPool(gravity, latticeEmitters, wind, 0.5f);
}

void advanceCubeLatticeScene(float t, int pass) {
    if (pass == 1) return;
    stepLatticeFountain(t);
    advanceSparkPool(latticeCamera(t));
}

void drawCubeLatticeScene(float t, int pass) {
    const Camera camera = beginCubeLattice(t, pass);
    if (pass == 1) {
        drawLattice(t, pass);
        return;
    }
    drawCubeLatticeReliefPass(t, camera);
    stepLatticeFountain(t);
    drawSparkPoolInside(sparkPool, 1.0f, camera, latticeCentreBox(t));
}
