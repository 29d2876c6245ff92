#pragma once
// Off-screen colour-plus-depth render targets and the stack of bound
// targets whose bottom entry stands for the window.
#include "core/settings.h"
#include "gl/gl_api.h"
#include "gl/render_flags.h"

struct RenderTarget {
    GLuint framebuffer;   // 0 for the window target
    GLuint depthBuffer;   // 0 for the window target
    GLuint colorTexture;  // 0 for the window target
    int width;
    int height;
    // Multisampled colour and depth of the same size (anti-aliasing): drawn
    // into while the target is pushed, resolved into colorTexture when it is
    // popped. 0 when the target has none.
    GLuint sampleFramebuffer = 0;
    GLuint sampleColorBuffer = 0, sampleDepthBuffer = 0;
};

constexpr int renderTargetStackSize = 256;  // entry 0 is the window: at most 255 pushes

RenderTarget* createRenderTarget(int width, int height, RenderFlags flags);
// Frees the target's GL objects and the record (for targets remade at a new
// size; never one on the stack).
void deleteRenderTarget(RenderTarget* target);
// Gives the target multisampled buffers of `samples` samples (fewer when
// the GL allows fewer), which pushRenderTarget draws into and
// popRenderTarget resolves into its colour texture, so that whoever reads
// the texture afterwards sees the anti-aliased picture. False, leaving the
// target as it was, where the GL has no multisampled framebuffers.
bool addTargetSamples(RenderTarget* target, int samples);
void pushRenderTarget(RenderTarget* target);
void popRenderTarget();
void applyTargetViewport();
void checkFramebufferStatus();

// Makes the window target (framebuffer 0, the mode's size, screenWidth x
// screenHeight) entry 0 of the stack and resets the depth to 0.
void createWindowTarget();
// Points the window target at `framebuffer` of width x height: 0 is the
// window itself; an off-screen frame stands in for it when the live show
// draws at another size than the window's and scales the picture up. The
// window target's size is the frame's render size (frameSizes.render).
void setWindowTarget(unsigned framebuffer, int width, int height);
int renderTargetDepth();
RenderTarget* currentRenderTarget();

