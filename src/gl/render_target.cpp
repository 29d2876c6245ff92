// Render targets and the render-target stack.
#include "gl/render_target.h"

#include <cmath>

#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"

// ---- module state ---------------------------------------------------------
static RenderTarget windowTarget;
// Borrowed pointers: popping frees nothing, and entries above targetDepth are leftovers.
static RenderTarget* targetStack[renderTargetStackSize];
static int targetDepth = 0;
// Set by the first successful addTargetSamples and not cleared when targets are deleted.
static bool sampledTargets = false;  // some target has samples: the binding sets the shading rate

// Entry 0 draws only into the rectangle pictureViewport picks from the target's size; pushed
// targets are covered whole.
static void setTargetViewport(const RenderTarget* target, int depth) {
    if (depth == 0) {
        Viewport v = pictureViewport(target->width, target->height);
        glViewport(v.x, v.y, v.width, v.height);
    } else {
        glViewport(0, 0, target->width, target->height);
    }
}

void createWindowTarget() {
    setWindowTarget(0, screenWidth, screenHeight);
    targetDepth = 0;
}

// Entry 0 points at the static record, so a later call changes the window target in place and
// leaves targetDepth alone. Nothing is bound here: the new framebuffer takes effect when entry 0
// is next bound, as by popRenderTarget.
void setWindowTarget(unsigned framebuffer, int width, int height) {
    windowTarget = RenderTarget{framebuffer, 0, 0, width, height};
    targetStack[0] = &windowTarget;
    frameSizes.render = PixelSize{width, height};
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

// Checks whichever framebuffer is bound at the moment, so callers bind theirs first.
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

// Of the flags only RF_NO_MIPMAP matters here. The call ends with framebuffer 0 bound, whatever
// the stack's top is, and with the new texture bound to GL_TEXTURE_2D.
RenderTarget* createRenderTarget(int width, int height, RenderFlags flags) {
    RenderTarget* target = new RenderTarget{0, 0, 0, width, height};

    glGenFramebuffersEXT(1, &target->framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);

    glGenRenderbuffersEXT(1, &target->depthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 target->depthBuffer);

    glGenTextures(1, &target->colorTexture);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter needs mipmaps; GL_NEAREST keeps a texture with level 0 alone
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No picture exists yet, so this only allocates the smaller levels. Drawing goes to level 0,
    // and popRenderTarget does not refresh the others.
    if (!(flags & RF_NO_MIPMAP)) glGenerateMipmapEXT(GL_TEXTURE_2D);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colorTexture, 0);

    checkFramebufferStatus();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    noteCreationStep();
    return target;
}

void deleteRenderTarget(RenderTarget* target) {
    if (!target) return;
    glDeleteFramebuffersEXT(1, &target->framebuffer);
    glDeleteRenderbuffersEXT(1, &target->depthBuffer);
    glDeleteTextures(1, &target->colorTexture);
    if (target->sampleFramebuffer) {
        glDeleteFramebuffersEXT(1, &target->sampleFramebuffer);
        glDeleteRenderbuffersEXT(1, &target->sampleColorBuffer);
        glDeleteRenderbuffersEXT(1, &target->sampleDepthBuffer);
    }
    delete target;
}

// The framebuffer drawing into the target goes to: its samples when it has
// them, each sample then shaded on its own (so that what the programs draw
// inside a surface is smoothed as well as its edges); at pixel rate
// elsewhere.
static void bindDrawingFramebuffer(const RenderTarget* target) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->sampleFramebuffer ? target->sampleFramebuffer : target->framebuffer);
    // Also keeps glMinSampleShadingARB from being called where the GL lacks it: the flag is set
    // only after addTargetSamples has found the entry point.
    if (!sampledTargets) return;
    if (target->sampleFramebuffer) {
        glEnable(GL_SAMPLE_SHADING_ARB);
        glMinSampleShadingARB(1.0f);
    } else {
        glDisable(GL_SAMPLE_SHADING_ARB);
    }
}

// Also refuses a target that already has samples, so its buffers are never replaced and lost.
bool addTargetSamples(RenderTarget* target, int samples) {
    if (!glRenderbufferStorageMultisampleEXT || !glBlitFramebufferEXT || !glMinSampleShadingARB ||
        target->sampleFramebuffer)
        return false;
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &most);
    // Asking for 8 where the GL allows 4 gives 4; a result of 0 or 1 is refused, as it would
    // smooth nothing.
    samples = samples < most ? samples : most;
    if (samples < 2) return false;
    GLuint framebuffer = 0, buffers[2] = {0, 0};
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glGenRenderbuffersEXT(2, buffers);
    const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT24};
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_DEPTH_ATTACHMENT_EXT};
    for (int k = 0; k < 2; ++k) {
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers[k]);
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, samples, formats[k], target->width, target->height);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachments[k], GL_RENDERBUFFER_EXT, buffers[k]);
    }
    bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    // Building the buffers displaced the binding, so the stack's top is bound again; its entry is
    // null until the window target is set. If the top is this very target, its sample fields are
    // still 0 here and drawing goes on into the plain framebuffer until it is next bound.
    if (targetStack[targetDepth])
        bindDrawingFramebuffer(targetStack[targetDepth]);
    else
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    if (!complete) {
        glDeleteFramebuffersEXT(1, &framebuffer);
        glDeleteRenderbuffersEXT(2, buffers);
        return false;
    }
    // The names are stored only once the framebuffer is known to be complete, so a failure leaves
    // the record untouched.
    target->sampleFramebuffer = framebuffer;
    target->sampleColorBuffer = buffers[0];
    target->sampleDepthBuffer = buffers[1];
    sampledTargets = true;
    return true;
}

// The samples averaged into the colour texture, whatever scissor or colour
// mask the drawing left.
static void resolveTargetSamples(const RenderTarget* target) {
    // The attribute stack does not cover framebuffer bindings: this leaves the popped target's two
    // framebuffers bound for reading and drawing, and popRenderTarget must bind the next one
    // afterwards.
    glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, target->sampleFramebuffer);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target->framebuffer);
    // Resolving samples needs source and destination rectangles of equal size. Only colour is
    // copied, so the target's plain depthBuffer receives nothing from sampled drawing.
    glBlitFramebufferEXT(0, 0, target->width, target->height, 0, 0, target->width, target->height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
}

void pushRenderTarget(RenderTarget* target) {
    // With 256 entries a push at depth 254 fills entry 255; the next one is refused.
    if (targetDepth + 1 >= renderTargetStackSize) {
        // Only returns with the error override; the stack stays within bounds.
        fatalError("fbo stack overflow");
        return;
    }
    ++targetDepth;
    targetStack[targetDepth] = target;
    bindDrawingFramebuffer(target);
    glViewport(0, 0, target->width, target->height);
}

void popRenderTarget() {
    if (targetDepth < 1) {
        fatalError("fbo stack underflow");
        return;
    }
    const RenderTarget* popped = targetStack[targetDepth];
    --targetDepth;
    // Must come before the binding below, which replaces the read and draw framebuffers the
    // resolve leaves behind.
    if (popped->sampleFramebuffer) resolveTargetSamples(popped);
    glFlush();
    RenderTarget* target = targetStack[targetDepth];
    bindDrawingFramebuffer(target);
    // The viewport is worked out afresh from the uncovered entry, not saved at the push, so a
    // custom viewport set before the push is lost.
    setTargetViewport(target, targetDepth);
}

// Puts back the current target's standard viewport after drawing that set its own; it binds
// nothing.
void applyTargetViewport() { setTargetViewport(targetStack[targetDepth], targetDepth); }
