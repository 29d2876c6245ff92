// The opening scene: the swarm under the sky dome. Swarm A is stepped once
// per main pass; three copies of it, delayed by 199, 49 and 99 steps through
// the history ring, stand side by side, each turned and tumbled its own way.
// From 4.3125 a reflective floor and three slabs stand under them.
#include "show/scenes/opening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "music/band_energies.h"
#include "render/maths.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"
#include "show/content.h"
#include "show/scenes/scenes.h"
#include "show/scenes/swarm.h"


// A flash that rises over 1/32 of a pattern up to `peak` and falls over 1/8.
static double flash(double t, double peak) {
    return t < peak ? square(clamp01(32.0 * (t - (peak - 0.03125)))) : std::max(0.0, 1.0 - 8.0 * (t - peak));
}

Color openingBackground(float tf) {
    const double t = tf;
    const double F = flash(t, 4.3125) + flash(t, 0.5);
    const double w = 0.2 * F * F;
    const double E = ease(t - 4.75);
    return Color{static_cast<float>(0.75 * w + 0.00125 + 0.1 * E), static_cast<float>(0.875 * w + 0.0025 + 0.125 * E),
                 static_cast<float>(w + 0.005 + 0.15 * E), 0.0f};
}

Camera openingCamera(float tf, float b0, float b1, float b2) {
    const double t = tf;
    Camera c = defaultCamera(1.0f);
    c.eye[0] = static_cast<float>(ease(1.0 - t / 4.0));
    c.eye[1] = 0.2f;
    c.eye[2] = static_cast<float>(-5.0 * ease(t / 4.3125));
    c.target[0] = 0.0f;
    c.target[1] = static_cast<float>(0.2 * (9.0 * ease(t / 3.0) + 4.0));
    c.target[2] = static_cast<float>(10.0 * ease(t / 4.0));
    c.fovY = static_cast<float>(70.0 - 40.0 * ease(t / 4.3125));
    c.roll = 0.0f;
    // The bass shakes the view, harder from 4.25.
    const double k = 0.025 * ease(16.0 * (t - 4.25)) + 0.025;
    const double shake[3] = {k * std::sin(3.0 * b0), k * std::sin(3.0 * b1), k * std::sin(3.0 * b2)};
    for (int i = 0; i < 3; ++i) {
        c.eye[i] = static_cast<float>(c.eye[i] + shake[i]);
        c.target[i] = static_cast<float>(c.target[i] + shake[i]);
    }
    return c;
}

// The main pass steps swarm A, and its first copy's draw may fill the plain
// particles' rotation table.
void advanceOpeningScene(float tf, int pass) {
    if (pass != 1) return;
    stepSwarm(swarmA, tf, true);
    const Camera camera = openingCamera(tf, bandEnergies[0], bandEnergies[1], bandEnergies[2]);
    advanceParticles(false, swarmHistorySlot(delayedCopySlot(-1)).positions, nullptr, swarmParticleCount, camera,
                     PF_KEEP_BEHIND);
}

void drawOpeningScene(float tf, int pass) {
    const double t = tf;
    const double b0 = bandEnergies[0], b2 = bandEnergies[2];
    const Camera camera = openingCamera(tf, bandEnergies[0], bandEnergies[1], bandEnergies[2]);

    resetFrameState(&defaultClearColor);
    const Color background = openingBackground(tf);
    const double e4 = ease(4.0 * (t - 0.25));
    if (pass == 1) stepSwarm(swarmA, tf, true);
    // Without a step the background pass places everything at the first
    // particle's wall factor.
    const double g = pass == 1 ? swarmLastWallFactor : 0.0005;
    applyCamera(camera);

    drawColorQuad(background, 0);
    const float fog[4] = {background.r, background.g, background.b, background.a};
    setLinearFog(fog, 1.0f, 120.0f);

    // The sky dome, dark until it glows from 3.8125; its picture repeats
    // twice from pole to pole.
    glPushMatrix();
    glScalef(100.0f, 50.0f, 100.0f);
    const double M = 2.0 * ease(t - 3.8125) * clamp01(0.5 * (t - 3.3125));
    glColor3f(static_cast<float>(M), static_cast<float>(M * M), static_cast<float>(M * M * M));
    if (M > 0.0) {
        bindTexture(content.sunset, 0);
        scaleTextureMatrix(0, 1.0f, 2.0f, 0.0f);
    } else {
        // Dark, the picture times black is black: the same bytes drawn
        // untextured, without a texture read in every pixel of the frame.
        disableTextureUnits();
    }
    drawMesh(content.sphere, RF_CULL_FRONT);
    glPopMatrix();

    // The floor: the sky picture times a sphere-mapped reflection. Its
    // material stays bound for the slabs.
    const bool solid = t >= 4.3125;
    if (solid) {
        glPushMatrix();
        glColor3f(0.125f, 0.125f, 0.125f);
        bindTwoTextures(content.sky, 0, content.envi, RF_SPHERE_MAP, RF_BLEND_MUL);
        scaleTextureMatrix(0, 3.0f, 3.0f, 0.0f);
        drawMesh(content.floorGrid, 0);
        glPopMatrix();
    }

    const double R = 22.5 * ease(1.5 * t - 5.25);  // degrees between the three places
    const double u = g * 0.1111111111111111;
    const double sizeScale = 0.2 * ease(2.0 * e4);
    double colorScale = ease(8.0 * e4) * (b2 + ease(2.0 * t - 1.0) + 3.0 * clamp01(b0 - 0.5));
    if (t >= 4.25) colorScale *= clamp01(1.0 - 0.5 * (t - 4.25));
    for (int i = -1; i <= 1; ++i) {
        const double side = std::abs(i);
        const double distance = (10.0 * side + 20.0) * (2.0 * u + 0.2);
        if (solid) {
            glPushMatrix();
            glEnable(GL_FOG);
            glRotatef(static_cast<float>(i * R), 0.0f, 1.0f, 0.0f);
            glTranslatef(0.0f, 0.0f, static_cast<float>(distance));
            glTranslatef(0.0f, static_cast<float>(g), 0.0f);
            glScalef(0.2f, 0.2f, 0.2f);
            glTranslatef(0.0f, 9.0f, 0.0f);
            glScalef(4.0f, 9.0f, 1.0f);
            drawMesh(content.openingCube, 0);
            glPopMatrix();
        }
        if (pass != 1) continue;

        glDisable(GL_FOG);
        glPushMatrix();
        glTranslatef(0.0f, static_cast<float>(9.0 * (u + 0.2)), 0.0f);
        glRotatef(static_cast<float>(i * R), 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, 0.0f, static_cast<float>(distance));
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(static_cast<float>(i * 180.0), 0.0f, 0.0f, 1.0f);
        glRotatef(static_cast<float>(310.0 * ease(1.75 - 0.25 * side - t / 1.75)), static_cast<float>(0.5 * i),
                  static_cast<float>(0.3 * (i + 1)), static_cast<float>(0.77 * (i + 1)));
        double S = sizeScale, C = colorScale;
        if (i != 0) {
            const double late = ease(t - 0.3125);
            S *= late;
            C *= late;
        }
        const SwarmSnapshot& snapshot = swarmHistorySlot(delayedCopySlot(i));
        drawParticles(content.flare2, snapshot.positions, nullptr, nullptr, snapshot.sizes, snapshot.colors,
                      swarmParticleCount, camera, static_cast<float>(S), static_cast<float>(C),
                      PF_KEEP_BEHIND | PF_FIT_REACH, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
        glPopMatrix();
    }
}
