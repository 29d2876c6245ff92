// The relief-mapped object scenes. Without GL: each scene's planned frame
// (camera, fog, lights, copies, fill colour) at times worked out by hand, and
// the shake by the bands. With the show's content at 640 x 360: the material
// set of each variant; a frame of each of the eleven windows, where the
// object covers a plausible share and the rest is exactly the fill colour;
// and what a scene leaves behind for the draws after it.
#include "show/scenes/object_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gl/render_target.h"
#include "music/band_energies.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "resources/texture.h"
#include "show/postprocess.h"
#include "show/scenes/scenes.h"
#include "test_support.h"

namespace {

using PlanFn = void (*)(float, ObjectSceneFrame*);
using SceneFn = void (*)(float, int);

ObjectSceneFrame planned(PlanFn plan, float x) {
    ObjectSceneFrame f;
    plan(x, &f);
    return f;
}

void expectVec3(const float* got, const float* want, float tolerance, const char* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << what << "[" << k << "]";
}

void expectColor(const float* got, const float* want, const char* what) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1e-6f) << what << "[" << k << "]";
}

// ---- planned frames ---------------------------------------------------------

struct ViewCase {
    const char* scene;
    PlanFn plan;
    float x;
    float eye[3], target[3];
    float fovY, roll, fogStart, fogEnd;
    float light0[3], light1[3];
};

TEST(ObjectScenes, CameraFogAndLightsAtHandWorkedTimes) {
    const ViewCase cases[] = {
        {"orbit", planOrbitFrame, 0.0f, {0, 0, 7}, {0, 0, 0}, 30, 0, 4, 6, {0, 3.5f, 14}, {0, -3.5f, 17.5f}},
        // a = pi / 2: light angles 1.625 pi and 0.725 pi.
        {"orbit", planOrbitFrame, 0.5f, {7, 0, 0}, {0, 0, 0}, 30, 22.5f, 4, 6,
         {-12.934313f, 3.5f, 5.357568f}, {10.645684f, -3.5f, -11.365341f}},
        {"through", planThroughFrame, 0.0f, {0, 0, 1.9f}, {0, 0, -1.9f}, 17, 0, 40, 60,
         {0, 0.1f, 3.5f}, {0, -0.1f, 3.5f}},
        {"through", planThroughFrame, 0.25f, {1.3435029f, 0, 1.3435029f}, {-1.3435029f, 0, -1.3435029f}, 15, 11.25f,
         40, 60, {-1.3393920f, 0.1f, -3.2335784f}, {3.2335784f, -0.1f, -1.3393920f}},
        // Looking sideways at x = 0.5 (the ease of sin a = 1 is 1), up the
        // stack at 1.5 (sin a = -1).
        {"stack", planStackFrame, 0.5f, {0.2f, 0, -0.2f}, {-1, 0, 1}, 90, -22.5f, 0.1f, 2.25f,
         {2.4748737f, 0.1f, 2.4748737f}, {-2.4748737f, -0.1f, -2.4748737f}},
        {"stack", planStackFrame, 1.5f, {-0.2f, 0, -0.2f}, {-1, 6.767767f, -1}, 90, -67.5f, 0.1f, 2.25f,
         {2.4748737f, 0.1f, -2.4748737f}, {-2.4748737f, -0.1f, 2.4748737f}},
        // The flash at full strength narrows the fog.
        {"tunnel", planTunnelFrame, 0.6f, {0.0190211f, 0.2017820f, 0}, {-0.0008090f, 0.0009511f, 0.05f}, 50,
         23.776413f, 0.15f, 0.25f, {2.8315595f, 0.6f, 3.3286978f}, {-3.5f, 0.4f, 0}},
        // Half way up the rise, the eye dips by the full 0.3.
        {"tunnel", planTunnelFrame, 3.0f, {0, 0.002f * -0.70710678f, 0}, {0.001f, -0.3f, 0.05f}, 50, 0, 0.25f, 0.5f,
         {-3.5f, 0.6f, 0}, {-3.5f, 0.4f, 0}},
        {"turn", planTurnFrame, 0.0f, {1.4f, 0, -0.1f}, {1.05f, 0, 0.1f}, 82, 0, 0, 1.5f, {0, 0.1f, 3.5f},
         {0, -0.1f, 3.5f}},
        {"turn", planTurnFrame, 0.5f, {1.4f, 0, -0.1f}, {2.1f, 0, 0.1f}, 127, 31.819805f, 0, 1.25f,
         {2.4748737f, 0.1f, 2.4748737f}, {-2.4748737f, -0.1f, -2.4748737f}},
        {"petals", planPetalsFrame, 0.0f, {-0.1f, 0, -3}, {0, 0, 0}, 37, 0, 1, 4.25f, {0, 0.1f, 3.5f},
         {0, -0.1f, 3.5f}},
        {"petals", planPetalsFrame, 0.125f, {-0.1f, 0, -3}, {0, 0, 0}, 36, 8.7790645f, 1, 4.5f,
         {3.4327485f, 0.1f, 0.6828161f}, {2.9101436f, -0.1f, 1.9444958f}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " at x = " << c.x);
        ObjectSceneFrame f = planned(c.plan, c.x);
        expectVec3(f.eye, c.eye, 2e-6f, "eye");
        expectVec3(f.target, c.target, 2e-6f, "target");
        EXPECT_NEAR(f.fovY, c.fovY, 2e-5f);
        EXPECT_NEAR(f.roll, c.roll, 2e-5f);
        EXPECT_FLOAT_EQ(f.nearPlane, 0.01f);
        EXPECT_NEAR(f.fogStart, c.fogStart, 1e-6f);
        EXPECT_NEAR(f.fogEnd, c.fogEnd, 2e-6f);
        expectVec3(f.lightPositions[0], c.light0, 1e-5f, "light 0");
        expectVec3(f.lightPositions[1], c.light1, 1e-5f, "light 1");
        EXPECT_EQ(f.lightPositions[0][3], 1.0f);
        EXPECT_EQ(f.lightPositions[1][3], 1.0f);
    }
    // The target of the through scene is the eye's mirror, negative zero
    // included; the turn scene's is 2.1 e in float arithmetic.
    ObjectSceneFrame through = planned(planThroughFrame, 0.0f);
    EXPECT_TRUE(std::signbit(through.target[0]) && std::signbit(through.target[1]));
    EXPECT_EQ(through.eye[2], 1.9f);
    EXPECT_EQ(planned(planTurnFrame, 0.5f).target[0], 1.4f * 1.5f);
    EXPECT_TRUE(std::signbit(planned(planTurnFrame, 0.5f).target[1]));
    EXPECT_EQ(planned(planOrbitFrame, 0.0f).farPlane, 200.0f);
    EXPECT_EQ(planned(planStackFrame, 0.0f).farPlane, 50.0f);
}

TEST(ObjectScenes, ShakeFollowsTheBands) {
    const float silent[4] = {0, 0, 0, 0};
    for (PlanFn plan : {planOrbitFrame, planThroughFrame, planStackFrame, planTunnelFrame, planTurnFrame,
                        planPetalsFrame}) {
        ObjectSceneFrame f = planned(plan, 1.3f);
        Camera c = objectSceneCamera(f, silent);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.eye[k], f.eye[k]);
            EXPECT_EQ(c.target[k], f.target[k]);
            EXPECT_EQ(c.up[k], k == 1 ? 1.0f : 0.0f);
        }
        EXPECT_EQ(c.fovY, f.fovY);
        EXPECT_EQ(c.roll, f.roll);
        EXPECT_EQ(c.farPlane, f.farPlane);
        EXPECT_EQ(c.shiftX, 0.0f);
        EXPECT_EQ(c.shiftY, 0.0f);
    }
    // The stack shakes twice as much across as up: (0.005, 0.0025, 0.005);
    // the treble band moves nothing.
    const float bands[4] = {0.5f, 1.0f, 0.25f, 9.0f};
    ObjectSceneFrame f = planned(planStackFrame, 1.5f);
    Camera c = objectSceneCamera(f, bands);
    const double offset[3] = {0.005 * std::sin(1.5), 0.0025 * std::sin(3.0), 0.005 * std::sin(0.75)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.eye[k] - f.eye[k], offset[k], 1e-6) << k;
        EXPECT_NEAR(c.target[k] - f.target[k], offset[k], 1e-6) << k;
    }
    ObjectSceneFrame tunnel = planned(planTunnelFrame, 1.5f);
    EXPECT_NEAR(objectSceneCamera(tunnel, bands).eye[0] - tunnel.eye[0], 0.00025 * std::sin(1.5), 1e-7);
}

TEST(ObjectScenes, FillAndLightColoursFollowTheTime) {
    // The stack's red fill ramps up over x = 1..2 and ends by a jump.
    EXPECT_EQ(planned(planStackFrame, 1.0f).background.r, 0.0f);
    EXPECT_NEAR(planned(planStackFrame, 1.5f).background.r, 0.1f, 1e-7f);
    EXPECT_NEAR(planned(planStackFrame, 1.999f).background.r, 0.2f, 1e-5f);
    EXPECT_EQ(planned(planStackFrame, 2.0f).background.r, 0.0f);

    // Cool lights up to x = 4 inclusive, warm above.
    const float coolSpecular1[4] = {0.95f, 0.75f, 0.7f, 150.0f};
    const float warmDiffuse0[4] = {0.585f, 0.38f, 0.175f, 1.0f};
    const float warmSpecular1[4] = {0.5f, 1.0f, 0.0f, 140.0f};
    ObjectSceneFrame at4 = planned(planStackFrame, 4.0f);
    expectColor(at4.lights[0].diffuse, defaultLights[0].diffuse, "stack 4 light 0 diffuse");
    expectColor(at4.lights[1].specular, coolSpecular1, "stack 4 light 1 specular");
    ObjectSceneFrame past4 = planned(planStackFrame, 4.0001f);
    expectColor(past4.lights[0].diffuse, warmDiffuse0, "stack past 4 light 0 diffuse");
    expectColor(past4.lights[1].specular, warmSpecular1, "stack past 4 light 1 specular");
    expectColor(past4.lights[0].ambient, defaultLights[0].ambient, "stack past 4 light 0 ambient");

    // The tunnel's flash: nothing before x = 0.5, full at 0.6, gone by 1.0834.
    const float flashFill[4] = {0.4f, 0.5f, 0.7f, 0.0f};
    const float flashDiffuse0[4] = {0.485f, 0.73f, 0.975f, 1.0f};
    const float flashSpecular1[4] = {0.95f, 0.95f, 1.0f, 150.0f};
    ObjectSceneFrame flash = planned(planTunnelFrame, 0.6f);
    expectColor(&flash.background.r, flashFill, "tunnel flash fill");
    expectColor(flash.lights[0].diffuse, flashDiffuse0, "tunnel flash light 0 diffuse");
    expectColor(flash.lights[1].specular, flashSpecular1, "tunnel flash light 1 specular");
    for (float x : {0.3f, 0.5f, 1.09f, 2.0f}) {
        ObjectSceneFrame quiet = planned(planTunnelFrame, x);
        EXPECT_EQ(quiet.background.b, 0.0f) << x;
        EXPECT_FLOAT_EQ(quiet.fogEnd, 0.5f) << x;
        EXPECT_FLOAT_EQ(quiet.lights[1].diffuse[2], 0.15f) << x;
    }

    const float petalFill[4] = {0.135f, 0.0375f, 0.03375f, 0.0f};
    const float petalSpecular1[4] = {1.7f, 1.5f, 0.7f, 150.0f};
    ObjectSceneFrame petals = planned(planPetalsFrame, 0.7f);
    expectColor(&petals.background.r, petalFill, "petal fill");
    expectColor(petals.lights[1].specular, petalSpecular1, "petal light 1 specular");
    for (PlanFn plan : {planOrbitFrame, planThroughFrame, planTurnFrame}) {
        ObjectSceneFrame f = planned(plan, 0.7f);
        for (int l = 0; l < 2; ++l) {
            expectColor(f.lights[l].ambient, defaultLights[l].ambient, "default ambient");
            expectColor(f.lights[l].specular, defaultLights[l].specular, "default specular");
        }
        EXPECT_EQ(f.background.r + f.background.g + f.background.b + f.background.a, 0.0f);
    }
}

void expectStep(const MatrixStep& s, MatrixStepKind kind, float a, float b, float c, float d = 0.0f) {
    EXPECT_EQ(s.kind, kind);
    const float want[4] = {a, b, c, d};
    for (int k = 0; k < (kind == STEP_ROTATE ? 4 : 3); ++k) EXPECT_NEAR(s.v[k], want[k], 2e-5f) << k;
}

TEST(ObjectScenes, CopiesAndMeshes) {
    ObjectSceneFrame orbit = planned(planOrbitFrame, 0.5f);
    ASSERT_EQ(orbit.copyCount, 1);
    EXPECT_EQ(orbit.meshNumber, 3);
    ASSERT_EQ(orbit.copies[0].stepCount, 2);
    expectStep(orbit.copies[0].steps[0], STEP_SCALE, 7, 7, 7);
    expectStep(orbit.copies[0].steps[1], STEP_ROTATE, 45, 1, 0, 0);

    ObjectSceneFrame through = planned(planThroughFrame, 1.5f);
    ASSERT_EQ(through.copyCount, 1);
    EXPECT_EQ(through.meshNumber, 4);
    expectStep(through.copies[0].steps[0], STEP_SCALE, 2, 2, 2);
    expectStep(through.copies[0].steps[1], STEP_ROTATE, -45, 1, 0, 0);

    // Stack: five copies 5.9 apart in the flattened frame, scrolled by
    // fmod(2.25 x, 1) = 0.375 at x = 1.5, each turned 45 x.
    ObjectSceneFrame stack = planned(planStackFrame, 1.5f);
    ASSERT_EQ(stack.copyCount, 5);
    EXPECT_EQ(stack.meshNumber, 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(stack.copies[i].stepCount, 3);
        expectStep(stack.copies[i].steps[0], STEP_SCALE, 1.2f, 0.3f, 1.2f);
        expectStep(stack.copies[i].steps[1], STEP_TRANSLATE, 0, (i - 2 - 0.375f) * 5.9f, 0);
        expectStep(stack.copies[i].steps[2], STEP_ROTATE, 67.5f, 0, 1, 0);
    }
    // Breathing from x = 4: at 4.5 sin 4a = 0, cos 4a = 1 and the ease is full.
    expectStep(planned(planStackFrame, 4.0f).copies[0].steps[0], STEP_SCALE, 1.2f, 0.3f, 1.2f);
    expectStep(planned(planStackFrame, 4.5f).copies[0].steps[0], STEP_SCALE, 2.2f, 0.3f, 3.2f);

    // Tunnel: one unit apart along z, moving toward the camera, mesh 2 from 2.5.
    ObjectSceneFrame tunnel = planned(planTunnelFrame, 3.25f);
    ASSERT_EQ(tunnel.copyCount, 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        expectStep(tunnel.copies[i].steps[0], STEP_TRANSLATE, 0, 0, i - 2 - 0.25f);
        expectStep(tunnel.copies[i].steps[1], STEP_SCALE, 0.4f, 0.4f, 0.4f);
    }
    EXPECT_EQ(planned(planTunnelFrame, 2.4999f).meshNumber, 1);
    EXPECT_EQ(planned(planTunnelFrame, 2.5f).meshNumber, 2);
    EXPECT_EQ(planned(planTunnelFrame, 0.0f).meshNumber, 1);

    // Turn: one unscaled copy turned 90 x + 180 about y.
    for (float x : {0.0f, 0.5f}) {
        ObjectSceneFrame turn = planned(planTurnFrame, x);
        ASSERT_EQ(turn.copyCount, 1);
        EXPECT_EQ(turn.meshNumber, 7);
        ASSERT_EQ(turn.copies[0].stepCount, 1);
        expectStep(turn.copies[0].steps[0], STEP_ROTATE, 90 * x + 180, 0, 1, 0);
    }

    // Petals: sixteen ring copies, mirrored and plain in turn; w = 60 at x = 0.125.
    ObjectSceneFrame petals = planned(planPetalsFrame, 0.125f);
    ASSERT_EQ(petals.copyCount, 16);
    EXPECT_EQ(petals.meshNumber, 6);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const ObjectCopy& mirrored = petals.copies[2 * i];
        const ObjectCopy& plain = petals.copies[2 * i + 1];
        ASSERT_EQ(mirrored.stepCount, 5);
        ASSERT_EQ(plain.stepCount, 4);
        expectStep(mirrored.steps[0], STEP_ROTATE, 180, 1, 0, 0);
        expectStep(mirrored.steps[1], STEP_ROTATE, 45.0f * i + 22.5f, 0, 0, 1);
        expectStep(plain.steps[0], STEP_ROTATE, 45.0f * i, 0, 0, 1);
        for (const MatrixStep* tail : {&mirrored.steps[2], &plain.steps[1]}) {
            expectStep(tail[0], STEP_ROTATE, 60, 0, 1, 0);
            expectStep(tail[1], STEP_ROTATE, 90, -1, 0, 0);
            expectStep(tail[2], STEP_SCALE, 0.0125f, 0.0125f, 0.0125f);
        }
    }
    EXPECT_EQ(planned(planPetalsFrame, 0.0f).copies[1].steps[1].v[0], 45.0f);
}

// A scene that plans more copies or steps than the frame holds stops with a
// message instead of writing past the arrays.
TEST(ObjectScenesDeathTest, MoreCopiesOrStepsThanTheFrameHoldsIsFatal) {
    ObjectSceneFrame f{};
    beginObjectFrame(&f);
    for (int i = 0; i < maxObjectCopies; ++i) addCopy(&f);
    EXPECT_EQ(f.copyCount, maxObjectCopies);
    EXPECT_EXIT(addCopy(&f), testing::ExitedWithCode(1), "at most 16 copies");
    ObjectCopy* copy = &f.copies[0];
    for (int i = 0; i < maxCopySteps; ++i) addScale(copy, 1.0f, 1.0f, 1.0f);
    EXPECT_EXIT(addRotate(copy, 90.0f, 0.0f, 1.0f, 0.0f), testing::ExitedWithCode(1), "at most 5 matrix steps");
}

// ---- with the show's content --------------------------------------------------

class ObjectSceneFrames : public testing::Test {
protected:
    void SetUp() override {
        if (!openTestShow(640, 360)) GTEST_SKIP() << "no GL context";
        clearBandEnergies();
    }
};

TEST_F(ObjectSceneFrames, MaterialSetOfEachVariant) {
    const struct {
        int v;
        const MaterialTriple* want;
    } cases[] = {{0, &content.skn}, {1, &content.gigi}, {2, &content.map1}, {3, &content.v3},
                 {4, &content.v5},  {5, &content.v5},   {-1, &content.v5},  {1 << 30, &content.v5}};
    for (const auto& c : cases) {
        const MaterialTriple& set = selectMaterialSet(c.v);
        EXPECT_EQ(set.color, c.want->color) << c.v;
        EXPECT_EQ(set.height, c.want->height) << c.v;
        EXPECT_EQ(set.normal, c.want->normal) << c.v;
    }
    // Variant 0 reads the second textures of the skn files, not the
    // occlusion and specular maps loaded from the same files before them.
    EXPECT_NE(selectMaterialSet(0).color->glName, content.occlusionMap->glName);
    EXPECT_NE(selectMaterialSet(0).normal->glName, content.specularMap->glName);
}

struct Window {
    const char* what;
    SceneFn scene;
    float x;
    int v;
    double minCover, maxCover;  // share of the picture the object covers
};

// The middle of each window of the timeline, with the director's time and
// variant (tunnel 17-18 and petals a little past their cuts, as the middle
// of those windows is a cut to black in the director).
const Window windows[] = {
    {"stack 5-6", objectSceneStack, 0.5f, 3, 0.3, 1.0},
    {"stack 6-7", objectSceneStack, 1.5f, 4, 0.5, 0.97},
    {"stack 18-20", objectSceneStack, 5.0f, 3, 0.3, 1.0},
    {"turn 10-11", objectSceneTurn, 21.0f, 5, 0.05, 0.4},
    {"orbit 11-12", objectSceneOrbit, 23.0f, 2, 0.5, 1.0},
    {"orbit 14.5-15", objectSceneOrbit, 29.5f, 4, 0.5, 1.0},
    {"through 12-13", objectSceneThrough, 26.0f, 1, 0.2, 1.0},
    {"through 13.5-14", objectSceneThrough, 27.5f, 3, 0.2, 1.0},
    {"tunnel 15-16", objectSceneTunnel, 0.5f, 1, 0.5, 1.0},
    {"tunnel 17-18", objectSceneTunnel, 2.6f, 0, 0.5, 1.0},
    {"petals 16-17", objectScenePetals, 1.6f, 4, 0.1, 0.6},
};

struct DrawnFrame {
    std::vector<unsigned char> rgba;
    std::vector<float> depth;
};

DrawnFrame drawWindow(const Window& w) {
    DrawnFrame d;
    d.rgba.resize(640 * 360 * 4);
    d.depth.resize(640 * 360);
    pushRenderTarget(mainTarget);
    w.scene(w.x, w.v);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 360, GL_RGBA, GL_UNSIGNED_BYTE, d.rgba.data());
    glReadPixels(0, 0, 640, 360, GL_DEPTH_COMPONENT, GL_FLOAT, d.depth.data());
    popRenderTarget();
    return d;
}

TEST_F(ObjectSceneFrames, EachWindowShowsItsObjectInTheFill) {
    for (const Window& w : windows) {
        SCOPED_TRACE(w.what);
        DrawnFrame d = drawWindow(w);
        ObjectSceneFrame plan;
        if (w.scene == objectSceneStack) planStackFrame(w.x, &plan);
        if (w.scene == objectSceneTurn) planTurnFrame(w.x, &plan);
        if (w.scene == objectSceneOrbit) planOrbitFrame(w.x, &plan);
        if (w.scene == objectSceneThrough) planThroughFrame(w.x, &plan);
        if (w.scene == objectSceneTunnel) planTunnelFrame(w.x, &plan);
        if (w.scene == objectScenePetals) planPetalsFrame(w.x, &plan);
        const int fill[3] = {static_cast<int>(std::lround(plan.background.r * 255)),
                             static_cast<int>(std::lround(plan.background.g * 255)),
                             static_cast<int>(std::lround(plan.background.b * 255))};

        // Where the depth is untouched the picture is exactly the fill.
        std::size_t covered = 0, wrongFill = 0;
        double sum = 0, sum2 = 0;
        for (std::size_t i = 0; i < d.depth.size(); ++i) {
            const unsigned char* p = &d.rgba[i * 4];
            double grey = (p[0] + p[1] + p[2]) / 3.0;
            sum += grey;
            sum2 += grey * grey;
            if (d.depth[i] < 1.0f) {
                ++covered;
            } else if (std::abs(p[0] - fill[0]) > 1 || std::abs(p[1] - fill[1]) > 1 || std::abs(p[2] - fill[2]) > 1 ||
                       p[3] != 0) {
                ++wrongFill;
            }
        }
        double n = static_cast<double>(d.depth.size());
        double cover = covered / n;
        double deviation = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
        EXPECT_GE(cover, w.minCover);
        EXPECT_LE(cover, w.maxCover);
        EXPECT_EQ(wrongFill, 0u);
        EXPECT_GT(deviation, 2.0) << "a uniform picture";
    }
}

// Every later draw of the show starts from the toolkit's brackets: a colour
// quad, a textured overlay, or a new pass after resetFrameState. What the
// scene leaves on (unit 0's texturing, fog, its camera) must not reach them.
TEST_F(ObjectSceneFrames, LaterFixedFunctionDrawsSeeTheirOwnColour) {
    const Color quad = {0.25f, 0.5f, 0.75f, 1.0f};
    auto expectQuadColour = [](const char* how) {
        for (int y : {10, 180, 350})
            for (int x : {10, 320, 630}) {
                Pixel p = readPixel(x, y);
                EXPECT_EQ(p.r, 64) << how << " at " << x << "," << y;
                EXPECT_EQ(p.g, 128) << how;
                EXPECT_EQ(p.b, 191) << how;
            }
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.what);
        pushRenderTarget(mainTarget);
        w.scene(w.x, w.v);

        // What the clean-up leaves: no program, unit 0 active with its
        // texturing, every other unit off.
        EXPECT_EQ(glInteger(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), static_cast<int>(GL_TEXTURE0_ARB));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        for (int unit = 1; unit < glInteger(GL_MAX_TEXTURE_UNITS_ARB); ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "unit " << unit;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);

        drawColorQuad(quad, 0);
        expectQuadColour("drawColorQuad");

        // A white texture in a textured overlay shows the current colour only.
        static Texture* whiteSquare = createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP);
        drawTexturedQuad(whiteSquare, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
        Pixel white = readPixel(320, 180);
        EXPECT_EQ(white.r + white.g + white.b, 3 * 255);

        // The next pass: its reset turns off what unit 0 kept, so a bare
        // fixed-function quad is its own colour.
        w.scene(w.x, w.v);
        resetFrameState(nullptr);
        setOverlayProjection();
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glColor4f(quad.r, quad.g, quad.b, quad.a);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        expectQuadColour("bare quad after the next reset");
        popRenderTarget();
    }
}

// The copies' steps act in the order given: the stack's translation is in the
// flattened frame, so its copies lie 5.9 x 0.3 = 1.77 apart.
TEST_F(ObjectSceneFrames, StackCopiesLieInTheScaledFrame) {
    ObjectSceneFrame f = planned(planStackFrame, 1.5f);
    float previous = 0.0f;
    for (int i = 0; i < f.copyCount; ++i) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        applyCopySteps(f.copies[i]);
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        EXPECT_NEAR(m[13], (i - 2 - 0.375f) * 1.77f, 1e-5f) << i;
        if (i > 0) {
            EXPECT_NEAR(m[13] - previous, 1.77f, 1e-5f);
        }
        previous = m[13];
        EXPECT_NEAR(m[5], 0.3f, 1e-6f);  // flattened; the turn is about y
    }
}

}  // namespace
