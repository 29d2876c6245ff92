#pragma once
// Off-screen colour-plus-depth render targets and the stack of bound
// targets whose bottom entry stands for the window.
#include "gl/gl_api.h"
#include "gl/render_flags.h"

struct RenderTarget {
    GLuint framebuffer;   // 0 for the window target
    GLuint depthBuffer;   // 0 for the window target
    GLuint colorTexture;  // 0 for the window target
    int width;
    int height;
};

constexpr int renderTargetStackSize = 256;  // entry 0 is the window: at most 255 pushes

RenderTarget* createRenderTarget(int width, int height, RenderFlags flags);
void pushRenderTarget(RenderTarget* target);
void popRenderTarget();
void applyTargetViewport();
void checkFramebufferStatus();

// Makes the window target (framebuffer 0, screenWidth x screenHeight) entry 0
// of the stack and resets the depth to 0.
void createWindowTarget();
int renderTargetDepth();
RenderTarget* currentRenderTarget();

// The letterboxed picture area of the window: full width, the picture
// height fraction of the height, centred vertically.
struct Viewport {
    int x, y, width, height;
};
Viewport letterboxViewport(int width, int height, float heightFraction);
