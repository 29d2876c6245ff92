// The camera through GLU, texture-matrix operations and the shared numeric
// helpers.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "test_support.h"

namespace {

// Each draw first steps the state to state * 69069 + 1 modulo 2^32, and the integer is the top 15
// bits of the new state: 475628535 >> 17 = 3628.
TEST(Random, SequenceFromStateZero) {
    randomState = 0;
    const int expected[] = {0, 0, 3628, 25004, 5897};
    const std::uint32_t states[] = {1u, 69070u, 475628535u, 3277404108u, 772999773u};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(randomInt(), expected[i]) << i;
        EXPECT_EQ(randomState, states[i]) << i;
    }
}

TEST(Random, FloatSharesTheState) {
    randomState = 0;
    // The float is the new state times 2^-32, so state 1 gives the smallest step above zero.
    EXPECT_EQ(randomFloat(), static_cast<float>(0x1p-32));
    EXPECT_EQ(randomState, 1u);
    EXPECT_EQ(randomInt(), 0);  // state 69070: both draws step the one sequence
    EXPECT_EQ(randomFloat(), static_cast<float>(475628535u * 0x1p-32));
}

// Inverse of the generator step, to reach chosen states for edge cases.
std::uint32_t previousState(std::uint32_t state) {
    // 69069 leaves 1 when divided by 4, so the starting value 1 is right in its lowest 2 bits.
    // Each pass doubles that: 4, 8, 16, then all 32 bits. The fifth pass changes nothing.
    std::uint32_t inverse = 1;  // Newton iteration for 69069^-1 mod 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - randomMultiplier * inverse;
    // The step multiplies and then adds 1, so the inverse subtracts first; unsigned wraparound
    // does the modulo.
    return (state - 1u) * inverse;
}

TEST(Random, TopStateRoundsUpToOne) {
    randomState = previousState(0xFFFFFFFFu);
    // 0xFFFFFFFF * 2^-32 lies just below 1, but a float's 24 bits cannot hold it and it rounds up.
    // Code that scales a draw to an index must therefore allow for exactly 1.0.
    EXPECT_EQ(randomFloat(), 1.0f);
    EXPECT_EQ(randomState, 0xFFFFFFFFu);
    randomState = previousState(0xFFFFFFFFu);
    EXPECT_EQ(randomInt(), 32767);
}

// The expected table entry: 2048 steps to a full turn, computed in double and rounded once to
// float.
float entry(int k) { return static_cast<float>(std::sin(k / 2048.0 * 2.0 * std::numbers::pi)); }

TEST(TableSin, EntriesPeriodAndExtrapolationBelowZero) {
    EXPECT_EQ(tableSin(0.25f), entry(512));
    // One turn is step 2048, which wraps to entry 0. The result must be exactly 0, whereas the
    // sine of a rounded 2 pi is not.
    EXPECT_EQ(tableSin(1.0f), 0.0f);
    EXPECT_EQ(tableSin(0.0f), 0.0f);
    // 2.75 * 2048 = 5632, and less two full turns of 2048 that is 1536.
    EXPECT_EQ(tableSin(2.75f), entry(1536));
    // Between entries: linear interpolation.
    float mid = tableSin(100.5f / 2048.0f);
    EXPECT_FLOAT_EQ(mid, static_cast<float>(0.5 * entry(100) + 0.5 * entry(101)));
    // -0.2 turns: c = -409.6 truncates to -409, f = -0.6; entries 1639 and
    // 1640 (low 11 bits) are extrapolated below 1639, not interpolated
    // between 1638 and 1639.
    float below = tableSin(-0.2f);
    // The fraction is worked out in float, rounding included, because the comparison below is
    // exact. With f near -0.6 the weights are about -0.6 for entry 1640 and 1.6 for entry 1639.
    float c = -0.2f * 2048.0f;
    float f = c - static_cast<float>(static_cast<int>(c));
    float expected = static_cast<float>(f * static_cast<double>(entry(1640)) + (1.0 - f) * entry(1639));
    EXPECT_EQ(below, expected);
    float interpolated = static_cast<float>(0.6 * entry(1638) + 0.4 * entry(1639));
    EXPECT_NE(below, interpolated);
    // Extrapolating by less than one step still stays close to the true sine.
    EXPECT_NEAR(below, std::sin(-0.2 * 2.0 * std::numbers::pi), 1e-4);
}

TEST(TableSin, HugeAndInvalidArgumentsStayInsideTheTable) {
    // 3.0e9 turns are about 6.1e12 table steps, far beyond an int, where a direct conversion would
    // be undefined. Only a finite result is asked for, not an accurate one.
    EXPECT_TRUE(std::isfinite(tableSin(3.0e9f)));
    EXPECT_TRUE(std::isfinite(tableSin(-3.0e9f)));
    EXPECT_TRUE(std::isfinite(tableSin(1.0e30f)));
    EXPECT_EQ(tableSin(std::nanf("")), 0.0f);
}

TEST(Maths, EaseInOutAndNextPowerOfTwo) {
    EXPECT_EQ(easeInOut(0.5f), 0.5f);
    EXPECT_EQ(easeInOut(-3.0f), 0.0f);
    EXPECT_EQ(easeInOut(7.0f), 1.0f);
    EXPECT_EQ(easeInOut(0.0f), 0.0f);
    EXPECT_EQ(easeInOut(1.0f), 1.0f);
    // The curve is half a cosine wave, clamped outside 0 to 1: at 0.25 it gives 1 - (0.7071 * 0.5
    // + 0.5), about 0.1464.
    EXPECT_NEAR(easeInOut(0.25f), 1.0 - (std::cos(0.25 * std::numbers::pi) * 0.5 + 0.5), 1e-7);

    // Powers of two map to themselves and other sizes round up. Zero, negative sizes and sizes
    // above 65536 give 0, so a caller has to treat 0 as having no valid size.
    const int cases[][2] = {{-5, 0}, {0, 0},        {1, 1},         {2, 2},         {3, 4},     {640, 1024},
                            {1024, 1024}, {1025, 2048}, {65535, 65536}, {65536, 65536}, {65537, 0}, {1 << 30, 0}};
    for (const auto& c : cases) EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

// Each test needs a GL context; a failed assertion in SetUp skips the test body. The monitor
// aspect outlives a test, so TearDown puts it back to 0.
struct CameraGl : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        setMonitorAspect(2);
    }
    void TearDown() override { setMonitorAspect(0); }
};

// Projects an object-space point with the current matrices to normalised
// device coordinates.
void project(const float p[3], float ndc[3]) {
    double m[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    double eye[4], clip[4];
    // OpenGL stores matrices by column, so row r of column c is at m[4 * c + r]. The point's w is
    // taken as 1.
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    for (int r = 0; r < 4; ++r)
        clip[r] = pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
    // The perspective divide needs a nonzero clip w, so the point must not lie in the plane of the
    // eye.
    for (int r = 0; r < 3; ++r) ndc[r] = static_cast<float>(clip[r] / clip[3]);
}

TEST_F(CameraGl, DefaultCameraLooksAlongPlusZFromMinusD) {
    Camera c = defaultCamera(5.0f);
    EXPECT_EQ(c.eye[2], -5.0f);
    EXPECT_EQ(c.up[1], 1.0f);
    EXPECT_EQ(c.nearPlane, 0.1f);
    EXPECT_EQ(c.farPlane, 1000.0f);
    EXPECT_EQ(c.fovY, 90.0f);
    applyCamera(c);

    const float origin[3] = {0, 0, 0};
    float eyeSpace[3];
    transformPoint(origin, eyeSpace);
    EXPECT_NEAR(eyeSpace[0], 0.0f, 1e-6);
    EXPECT_NEAR(eyeSpace[1], 0.0f, 1e-6);
    EXPECT_NEAR(eyeSpace[2], -5.0f, 1e-6);  // five units in front of the eye

    // Looking along +z with +y up, world +x appears on the left.
    const float right[3] = {1, 0, 0};
    float ndc[3];
    project(right, ndc);
    EXPECT_LT(ndc[0], 0.0f);
    // 90 degrees vertical field: a point at height 5 at distance 5 is on the top edge.
    const float top[3] = {0, 5, 0};
    project(top, ndc);
    EXPECT_NEAR(ndc[1], 1.0f, 1e-5);
    // Aspect 16:9: the side edge is 5 * 16/9 away.
    const float side[3] = {-5.0f * 16.0f / 9.0f, 0, 0};
    project(side, ndc);
    EXPECT_NEAR(ndc[0], 1.0f, 1e-5);

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Later matrix calls act on the current mode, so applyCamera has to leave modelview selected.
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(CameraGl, ShiftMovesTheImageAndRollTurnsTheView) {
    Camera c = defaultCamera(5.0f);
    c.shiftX = 0.5f;
    c.shiftY = -0.25f;
    applyCamera(c);
    const float origin[3] = {0, 0, 0};
    float ndc[3];
    project(origin, ndc);
    // The unshifted origin projects to the centre, so its position now is the shift itself, in
    // normalised device units.
    EXPECT_NEAR(ndc[0], 0.5f, 1e-6);
    EXPECT_NEAR(ndc[1], -0.25f, 1e-6);

    c = defaultCamera(5.0f);
    c.roll = 90.0f;
    applyCamera(c);
    // World +y (eye +y) turned by 90 degrees about the view axis: eye -x,
    // and the aspect scales it as a horizontal distance.
    const float up[3] = {0, 2.5f, 0};
    project(up, ndc);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-5);
    // Height 2.5 at distance 5 is half of the upper half-picture. Turned sideways, it is divided
    // by 16/9: -0.5 * 9 / 16 = -0.28125.
    EXPECT_NEAR(ndc[0], -0.5f * 9.0f / 16.0f, 1e-5);
}

TEST_F(CameraGl, ViewportAndTextureMatrixReset) {
    setMonitorAspect(0);  // 4:3 monitor: the picture is letterboxed
    glMatrixMode(GL_TEXTURE);
    // Spoils the texture matrix on purpose, so that the identity read back below can only come
    // from applyCamera.
    glScalef(3, 3, 3);
    applyCamera(defaultCamera(1.0f));
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    Viewport expected = letterboxViewport(screenWidth, screenHeight, pictureHeightFraction);
    EXPECT_EQ(viewport[1], expected.y);
    EXPECT_EQ(viewport[3], expected.height);
    float texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_EQ(texture[0], 1.0f);
    // The projection's aspect stays 16:9 whatever the monitor.
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // In a perspective matrix element 5 is the focal factor and element 0 is the same factor
    // divided by the aspect, so their ratio is the aspect.
    EXPECT_NEAR(projection[5] / projection[0], 16.0f / 9.0f, 1e-5);
}

TEST_F(CameraGl, TextureMatrixOperationsPickTheUnit) {
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_PROJECTION);

    struct Case {
        int unit, glUnit;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // Starts each case from identity matrices; unit 0 is used by three cases, and their scales
        // would otherwise multiply.
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
        // Projection is neither the mode the helpers work in nor the usual modelview, so finding
        // it afterwards shows that they restored the caller's mode.
        glMatrixMode(GL_PROJECTION);
        scaleTextureMatrix(c.unit, 2.0f, 3.0f, 4.0f);
        translateTextureMatrix(c.unit, 1.0f, 0.0f, 0.0f);

        GLint mode = 0, active = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        EXPECT_EQ(mode, GL_PROJECTION) << c.unit;
        EXPECT_EQ(active, GL_TEXTURE0_ARB) << c.unit;
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            float m[16];
            // This query reads the matrix of the active unit, hence the switch of unit before it.
            glGetFloatv(GL_TEXTURE_MATRIX, m);
            bool touched = unit == c.glUnit;
            EXPECT_EQ(m[0], touched ? 2.0f : 1.0f) << c.unit << " on " << unit;
            EXPECT_EQ(m[5], touched ? 3.0f : 1.0f) << c.unit << " on " << unit;
            // Scale then translate: the translation is scaled.
            EXPECT_EQ(m[12], touched ? 2.0f : 0.0f) << c.unit << " on " << unit;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace
