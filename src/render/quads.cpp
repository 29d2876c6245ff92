// Texture binding with the engine's combiner recipes, and the 2-D quads of
// the overlay projection.
#include "render/quads.h"

#include <initializer_list>

#include "core/error.h"

// ---- module state ---------------------------------------------------------
void (*textureRecipeStandIn)(const Texture* first, RenderFlags flags) = nullptr;

// Sets one combiner stage of the active unit: function, then up to three
// sources with their operands, for RGB and alpha alike. RGB operands are
// SRC_COLOR except where given; alpha operands are always SRC_ALPHA.
struct CombineSource {
    GLint source;
    GLint rgbOperand;
};

// Applies one function and one source list to RGB and alpha alike. The tables name three slots, so
// a list holds at most three entries. Slots past the end of the list keep what the unit had
// before, so a two-argument function needs two entries. The caller selects the unit first.
static void setCombiner(GLint function, std::initializer_list<CombineSource> sources) {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, function);
    static constexpr GLenum sourceRgb[] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB};
    static constexpr GLenum sourceAlpha[] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB};
    static constexpr GLenum operandRgb[] = {GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_OPERAND2_RGB_ARB};
    static constexpr GLenum operandAlpha[] = {GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
    int i = 0;
    // List position is the argument number: in {previous, texture, primary}, slot 0 is previous
    // and slot 2 is the weight that GL_INTERPOLATE_ARB uses.
    for (const CombineSource& s : sources) {
        glTexEnvi(GL_TEXTURE_ENV, sourceRgb[i], s.source);
        glTexEnvi(GL_TEXTURE_ENV, sourceAlpha[i], s.source);
        glTexEnvi(GL_TEXTURE_ENV, operandRgb[i], s.rgbOperand);
        glTexEnvi(GL_TEXTURE_ENV, operandAlpha[i], GL_SRC_ALPHA);
        ++i;
    }
}

// Leaves GL_TEXTURE as the matrix mode, unlike the identity variant below, so callers must switch
// back to GL_MODELVIEW before they move or scale geometry. Each unit has its own texture matrix;
// this changes the active unit's.
static void loadTextureMatrixScale(const Texture* tex) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(tex->scaleS, tex->scaleT, tex->scaleR);
}

static void loadTextureMatrixIdentity() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Enables GL_TEXTURE_2D on the active unit, binds the record and sets its
// sampling with the texture's own flags added, and the environment colour.
static void bindOnActiveUnit(const Texture* tex, RenderFlags flags) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->glName);
    // Filters and wrap modes are stored in the bound texture object, so this has to follow
    // glBindTexture or it would alter the previously bound texture.
    setTextureSampling(flags | tex->flags);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &textureEnvColor.r);
}

void bindTexture(const Texture* tex, RenderFlags flags) {
    if (!tex) {
        fatalError("error: NULL texture");
        return;
    }
    // glDisable acts on the active unit alone, so a two-texture or sprite recipe left on units 1
    // to 3 has to be switched off unit by unit.
    for (GLenum unit : {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB}) {
        glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(tex, flags);
    // Replaces any GL_COMBINE_ARB mode left on unit 0; the result is texel times primary colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    loadTextureMatrixScale(tex);
    glMatrixMode(GL_MODELVIEW);
}

void bindTwoTextures(const Texture* a, RenderFlags flagsA, const Texture* b, RenderFlags flagsB,
                     RenderFlags combine) {
    if (!a || !b) {
        fatalError("error: NULL texture");
        return;
    }
    if (textureRecipeStandIn) {
        textureRecipeStandIn(a, flagsA);
        return;
    }
    for (GLenum unit : {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB}) {
        glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
    }

    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(a, flagsA);
    if (combine & RF_BLEND_ALPHA)
        setCombiner(GL_REPLACE, {{GL_TEXTURE, GL_SRC_COLOR}});
    else
        setCombiner(GL_MODULATE, {{GL_TEXTURE, GL_SRC_COLOR}, {GL_PRIMARY_COLOR_ARB, GL_SRC_COLOR}});

    // B over A: the first listed bit of `combine` picks unit 1's function.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    bindOnActiveUnit(b, flagsB);
    CombineSource previous = {GL_PREVIOUS_ARB, GL_SRC_COLOR};
    CombineSource texture = {GL_TEXTURE, GL_SRC_COLOR};
    if (combine & RF_BLEND_ADD)
        setCombiner(GL_ADD, {previous, texture});
    else if (combine & RF_BLEND_MUL)
        setCombiner(GL_MODULATE, {previous, texture});
    else if (combine & RF_COMBINE_ADD_SIGNED)
        setCombiner(GL_ADD_SIGNED_ARB, {previous, texture});
    else if (combine & RF_BLEND_ALPHA)
        setCombiner(GL_INTERPOLATE_ARB, {previous, texture, {GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA}});
    else  // B alone: REPLACE takes only source 0, so that one is B's texel
        setCombiner(GL_REPLACE, {texture, texture});
    loadTextureMatrixScale(b);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    loadTextureMatrixScale(a);
    glMatrixMode(GL_MODELVIEW);
}

void bindSpriteTextures(const Texture* tex, RenderFlags flags) {
    if (!tex) {
        fatalError("error: NULL texture");
        return;
    }
    if (textureRecipeStandIn) {
        textureRecipeStandIn(tex, flags);
        return;
    }
    // Unit 0: the current frame as it is.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_TEXTURE_1D);
    bindOnActiveUnit(tex, flags);
    setCombiner(GL_REPLACE, {{GL_TEXTURE, GL_SRC_COLOR}});
    loadTextureMatrixIdentity();

    // Unit 1: current x primary alpha + next frame x (1 - primary alpha).
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_1D);
    bindOnActiveUnit(tex, flags);
    setCombiner(GL_INTERPOLATE_ARB,
                {{GL_PREVIOUS_ARB, GL_SRC_COLOR}, {GL_TEXTURE, GL_SRC_COLOR}, {GL_PRIMARY_COLOR_ARB, GL_SRC_ALPHA}});
    loadTextureMatrixIdentity();

    // Unit 2: tint by the primary colour; alpha is the cross-faded texel's.
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glDisable(GL_TEXTURE_1D);
    const Texture* white = whiteTexture;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, white ? white->glName : 0);
    setTextureSampling(white ? white->flags : RF_NO_MIPMAP);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &textureEnvColor.r);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    loadTextureMatrixIdentity();

    glActiveTextureARB(GL_TEXTURE3_ARB);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Leaves the other units as they are and keeps `unit` active on return, so recipes can be built up
// unit by unit. The target must not be null.
void bindTargetTexture(const RenderTarget* target, GLenum unit, RenderFlags flags) {
    glActiveTextureARB(unit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    setTextureSampling(flags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &textureEnvColor.r);
    loadTextureMatrixIdentity();
}

void drawTargetOverlay(const RenderTarget* target, float a, RenderFlags flags) {
    pushRenderState();
    beginOverlay(flags);
    disableTextureUnits();

    // disableTextureUnits finishes on unit 0, so the texture is enabled and bound there.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target->colorTexture);
    setTextureSampling(flags | RF_CLAMP | RF_NO_MIPMAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &textureEnvColor.r);
    loadTextureMatrixIdentity();

    // With alpha blending, a is the opacity. In other modes it scales the picture itself: with
    // RF_BLEND_ADD and a = 0.5, half the picture's brightness is added.
    if (flags & RF_BLEND_ALPHA)
        glColor4f(1.0f, 1.0f, 1.0f, a);
    else
        glColor4f(a, a, a, a);
    drawFullscreenQuad();

    // Render-target textures rest at nearest filtering between uses.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Must run before popRenderState, which brings back the earlier binding; after it these calls
    // would change another texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    popRenderState();
}

// An opaque colour over the picture area (the overlay's viewport), as a
// colour clear held to it by the scissor: the same bytes an unblended quad
// writes, and a rasteriser clears its tiles without shading a pixel (a
// scene's background is a full frame of pixels every frame). Viewport,
// scissor and clear colour are put back as they were.
static void clearPictureArea(const Color& color) {
    glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
    applyTargetViewport();
    GLint box[4];
    glGetIntegerv(GL_VIEWPORT, box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void drawColorQuad(const Color& color, RenderFlags flags) {
    if (flags == 0) {
        clearPictureArea(color);
        return;
    }
    pushRenderState();
    beginOverlay(flags);
    disableTextureUnits();
    glColor4f(color.r, color.g, color.b, color.a);
    glBegin(GL_POLYGON);
    glVertex2f(-1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
    popRenderState();
}

// One textured polygon: four (s, t) -> (x, y) corners at z 0.
struct QuadCorner {
    float s, t, x, y;
};

// glTexCoord2f feeds unit 0, the one unit bindTexture leaves enabled. It comes before glVertex2f
// because a vertex takes the coordinates current when it is issued.
static void drawTexturedPolygon(const QuadCorner (&corners)[4]) {
    glBegin(GL_POLYGON);
    for (const QuadCorner& c : corners) {
        glTexCoord2f(c.s, c.t);
        glVertex2f(c.x, c.y);
    }
    glEnd();
}

void drawFlare(const Texture* tex, float b, float sx, float sy, float sz, RenderFlags flags) {
    pushRenderState();
    beginOverlay(flags);
    // Comes after beginOverlay, which switches texture generation off; sampling flags that ask for
    // generation can then turn it on again.
    bindTexture(tex, flags | RF_CLAMP);
    glColor4f(b, b, b, b);
    // Scales the identity modelview left by beginOverlay. The picture proper spans -1 to 1 and the
    // border reaches 1.5, since s = (x + 1) / 2 gives 1.25 there; sx = 0.5 puts the outer edge at
    // 0.75.
    glScalef(sx, sy, sz);
    // Clamping spreads the picture's edge texels over the quarter-size border.
    static constexpr QuadCorner corners[4] = {
        {-0.25f, -0.25f, -1.5f, -1.5f},
        {1.25f, -0.25f, 1.5f, -1.5f},
        {1.25f, 1.25f, 1.5f, 1.5f},
        {-0.25f, 1.25f, -1.5f, 1.5f},
    };
    drawTexturedPolygon(corners);
    popRenderState();
}

void drawTexturedQuad(const Texture* tex, float b, float sx, float sy, float sz, float tx, float ty, float tz,
                      RenderFlags flags) {
    pushRenderState();
    beginOverlay(flags);
    bindTexture(tex, flags);
    glColor4f(b, b, b, b);
    // The later call acts on the vertices first, so corners are scaled about the origin and then
    // moved: with sx = 0.5 and tx = 0.25, x runs from -0.25 to 0.75. The corners lie at z 0, so sz
    // has no effect, while a tz outside -1 to 1 clips the quad away.
    glTranslatef(tx, ty, tz);
    glScalef(sx, sy, sz);
    static constexpr QuadCorner corners[4] = {
        {0.0f, 0.0f, -1.0f, -1.0f},
        {1.0f, 0.0f, 1.0f, -1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 1.0f, -1.0f, 1.0f},
    };
    drawTexturedPolygon(corners);
    popRenderState();
}
