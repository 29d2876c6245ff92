// Render targets, the letterbox viewport of the window and the stack limits.
#include "gl/render_target.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/settings.h"
#include "test_support.h"

namespace {

struct RenderTargets : testing::Test {
    void SetUp() override { ASSERT_TRUE(openTestGl()); }
    void TearDown() override {
        screenWidth = 640;
        screenHeight = 360;
        setMonitorAspect(0);
        createWindowTarget();
        messageBoxHook = nullptr;
        unsetenv("FUCK_KOLV");
    }
};

Viewport glViewportNow() {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return Viewport{v[0], v[1], v[2], v[3]};
}

TEST_F(RenderTargets, WindowViewportIsLetterboxed) {
    struct Case {
        int width, height, aspect;
        Viewport expected;
    } cases[] = {
        {1024, 768, 0, {0, 96, 1024, 576}},   {1280, 1024, 0, {0, 128, 1280, 768}},
        {1920, 1200, 1, {0, 59, 1920, 1080}}, {1280, 800, 1, {0, 39, 1280, 720}},
        {1366, 768, 2, {0, 0, 1366, 768}},
    };
    RenderTarget* target = createRenderTarget(64, 32, RF_NO_MIPMAP);
    for (const Case& c : cases) {
        screenWidth = c.width;
        screenHeight = c.height;
        ASSERT_TRUE(setMonitorAspect(c.aspect));
        createWindowTarget();
        applyTargetViewport();
        Viewport v = glViewportNow();
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.x, 0);

        pushRenderTarget(target);
        Viewport inside = glViewportNow();
        EXPECT_EQ(inside.width, 64);
        EXPECT_EQ(inside.height, 32);
        popRenderTarget();  // back at the window: the letterbox again, not the whole window
        Viewport back = glViewportNow();
        EXPECT_EQ(back.y, c.expected.y);
        EXPECT_EQ(back.height, c.expected.height);
    }
}

TEST_F(RenderTargets, AResizedWindowLetterboxesOrPillarboxesThePictureWithTheSamePixelShape) {
    // The window opened at 1280 x 720; the aspect line is the monitor's. The
    // picture keeps the shape it has there, whatever shape the window takes.
    struct Case {
        int aspect;
        int width, height;
        Viewport expected;
    } cases[] = {
        {2, 1280, 720, {0, 0, 1280, 720}},     // the opened size: the whole window
        {2, 1280, 1024, {0, 152, 1280, 720}},  // taller: bars above and below
        {2, 1600, 720, {160, 0, 1280, 720}},   // wider: bars left and right
        {2, 640, 360, {0, 0, 640, 360}},       // the same shape smaller (a scaled frame)
        {0, 1280, 720, {0, 90, 1280, 540}},    // a 4:3 monitor letterboxes the opened size...
        {0, 1000, 900, {0, 239, 1000, 422}},   // ...and keeps that shape when taller
        {0, 1700, 450, {316, 0, 1067, 450}},   // ...or wider
    };
    aspectReferenceWidth = 1280;
    aspectReferenceHeight = 720;
    for (const Case& c : cases) {
        ASSERT_TRUE(setMonitorAspect(c.aspect));
        Viewport v = pictureViewport(c.width, c.height);
        EXPECT_EQ(v.x, c.expected.x) << c.width << "x" << c.height << " aspect " << c.aspect;
        EXPECT_EQ(v.y, c.expected.y) << c.width << "x" << c.height << " aspect " << c.aspect;
        EXPECT_EQ(v.width, c.expected.width) << c.width << "x" << c.height << " aspect " << c.aspect;
        EXPECT_EQ(v.height, c.expected.height) << c.width << "x" << c.height << " aspect " << c.aspect;
        // The window target applies it, there and after every pop back to it.
        setWindowTarget(0, c.width, c.height);
        applyTargetViewport();
        Viewport applied = glViewportNow();
        EXPECT_EQ(applied.x, v.x);
        EXPECT_EQ(applied.y, v.y);
        EXPECT_EQ(applied.width, v.width);
        EXPECT_EQ(applied.height, v.height);
    }
    // Without a reference (captures, tests) the frame itself is the reference.
    aspectReferenceWidth = aspectReferenceHeight = 0;
    ASSERT_TRUE(setMonitorAspect(0));
    Viewport plain = pictureViewport(1280, 1024);
    EXPECT_EQ(plain.y, 128);
    EXPECT_EQ(plain.height, 768);
    createWindowTarget();
}

TEST_F(RenderTargets, TargetsAreCompleteAndBindTheirFramebuffer) {
    captureMessages();
    RenderTarget* target = createRenderTarget(96, 48, 0);
    EXPECT_TRUE(capturedMessages().empty());
    EXPECT_NE(target->framebuffer, 0u);
    EXPECT_NE(target->colorTexture, 0u);
    pushRenderTarget(target);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target->framebuffer);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    popRenderTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(renderTargetDepth(), 0);
}

// Grey levels of a target's colour texture, bottom row first.
std::vector<int> targetLevels(const RenderTarget* target) {
    std::vector<unsigned char> rgba(static_cast<size_t>(target->width) * target->height * 4);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<int> levels;
    for (size_t k = 0; k < rgba.size(); k += 4) levels.push_back(rgba[k]);
    return levels;
}

// A white triangle with a slanted edge on black, drawn into the target.
void drawSlantedEdge(RenderTarget* target) {
    pushRenderTarget(target);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_MULTISAMPLE_ARB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, 0.7f);
    glEnd();
    popRenderTarget();
}

TEST_F(RenderTargets, ASampledTargetIsDrawnAntiAliasedAndResolvedWhenPopped) {
    RenderTarget* plain = createRenderTarget(64, 32, RF_NO_MIPMAP);
    RenderTarget* sampled = createRenderTarget(64, 32, RF_NO_MIPMAP);
    ASSERT_TRUE(addTargetSamples(sampled, antiAliasSamples)) << "the test GL has multisampled framebuffers";
    EXPECT_NE(sampled->sampleFramebuffer, 0u);
    EXPECT_FALSE(addTargetSamples(sampled, antiAliasSamples)) << "samples once";
    drawSlantedEdge(plain);
    drawSlantedEdge(sampled);
    // Back at the window, shading at pixel rate again.
    EXPECT_EQ(renderTargetDepth(), 0);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_FALSE(glIsEnabled(GL_SAMPLE_SHADING_ARB));
    // Without samples the edge steps from black to white; with them its
    // pixels take the share of the triangle they hold, the rest alike.
    std::vector<int> a = targetLevels(plain), b = targetLevels(sampled);
    int between = 0, plainBetween = 0, differ = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        plainBetween += a[k] != 0 && a[k] != 255;
        between += b[k] != 0 && b[k] != 255;
        differ += a[k] != b[k] && !(b[k] != 0 && b[k] != 255);
    }
    EXPECT_EQ(plainBetween, 0);
    EXPECT_GE(between, 40) << "the edge crosses 64 columns";
    EXPECT_EQ(differ, 0) << "away from the edge the picture is the same";
    deleteRenderTarget(plain);
    deleteRenderTarget(sampled);
}

TEST_F(RenderTargets, StackHolds255PushesAndStaysInBounds) {
    captureMessages();
    RenderTarget* target = createRenderTarget(8, 8, RF_NO_MIPMAP);
    for (int i = 0; i < 255; ++i) pushRenderTarget(target);
    EXPECT_TRUE(capturedMessages().empty());
    EXPECT_EQ(renderTargetDepth(), 255);
    pushRenderTarget(target);
    EXPECT_EQ(lastMessage(), "fbo stack overflow");
    EXPECT_EQ(renderTargetDepth(), 255);
    for (int i = 0; i < 255; ++i) popRenderTarget();
    EXPECT_EQ(capturedMessages().size(), 1u);
    popRenderTarget();
    EXPECT_EQ(lastMessage(), "fbo stack underflow");
    EXPECT_EQ(renderTargetDepth(), 0);
    EXPECT_EQ(currentRenderTarget()->framebuffer, 0u);
}

}  // namespace
