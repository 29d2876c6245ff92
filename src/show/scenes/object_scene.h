#pragma once
// The frame the six relief-mapped object scenes share. A scene fills an
// ObjectSceneFrame for its time x without touching GL (camera before the
// shake, fog, lights, the copies and their matrix steps) and hands it to
// drawObjectScene, which shakes the camera with the bands, lights, fogs and
// draws every copy with the "parallax_bilight" program and the material set
// of the variant. Tests and benchmarks fill the same records.
#include "gl/render_flags.h"
#include "render/camera.h"
#include "show/content.h"
#include "show/scenes/scene_kit.h"

// One glScalef, glTranslatef or glRotatef applied to a copy, in order.
enum MatrixStepKind : int { STEP_SCALE, STEP_TRANSLATE, STEP_ROTATE };
struct MatrixStep {
    MatrixStepKind kind;
    float v[4];  // scale x, y, z; translate x, y, z; rotate degrees, axis x, y, z
};

constexpr int maxCopySteps = 5;
struct ObjectCopy {
    MatrixStep steps[maxCopySteps];
    int stepCount;
};

constexpr int maxObjectCopies = 16;
struct ObjectSceneFrame {
    float eye[3];           // before the shake
    float target[3];
    float nearPlane, farPlane, fovY, roll;
    double shake[3];        // amplitudes along x, y and z, from bands 0, 1 and 2
    Color background;       // the picture's fill and the fog colour
    float fogStart, fogEnd;
    float lightPositions[2][4];  // world points, w = 1
    LightColors lights[2];
    int meshNumber;         // embedded mesh 1..7
    ObjectCopy copies[maxObjectCopies];
    int copyCount;
};

// Colour, height and normal map of variant v: 0 skn, 1 gigi, 2 map_1, 3 v3,
// any other value v5.
const MaterialTriple& selectMaterialSet(int v);

// The camera of a frame, shaken by the bands: eye and target move by
// shake[k] * sin(3 * bands[k]) along axis k (eye first, then target).
Camera objectSceneCamera(const ObjectSceneFrame& frame, const float bands[4]);

// Stores a point computed in double precision as floats; light positions
// get w = 1.
void setPoint(float out[3], double x, double y, double z);
void setLightPosition(ObjectSceneFrame* frame, int light, double x, double y, double z);
// Frame fields every object scene shares: near plane 0.01, the default
// lights, no copies yet.
void beginObjectFrame(ObjectSceneFrame* frame);

// Appends a matrix step to a copy (at most maxCopySteps; more is a fatal
// error).
void addScale(ObjectCopy* copy, float x, float y, float z);
void addTranslate(ObjectCopy* copy, float x, float y, float z);
void addRotate(ObjectCopy* copy, float degrees, float x, float y, float z);
// A new copy at the end of the frame's list, with no steps (at most
// maxObjectCopies; more is a fatal error).
ObjectCopy* addCopy(ObjectSceneFrame* frame);

// Multiplies the current matrix by a copy's steps.
void applyCopySteps(const ObjectCopy& copy);

// The whole picture of the current target: reset and clear, camera, fill,
// fog, lights, relief program with its uniforms and five texture units,
// every copy, then the program and units 1 and up switched off (unit 0
// active with its texturing left on).
void drawObjectScene(const ObjectSceneFrame& frame, float x, int v);

// Each scene's frame at time x (GL-free).
void planOrbitFrame(float x, ObjectSceneFrame* frame);
void planThroughFrame(float x, ObjectSceneFrame* frame);
void planStackFrame(float x, ObjectSceneFrame* frame);
void planTunnelFrame(float x, ObjectSceneFrame* frame);
void planTurnFrame(float x, ObjectSceneFrame* frame);
void planPetalsFrame(float x, ObjectSceneFrame* frame);
