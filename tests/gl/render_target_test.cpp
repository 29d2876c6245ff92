// Render targets, the letterbox viewport of the window and the stack limits.
#include "gl/render_target.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
