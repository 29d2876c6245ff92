// Fixed-function state selected by RenderFlags, and the state brackets every
// drawing operation uses.
#include "render/render_state.h"

#include "core/settings.h"
#include "gl/render_target.h"

// ---- shared constants -------------------------------------------------------
const Color defaultClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
const Color textureEnvColor = {1.0f, 1.0f, 1.0f, 1.0f};
// With these planes object-linear generation yields s = x and t = z, so the texture is projected
// along the object's y axis: a vertex at (2, 5, 3) gets s = 2, t = 3.
const float objectLinearPlaneS[4] = {1.0f, 0.0f, 0.0f, 0.0f};
const float objectLinearPlaneT[4] = {0.0f, 0.0f, 1.0f, 0.0f};

// Blend bits in priority order: the first one set decides.
struct BlendRule {
    RenderFlags bit;
    GLenum source, destination;
};
// The result is source colour times the first factor plus destination colour times the second.
// With both colours at 0.5, RF_BLEND_SCREEN gives 0.5 + 0.5 * 0.5 = 0.75. Order matters when flags
// carry several blend bits: RF_BLEND_ADD with RF_BLEND_ALPHA blends additively, and the alpha test
// tied to the latter stays off.
static constexpr BlendRule blendRules[] = {
    {RF_BLEND_ADD, GL_ONE, GL_ONE},
    {RF_BLEND_MUL_INV, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_INVERT, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
    {RF_BLEND_MUL, GL_ZERO, GL_SRC_COLOR},
    {RF_BLEND_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {RF_BLEND_ALPHA_INV, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
    {RF_BLEND_INV_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
    {RF_BLEND_DST_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
    {RF_BLEND_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
    {RF_BLEND_EXCLUSION, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
};

void setRasterState(RenderFlags flags) {
    if (flags & RF_NO_CULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace((flags & RF_CULL_FRONT) ? GL_FRONT : GL_BACK);
    }

    // Without the depth test the mask is closed as well, whatever RF_NO_DEPTH_WRITE says. A later
    // glClear would then leave the depth buffer untouched until the mask is opened again.
    if (flags & RF_NO_DEPTH_TEST) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthMask((flags & RF_NO_DEPTH_WRITE) ? GL_FALSE : GL_TRUE);
    }
    glDepthFunc(GL_LESS);

    glDisable(GL_ALPHA_TEST);

    glDisable(GL_BLEND);
    for (const BlendRule& rule : blendRules) {
        if (!(flags & rule.bit)) continue;
        glEnable(GL_BLEND);
        glBlendFunc(rule.source, rule.destination);
        // A fragment with zero alpha would leave the colour unchanged under this blend but could
        // still write depth and hide what is drawn behind it later, so the alpha test drops it.
        if (rule.bit == RF_BLEND_ALPHA) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, 0.0f);
        }
        // Blended drawing accepts equal depth, so a second pass over the same geometry adds to the
        // first; GL_LESS would reject each of its fragments that lands on the same depth.
        glDepthFunc(GL_LEQUAL);
        break;
    }

    glShadeModel(GL_SMOOTH);

    // Each fragment that passes the depth test lowers the stencil value by one, stopping at zero.
    // Without this flag the stencil state is left as it was, so enabling it lasts until
    // popRenderState or resetFrameState.
    if (flags & RF_STENCIL_DECR) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    }
}

// Coordinate generation belongs to the active texture unit, so the caller selects the unit first.
static void setTexGen(bool s, bool t, bool r, bool q) {
    if (s) glEnable(GL_TEXTURE_GEN_S); else glDisable(GL_TEXTURE_GEN_S);
    if (t) glEnable(GL_TEXTURE_GEN_T); else glDisable(GL_TEXTURE_GEN_T);
    if (r) glEnable(GL_TEXTURE_GEN_R); else glDisable(GL_TEXTURE_GEN_R);
    if (q) glEnable(GL_TEXTURE_GEN_Q); else glDisable(GL_TEXTURE_GEN_Q);
}

// Filtering and wrapping: state of the bound texture object.
static void setTextureFilters(RenderFlags flags) {
    GLenum minFilter, magFilter;
    bool nearest = flags & RF_NEAREST, noMipmap = flags & RF_NO_MIPMAP, trilinear = flags & RF_TRILINEAR;
    if (nearest) {
        magFilter = GL_NEAREST;
        // RF_NO_MIPMAP wins over RF_TRILINEAR, which only chooses between blending two mipmap
        // levels and taking the nearest one.
        minFilter = noMipmap ? GL_NEAREST : trilinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        magFilter = GL_LINEAR;
        minFilter = noMipmap ? GL_LINEAR : trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);

    GLint wrap = (flags & RF_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Modes are tried in order, sphere map first, and one branch runs. Each branch sets all four
// generation switches, so nothing from the unit's previous texture survives. The filters go to the
// bound texture object, so the texture must be bound before this call.
void setTextureSampling(RenderFlags flags) {
    flags &= RF_SAMPLING_MASK;
    setTextureFilters(flags);
    if (flags & RF_SPHERE_MAP) {
        setTexGen(true, true, false, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    } else if (flags & RF_OBJECT_LINEAR) {
        setTexGen(true, true, false, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, objectLinearPlaneS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, objectLinearPlaneT);
    } else if (flags & RF_EYE_LINEAR) {
        // No eye plane is given here, so the planes already held by GL for this unit apply.
        setTexGen(true, true, false, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    } else if (flags & RF_REFLECTION_MAP) {
        setTexGen(true, true, true, false);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
        glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP);
    } else {
        setTexGen(false, false, false, false);
    }
}

// Everything but line, transform, colour-buffer, evaluator and scissor state.
static constexpr GLbitfield renderStateBits =
    GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT | GL_PIXEL_MODE_BIT |
    GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT |
    GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_HINT_BIT | GL_LIST_BIT | GL_TEXTURE_BIT;
static_assert(renderStateBits == 0x6AFFB);

// Matrices are not part of the attribute stack, so they are pushed separately; the texture matrix
// saved is the active unit's. Blend function, alpha function and colour mask are colour-buffer
// state and are not restored by the pop, though the blend and alpha-test switches are, through
// GL_ENABLE_BIT.
void pushRenderState() {
    glPushAttrib(renderStateBits);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void popRenderState() {
    // Attributes come back first because they include the active texture unit: the texture matrix
    // is then popped from the same unit it was pushed on, even if the drawing in between switched
    // units.
    glPopAttrib();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// Overwrites the projection and modelview matrices, so callers that need the old ones bracket this
// with pushRenderState and popRenderState.
void setOverlayProjection() {
    applyTargetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Near 1 and far -1 make this the identity: x, y and z pass through unchanged, and z = 0 lands
    // in the middle of the depth range.
    glOrtho(-1, 1, -1, 1, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Culling and depth testing are forced off whatever the caller passes; the blend and stencil bits
// of the flags still count.
void beginOverlay(RenderFlags flags) {
    setRasterState(flags | RF_NO_CULL | RF_NO_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_AUTO_NORMAL);
    setOverlayProjection();
}

void drawFullscreenQuad() {
    static constexpr float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float coords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // Units 0 and 1 get the same coordinates, so two textures combined on the quad line up.
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, coords[i][0], coords[i][1]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, coords[i][0], coords[i][1]);
        glVertex3f(corners[i][0], corners[i][1], 0.0f);
    }
    glEnd();
}

// Clears the current target and, for any colour other than the shared
// default, adds that colour over the picture area only.
static void clearTarget(const Color* clear) {
    if (!clear) return;
    applyTargetViewport();
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    // glClear ignores the viewport and obeys the write masks, so it covers the whole target and
    // relies on both callers having opened the colour and depth masks first.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (clear == &defaultClearColor) return;
    pushRenderState();
    setOverlayProjection();
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // Added onto the zeroes just cleared, the colour arrives unchanged: 0 + 0.2 = 0.2. Outside the
    // viewport the target stays at zero.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(clear->r, clear->g, clear->b, clear->a);
    drawFullscreenQuad();
    popRenderState();
}

void resetFrameState(const Color* clear) {
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    glDisable(GL_TEXTURE_GEN_Q);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glDisable(GL_AUTO_NORMAL);

    glEnable(GL_ALPHA_TEST);
    // The test is on but passes every fragment; setRasterState later switches it off or gives it a
    // real threshold.
    glAlphaFunc(GL_ALWAYS, 0.0f);

    static constexpr GLenum offCaps[] = {GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH,
                                         GL_POINT_SMOOTH, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE,
                                         GL_LOGIC_OP, GL_COLOR_LOGIC_OP};
    for (GLenum cap : offCaps) glDisable(cap);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    for (int i = 0; i < 6; ++i) glDisable(GL_CLIP_PLANE0 + i);

    glColor4f(1, 1, 1, 1);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    static constexpr float ambient[4] = {0, 0, 0, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    static constexpr float specular[4] = {0, 0, 0, 1}, emission[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);

    if (antiAlias) glEnable(GL_MULTISAMPLE_ARB);

    clearTarget(clear);
}

// A shorter reset than resetFrameState, for state that drawing changes. Raster flags of 0 mean
// back-face culling, depth test and write on, and no blending.
void resetPassState(const Color* clear) {
    setRasterState(0);
    disableTextureUnits();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColor4f(1, 1, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    clearTarget(clear);
}

void bindTextureUnit(GLuint name, int unit, GLenum target, RenderFlags flags) {
    // A unit outside 1 to 7 falls back to unit 0: 3 selects unit 3, while 9 or -1 selects unit 0.
    GLenum textureUnit = (unit >= 1 && unit <= 7) ? GL_TEXTURE0_ARB + unit : GL_TEXTURE0_ARB;
    glClientActiveTextureARB(textureUnit);
    glActiveTextureARB(textureUnit);
    glEnable(target);
    glBindTexture(target, name);
    setTextureSampling(flags);
    // Each unit has its own texture matrix, so this resets only the selected one. The unit stays
    // active on return, unlike in bindSamplerUnit.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

void bindSamplerUnit(GLuint name, int unit, RenderFlags flags) {
    glActiveTextureARB(GL_TEXTURE0_ARB + ((unit >= 1 && unit <= 7) ? unit : 0));
    glBindTexture(GL_TEXTURE_2D, name);
    setTextureFilters(flags & RF_SAMPLING_MASK);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void disableTextureUnits() {
    // Counting down leaves unit 0 active, which later single-texture calls then address.
    for (int unit = 3; unit >= 0; --unit) {
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_2D);
    }
}

// The fragment keeps (end - z) / (end - start) of its own colour, clamped to 0..1: with start 10
// and end 50, a distance of 20 keeps 30 / 40 = 0.75. The two must differ, as their difference is
// the divisor. Density has no effect in linear mode.
void setLinearFog(const float color[4], float start, float end) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}
