#pragma once
// The fixed-function state operations that turn RenderFlags into GL state.
#include "gl/gl_api.h"
#include "gl/render_flags.h"

// Pass this object itself: a Color elsewhere with equal values has another address and is not
// recognised.
extern const Color defaultClearColor;        // (0, 0, 0, 1), recognised by its address
extern const Color textureEnvColor;          // (1, 1, 1, 1)
// As an object-linear plane this gives s = x, and the next gives t = z, so y has no effect.
extern const float objectLinearPlaneS[4];    // (1, 0, 0, 0)
extern const float objectLinearPlaneT[4];    // (0, 0, 1, 0)

void setRasterState(RenderFlags flags);
void setTextureSampling(RenderFlags flags);
void pushRenderState();
void popRenderState();
void setOverlayProjection();
void beginOverlay(RenderFlags flags);
void drawFullscreenQuad();
void resetFrameState(const Color* clear);
void resetPassState(const Color* clear);
void bindTextureUnit(GLuint name, int unit, GLenum target, RenderFlags flags);
// Binds the 2-D texture `name` for a program's sampler on image unit `unit`
// (0 to 7) with the filtering and wrapping of `flags`, and nothing else: no
// fixed-function enable, coordinate generation or texture matrix, which
// exist only on the fixed-function units (at least four; a program may
// sample more). Unit 0 is left active.
void bindSamplerUnit(GLuint name, int unit, RenderFlags flags);
void disableTextureUnits();
void setLinearFog(const float color[4], float start, float end);
