// The frame shared by the relief-mapped object scenes: material choice, the
// band-shaken camera and the drawing of a planned frame.
#include "show/scenes/object_scene.h"

#include <cmath>

#include "core/error.h"
#include "gl/shader.h"
#include "music/band_energies.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/mesh.h"

// Turns a planned ObjectSceneFrame into GL calls. A planner calls beginObjectFrame first, because
// it wipes the record, then sets the fields and appends copies, each with its own list of matrix
// steps. drawObjectScene then reads the record, adds the shake from the global band energies, sets
// up the relief pass once and replays the steps of each copy around one shared mesh.
const MaterialTriple& selectMaterialSet(int v) {
    switch (v) {
        case 0: return content.skn;
        case 1: return content.gigi;
        case 2: return content.map1;
        case 3: return content.v3;
        default: return content.v5;
    }
}

Camera objectSceneCamera(const ObjectSceneFrame& f, const float bands[4]) {
    Camera c = defaultCamera(0.0f);
    for (int k = 0; k < 3; ++k) {
        c.eye[k] = f.eye[k];
        c.target[k] = f.target[k];
    }
    c.nearPlane = f.nearPlane;
    c.farPlane = f.farPlane;
    c.fovY = f.fovY;
    c.roll = f.roll;
    // Silent music leaves the camera exactly where it was: sin 0 = 0.
    for (int k = 0; k < 3; ++k)
        c.eye[k] = static_cast<float>(c.eye[k] + f.shake[k] * std::sin(3.0 * bands[k]));
    // The target moves by the same offset as the eye, so the shake slides the view without turning
    // it. With shake 0.0025 and a band of 0.5 the offset is 0.0025 * sin 1.5, about 0.0025.
    for (int k = 0; k < 3; ++k)
        c.target[k] = static_cast<float>(c.target[k] + f.shake[k] * std::sin(3.0 * bands[k]));
    return c;
}

void setPoint(float out[3], double x, double y, double z) {
    out[0] = static_cast<float>(x);
    out[1] = static_cast<float>(y);
    out[2] = static_cast<float>(z);
}

// light must be 0 or 1. The w of 1 makes GL treat the position as a point, not a direction.
void setLightPosition(ObjectSceneFrame* frame, int light, double x, double y, double z) {
    setPoint(frame->lightPositions[light], x, y, z);
    frame->lightPositions[light][3] = 1.0f;
}

// Fields not set here become zero, including farPlane, fovY and meshNumber, so the planner has to
// fill them afterwards.
void beginObjectFrame(ObjectSceneFrame* frame) {
    *frame = ObjectSceneFrame{};
    frame->nearPlane = 0.01f;
    frame->lights[0] = defaultLights[0];
    frame->lights[1] = defaultLights[1];
}

// A plan that outgrows the fixed arrays is a fault of the scene's code:
// fatal (with the developer override the extra step or copy is dropped).
static void addStep(ObjectCopy* copy, MatrixStepKind kind, float a, float b, float c, float d) {
    if (copy->stepCount >= maxCopySteps) {
        fatalErrorf("an object copy takes at most %d matrix steps", maxCopySteps);
        return;
    }
    copy->steps[copy->stepCount++] = MatrixStep{kind, {a, b, c, d}};
}

void addScale(ObjectCopy* copy, float x, float y, float z) { addStep(copy, STEP_SCALE, x, y, z, 0.0f); }
void addTranslate(ObjectCopy* copy, float x, float y, float z) { addStep(copy, STEP_TRANSLATE, x, y, z, 0.0f); }
void addRotate(ObjectCopy* copy, float degrees, float x, float y, float z) {
    addStep(copy, STEP_ROTATE, degrees, x, y, z);
}

ObjectCopy* addCopy(ObjectSceneFrame* frame) {
    static ObjectCopy dropped;  // takes the steps of a copy past the limit
    if (frame->copyCount >= maxObjectCopies) {
        fatalErrorf("an object scene frame takes at most %d copies", maxObjectCopies);
        // Emptied on each overflow, so steps left by an earlier dropped copy do not count towards
        // the step limit.
        dropped.stepCount = 0;
        return &dropped;
    }
    ObjectCopy* copy = &frame->copies[frame->copyCount++];
    copy->stepCount = 0;
    return copy;
}

// GL multiplies on the right, so the step added last acts on the mesh first: scale then rotate
// turns the mesh before scaling it. The caller saves and restores the matrix.
void applyCopySteps(const ObjectCopy& copy) {
    for (int s = 0; s < copy.stepCount; ++s) {
        const float* v = copy.steps[s].v;
        switch (copy.steps[s].kind) {
            case STEP_SCALE: glScalef(v[0], v[1], v[2]); break;
            case STEP_TRANSLATE: glTranslatef(v[0], v[1], v[2]); break;
            case STEP_ROTATE: glRotatef(v[0], v[1], v[2], v[3]); break;
        }
    }
}

void drawObjectScene(const ObjectSceneFrame& f, float x, int v) {
    resetFrameState(&defaultClearColor);
    applyCamera(objectSceneCamera(f, bandEnergies));
    drawColorQuad(f.background, 0);
    setLinearFog(&f.background.r, f.fogStart, f.fogEnd);

    // Fixed-function lighting stays off; the program reads the light state.
    setLight(GL_LIGHT0, f.lightPositions[0], f.lights[0]);
    setLight(GL_LIGHT1, f.lightPositions[1], f.lights[1]);

    const MaterialTriple& material = selectMaterialSet(v);
    // Comes after the camera and before any copy's steps, so both lights are transformed by the
    // view alone and stay fixed in the world while the copies turn.
    beginReliefPass(parallaxBilightProgram, f.lightPositions[0], f.lightPositions[1],
                    ReliefSettings{0.05f, 5.5f, 80.0f, x, true}, material);

    // Mesh numbers start at 1, so 3 picks element 2; the 0 left by beginObjectFrame is not a valid
    // number.
    const Mesh* mesh = content.embeddedMeshes[f.meshNumber - 1];
    for (int i = 0; i < f.copyCount; ++i) {
        glPushMatrix();
        applyCopySteps(f.copies[i]);
        drawMesh(mesh, 0);
        glPopMatrix();
    }
    endReliefPass();
}
