// The slab scene: thirty thin relief slabs tumbling slowly in fog around the
// origin while the camera circles them. Pass 1 is the main picture (inside a
// star dome), pass 0 a dim blue ghost of the same motion for the zoom blur.
#include <cmath>
#include <numbers>

#include "gl/shader.h"
#include "music/band_energies.h"
#include "render/camera.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"

// Where the slabs of each group of ten hang (before the group's factor).
constexpr float slabPositions[10][3] = {
    {1.0f, 1.0f, 0.0f},  {-1.0f, 1.0f, 0.0f}, {0.5f, -1.0f, 0.0f},  {2.5f, -0.75f, 0.0f}, {1.2f, 1.4f, 1.5f},
    {-1.0f, 1.7f, 1.8f}, {0.5f, 3.2f, 1.4f},  {2.5f, -0.75f, 0.7f}, {1.75f, 2.0f, -0.4f}, {2.5f, -0.75f, 2.2f},
};

static const MaterialTriple& slabMaterial(int j) {
    switch (j % 4) {
        case 0: return content.v5;
        case 1: return content.v3;
        case 2: return content.v2;
        default: return content.v1;
    }
}

static void drawSlab(int i, float t, int pass) {
    const double pi = std::numbers::pi, tt = t, tau = pi * tt;
    double level = pass == 0 ? 0.01 : 0.8 + 0.15 * std::cos(4.0 * pi * tt) + 0.05 * std::sin(bandEnergies[2]);
    // Each slab fades in and out on its own phase.
    const float L = static_cast<float>(level * easeInOut(static_cast<float>(std::sin(2.3 * i + pi * tt) + 0.5)));
    const double l1 = L, l2 = l1 * l1, l3 = l2 * l1;

    glPushMatrix();
    // Three groups of ten share the positions: the second on the opposite
    // side of the origin, the third farther out.
    double g = 1.25;
    int j = i;
    if (i >= 20) {
        g = 3.125;
        j = i - 20;
    } else if (i >= 10) {
        g = -1.875;
        j = i - 10;
    }
    const float* p = slabPositions[j];
    const double psi = pi * j;
    glTranslatef(static_cast<float>(g * p[0] + std::sin(psi)), static_cast<float>(g * p[1] + std::cos(1.3 * psi)),
                 static_cast<float>(1.5 * g * p[2] + std::sin(1.5 * psi)));
    glRotatef(static_cast<float>(25.0 * tt + 1234.0), static_cast<float>(std::sin(0.869 * psi + 0.21 * tt)),
              static_cast<float>(std::sin(2.4899 * j + 0.12 * tt)), static_cast<float>(std::sin(3.4389 * j + 0.15 * tt)));
    glScalef(1.02f, 1.02f, 0.98f);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);

    // Set under the slab's transform, so the lights turn with it.
    const float light0[4] = {13.5f, static_cast<float>(3.5 * std::sin(0.75 * tau) + 4.0), 13.5f, 1.0f};
    const float light1[4] = {static_cast<float>(1.5 * std::sin(0.5 * tau)), static_cast<float>(2.0 * std::sin(0.15 * tau) + 4.5),
                             static_cast<float>(1.5 * std::cos(0.5 * tau)), 1.0f};
    auto f = [](double v) { return static_cast<float>(v); };
    setLight(GL_LIGHT0, light0,
             LightColors{{f(0.05 * l3), f(0.075 * l2), f(0.15 * l1), 1.0f},
                         {f(l3), f(0.75 * l2), f(0.5 * l1), 1.0f},
                         {f(0.52 * l3), f(0.4 * l2), f(0.2 * l1), 40.0f}});
    setLight(GL_LIGHT1, light1,
             LightColors{{f(0.01 * l1), f(0.01 * l2), f(0.01 * l3), 1.0f},
                         {f(0.05 * l1), f(0.5 * l2), f(0.98 * l3), 1.0f},
                         {f(0.1 * l1), f(0.4 * l2), f(0.7 * l3), 40.0f}});

    // The fixed-function slab, a little wider and thinner than the relief
    // one drawn next: only its rim shows.
    glColor3f(0.0f, 0.0f, 0.0f);
    drawMesh(content.slabMesh, 0);

    // The occlusion and specular maps are bound here too, so the slab does
    // not depend on what an earlier scene left on units 3 and 4.
    beginReliefPass(parallaxBilightProgram, light0, light1, ReliefSettings{0.036f, 4.0f, 20.0f, 0.0f, true},
                    slabMaterial(j));

    glScalef(0.98f, 0.98f, 1.02f);
    drawMesh(content.slabMesh, 0);

    endReliefPass();
    glDisable(GL_TEXTURE_2D);  // unit 0 too
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

void drawSlabScene(float t, int pass) {
    constexpr float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const Color background = pass == 0 ? Color{0.0f, 0.0375f, 0.075f, 0.0f} : Color{0.0f, 0.0f, 0.0f, 0.0f};
    resetFrameState(&defaultClearColor);

    const double c = std::numbers::pi * t;
    Camera camera = defaultCamera(0.0f);
    camera.eye[0] = static_cast<float>(3.6 * std::sin(0.35 * c));
    camera.eye[1] = static_cast<float>(3.5 * std::sin(0.25 * c) + 2.0);
    camera.eye[2] = static_cast<float>(3.6 * std::cos(0.35 * c));
    camera.target[0] = static_cast<float>(-0.1 * camera.eye[0]);
    camera.target[1] = 0.0f;
    camera.target[2] = static_cast<float>(-0.1 * camera.eye[2]);
    camera.nearPlane = 0.01f;
    camera.farPlane = 200.0f;
    camera.fovY = 65.0f;
    applyCamera(camera);
    drawColorQuad(background, 0);

    if (pass == 1) {
        drawStarDome(50.0f);
        // The dome leaves the stars bound on unit 0; every slab's lit rim is
        // drawn untextured, the first one too.
        glDisable(GL_TEXTURE_2D);
    }

    setLinearFog(black, 0.1f, 6.5f);
    for (int i = 0; i < 30; ++i) {
        glPushMatrix();
        drawSlab(i, t, pass);
        glPopMatrix();
    }
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}
