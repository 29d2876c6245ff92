// The strand scene: the camera hangs above a relief-mapped mesh looking
// almost straight down, turns slowly and sinks while the strand field grows
// up in front of it, all in black fog. Also the strand field's GL side: its
// sprite and its drawing.
#include <cmath>
#include <numbers>

#include "gl/shader.h"
#include "music/band_energies.h"
#include "render/camera.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/director.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"
#include "show/scenes/strand_field.h"
#include "show/scenes/strand_scene.h"

// ---- module state ---------------------------------------------------------
SpriteSheet* strandSprite = nullptr;

void buildStrandField() {
    strandSprite = createSpriteSheet("data/l_a.jpg", "data/l_a.jpg", 1, 1, 0);
    growStrandField();
}

static constexpr ParticleFlags strandParticleFlags = PF_SORT | PF_ROTATE | PF_FIT_REACH;

void drawStrands(float t, const Camera& camera) {
    threadStrandParticles(t, &strandParticles);
    const StrandParticles& p = strandParticles;
    drawSpriteParticles(strandSprite, p.positions, nullptr, strandParticleSpins, strandParticleSizes, p.colors,
                        strandParticleCount, camera, strandParticleLives, strandParticleRows,
                        easeInOut(static_cast<float>(6.0 * t)), 1.5f, strandParticleFlags,
                        RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
}

// Above the field looking almost straight down, turning slowly and sinking,
// with a faint tremble from the music.
static Camera strandCamera(float t) {
    const double tt = t, T = std::numbers::pi * tt;
    Camera camera = defaultCamera(0.0f);
    camera.eye[0] = static_cast<float>(0.1 * std::sin(T / 4.0));
    camera.eye[1] = static_cast<float>(3.5 - 6.0 * tt);
    camera.eye[2] = static_cast<float>(0.1 * std::cos(T / 4.0));
    camera.target[0] = 0.0f;
    camera.target[1] = static_cast<float>(-6.0 * tt);
    camera.target[2] = 0.0f;
    camera.nearPlane = 0.001f;
    camera.farPlane = 20.0f;
    camera.fovY = static_cast<float>(50.0 + 20.0 * tt);
    camera.roll = 0.0f;
    const double b0 = bandEnergies[0], b1 = bandEnergies[1], b2 = bandEnergies[2];
    camera.eye[0] = static_cast<float>(camera.eye[0] + 0.00005 * std::sin(3.0 * b0));
    camera.eye[1] = static_cast<float>(camera.eye[1] + 0.00005 * std::sin(3.0 * b1));
    camera.eye[2] = static_cast<float>(camera.eye[2] + 0.000005 * std::sin(3.0 * b2));
    camera.target[0] = static_cast<float>(camera.target[0] + 0.00125 * std::sin(3.0 * b0));
    camera.target[1] = static_cast<float>(camera.target[1] + 0.00125 * std::sin(3.0 * b1));
    camera.target[2] = static_cast<float>(camera.target[2] + 0.000125 * std::sin(3.0 * b2));
    return camera;
}

// The strands relax; until the sprites' rotation table is filled, their
// draw may fill it.
void advanceStrandScene(float t) {
    updateStrands(t, 30.0f * frameStep);
    threadStrandParticles(t, &strandParticles);
    advanceParticles(true, strandParticles.positions, nullptr, strandParticleCount, strandCamera(t),
                     strandParticleFlags);
}

void drawStrandScene(float t) {
    constexpr float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const double T = std::numbers::pi * static_cast<double>(t);
    resetFrameState(&defaultClearColor);
    const Camera camera = strandCamera(t);
    applyCamera(camera);

    drawColorQuad(Color{0.0f, 0.0f, 0.0f, 0.0f}, 0);
    setLinearFog(black, 2.0f, 4.0f);
    updateStrands(t, 30.0f * frameStep);

    // Lights for the program only (fixed-function lighting stays off); set
    // under the view, so their positions are world positions.
    const float light0[4] = {static_cast<float>(3.5 * std::sin(4.5 * T)), 0.1f,
                             static_cast<float>(3.5 * std::cos(3.5 * T)), 1.0f};
    const float light1[4] = {static_cast<float>(3.5 * std::sin(2.5 * T)), -0.1f,
                             static_cast<float>(3.5 * std::cos(2.5 * T)), 1.0f};
    setLight(GL_LIGHT0, light0, defaultLights[0]);
    setLight(GL_LIGHT1, light1, defaultLights[1]);

    beginReliefPass(parallaxBilightProgram, light0, light1, ReliefSettings{0.05f, 5.5f, 80.0f, t, true}, content.v2);

    glPushMatrix();
    glScalef(5.0f, 6.0f, 5.0f);
    drawMesh(content.embeddedMeshes[3], 0);
    glPopMatrix();
    endReliefPass();

    // The black fog is still on.
    drawStrands(t, camera);
}
