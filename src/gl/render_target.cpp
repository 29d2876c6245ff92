// Render targets and the render-target stack.
#include "gl/render_target.h"

#include <cmath>

#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"

// ---- module state ---------------------------------------------------------
static RenderTarget windowTarget;
// Holds borrowed pointers: a pushed target must outlive its time on the stack. Entry 0 is null
// until createWindowTarget or setWindowTarget runs, so no pop to the window or viewport call may
// come earlier.
static RenderTarget* targetStack[renderTargetStackSize];
// The index of the current entry, not a count: 0 means that the window target is current.
static int targetDepth = 0;

// Both values are cut to whole pixels. A 1024 x 768 frame with fraction 0.75 gives y = 0.25 * 768
// * 0.5 = 96 and height 576.
Viewport letterboxViewport(int width, int height, float heightFraction) {
    double f = heightFraction;
    return Viewport{0, static_cast<int>((1.0 - f) * height * 0.5), width, static_cast<int>(height * f)};
}

Viewport pictureViewport(int width, int height) {
    if (aspectReferenceWidth <= 0 || aspectReferenceHeight <= 0 || width <= 0 || height <= 0)
        return letterboxViewport(width, height, pictureHeightFraction);
    // How much wider this frame is than the reference, in width:height; 1
    // exactly when it has the reference's shape, which keeps the letterbox
    // of the opened window (and of captures) to the pixel.
    double wider = (static_cast<double>(width) * aspectReferenceHeight) /
                   (static_cast<double>(height) * aspectReferenceWidth);
    // The exact comparison works because equal shapes give equal products: 1280 x 960 against 1024
    // x 768 is 983040 / 983040.
    if (wider == 1.0) return letterboxViewport(width, height, pictureHeightFraction);
    // With a 1024 x 768 reference and fraction 0.75, an 800 x 800 frame has wider = 0.75 and fy =
    // 0.5625, so the picture is 450 high and starts at y = 175.
    double fy = static_cast<double>(pictureHeightFraction) * wider;  // the picture's height over the frame's
    if (fy <= 1.0) {
        int h = static_cast<int>(std::lround(height * fy));
        return Viewport{0, (height - h) / 2, width, h};
    }
    // Here the picture would be taller than the frame, so it keeps the full height and gives up
    // width. With the same reference, 2560 x 1080 has fy = 4/3, which makes the picture 1920 wide
    // starting at x = 320.
    int w = static_cast<int>(std::lround(width / fy));
    return Viewport{(width - w) / 2, 0, w, height};
}

// The letterbox applies to the bottom entry alone; off-screen targets are drawn over their full
// area.
static void setTargetViewport(const RenderTarget* target, int depth) {
    if (depth == 0) {
        Viewport v = pictureViewport(target->width, target->height);
        glViewport(v.x, v.y, v.width, v.height);
    } else {
        glViewport(0, 0, target->width, target->height);
    }
}

void createWindowTarget() {
    windowTarget = RenderTarget{0, 0, 0, screenWidth, screenHeight};
    targetStack[0] = &windowTarget;
    targetDepth = 0;
}

void setWindowTarget(unsigned framebuffer, int width, int height) {
    // Leaves the depth, the GL binding and the viewport as they are, so it may run while an
    // off-screen target is current. The new framebuffer is bound when the stack next pops back to
    // entry 0.
    windowTarget = RenderTarget{framebuffer, 0, 0, width, height};
    targetStack[0] = &windowTarget;
}

int renderTargetDepth() { return targetDepth; }
RenderTarget* currentRenderTarget() { return targetStack[targetDepth]; }

struct FramebufferStatusName {
    GLenum status;
    const char* message;
};
static constexpr FramebufferStatusName framebufferStatusNames[] = {
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n"},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"},
    {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"},
    {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n"},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n"},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n"},
    {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "GL_FRAMEBUFFER_UNSUPPORTED_EXT\n"},
};

// Examines whichever framebuffer is bound at the moment, so the caller must bind and attach first.
void checkFramebufferStatus() {
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
    for (const FramebufferStatusName& entry : framebufferStatusNames) {
        if (entry.status == status) {
            fatalError(entry.message);
            return;
        }
    }
    fatalError("UNKNWON\n");
}

// The caller owns the returned record and gives it back through deleteRenderTarget.
RenderTarget* createRenderTarget(int width, int height, RenderFlags flags) {
    RenderTarget* target = new RenderTarget{0, 0, 0, width, height};

    glGenFramebuffersEXT(1, &target->framebuffer);
    // The attachment calls below act on the bound framebuffer, so this binding has to come before
    // them.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);

    glGenRenderbuffersEXT(1, &target->depthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 target->depthBuffer);

    glGenTextures(1, &target->colorTexture);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    // The default minifying filter needs mipmap levels, which a texture made with RF_NO_MIPMAP
    // does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Nothing has been drawn yet, so this sets up the smaller levels without useful contents; they
    // must be generated again after drawing.
    if (!(flags & RF_NO_MIPMAP)) glGenerateMipmapEXT(GL_TEXTURE_2D);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);

    checkFramebufferStatus();
    // Binds framebuffer 0 without consulting the stack, so a caller with a target pushed has to
    // rebind it before drawing on.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    noteCreationStep();
    return target;
}

void deleteRenderTarget(RenderTarget* target) {
    if (!target) return;
    glDeleteFramebuffersEXT(1, &target->framebuffer);
    glDeleteRenderbuffersEXT(1, &target->depthBuffer);
    glDeleteTextures(1, &target->colorTexture);
    delete target;
}

void pushRenderTarget(RenderTarget* target) {
    // At depth 255 the next index would be 256, one past the end, so the push is refused before
    // anything changes.
    if (targetDepth + 1 >= renderTargetStackSize) {
        // Only returns with the error override; the stack stays within bounds.
        fatalError("fbo stack overflow");
        return;
    }
    ++targetDepth;
    targetStack[targetDepth] = target;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
    glViewport(0, 0, target->width, target->height);
}

void popRenderTarget() {
    if (targetDepth < 1) {
        fatalError("fbo stack underflow");
        return;
    }
    --targetDepth;
    glFlush();
    RenderTarget* target = targetStack[targetDepth];
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
    // The depth has already been lowered, so returning to entry 0 brings back the picture area
    // instead of the full frame.
    setTargetViewport(target, targetDepth);
}

void applyTargetViewport() { setTargetViewport(targetStack[targetDepth], targetDepth); }
