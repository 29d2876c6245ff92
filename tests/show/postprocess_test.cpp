// The post-processing chain on llvmpipe: the blur, the "video" and "distort1"
// filters, and postProcessFrame from known target contents to the window.
#include "show/postprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "show/bench_floor.h"
#include "test_support.h"

namespace {

constexpr int W = 640, H = 360;

using Pixels = std::vector<unsigned char>;  // RGBA rows, bottom row first

Pixels solid(int w, int h, int r, int g, int b, int a = 255) {
    Pixels p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = static_cast<unsigned char>(r);
        p[i + 1] = static_cast<unsigned char>(g);
        p[i + 2] = static_cast<unsigned char>(b);
        p[i + 3] = static_cast<unsigned char>(a);
    }
    return p;
}

// A busy picture: stripes, a ramp and a bright square, so that shifts and
// filters show.
Pixels busy(int w, int h) {
    Pixels p(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* q = &p[(static_cast<size_t>(y) * w + x) * 4];
            bool square = x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2;
            q[0] = static_cast<unsigned char>(square ? 250 : (x * 255) / w);
            q[1] = static_cast<unsigned char>(square ? 240 : ((x / 8) % 2) * 180);
            q[2] = static_cast<unsigned char>(square ? 230 : (y * 255) / h);
            q[3] = 255;
        }
    return p;
}

void upload(const RenderTarget* target, const Pixels& p) {
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
}

Pixels download(const RenderTarget* target) {
    Pixels p(static_cast<size_t>(target->width) * target->height * 4);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

// The half-size level of a target's colour texture, where the blur leaves
// the glow.
Pixels downloadHalfLevel(const RenderTarget* target) {
    Pixels p(static_cast<size_t>(target->width / 2) * (target->height / 2) * 4);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

Pixels readWindow() {
    Pixels p(static_cast<size_t>(W) * H * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
}

const unsigned char* at(const Pixels& p, int w, int x, int y) { return &p[(static_cast<size_t>(y) * w + x) * 4]; }

int maxRgbDifference(const Pixels& a, const Pixels& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

double meanRgbDifference(const Pixels& a, const Pixels& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) sum += std::abs(a[i] - b[i]);
    return sum / (a.size() * 0.75);
}

struct Uniform {
    const char* name;
    float value;
};

// Draws source through a full-screen program into dest, the way the chain does.
void runFilter(ShaderProgram program, std::initializer_list<Uniform> uniforms, const RenderTarget* source,
               RenderTarget* dest) {
    pushRenderTarget(dest);
    resetPassState(nullptr);
    beginOverlay(RF_NO_DEPTH_TEST);
    glUseProgramObjectARB(program);
    glUniform1iARB(glGetUniformLocationARB(program, "texture"), 0);
    for (const Uniform& u : uniforms) glUniform1fARB(glGetUniformLocationARB(program, u.name), u.value);
    bindTextureUnit(source->colorTexture, 0, GL_TEXTURE_2D, RF_CLAMP | RF_NO_MIPMAP);
    drawFullscreenQuad();
    glUseProgramObjectARB(0);
    popRenderTarget();
}

FrameValues plainFrame(float e) {
    // Saturation 1 (F = 1), no channel shift, no zoom or shift, no
    // distortion, echo off (cos(8 pi t) = -1 at t = 0.125).
    return FrameValues{0.125f, e, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// The chain's targets at the frame's size, at half of it (the glow and the
// background scene) and at a quarter (the zoom blur).
std::vector<RenderTarget*> fullTargets() { return {mainTarget, compositeTarget, distortTarget}; }
std::vector<RenderTarget*> halfTargets() { return {backgroundTarget, glowTarget, glowScratchTarget}; }
std::vector<RenderTarget*> quarterTargets() { return {zoomTarget, zoomScratchTarget}; }

struct PostProcessTest : ::testing::Test {
    float savedFraction = 1.0f;

    static void SetUpTestSuite() {
        ASSERT_TRUE(openTestGl(W, H));
        if (!mainTarget) {
            createPostProcessTargets(W, H);
            buildShowPrograms();
        }
    }
    void SetUp() override {
        ASSERT_TRUE(openTestGl(W, H));
        savedFraction = pictureHeightFraction;
        pictureHeightFraction = 1.0f;  // the picture fills the window
        for (RenderTarget* t : fullTargets()) upload(t, solid(W, H, 0, 0, 0, 0));
        for (RenderTarget* t : halfTargets()) upload(t, solid(W / 2, H / 2, 0, 0, 0, 0));
        for (RenderTarget* t : quarterTargets()) upload(t, solid(W / 4, H / 4, 0, 0, 0, 0));
    }
    void TearDown() override { pictureHeightFraction = savedFraction; }
};

TEST_F(PostProcessTest, TargetsAreMadeAtFullAndHalfSize) {
    for (RenderTarget* t : fullTargets()) {
        EXPECT_EQ(t->width, W);
        EXPECT_EQ(t->height, H);
    }
    for (RenderTarget* t : halfTargets()) {
        EXPECT_EQ(t->width, W / 2);
        EXPECT_EQ(t->height, H / 2);
    }
    for (RenderTarget* t : quarterTargets()) {
        EXPECT_EQ(t->width, W / 4);
        EXPECT_EQ(t->height, H / 4);
    }
}

TEST_F(PostProcessTest, RemadeTargetsTakeTheNewSizeAndTheGlowStillBlurs) {
    // The live window is resized twice: the targets follow, and the blur,
    // which keeps framebuffers onto its scratch targets' half-size level,
    // works on the new ones as on the first.
    for (int size : {2, 1}) {
        int w = W / size, h = H / size;
        resizePostProcessTargets(w, h);
        for (RenderTarget* t : fullTargets()) {
            EXPECT_EQ(t->width, w);
            EXPECT_EQ(t->height, h);
        }
        for (RenderTarget* t : halfTargets()) {
            EXPECT_EQ(t->width, w / 2);
            EXPECT_EQ(t->height, h / 2);
        }
        for (RenderTarget* t : quarterTargets()) {
            EXPECT_EQ(t->width, w / 4);
            EXPECT_EQ(t->height, h / 4);
        }
        upload(glowTarget, solid(w / 2, h / 2, 200, 200, 200, 255));
        blurTarget(glowTarget, glowScratchTarget, 0.0f, 1.0f);
        EXPECT_LE(maxRgbDifference(downloadHalfLevel(glowTarget), solid(w / 4, h / 4, 200, 200, 200)), 1)
            << w << "x" << h;
        EXPECT_EQ(renderTargetDepth(), 0);
    }
}

TEST_F(PostProcessTest, BlurKeepsFlatPicturesFlatThenAppliesScaleAndBias) {
    // Each of the two passes scales and then adds the bias (255 x bias in bytes).
    struct Case {
        float bias, scale;
        int expected;  // for an input of 100
    } cases[] = {{0.0f, 1.0f, 100}, {0.0f, 0.5f, 25}, {0.2f, 1.0f, 202}, {0.1f, 0.5f, 63}};
    for (const Case& c : cases) {
        upload(glowTarget, solid(W / 2, H / 2, 100, 100, 100, 255));
        GLfloat projection[16], after[16];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -2, 2, 1, -1);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_MODELVIEW);

        blurTarget(glowTarget, glowScratchTarget, c.bias, c.scale);

        EXPECT_EQ(renderTargetDepth(), 0);
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], after[i]);
        Pixels out = downloadHalfLevel(glowTarget);
        EXPECT_LE(maxRgbDifference(out, solid(W / 4, H / 4, c.expected, c.expected, c.expected)), 1)
            << "bias " << c.bias << " scale " << c.scale;
    }
}

TEST_F(PostProcessTest, GlowBlurHasTheWideReachOfItsRadius) {
    // A one-texel bright line in the half-size glow target, across each pass
    // direction in turn: after the blur its profile in the target's
    // half-size level, where the glow is left, is a smooth bell with sigma
    // about two texels of that level (eight screen pixels), reaching three
    // texels each way and no further than seven, keeping its light (half
    // the line's, a level texel being two of the line's wide).
    const int w = W / 2, h = H / 2, levelWidth = w / 2, levelHeight = h / 2;
    struct Case {
        bool vertical;  // a vertical line is spread by the horizontal pass
        int line;       // its column (or row)
    } cases[] = {{true, 160}, {true, 161}, {false, 90}, {false, 77}};
    for (const Case& c : cases) {
        Pixels picture = solid(w, h, 0, 0, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((c.vertical ? x : y) == c.line) picture[(static_cast<size_t>(y) * w + x) * 4] = 255;
        upload(glowTarget, picture);

        blurTarget(glowTarget, glowScratchTarget, 0.0f, 1.0f);

        Pixels out = downloadHalfLevel(glowTarget);
        const int middle = c.line / 2;
        auto red = [&](int k) {
            int x = c.vertical ? middle + k : levelWidth / 2, y = c.vertical ? levelHeight / 2 : middle + k;
            return static_cast<double>(at(out, levelWidth, x, y)[0]);
        };
        double total = 0, first = 0, second = 0;
        for (int k = -12; k <= 12; ++k) {
            total += red(k);
            first += k * red(k);
            second += k * k * red(k);
        }
        // A column's centre in level texels is (line + 0.5) / 2 - 0.5; a row
        // is averaged with its neighbour into one level row, whose centre
        // it takes.
        const double expectedCentre = c.vertical ? (c.line + 0.5) / 2.0 - 0.5 - middle : 0.0;
        double centre = first / total, sigma = std::sqrt(second / total - centre * centre);
        std::string what = std::string(c.vertical ? "column " : "row ") + std::to_string(c.line);
        EXPECT_NEAR(total, 127.5, 8.0) << what;  // each of ~13 texels rounds by up to half a step
        EXPECT_NEAR(centre, expectedCentre, 0.3) << what;
        // Sigma two level texels in each pass, less the cut-off tails; the
        // nine-tap kernel before it gave about one.
        EXPECT_GT(sigma, 1.7) << what;
        EXPECT_LT(sigma, 2.3) << what;
        EXPECT_GT(red(3), 0) << what;
        EXPECT_GT(red(-3), 0) << what;
        for (int k = 8; k <= 12; ++k) {
            EXPECT_EQ(red(k), 0) << what << " at " << k;
            EXPECT_EQ(red(-k), 0) << what << " at " << -k;
        }
        // One bell: falling off from the middle on both sides, no dip.
        for (int k = 2; k <= 7; ++k) {
            EXPECT_LE(red(k), red(k - 1)) << what << " at " << k;
            EXPECT_LE(red(-k), red(-k + 1)) << what << " at " << -k;
        }
    }
}

TEST_F(PostProcessTest, ZoomSourceBlurIsANarrowBellAtQuarterSize) {
    // The zoom source's blur at quarter size: a flat picture stays flat, and
    // a one-texel line across each direction spreads into a bell of sigma
    // about 0.77 texels (three screen pixels) keeping its light, nothing
    // beyond two texels.
    const int w = W / 4, h = H / 4;
    upload(zoomTarget, solid(w, h, 100, 150, 200));
    softBlurTarget(zoomTarget, zoomScratchTarget);
    EXPECT_LE(maxRgbDifference(download(zoomTarget), solid(w, h, 100, 150, 200)), 1) << "flat";
    for (bool vertical : {true, false}) {
        const int line = vertical ? 81 : 45;
        Pixels picture = solid(w, h, 0, 0, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((vertical ? x : y) == line) picture[(static_cast<size_t>(y) * w + x) * 4] = 255;
        upload(zoomTarget, picture);
        softBlurTarget(zoomTarget, zoomScratchTarget);
        Pixels out = download(zoomTarget);
        auto red = [&](int k) {
            return static_cast<double>(vertical ? at(out, w, line + k, h / 2)[0] : at(out, w, w / 2, line + k)[0]);
        };
        double total = 0, first = 0, second = 0;
        for (int k = -8; k <= 8; ++k) {
            total += red(k);
            first += k * red(k);
            second += k * k * red(k);
        }
        const double centre = first / total, sigma = std::sqrt(second / total - centre * centre);
        const char* what = vertical ? "across" : "down";
        EXPECT_NEAR(total, 255.0, 5.0) << what;
        EXPECT_NEAR(centre, 0.0, 0.25) << what;
        EXPECT_NEAR(sigma, 0.77, 0.1) << what;
        for (int k = 3; k <= 8; ++k) EXPECT_EQ(red(k) + red(-k), 0) << what << " at " << k;
    }
}

TEST_F(PostProcessTest, VideoWithoutShiftAtFullSaturationReturnsItsInput) {
    Pixels input = busy(W, H);
    upload(mainTarget, input);
    // Shifted by nothing, and unshifted (the one read at the pixel).
    for (float shifting : {1.0f, 0.0f}) {
        runFilter(videoProgram,
                  {{"saturation", 1}, {"shifting", shifting}, {"t", 0}, {"rt", 0}, {"gt", 0}, {"bt", 0}, {"ro", 0},
                   {"go", 0}, {"bo", 0}},
                  mainTarget, distortTarget);
        EXPECT_EQ(maxRgbDifference(download(distortTarget), input), 0) << "shifting " << shifting;
    }

    // Saturation 0 leaves only the luminance.
    runFilter(videoProgram, {{"saturation", 0}}, mainTarget, distortTarget);
    Pixels grey = download(distortTarget);
    for (size_t i = 0; i < grey.size(); i += 4) {
        ASSERT_LE(std::abs(grey[i] - grey[i + 1]), 1);
        ASSERT_LE(std::abs(grey[i] - grey[i + 2]), 1);
    }

    // A red offset moves red alone.
    runFilter(videoProgram, {{"saturation", 1}, {"shifting", 1}, {"t", 0.3f}, {"rt", 1.0f}, {"ro", 0.01f}}, mainTarget,
              distortTarget);
    Pixels shifted = download(distortTarget);
    double redChange = 0, greenChange = 0;
    for (size_t i = 0; i < shifted.size(); i += 4) {
        redChange += std::abs(shifted[i] - input[i]);
        greenChange += std::abs(shifted[i + 1] - input[i + 1]) + std::abs(shifted[i + 2] - input[i + 2]);
    }
    EXPECT_GT(redChange, 0.0);
    EXPECT_EQ(greenChange, 0.0);
}

TEST_F(PostProcessTest, DistortionGrowsWithPowerAndZeroLeavesThePicture) {
    Pixels input = busy(W, H);
    upload(mainTarget, input);
    double previous = -1;
    for (float power : {0.0f, 0.25f, 1.0f, 4.0f}) {
        runFilter(distort1Program, {{"texWidth", W}, {"texHeight", H}, {"power", power}, {"metallic", 1.0f}},
                  mainTarget, distortTarget);
        double change = meanRgbDifference(download(distortTarget), input);
        if (power == 0.0f) {
            EXPECT_EQ(change, 0.0);
        } else {
            EXPECT_GT(change, previous) << power;
        }
        previous = change;
    }
}

TEST_F(PostProcessTest, ZeroBrightnessGivesABlackWindow) {
    upload(mainTarget, busy(W, H));
    upload(compositeTarget, solid(W, H, 200, 100, 50));
    // Everything on: distortion, zoom with background, channel shift, echo.
    postProcessFrame(FrameValues{2.0f, 0.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(renderTargetDepth(), 0);
    EXPECT_EQ(maxRgbDifference(readWindow(), solid(W, H, 0, 0, 0)), 0);
}

TEST_F(PostProcessTest, OptionalPassesTouchTheirTargetsOnlyWhenAsked) {
    struct Case {
        float distortPower, zoomAmount;
        bool distorts, zooms;
    } cases[] = {
        {0.0f, 0.0f, false, false}, {-1.0f, 0.0f, false, false}, {0.5f, 0.0f, true, false},
        {0.0f, 0.5f, false, true},  {0.0f, 1.5f, false, true},
    };
    const Pixels marker = solid(W, H, 1, 2, 3, 4), quarterMarker = solid(W / 4, H / 4, 1, 2, 3, 4);
    for (const Case& c : cases) {
        upload(mainTarget, busy(W, H));
        upload(distortTarget, marker);
        upload(zoomTarget, quarterMarker);
        FrameValues v = plainFrame(1.0f);
        v.distortPower = c.distortPower;
        v.zoomAmount = c.zoomAmount;
        postProcessFrame(v);
        EXPECT_EQ(renderTargetDepth(), 0);
        EXPECT_EQ(download(distortTarget) != marker, c.distorts) << "B " << c.distortPower;
        EXPECT_EQ(download(zoomTarget) != quarterMarker, c.zooms) << "d " << c.zoomAmount;
        // The passes after the distortion read it where it was drawn.
        EXPECT_EQ(download(mainTarget), busy(W, H)) << "main is left as drawn";
    }
}

TEST_F(PostProcessTest, WithoutZoomTheWindowIsBrightnessTimesMainPlusGlow) {
    struct Case {
        float brightness, showTime;
        int expected;  // main is flat 60: glow = E*60, composite = E*60 + E*glow, echo 0.25 cos(8 pi t) + 0.25
    } cases[] = {
        {1.0f, 0.125f, 120}, {0.5f, 0.125f, 45}, {0.25f, 0.125f, 19}, {1.0f, 0.0f, 180}, {0.5f, 0.0f, 67},
    };
    for (const Case& c : cases) {
        upload(mainTarget, solid(W, H, 60, 60, 60));
        FrameValues v = plainFrame(c.brightness);
        v.showTime = c.showTime;
        postProcessFrame(v);
        EXPECT_EQ(renderTargetDepth(), 0);
        // Every pixel of the window, corners included, shows the composite.
        EXPECT_LE(maxRgbDifference(readWindow(), solid(W, H, c.expected, c.expected, c.expected)), 2)
            << "E " << c.brightness << " t " << c.showTime;
    }
}

TEST_F(PostProcessTest, ZoomBlurMixesTheBackgroundOnlyUpToOne) {
    struct Case {
        float zoomAmount;
        bool lit;  // main is black, the background grey
    } cases[] = {{0.5f, true}, {1.0f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        upload(mainTarget, solid(W, H, 0, 0, 0));
        upload(backgroundTarget, solid(W / 2, H / 2, 80, 80, 80));
        FrameValues v = plainFrame(1.0f);
        v.zoomAmount = c.zoomAmount;
        postProcessFrame(v);
        Pixels window = readWindow();
        EXPECT_EQ(maxRgbDifference(window, solid(W, H, 0, 0, 0)) > 0, c.lit) << "d " << c.zoomAmount;
    }
}

// The composition and the zoom source each write a copy and an additive
// copy in one draw, and the final pass adds the echo itself; each must give
// the picture of the draws it replaces: a copy and an additive copy into the
// target, and an additive copy of the composite over the final pass, placed
// with it. The
// one draw rounds each term as the GL would, but breaks exact halves upwards
// and filters off a texel's centre in full precision where a fixed-function
// copy may use 8 bits: a term may differ by one level, never more.
TEST_F(PostProcessTest, OneDrawCompositionZoomSourceAndEchoMatchTheDrawsTheyReplace) {
    upload(mainTarget, busy(W, H));
    FrameValues v = plainFrame(0.7f);  // E 0.7, S 0: the final pass does not depend on t
    v.frameZoom = 0.13f;
    v.frameShiftX = 0.021f;
    v.frameShiftY = -0.017f;
    v.showTime = 0.0f;  // echo 0.25 cos(0) + 0.25 = 0.5
    postProcessFrame(v);
    const Pixels withEcho = readWindow();
    const Pixels composite = download(compositeTarget);

    // The composition, drawn as two overlays into a spare full-size target:
    // the glow is the glow target's half-size level.
    pushRenderTarget(distortTarget);
    resetFrameState(&defaultClearColor);
    drawTargetOverlay(mainTarget, 0.7f, 0);
    glBindTexture(GL_TEXTURE_2D, glowTarget->colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 1);
    drawTargetOverlay(glowTarget, 0.7f, RF_BLEND_ADD);
    glBindTexture(GL_TEXTURE_2D, glowTarget->colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    popRenderTarget();
    EXPECT_LE(maxRgbDifference(download(distortTarget), composite), 2) << "composition: two terms";
    EXPECT_LT(meanRgbDifference(download(distortTarget), composite), 0.2) << "composition";
    EXPECT_GT(meanRgbDifference(composite, solid(W, H, 0, 0, 0)), 20.0) << "a lit composite";

    // The final pass without the echo (t 0.125), then the echo as its own
    // additive draw of the composite, placed as the final picture.
    v.showTime = 0.125f;
    postProcessFrame(v);
    beginOverlay(RF_BLEND_ADD);
    disableTextureUnits();
    bindTargetTexture(compositeTarget, GL_TEXTURE0_ARB, RF_BLEND_ADD | RF_NO_MIPMAP | RF_CLAMP);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    glTranslatef(v.frameShiftX, v.frameShiftY, 0.0f);
    glScalef(1.0f + v.frameZoom, 1.0f + v.frameZoom, 1.0f);
    drawFullscreenQuad();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const Pixels separate = readWindow();
    EXPECT_LE(maxRgbDifference(separate, withEcho), 2) << "echo: the final pass and the echo";
    EXPECT_LT(meanRgbDifference(separate, withEcho), 0.5) << "echo";

    // The zoom source of a frame with the background (d <= 1), at t 8 (a
    // tenth of the strength, k = 0.1 d E): main averaged over four by four
    // pixels times k plus the background (half size) averaged over two by
    // two times d E, each rounded, at quarter size, blurred; worked out here
    // and blurred by the same blur.
    const Pixels background = busy(W / 2, H / 2);
    upload(backgroundTarget, background);
    v = plainFrame(0.7f);
    v.showTime = 8.0f;
    v.zoomAmount = 0.6f;
    postProcessFrame(v);
    const Pixels zoomSource = download(zoomTarget);
    const Pixels main = busy(W, H);
    Pixels expected = solid(W / 4, H / 4, 0, 0, 0, 0);
    for (int y = 0; y < H / 4; ++y)
        for (int x = 0; x < W / 4; ++x)
            for (int c = 0; c < 4; ++c) {
                double box = 0.0, halfBox = 0.0;
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i) box += at(main, W, 4 * x + i, 4 * y + j)[c] / 16.0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i) halfBox += at(background, W / 2, 2 * x + i, 2 * y + j)[c] / 4.0;
                const double sum = std::floor(box * 0.1 * 0.6 * 0.7 + 0.5) + std::floor(halfBox * 0.6 * 0.7 + 0.5);
                expected[(static_cast<size_t>(y) * (W / 4) + x) * 4 + c] = static_cast<unsigned char>(std::min(sum, 255.0));
            }
    upload(zoomTarget, expected);
    softBlurTarget(zoomTarget, zoomScratchTarget);
    EXPECT_LE(maxRgbDifference(download(zoomTarget), zoomSource), 2) << "zoom source";
    EXPECT_LT(meanRgbDifference(download(zoomTarget), zoomSource), 0.2) << "zoom source";
    EXPECT_GT(meanRgbDifference(zoomSource, solid(W / 4, H / 4, 0, 0, 0)), 20.0) << "a lit zoom source";
}

// Every pixel of the picture reaches the quarter-size zoom source with the
// same weight: a one-pixel line, wherever it falls in the four pixels a
// zoom texel covers, lights the zoom source alike (reading each texel's
// middle would lose the lines on its edges, and a sparkle there would blink
// as it moves).
TEST_F(PostProcessTest, ZoomSourceTakesEveryPixelAlike) {
    for (bool vertical : {true, false}) {
        Pixels first;
        for (int offset = 0; offset < 4; ++offset) {
            const int line = (vertical ? W / 2 : H / 2) + offset;
            Pixels picture = solid(W, H, 0, 0, 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    if ((vertical ? x : y) == line) picture[(static_cast<size_t>(y) * W + x) * 4] = 240;
            upload(mainTarget, picture);
            FrameValues v = plainFrame(1.0f);
            v.showTime = 1.0f;  // full strength: k = d E = 1
            v.zoomAmount = 1.5f;
            postProcessFrame(v);
            const Pixels zoomSource = download(zoomTarget);
            const int centre = vertical ? W / 8 : H / 8;
            const unsigned char* middle = vertical ? at(zoomSource, W / 4, centre, H / 8) : at(zoomSource, W / 4, W / 8, centre);
            EXPECT_GT(middle[0], 15) << (vertical ? "across" : "down") << " offset " << offset;
            if (offset == 0) first = zoomSource;
            else EXPECT_LE(maxRgbDifference(zoomSource, first), 1) << (vertical ? "across" : "down") << " offset " << offset;
        }
    }
}

TEST_F(PostProcessTest, FrameZoomEnlargesTheFinalPicture) {
    // A bright square in the middle grows when K > 0.
    Pixels square = solid(W, H, 0, 0, 0);
    for (int y = H / 2 - 20; y < H / 2 + 20; ++y)
        for (int x = W / 2 - 20; x < W / 2 + 20; ++x) square[(static_cast<size_t>(y) * W + x) * 4] = 255;
    auto litColumns = [&](float k) {
        upload(mainTarget, square);
        FrameValues v = plainFrame(1.0f);
        v.frameZoom = k;
        postProcessFrame(v);
        Pixels window = readWindow();
        int count = 0;
        for (int x = 0; x < W; ++x) count += at(window, W, x, H / 2)[0] > 128;
        return count;
    };
    int plain = litColumns(0.0f), zoomed = litColumns(0.5f);
    EXPECT_NEAR(zoomed, plain * 1.5, 6);
}

// Where a channel of a row (or column) of the window first rises through
// half its range, in pixels with linear interpolation between them.
double crossing(const Pixels& window, bool alongX, int line, int channel) {
    int n = alongX ? W : H;
    auto value = [&](int i) {
        return static_cast<double>(alongX ? at(window, W, i, line)[channel] : at(window, W, line, i)[channel]);
    };
    double low = value(0), high = value(n - 1), half = 0.5 * (low + high);
    for (int i = 1; i < n; ++i)
        if (value(i) >= half) return i - 1 + (half - value(i - 1)) / (value(i) - value(i - 1));
    return -1;
}

TEST_F(PostProcessTest, ChannelShiftMovesEachChannelByItsOwnOffset) {
    // t = 0.375 (the echo is off: cos(8 pi t) = -1), S = 1, so the vertex
    // stage's offsets size * (cos(phase + 2tS^2), sin(phase - 2tS^2)) are,
    // from the uniforms' formulas:
    //   red   size  0.0059850, phase 1.8927: (-0.0052555,  0.0054449)
    //   green size  0.0032711, phase 2.5210: (-0.0032437,  0.0032057)
    //   blue  size -0.0007549, phase 3.6991: ( 0.0001965, -0.0001444)
    // Each channel reads the composite at its offset, so an edge shows in
    // red 3.49 pixels right of blue and 2.01 pixels below it, in green 2.20
    // right and 1.21 below (x across 640 pixels, y across 360).
    struct Case {
        bool alongX;
        double redFromBlue, greenFromBlue;
    } cases[] = {{true, 3.489, 2.202}, {false, -2.012, -1.206}};
    for (const Case& c : cases) {
        Pixels picture = solid(W, H, 0, 0, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((c.alongX ? x : y) >= (c.alongX ? W : H) / 2)
                    for (int k = 0; k < 3; ++k) picture[(static_cast<size_t>(y) * W + x) * 4 + k] = 160;
        upload(mainTarget, picture);
        FrameValues v = plainFrame(1.0f);
        v.showTime = 0.375f;
        v.colourShift = 1.0f;
        postProcessFrame(v);
        Pixels window = readWindow();
        int line = c.alongX ? H / 2 : W / 2;
        double blue = crossing(window, c.alongX, line, 2);
        EXPECT_NEAR(crossing(window, c.alongX, line, 0) - blue, c.redFromBlue, 0.25) << (c.alongX ? "x" : "y");
        EXPECT_NEAR(crossing(window, c.alongX, line, 1) - blue, c.greenFromBlue, 0.25) << (c.alongX ? "x" : "y");
    }
}

TEST_F(PostProcessTest, ZoomSourceIsFullStrengthOnlyInItsWindows) {
    // A flat main picture of 100 with d = 1.5 (no background, q = 0.5),
    // E = 0.5, at times where the echo is off. The composite is E*main +
    // E*glow = 50 + 0.5 * 50 = 75 plus the twenty zoom copies, whose weights
    // 0.5 (1 - 0.05 i) E q sum to 5.25 E q over the flat zoom source k * main:
    // k = d E = 0.75 in the windows t < 4.4375, 10 <= t < 14 and 14.5 < t < 21,
    // else 0.1 d E = 0.075. So 75 + 5.25 * 0.25 * 0.75 * 100 = 173.4 inside,
    // 75 + 9.8 = 84.8 outside.
    struct Case {
        float t;
        bool strong;
    } cases[] = {{4.375f, true},  {4.625f, false}, {9.875f, false}, {10.125f, true}, {13.875f, true},
                 {14.125f, false}, {14.375f, false}, {14.625f, true}, {20.875f, true}, {21.125f, false}};
    for (const Case& c : cases) {
        upload(mainTarget, solid(W, H, 100, 100, 100));
        FrameValues v = plainFrame(0.5f);
        v.showTime = c.t;
        v.zoomAmount = 1.5f;
        postProcessFrame(v);
        Pixels window = readWindow();
        double expected = c.strong ? 173.4 : 84.8;
        // Twenty additive draws into eight bits: each may round by half a step.
        EXPECT_NEAR(at(window, W, W / 2, H / 2)[0], expected, 4.0) << "t " << c.t;
    }
}

}  // namespace

namespace {

// The benchmark floor (--bench-floor): the chain's own passes, each term a
// bare quad through one-fetch stand-ins of the programs, so a flat main
// picture comes out unblurred and unfiltered: composite = main + glow (a
// copy of main), window = composite + echo (a copy of the composite).
TEST_F(PostProcessTest, BenchFloorTakesTheSamePassesAsBareOneFetchQuads) {
    startBenchFloor(BENCH_FLOOR_ALL);
    useBenchFloor(true);
    const Pixels marker = solid(W, H, 1, 2, 3, 4), quarterMarker = solid(W / 4, H / 4, 1, 2, 3, 4);
    for (float distortPower : {0.0f, 0.5f}) {
        upload(mainTarget, solid(W, H, 60, 30, 10));
        upload(distortTarget, marker);
        upload(zoomTarget, quarterMarker);
        FrameValues v = plainFrame(1.0f);
        v.distortPower = distortPower;
        postProcessFrame(v);
        EXPECT_EQ(renderTargetDepth(), 0);
        EXPECT_LE(maxRgbDifference(readWindow(), solid(W, H, 240, 120, 40)), 1) << "B " << distortPower;
        EXPECT_EQ(download(distortTarget) != marker, distortPower > 0.0f);
        EXPECT_EQ(download(zoomTarget), quarterMarker) << "no zoom pass without zoom";
    }
    useBenchFloor(false);
    startBenchFloor(BENCH_FLOOR_NONE);
}

}  // namespace
