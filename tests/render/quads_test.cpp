// Texture binders, their combiner recipes and the overlay quads, checked by
// querying GL state and reading pixels back.
#include "render/quads.h"

#include <gtest/gtest.h>

#include <array>

#include "../resources/texture_fixture.h"
#include "core/settings.h"
#include "test_support.h"

namespace {

// Reads the environment of whichever unit is active, so callers must select the unit first. The
// helpers below end on unit 0, which makes that the default.
GLint env(GLenum name) {
    GLint v = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &v);
    return v;
}

// Also reads the active unit. GL stores the matrix by columns, so m[0] scales s, m[5] scales t and
// m[10] scales r.
std::array<float, 16> textureMatrix() {
    std::array<float, 16> m;
    glGetFloatv(GL_TEXTURE_MATRIX, m.data());
    return m;
}

// Takes window pixels, with y counted upwards from the bottom. All four channels are compared
// without aborting, so one run reports every channel that is off.
void expectPixel(int x, int y, std::array<int, 4> rgba, int tolerance, const char* what) {
    Pixel p = readPixel(x, y);
    EXPECT_NEAR(p.r, rgba[0], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.g, rgba[1], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.b, rgba[2], tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.a, rgba[3], tolerance) << what << " at " << x << "," << y;
}

// Dirties the units on purpose: a binder that forgets to switch off the units it does not use is
// only caught if they were on beforehand.
void enableUnits(int count) {
    for (int unit = 0; unit < count; ++unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glEnable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Ends on unit 0 whatever was active before. A test that needs another unit selected afterwards
// must select it again.
bool unitEnabled(int unit) {
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    bool on = glIsEnabled(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    return on;
}

// Each test starts from a reset pass state and an empty message capture. The white texture is made
// only when none exists yet, because the sprite recipe test reads its name directly.
struct Quads : testing::Test {
    Viewport picture;
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
        resetPassState(nullptr);
        if (!whiteTexture) whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP);
        picture = letterboxViewport(screenWidth, screenHeight, pictureHeightFraction);
    }
    void clearWindow(float r, float g, float b, float a) {
        // The clear covers the bars as well as the picture area, and the viewport is left on the
        // whole window. The bar checks therefore show that a quad confined itself to the picture.
        glViewport(0, 0, screenWidth, screenHeight);
        glClearColor(r, g, b, a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Window pixel of a point of the picture area given in -1..1.
    int px(float x) const { return picture.x + static_cast<int>((x * 0.5f + 0.5f) * (picture.width - 1)); }
    // The factor height - 1 keeps y = 1 on the last row inside the picture. With a height of 480,
    // -1 gives row 0, 0 gives 239 (239.5 truncated) and 1 gives 479, each added to picture.y.
    int py(float y) const { return picture.y + static_cast<int>((y * 0.5f + 0.5f) * (picture.height - 1)); }
};

// Built on first use and shared by the tests. Filter and wrap modes live in the texture object, so
// what one test sets is still there in the next: the binders must set them on each bind for the
// wrap checks to hold.
Texture* pictureTexture() {
    static Texture* t = nullptr;
    if (!t) {
        auto red = [](int, int) { return std::array<unsigned char, 3>{200, 30, 30}; };
        std::string path = writeTestJpeg("red640.jpg", 640, 480, red);
        t = createTexture(path.c_str(), nullptr, RF_NO_MIPMAP);
    }
    return t;
}

TEST_F(Quads, BindTextureScalesTheMatrixToThePicture) {
    Texture* t = pictureTexture();
    enableUnits(4);
    bindTexture(t, RF_CLAMP);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(unitEnabled(0));
    for (int unit = 1; unit < 4; ++unit) EXPECT_FALSE(unitEnabled(unit)) << unit;
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(t->glName));
    EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    float color[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
    // Components within 0..1 can only sum to 4 when each of them is 1, so this one comparison
    // proves a white environment colour.
    EXPECT_EQ(color[0] + color[1] + color[2] + color[3], 4.0f);
    EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);    // the caller's flags
    EXPECT_EQ(glTexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);       // the texture's own RF_NO_MIPMAP
    auto m = textureMatrix();
    // The 640 x 480 picture occupies part of a 1024 x 512 texture: 640 / 1024 = 0.625 and 480 /
    // 512 = 0.9375. The matrix lets callers keep using 0..1 for the picture alone.
    EXPECT_EQ(m[0], 0.625f);
    EXPECT_EQ(m[5], 0.9375f);
    EXPECT_EQ(m[10], 1.0f);

    bindTexture(nullptr, 0);
    EXPECT_EQ(lastMessage(), "error: NULL texture");
}

TEST_F(Quads, TexturedQuadShowsExactlyThePictureAndNoBorder) {
    clearWindow(0, 0, 0, 0);
    drawTexturedQuad(pictureTexture(), 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0);
    // The points at 0.99 lie close to the picture's rim, where a wrong texture matrix would bring
    // in texels from outside the 640 x 480 part. The tolerance of 4 absorbs JPEG rounding.
    for (float x : {-0.99f, 0.0f, 0.99f})
        for (float y : {-0.99f, 0.0f, 0.99f}) expectPixel(px(x), py(y), {200, 30, 30, 255}, 4, "picture");
    expectPixel(px(0), picture.y - 1, {0, 0, 0, 0}, 0, "bar below");

    // Brightness scales, the offset moves after scaling: half size at the right.
    clearWindow(0, 0, 0, 0);
    // The quad covers x from 0 to 1 and y from -0.5 to 0.5, so x = -0.5 stays clear. Brightness
    // 0.5 also halves alpha: 200, 30, 30, 255 become 100, 15, 15 and about 128.
    drawTexturedQuad(pictureTexture(), 0.5f, 0.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0);
    expectPixel(px(0.5f), py(0), {100, 15, 15, 128}, 3, "moved quad");
    expectPixel(px(-0.5f), py(0), {0, 0, 0, 0}, 0, "left of the moved quad");
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(Quads, FlareSpreadsTheClampedEdgeOverItsBorder) {
    // A power-of-two picture: green inside a blue frame (wide enough that
    // JPEG's colour subsampling keeps the edge texels blue).
    auto framed = [](int x, int y) {
        // Leaves a green square of 8 x 8 texels, 4 to 11 in each direction. At 16 x 16 the picture
        // fills its texture, so clamping repeats real blue edge texels instead of padding.
        bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
        return std::array<unsigned char, 3>{0, static_cast<unsigned char>(edge ? 0 : 200),
                                            static_cast<unsigned char>(edge ? 200 : 0)};
    };
    std::string path = writeTestJpeg("framed16.jpg", 16, 16, framed);
    Texture* t = createTexture(path.c_str(), nullptr, RF_NO_MIPMAP);
    clearWindow(0, 0, 0, 0);
    // Scaled by 1/1.5 the flare's polygon covers the picture area exactly;
    // its outer fifth on each side shows the clamped edge texels.
    drawFlare(t, 1.0f, 1.0f / 1.5f, 1.0f / 1.5f, 1.0f, RF_NEAREST | RF_BLEND_ADD);
    // Adding onto a window cleared to zero leaves the texture's own colour, so the expected values
    // need no blend arithmetic.
    expectPixel(px(0), py(0), {0, 200, 0, 255}, 12, "centre");
    expectPixel(px(-0.95f), py(0), {0, 0, 200, 255}, 12, "left border");
    expectPixel(px(0.95f), py(0.95f), {0, 0, 200, 255}, 12, "top-right border");
}

// The combine functions expected on each unit, the same for RGB and alpha. With primaryOnUnit1
// false, the third source of unit 1 is simply not checked.
struct CombineCase {
    RenderFlags combine;
    GLint unit0, unit1;
    bool primaryOnUnit1;
};

TEST_F(Quads, TwoTextureCombinerRecipes) {
    Texture* a = createSolidTexture(2, 2, 200, 100, 50, 255, RF_NO_MIPMAP);
    // A fills its texture while B needs a scaled matrix, so 1.0 on unit 0 and 0.625 on unit 1 show
    // that each unit gets the matrix of its own texture.
    Texture* b = pictureTexture();
    const CombineCase cases[] = {
        {0, GL_MODULATE, GL_REPLACE, false},
        {RF_BLEND_ADD, GL_MODULATE, GL_ADD, false},
        {RF_BLEND_MUL, GL_MODULATE, GL_MODULATE, false},
        {RF_COMBINE_ADD_SIGNED, GL_MODULATE, GL_ADD_SIGNED_ARB, false},
        {RF_BLEND_ALPHA, GL_REPLACE, GL_INTERPOLATE_ARB, true},
        {RF_BLEND_ADD | RF_BLEND_ALPHA, GL_REPLACE, GL_ADD, false},  // the first listed bit picks unit 1
        {RF_BLEND_MUL | RF_COMBINE_ADD_SIGNED, GL_MODULATE, GL_MODULATE, false},
    };
    for (const CombineCase& c : cases) {
        // The combiner state of the previous case is still in place here, so each recipe has to
        // overwrite everything that it relies on.
        enableUnits(4);
        // The two textures get different flags: clamping on unit 0 and repeating on unit 1 prove
        // that the flags were not swapped or shared.
        bindTwoTextures(a, RF_CLAMP, b, 0, c.combine);
        EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
        EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_FALSE(unitEnabled(2));
        EXPECT_FALSE(unitEnabled(3));

        // Unit 0: A with its flags.
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(a->glName));
        EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB);
        EXPECT_EQ(env(GL_COMBINE_RGB_ARB), c.unit0) << std::hex << c.combine;
        EXPECT_EQ(env(GL_COMBINE_ALPHA_ARB), c.unit0) << std::hex << c.combine;
        EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), GL_TEXTURE);
        EXPECT_EQ(env(GL_OPERAND0_ALPHA_ARB), GL_SRC_ALPHA);
        if (c.unit0 == GL_MODULATE) {
            EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), GL_PRIMARY_COLOR_ARB);
            EXPECT_EQ(env(GL_SOURCE1_ALPHA_ARB), GL_PRIMARY_COLOR_ARB);
        }
        EXPECT_EQ(textureMatrix()[0], 1.0f);

        // Unit 1: B over the previous result.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(b->glName));
        EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(env(GL_COMBINE_RGB_ARB), c.unit1) << std::hex << c.combine;
        EXPECT_EQ(env(GL_COMBINE_ALPHA_ARB), c.unit1) << std::hex << c.combine;
        // GL_REPLACE reads source 0 only, so that must be the texture itself. The other functions
        // take unit 0's result as source 0 and B as source 1.
        EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), c.unit1 == GL_REPLACE ? GL_TEXTURE : GL_PREVIOUS_ARB);
        EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), GL_TEXTURE);
        EXPECT_EQ(env(GL_SOURCE1_ALPHA_ARB), GL_TEXTURE);
        EXPECT_EQ(env(GL_OPERAND1_RGB_ARB), GL_SRC_COLOR);
        EXPECT_EQ(env(GL_OPERAND1_ALPHA_ARB), GL_SRC_ALPHA);
        // Interpolation computes source0 x source2 + source1 x (1 - source2). The primary alpha is
        // therefore A's share, and B gets the rest, which is why unit 0 passes A through without
        // the primary colour.
        if (c.primaryOnUnit1) {
            EXPECT_EQ(env(GL_SOURCE2_RGB_ARB), GL_PRIMARY_COLOR_ARB);
            EXPECT_EQ(env(GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA);
            EXPECT_EQ(env(GL_SOURCE2_ALPHA_ARB), GL_PRIMARY_COLOR_ARB);
        }
        EXPECT_EQ(textureMatrix()[0], 0.625f);
        // Needed after the last case too: otherwise the call below and later tests would begin
        // with unit 1 active.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    bindTwoTextures(a, 0, nullptr, 0, 0);
    EXPECT_EQ(lastMessage(), "error: NULL texture");
}

TEST_F(Quads, TwoTexturePixels) {
    Texture* a = createSolidTexture(2, 2, 200, 100, 50, 255, RF_NO_MIPMAP);
    Texture* b = createSolidTexture(2, 2, 128, 255, 64, 255, RF_NO_MIPMAP);
    // Multiplying gives red 200 x 128/255 x 0.5 = 50. Adding gives red 200 x 0.5 + 128 = 228,
    // while green 100 + 255 saturates at 255. Interpolating gives red (200 + 128) / 2 = 164; the
    // primary's RGB plays no part there.
    struct Case {
        RenderFlags combine;
        std::array<int, 4> expected;
        const char* what;
    } cases[] = {
        {0, {128, 255, 64, 255}, "B alone"},
        {RF_BLEND_MUL, {50, 100, 6, 128}, "B times A times primary (0.5, 1, 0.5, 0.5)"},
        {RF_BLEND_ADD, {228, 255, 89, 255}, "A times primary plus B"},
        {RF_BLEND_ALPHA, {164, 178, 57, 255}, "A x 0.5 + B x 0.5 by the primary alpha"},
    };
    for (const Case& c : cases) {
        clearWindow(0, 0, 0, 0);
        pushRenderState();
        // Flag 0 writes the combiner output unblended. For the multiply case red must read 50 with
        // alpha 128, not 25 as it would after weighting by that alpha.
        beginOverlay(0);
        bindTwoTextures(a, 0, b, 0, c.combine);
        glColor4f(0.5f, 1.0f, 0.5f, 0.5f);
        drawFullscreenQuad();
        popRenderState();
        expectPixel(px(0), py(0), c.expected, 3, c.what);
    }
}

// Units 0 and 1 sample the same sheet, and the primary alpha mixes the two samples. Unit 2 then
// tints RGB by the primary colour but passes alpha on, since the primary alpha is already spent as
// the mixing weight. A fixed-function unit combines only while texturing is enabled on it, hence
// the white texture there.
TEST_F(Quads, SpriteCrossFadeRecipe) {
    Texture* t = createSolidTexture(4, 4, 10, 20, 30, 40, RF_NO_MIPMAP);
    enableUnits(4);
    bindSpriteTextures(t, RF_CLAMP);
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
    EXPECT_FALSE(unitEnabled(3));
    // A source of -1 means that the combine function does not use that argument, so its leftover
    // value is not checked.
    struct UnitCase {
        int unit;
        GLuint texture;
        GLint rgb, alpha, source0, source1, source2;
    } cases[] = {
        {0, t->glName, GL_REPLACE, GL_REPLACE, GL_TEXTURE, -1, -1},
        {1, t->glName, GL_INTERPOLATE_ARB, GL_INTERPOLATE_ARB, GL_PREVIOUS_ARB, GL_TEXTURE, GL_PRIMARY_COLOR_ARB},
        {2, whiteTexture->glName, GL_MODULATE, GL_REPLACE, GL_PREVIOUS_ARB, GL_PRIMARY_COLOR_ARB, -1},
    };
    for (const UnitCase& c : cases) {
        glActiveTextureARB(GL_TEXTURE0_ARB + c.unit);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << c.unit;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D)) << c.unit;
        EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(c.texture)) << c.unit;
        EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_COMBINE_ARB) << c.unit;
        EXPECT_EQ(env(GL_COMBINE_RGB_ARB), c.rgb) << c.unit;
        EXPECT_EQ(env(GL_COMBINE_ALPHA_ARB), c.alpha) << c.unit;
        EXPECT_EQ(env(GL_SOURCE0_RGB_ARB), c.source0) << c.unit;
        EXPECT_EQ(env(GL_SOURCE0_ALPHA_ARB), c.source0) << c.unit;
        if (c.source1 >= 0) {
            EXPECT_EQ(env(GL_SOURCE1_RGB_ARB), c.source1) << c.unit;
        }
        if (c.source2 >= 0) {
            EXPECT_EQ(env(GL_SOURCE2_RGB_ARB), c.source2) << c.unit;
            EXPECT_EQ(env(GL_OPERAND2_RGB_ARB), GL_SRC_ALPHA) << c.unit;
        }
        EXPECT_EQ(textureMatrix()[0], 1.0f) << c.unit;  // sheets address their cells directly
        // Only the two units holding the sheet are checked for the caller's clamp flag.
        if (c.unit < 2) {
            EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE) << c.unit;
        }
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

struct OverlayCase {
    RenderFlags flags;
    std::array<int, 4> expected;  // over a window cleared to (0, 0, 255, 255)
    const char* what;
};

TEST_F(Quads, TargetOverlayFadesColourOrAlpha) {
    RenderTarget* target = createRenderTarget(64, 64, RF_NO_MIPMAP);
    // The clear fills the target without drawing anything. The pop must come before the overlay is
    // drawn, so that the target is sampled while the window is written.
    pushRenderTarget(target);
    glClearColor(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    popRenderTarget();

    // At fade 0.5 the target contributes 100, 50, 25. Blending adds half the window's blue, 25 +
    // 127.5 = 153, and alpha becomes 0.5 x 0.5 + 1 x 0.5 = 0.75, or 191. Adding saturates blue and
    // alpha at 255.
    const OverlayCase cases[] = {
        {0, {100, 50, 25, 128}, "copy at half brightness and half alpha"},
        {RF_BLEND_ALPHA, {100, 50, 153, 191}, "full colour at alpha 0.5 blended"},
        {RF_BLEND_ADD, {100, 50, 255, 255}, "half the target added"},
    };
    for (const OverlayCase& c : cases) {
        clearWindow(0, 0, 1, 1);
        drawTargetOverlay(target, 0.5f, c.flags);
        expectPixel(px(0), py(0), c.expected, 2, c.what);
        expectPixel(px(0), picture.y - 1, {0, 0, 255, 255}, 0, "the bar stays");
        // Filter modes belong to the texture object, so binding it again is enough to see what the
        // overlay set.
        glBindTexture(GL_TEXTURE_2D, target->colorTexture);
        EXPECT_EQ(glTexParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST) << c.what;
        EXPECT_EQ(glTexParameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST) << c.what;
    }
    // Bracketed: no blending, no texturing left behind.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
}

TEST_F(Quads, BindTargetTextureOnTheNamedUnit) {
    RenderTarget* target = createRenderTarget(32, 32, RF_NO_MIPMAP);
    bindTargetTexture(target, GL_TEXTURE1_ARB, 0x422);
    // Unlike bindTexture, this binder leaves the named unit active. The queries below depend on
    // that, and the test itself has to switch the unit off and return to unit 0.
    EXPECT_EQ(glInteger(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(target->colorTexture));
    EXPECT_EQ(env(GL_TEXTURE_ENV_MODE), GL_MODULATE);
    EXPECT_EQ(glTexParameter(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(glTexParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(glInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST_F(Quads, ColorQuadFillsThePictureArea) {
    clearWindow(0, 0, 0, 0);
    enableUnits(2);
    // A clear colour unlike the quad's makes the restore visible: green must read 0.25 afterwards,
    // not the quad's 0.4.
    glClearColor(0.5f, 0.25f, 0.125f, 1.0f);
    drawColorQuad(Color{0.2f, 0.4f, 0.6f, 1.0f}, 0);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the scissor is put back";
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_EQ(clearColour[1], 0.25f) << "the clear colour is put back";
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    expectPixel(px(-0.99f), py(0.99f), {51, 102, 153, 255}, 1, "colour");
    expectPixel(px(0.99f), py(-0.99f), {51, 102, 153, 255}, 1, "colour");
    expectPixel(px(0), picture.y - 1, {0, 0, 0, 0}, 0, "bar");
    // Each channel gains 0.2 x 255 = 51, so 51, 102, 153 become 102, 153, 204. The added alpha is
    // 0, which leaves 255 in place.
    drawColorQuad(Color{0.2f, 0.2f, 0.2f, 0.0f}, RF_BLEND_ADD);
    expectPixel(px(0), py(0), {102, 153, 204, 255}, 1, "added");
    EXPECT_TRUE(unitEnabled(0)) << "texturing is restored after the bracket";
    // The units enabled above come back on after the quad, so they are switched off here to keep
    // them from leaking into later tests.
    disableTextureUnits();
}

}  // namespace
