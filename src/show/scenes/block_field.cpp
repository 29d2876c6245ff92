// The block field: two layers of relief-mapped blocks under a starry dome in
// dark blue fog, lit by one moving light. The camera looks down through a
// narrow rolled lens, turns into a low flight over the upper layer, settles
// and climbs away; at the end the blocks swell and dim while swarm B rises
// through them.
#include "show/scenes/block_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gl/shader.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"
#include "show/scenes/swarm.h"
#include "show/scenes/swarm_overlay.h"

// ---- module state ---------------------------------------------------------
bool blockFieldHistoryCleared = false;

static constexpr double pi = std::numbers::pi;
static constexpr Color fieldColor = {0.01f, 0.04f, 0.08f, 0.0f};  // the picture fill and the fog
static constexpr LightColors fieldLight = {
    {0.05f, 0.075f, 0.15f, 1.0f}, {1.0f, 0.75f, 0.5f, 1.0f}, {0.9f, 0.85f, 0.8f, 30.0f}};


// ---- the camera -------------------------------------------------------------------

// The flight: a wandering low path with its late changes.
static Camera flightCamera(double u) {
    const double P = pi * u;
    Camera B = defaultCamera(0.0f);
    B.eye[0] = static_cast<float>(0.35 * std::sin(0.35 * std::cos(0.85 * P) + 0.25 * P) +
                                  0.25 * std::cos(0.75 * std::cos(0.75 * P) + 0.55 * P));
    B.eye[1] = static_cast<float>(0.075 * std::cos(0.5 * (std::sin(2.5 * P) + P)) + 0.1);
    B.eye[2] = static_cast<float>(0.45 * std::cos(0.35 * std::sin(0.65 * P) + 0.75 * P) +
                                  0.25 * std::cos(0.45 * std::sin(0.35 * P) + 0.95 * P));
    B.target[0] = static_cast<float>(0.75 * std::sin(0.95 * P) * B.eye[0]);
    B.target[1] = static_cast<float>(1.5 * std::sin(0.25 * P) - 2.0);
    B.target[2] = static_cast<float>(0.75 * std::sin(0.95 * P) * B.eye[2]);
    B.nearPlane = 0.01f;
    B.farPlane = 200.0f;
    B.fovY = 65.0f;
    B.roll = static_cast<float>(10.0 * std::sin(0.15 * P) + 5.0);

    // Settling into the low flight: the target stops swinging at 1.75 and
    // only sinks from there.
    if (1.5 <= u && u < 1.75) {
        const double e = ease(4.0 * (u - 1.5));
        B.eye[1] = static_cast<float>((1.0 - e) * B.eye[1] + 0.01 * e);
        B.target[0] = static_cast<float>((1.0 - e) * B.target[0] - 0.285 * e);
        B.target[2] = static_cast<float>((1.0 - e) * B.target[2] + 0.225 * e);
    }
    if (u >= 1.75) {
        const double w = u - 1.75, m = std::min(w, 1.0);
        B.eye[1] = static_cast<float>(0.01 - 0.04 * w);
        B.target[0] = static_cast<float>(-0.285 * (1.0 - 0.25 * m));
        B.target[1] = static_cast<float>(1.5 * std::sin(0.4375 * pi) - 2.0 - 0.25 * w);
        B.target[2] = static_cast<float>(0.225 * (1.0 - 0.25 * m));
    }
    // The climb, rolling.
    if (u >= 3.0) {
        const double v = u - 3.0;
        B.eye[1] = static_cast<float>(B.eye[1] + std::pow(v, 3.85));
        B.eye[2] = static_cast<float>(B.eye[2] + 0.1 * v);
        B.roll = static_cast<float>(B.roll + 50.0 * v);
    }
    if (u >= 3.5) B.eye[1] = static_cast<float>(B.eye[1] - std::pow(u - 3.5, 3.75));
    return B;
}

Camera blockFieldCamera(float uf) {
    const double u = uf;
    // The overview: almost straight down through a narrow, rolled lens.
    Camera A = defaultCamera(0.0f);
    A.eye[0] = static_cast<float>(0.1 * u);
    A.eye[1] = static_cast<float>(1.5 * u);
    A.eye[2] = 0.0625f;
    A.target[0] = 0.0f;
    A.target[1] = -2.0f;
    A.target[2] = 0.0f;
    A.nearPlane = 0.01f;
    A.farPlane = 200.0f;
    A.fovY = 15.0f;
    A.roll = -70.0f;
    const Camera B = flightCamera(u);

    if (u >= 1.25) return B;
    if (u >= 0.25) {
        const double e = ease(std::min(u - 0.25, 1.0));
        auto blend = [e](float a, float b) { return static_cast<float>((1.0 - e) * a + e * b); };
        for (int i = 0; i < 3; ++i) {
            A.eye[i] = blend(A.eye[i], B.eye[i]);
            A.target[i] = blend(A.target[i], B.target[i]);
        }
        A.roll = blend(A.roll, B.roll);
        A.fovY = blend(A.fovY, B.fovY);
    }
    return A;
}

void blockFieldLight(float u, float position[4]) {
    const double P = pi * u;
    position[0] = static_cast<float>(0.35 * std::cos(P + std::sin(1.5 * P)));
    position[1] = static_cast<float>(std::cos(P + std::cos(0.85 * P)) + 1.35);
    position[2] = 2.0f;
    position[3] = 1.0f;
}

// ---- the blocks ---------------------------------------------------------------------

BlockLook blockLook(float uf, float glow, int a, int b, int c) {
    const double u = uf;
    // Every block its own phase; the a*b*c term only moves the upper layer.
    const float h = static_cast<float>(
        0.5 * std::fabs(std::sin(pi * pi * u + 11.583 * c + 13.431 * b + 12.178 * a + pi * a * b * c +
                                 std::cos(2.583 * c + 1.431 * b + 3.178 * a))));
    const double phi = 2.6 * pi * u + 1.32 * pi * h;
    double brightness;
    if (u < 4.0) {
        brightness = glow + 0.5 * std::sin(phi);
    } else {
        double x = 1.0 + 0.35 * h - (u - 4.0);
        if (u < 5.1) x += 0.5 * std::sin(phi);
        brightness = std::clamp(x, 0.0, 1.0);
    }
    // Brighter-phased blocks swell first.
    const double swell = u < 4.5 ? 0.0 : std::clamp(u - 4.5 - 0.25 * (0.5 - h), 0.0, 0.25);
    return BlockLook{static_cast<float>(brightness), static_cast<float>(swell)};
}

void placeBlockLayer(int a) {
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, static_cast<float>(1.25 * a - 1.85));
}

void placeBlockRow(int b) { glTranslatef(0.0f, static_cast<float>(1.25 * b), 0.0f); }

void placeBlock(int c, float swell) {
    glTranslatef(static_cast<float>(1.25 * c), 0.0f, 0.0f);
    const float scale = swell + 0.5f;
    glScalef(scale, scale, scale);
}

// Indices lo..hi ordered by the distance of their centre (index * 1.25,
// times `sign`: rows stand along -z) from the eye's coordinate.
template <int count>
static void nearestFirst(int (&order)[count], int lo, double eye, double sign) {
    for (int k = 0; k < count; ++k) order[k] = lo + k;
    std::stable_sort(order, order + count, [&](int p, int q) {
        return std::fabs(sign * 1.25 * p - eye) < std::fabs(sign * 1.25 * q - eye);
    });
}

BlockOrder blockDrawOrder(const Camera& camera) {
    BlockOrder order;
    const bool above = camera.eye[1] >= -1.225f;  // above the middle of the two layers
    order.layers[0] = above ? 1 : 0;
    order.layers[1] = above ? 0 : 1;
    nearestFirst(order.rows, -(blockFieldRows / 2), camera.eye[2], -1.0);
    nearestFirst(order.columns, -(blockFieldColumns / 2), camera.eye[0], 1.0);
    return order;
}

void drawBlockGrid(float u, float glow, const Camera& camera, BlockDrawer drawBlock, void* user) {
    const BlockOrder order = blockDrawOrder(camera);
    glPushMatrix();
    for (int a : order.layers) {
        glPushMatrix();
        placeBlockLayer(a);
        for (int b : order.rows) {
            glPushMatrix();
            placeBlockRow(b);
            for (int c : order.columns) {
                glPushMatrix();
                const BlockLook look = blockLook(u, glow, a, b, c);
                placeBlock(c, look.swell);
                drawBlock(look, user);
                glPopMatrix();
            }
            glPopMatrix();
        }
        glPopMatrix();
    }
    glPopMatrix();
}

// Each block through the relief program, at its own brightness.
static void drawBlocks(float u, float glow, const Camera& camera) {
    GLint brimul = glGetUniformLocationARB(parallaxProgram, "brimul");
    drawBlockGrid(u, glow, camera, [](const BlockLook& look, void* user) {
        glUniform1fARB(*static_cast<const GLint*>(user), look.brightness);
        callMeshList(content.blockCube);
    }, &brimul);
}

// ---- the scene ------------------------------------------------------------------------

// The scene's first frame in the run clears the swarm history for swarm B.
static void beginSwarmOverlay() {
    if (blockFieldHistoryCleared) return;
    clearSwarmHistory();
    blockFieldHistoryCleared = true;
}

// Swarm B's overlay time at scene time u (from 4.5 on).
static float swarmOverlayTime(float u) { return (u - 4.5f + 4.0f) * 0.5f; }

void advanceBlockFieldScene(float u) {
    beginSwarmOverlay();
    if (u >= 4.5f) advanceSwarmOverlay(swarmOverlayTime(u), blockFieldCamera(u));
}

void drawBlockFieldScene(float u, float glow) {
    resetFrameState(&defaultClearColor);
    const Camera camera = blockFieldCamera(u);
    applyCamera(camera);
    drawColorQuad(fieldColor, 0);

    const float fog[4] = {fieldColor.r, fieldColor.g, fieldColor.b, fieldColor.a};
    setLinearFog(fog, 10.0f, 30.0f);

    // One point light; GL keeps it in eye space under the view.
    float light[4];
    blockFieldLight(u, light);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    setLight(GL_LIGHT0, light, fieldLight);

    glUseProgramObjectARB(parallaxProgram);
    setUniform3f(parallaxProgram, "lightpos", light[0], light[1], 2.0f);
    setUniform1i(parallaxProgram, "t_color", 0);
    setUniform1i(parallaxProgram, "t_disp", 1);
    setUniform1i(parallaxProgram, "t_normal", 2);
    setUniform1f(parallaxProgram, "parallaxHeight", 0.012f);
    setUniform1f(parallaxProgram, "dispSize", static_cast<float>(content.psyke.height->width));
    bindReliefTextures(content.psyke, false);
    drawBlocks(u, glow, camera);
    endReliefPass();
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);

    // The dome added to the fill where no block stands: the blocks replace
    // whatever lay under them, so the dome drawn after them, behind their
    // depth, leaves the same picture without filling their pixels four
    // times. It takes no fog.
    glDisable(GL_FOG);
    drawStarDomeBehind(100.0f);
    glEnable(GL_FOG);

    // Swarm B rises through the dimming blocks.
    beginSwarmOverlay();
    if (u >= 4.5f) {
        const float q = u - 4.5f;
        glPushMatrix();
        glScalef(6.5f, 6.5f, 6.5f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        drawSwarmOverlay(swarmOverlayTime(u), camera, std::min(0.5f * q, 1.0f));
        glPopMatrix();
    }
}
