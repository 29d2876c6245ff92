// The density scan: the sampled point cloud shown one grey band at a time
// as animated sprites, while eight flower rings turn at the centre and the
// camera circles and closes in, inside a star dome.
#include <cmath>
#include <numbers>

#include "render/camera.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/density_band.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"

void drawDensityScene(float x) {
    constexpr float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const double xx = x, pi = std::numbers::pi;
    resetFrameState(&defaultClearColor);

    // The camera circles the cloud and closes in as the band rises.
    const double k = 1.0 - 0.5 * densityBand(x).hi;
    Camera camera = defaultCamera(0.0f);
    camera.eye[0] = static_cast<float>(4.0 * std::sin(0.5 * pi * xx) * k);
    camera.eye[1] = static_cast<float>(0.75 * std::sin(0.25 * pi * xx) * k);
    camera.eye[2] = static_cast<float>(4.0 * std::cos(0.5 * pi * xx) * k);
    camera.target[0] = camera.target[1] = camera.target[2] = 0.0f;
    camera.nearPlane = 0.01f;
    camera.farPlane = 60.0f;
    camera.fovY = 65.0f;
    applyCamera(camera);

    drawColorQuad(Color{0.0f, 0.0f, 0.0f, 0.0f}, 0);
    drawStarDome(50.0f);
    setLinearFog(black, 1.0f, 8.0f);
    selectDensityBand(densityPointList, x, &densityBatch);

    const float swing = static_cast<float>(45.0 * std::sin(2.0 * pi * xx));
    for (int ring = 0; ring < 8; ++ring) {
        bindTexture(content.flower, 0);
        glPushMatrix();
        glRotatef(45.0f * static_cast<float>(ring), 0.0f, 0.0f, 1.0f);
        glRotatef(swing, 0.0f, 1.0f, 0.0f);
        glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
        glScalef(0.0125f, 0.0125f, 0.0125f);
        drawMesh(content.embeddedMeshes[5], 0);
        glPopMatrix();
    }

    // Particle flags 0x3a: the 0x20 bit the show passes has no effect.
    const DensityBatch& b = densityBatch;
    drawSpriteParticles(content.sparkSheet, b.positions, nullptr, b.spins, b.sizes, b.colors, densityDrawCount,
                        camera, b.phases, b.rows, 0.2f, 1.5f, PF_SORT | PF_ROTATE | PF_KEEP_BEHIND | PF_FIT_REACH | 0x20,
                        RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
}
