// RenderFlags turned into GL state, and the frame reset's clear.
#include "render/render_state.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "gl/render_target.h"
#include "test_support.h"

namespace {

// Feeds flag combinations to the raster and sampling setters and reads the resulting GL state
// back, then checks unit binding, the frame reset's clear and the push/pop bracket. The table
// tests apply their rows one after another without resetting between them, so a setter must also
// undo what the previous row switched on. SetUp only opens the context and resets nothing, so
// tests establish the state they depend on and tidy up what could affect later ones.
struct RenderState : testing::Test {
    void SetUp() override { ASSERT_TRUE(openTestGl()); }
};

// Rows with two blend bits pin down which one wins. The alpha test belongs to the plain alpha
// blend and not to its bit: RF_BLEND_ADD | RF_BLEND_ALPHA leaves it off. Blended rows expect
// GL_LEQUAL, which lets a further pass over the same geometry pass at equal depth, where the
// opaque GL_LESS would reject it.
TEST_F(RenderState, RasterStateBlendTable) {
    struct Case {
        RenderFlags flags;
        bool blend;
        GLint source, destination;
        bool alphaTest;
        GLint depthFunc;
    } cases[] = {
        {0, false, -1, -1, false, GL_LESS},
        {RF_BLEND_ADD, true, GL_ONE, GL_ONE, false, GL_LEQUAL},
        {RF_BLEND_ADD | RF_BLEND_ALPHA, true, GL_ONE, GL_ONE, false, GL_LEQUAL},
        {RF_BLEND_MUL_INV, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, false, GL_LEQUAL},
        {RF_BLEND_MUL | RF_BLEND_INVERT, true, GL_ONE_MINUS_DST_COLOR, GL_ZERO, false, GL_LEQUAL},
        {RF_BLEND_MUL, true, GL_ZERO, GL_SRC_COLOR, false, GL_LEQUAL},
        {RF_BLEND_ALPHA, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true, GL_LEQUAL},
        {RF_BLEND_ALPHA_INV, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, false, GL_LEQUAL},
        {RF_BLEND_INV_DST_ALPHA | RF_BLEND_DST_ALPHA, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false, GL_LEQUAL},
        {RF_BLEND_DST_ALPHA, true, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, false, GL_LEQUAL},
        {RF_BLEND_SCREEN, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR, false, GL_LEQUAL},
        {RF_BLEND_EXCLUSION, true, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, false, GL_LEQUAL},
        {RF_CLAMP | RF_NEAREST | RF_TRILINEAR, false, -1, -1, false, GL_LESS},  // texture bits change nothing here
    };
    for (const Case& c : cases) {
        setRasterState(c.flags);
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend) << std::hex << c.flags;
        // Factors mean nothing while blending is off, so rows without it carry -1 and are not
        // compared.
        if (c.blend) {
            EXPECT_EQ(glInteger(GL_BLEND_SRC), c.source) << std::hex << c.flags;
            EXPECT_EQ(glInteger(GL_BLEND_DST), c.destination) << std::hex << c.flags;
        }
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST), c.alphaTest) << std::hex << c.flags;
        EXPECT_EQ(glInteger(GL_DEPTH_FUNC), c.depthFunc) << std::hex << c.flags;
        EXPECT_EQ(glInteger(GL_SHADE_MODEL), GL_SMOOTH);
    }
}

// RF_NO_CULL wins over RF_CULL_FRONT, and RF_NO_DEPTH_TEST is expected to clear the write mask as
// well as the test.
TEST_F(RenderState, RasterStateCullAndDepth) {
    struct Case {
        RenderFlags flags;
        bool cull;
        GLint cullFace;
        bool depthTest, depthWrite;
    } cases[] = {
        {0, true, GL_BACK, true, true},
        {RF_CULL_FRONT, true, GL_FRONT, true, true},
        {RF_NO_CULL | RF_CULL_FRONT, false, -1, true, true},
        {RF_NO_DEPTH_WRITE, true, GL_BACK, true, false},
        {RF_NO_DEPTH_TEST, true, GL_BACK, false, false},
    };
    for (const Case& c : cases) {
        setRasterState(c.flags);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull) << std::hex << c.flags;
        if (c.cull) {
            EXPECT_EQ(glInteger(GL_CULL_FACE_MODE), c.cullFace);
        }
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), c.depthTest) << std::hex << c.flags;
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(mask == GL_TRUE, c.depthWrite) << std::hex << c.flags;
    }
    // Starts from a disabled stencil test so that finding it enabled can only come from the flag.
    // As setRasterState(0) does not switch it off again, the test has to do so at the end.
    glDisable(GL_STENCIL_TEST);
    setRasterState(RF_STENCIL_DECR);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(glInteger(GL_STENCIL_FAIL), GL_KEEP);
    EXPECT_EQ(glInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    setRasterState(0);  // without the bit the stencil test is left alone
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    glDisable(GL_STENCIL_TEST);
}

// RF_NO_MIPMAP overrides RF_TRILINEAR, because blending between levels needs mipmaps. Coordinate
// generation is picked in the order sphere, object linear, eye linear, reflection. Reflection
// alone also generates R, since its result is a three-component vector.
TEST_F(RenderState, TextureSamplingTable) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // Filters and wrap modes are stored in the bound texture, so a scratch one is bound to keep
    // the rows from altering another test's texture. It needs no image for its parameters to be
    // set and read.
    glBindTexture(GL_TEXTURE_2D, name);
    struct Case {
        RenderFlags flags;
        GLint minFilter, magFilter, wrap;
        bool genS, genR;
        GLint genMode;
    } cases[] = {
        {0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, false, false, 0},
        {RF_NEAREST | RF_NO_MIPMAP | RF_TRILINEAR, GL_NEAREST, GL_NEAREST, GL_REPEAT, false, false, 0},
        {RF_NEAREST | RF_TRILINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, false, false, 0},
        {RF_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, false, false, 0},
        {RF_NO_MIPMAP | RF_TRILINEAR | RF_CLAMP, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, false, false, 0},
        {RF_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, false, false, 0},
        {RF_SPHERE_MAP | RF_OBJECT_LINEAR | RF_REFLECTION_MAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true,
         false, GL_SPHERE_MAP},
        {RF_OBJECT_LINEAR | RF_EYE_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true, false,
         GL_OBJECT_LINEAR},
        {RF_EYE_LINEAR | RF_REFLECTION_MAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true, false,
         GL_EYE_LINEAR},
        {RF_REFLECTION_MAP, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, true, true, GL_REFLECTION_MAP},
        {RF_BLEND_ADD | RF_NO_DEPTH_TEST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, false, false, 0},
    };
    for (const Case& c : cases) {
        setTextureSampling(c.flags);
        EXPECT_EQ(glTexParameter(GL_TEXTURE_MIN_FILTER), c.minFilter) << std::hex << c.flags;
        EXPECT_EQ(glTexParameter(GL_TEXTURE_MAG_FILTER), c.magFilter) << std::hex << c.flags;
        EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_S), c.wrap) << std::hex << c.flags;
        EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_T), c.wrap) << std::hex << c.flags;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), c.genS) << std::hex << c.flags;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), c.genS) << std::hex << c.flags;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_R), c.genR) << std::hex << c.flags;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
        if (c.genS) {
            GLint mode = 0;
            glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
            EXPECT_EQ(mode, c.genMode) << std::hex << c.flags;
        }
    }
    // Coordinate generation is state of the texture unit, not of the texture, so deleting the
    // texture would leave it on.
    setTextureSampling(0);
    glDeleteTextures(1, &name);
}

// Unit 9 is out of range and must land on unit 0 for both the server and client selectors, while
// unit 3 is accepted as given.
TEST_F(RenderState, BindTextureUnitFallsBackToUnitZero) {
    GLuint name = 0;
    glGenTextures(1, &name);
    bindTextureUnit(name, 9, GL_TEXTURE_2D, RF_CLAMP | RF_NO_MIPMAP);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(glInteger(GL_CLIENT_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    bindTextureUnit(name, 3, GL_TEXTURE_2D, 0);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE3_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    disableTextureUnits();
    // Checked before the loop, which changes the active unit itself.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteTextures(1, &name);
}

TEST_F(RenderState, FrameResetClearsTheBarsAndColoursThePicture) {
    // 640 x 360 at 4:3: the picture area is rows 45 to 314.
    ASSERT_TRUE(setMonitorAspect(0));
    // Called after each change of aspect, here and at the end, so that the window target matches
    // the new picture area.
    createWindowTarget();
    const Color darkRed = {0.2f, 0.0f, 0.0f, 1.0f};
    // The picture takes 360 x 0.75 = 270 rows, leaving 45 for each bar. Rows 10 and 350 therefore
    // fall in the bars and row 180 in the picture, where red 0.2 reads as 51.
    resetFrameState(&darkRed);
    Pixel bar = readPixel(320, 10);
    Pixel picture = readPixel(320, 180);
    Pixel topBar = readPixel(320, 350);
    EXPECT_EQ(bar.r, 0);
    EXPECT_EQ(topBar.r, 0);
    EXPECT_NEAR(picture.r, 51, 1);
    EXPECT_EQ(picture.g, 0);
    // The reset leaves GL_LEQUAL, not the GL_LESS that setRasterState(0) selects.
    EXPECT_EQ(glInteger(GL_DEPTH_FUNC), GL_LEQUAL);

    resetFrameState(&defaultClearColor);  // clears to black only
    EXPECT_EQ(readPixel(320, 180).r, 0);

    // Paints the picture red again after the black clear; otherwise a null colour that clears
    // nothing could not be told from one that clears to black.
    resetFrameState(&darkRed);
    resetFrameState(nullptr);  // clears nothing
    EXPECT_NEAR(readPixel(320, 180).r, 51, 1);
    // The aspect is global state, so it is set back for the tests that follow.
    setMonitorAspect(2);
    createWindowTarget();
}

// Changes one enable and one matrix inside the bracket, from a known identity and fog off, so both
// kinds of state must be saved for the test to pass.
TEST_F(RenderState, PushAndPopRestoreMatricesAndEnables) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_FOG);
    pushRenderState();
    glEnable(GL_FOG);
    glTranslatef(1, 2, 3);
    popRenderState();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // Element 12 is the x translation in column-major order; it would read 1 had the matrix not
    // been restored.
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
}

}  // namespace
