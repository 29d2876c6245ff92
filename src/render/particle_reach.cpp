// The reach of dim additive particles: tables measured from a texture's
// levels, and the share of its quad each particle needs.
#include "render/particle_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>


// ---- module state ---------------------------------------------------------
// Reach tables measured on first use from a texture's own levels: of the
// textures plain additive particles have used, and of the sprite sheets
// alpha-tested sprites have used.
template <typename Table>
struct MeasuredTable {
    const Texture* texture;
    GLuint glName;
    Table reach;
};
constexpr int reachCacheSize = 4;
static MeasuredTable<ParticleReach> reachCache[reachCacheSize];
static int nextReachSlot = 0;
static MeasuredTable<SpriteReach> spriteReachCache[reachCacheSize];
static int nextSpriteReachSlot = 0;

// ---- the table and the share ----------------------------------------------------------

void measureParticleReach(ParticleReach& reach, int level, int side, const unsigned char* rgba) {
    if (level < 0 || level >= particleReachLevels || side <= 0) return;
    float* halfSize = reach.halfSize[level];
    std::fill(halfSize, halfSize + 256, 0.0f);
    const float texel = 2.0f / static_cast<float>(side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const unsigned char* c = rgba + (static_cast<std::size_t>(y) * side + x) * 4;
            const int v = std::max({c[0], c[1], c[2]});
            if (v == 0) continue;
            const float cx = std::fabs((static_cast<float>(x) + 0.5f) * texel - 1.0f);
            const float cy = std::fabs((static_cast<float>(y) + 0.5f) * texel - 1.0f);
            halfSize[v] = std::max(halfSize[v], std::max(cx, cy) + texel);
        }
    }
    for (int v = 254; v >= 0; --v) halfSize[v] = std::max(halfSize[v], halfSize[v + 1]);
    reach.levels = std::max(reach.levels, level + 1);
}

// A texel of value v (0-255) under colour c adds v c levels, rounded; below
// half a level it adds nothing. The margin keeps texels a little under half
// a level in, whichever way the rasteriser rounds.
constexpr float reachLevelFraction = 0.45f;
constexpr float nearestReachDepth = 1e-3f;

// The levels a quad of `size` at `position` may read, of `levelCount`
// measured: false for a quad at or behind the eye (whose quad the GL clips).
struct LevelRange {
    int low, high;
};
static bool levelsRead(const float depthRow[4], float lodScale, const float position[3], float size, int levelCount,
                       LevelRange* range) {
    const float depth =
        depthRow[0] * position[0] + depthRow[1] * position[1] + depthRow[2] * position[2] + depthRow[3];
    if (!(depth > nearestReachDepth)) return false;
    const float lod = std::log2(lodScale * depth / size);
    if (!std::isfinite(lod)) return false;
    // The rasteriser's level comes out at most half a level below this one
    // (its estimate of the footprint, then its rounding): a level below, the
    // level itself, and two above (trilinear reads the next one too).
    const int last = levelCount - 1;
    range->low = std::clamp(static_cast<int>(std::floor(lod - 1.0f)), 0, last);
    range->high = std::clamp(static_cast<int>(std::floor(lod + 2.0f)), 0, last);
    return true;
}

float particleQuadFraction(const ParticleView& view, const float position[3], float size, const float rgb[3]) {
    const ParticleReach* reach = view.reach;
    if (!reach || reach->levels <= 0 || !(size > 0.0f)) return 1.0f;
    float brightness = 0.0f;  // the GL clamps vertex colours to 0..1
    for (int k = 0; k < 3; ++k) {
        if (std::isnan(rgb[k])) return 1.0f;
        brightness = std::max(brightness, std::min(rgb[k], 1.0f));
    }
    if (brightness <= 0.0f) return 0.0f;
    const float least = reachLevelFraction / brightness;
    if (least > 255.0f) return 0.0f;
    const int value = std::max(1, static_cast<int>(std::ceil(least)));

    LevelRange levels;
    if (!levelsRead(view.depthRow, view.lodScale, position, size, reach->levels, &levels)) return 1.0f;
    float fraction = 0.0f;
    for (int level = levels.low; level <= levels.high; ++level)
        fraction = std::max(fraction, reach->halfSize[level][value]);
    return std::min(fraction, 1.0f);
}


void measureSpriteReach(SpriteReach& reach, int level, int width, int height, const unsigned char* rgba) {
    const int columns = reach.columns, rows = reach.rows;
    if (level < 0 || level >= particleReachLevels || width <= 0 || height <= 0 || columns <= 0 || rows <= 0 ||
        columns * rows > spriteReachFrames)
        return;
    const int frameWidth = width / columns, frameHeight = height / rows;
    for (int f = 0; f < columns * rows; ++f) {
        float& halfSize = reach.halfSize[f][level];
        halfSize = 0.0f;
        if (frameWidth < 2 || frameHeight < 2 || frameWidth * columns != width || frameHeight * rows != height) {
            halfSize = 1.0f;
            continue;
        }
        const int x0 = (f % columns) * frameWidth, y0 = (f / columns) * frameHeight;
        const float texelX = 2.0f / static_cast<float>(frameWidth), texelY = 2.0f / static_cast<float>(frameHeight);
        // The frame and one texel beyond each edge, wrapped as a repeating
        // sheet reads it (clamped, the edge reads the frame's own texels).
        for (int y = y0 - 1; y <= y0 + frameHeight; ++y) {
            for (int x = x0 - 1; x <= x0 + frameWidth; ++x) {
                const int wx = (x + width) % width, wy = (y + height) % height;
                if (rgba[(static_cast<std::size_t>(wy) * width + wx) * 4 + 3] == 0) continue;
                const float cx = std::fabs((static_cast<float>(x - x0) + 0.5f) * texelX - 1.0f) + texelX;
                const float cy = std::fabs((static_cast<float>(y - y0) + 0.5f) * texelY - 1.0f) + texelY;
                halfSize = std::max(halfSize, std::max(cx, cy));
            }
        }
    }
    reach.levels = std::max(reach.levels, level + 1);
}

float spriteQuadFraction(const SpriteView& view, const float position[3], float size, int frame, int next) {
    const SpriteReach* reach = view.reach;
    if (!reach || reach->levels <= 0 || !(size > 0.0f)) return 1.0f;
    const int frames = reach->columns * reach->rows;
    if (frame < 0 || frame >= frames || next < 0 || next >= frames) return 1.0f;
    LevelRange levels;
    if (!levelsRead(view.depthRow, view.lodScale, position, size, reach->levels, &levels)) return 1.0f;
    float fraction = 0.0f;
    for (int level = levels.low; level <= levels.high; ++level)
        fraction = std::max({fraction, reach->halfSize[frame][level], reach->halfSize[next][level]});
    return std::min(fraction, 1.0f);
}

// ---- the GL side ----------------------------------------------------------------------

// Hands `measure` each level of the texture bound on the active unit, as
// RGBA bytes, from level 0 while each halves the one before (the levels a
// texture of that size has), up to particleReachLevels of them.
template <typename Measure>
static void forEachLevel(const Texture* texture, Measure measure) {
    unsigned char* pixels =
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(texture->width) * texture->height * 4));
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    for (int level = 0; level < particleReachLevels; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w <= 0 || h <= 0 || w != std::max(texture->width >> level, 1) || h != std::max(texture->height >> level, 1))
            break;
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        measure(level, w, h, pixels);
        if (w == 1 && h == 1) break;
    }
    glPopClientAttrib();
    std::free(pixels);
}

// The texture's reach table, measured from its levels on first use; null for
// textures it cannot describe (not square, or scaled by the texture matrix).
static const ParticleReach* particleReachOf(const Texture* texture) {
    for (const MeasuredTable<ParticleReach>& m : reachCache)
        if (m.texture == texture && m.glName == texture->glName) return &m.reach;
    if (texture->width != texture->height || texture->width <= 0 || texture->scaleS != 1.0f ||
        texture->scaleT != 1.0f)
        return nullptr;
    MeasuredTable<ParticleReach>& m = reachCache[nextReachSlot];
    nextReachSlot = (nextReachSlot + 1) % reachCacheSize;
    m.texture = texture;
    m.glName = texture->glName;
    m.reach.levels = 0;
    forEachLevel(texture, [&](int level, int w, int, const unsigned char* rgba) {
        measureParticleReach(m.reach, level, w, rgba);
    });
    return &m.reach;
}

// Plain additive blending (one times the source added to the destination):
// only then does a fragment of colour 0 leave the pixel as it was.
static bool blendingAdds() {
    GLint source = 0, destination = 0, equation = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    return glIsEnabled(GL_BLEND) && source == GL_ONE && destination == GL_ONE && equation == GL_FUNC_ADD;
}

// The bound texture's minification reads its mip levels: the levels the
// table consults are the ones sampled.
static bool minifiesThroughLevels() {
    GLint filter = GL_NEAREST;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    return filter != GL_NEAREST && filter != GL_LINEAR;
}

// Fragments write only colour: with depth (or stencil) written, a whole
// quad's border that adds nothing still hides what is drawn behind it later.
static bool writesOnlyColour() {
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return !(glIsEnabled(GL_DEPTH_TEST) && depthWrites) && !glIsEnabled(GL_STENCIL_TEST);
}

// Under a perspective projection and a modelview of one scale only: the
// row giving a point's depth in front of the eye, and the scale that turns
// depth / size into texels per pixel for a quad `side` texels across. The
// quad's side is size * sqrt(2) times that scale, and it faces the eye, so
// one level serves all of it. False for any other projection.
static bool perspectiveLevelScale(float side, float depthRow[4], float* lodScale) {
    float modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    auto rowLength = [&](int r) {
        return std::sqrt(modelview[r] * modelview[r] + modelview[r + 4] * modelview[r + 4] +
                         modelview[r + 8] * modelview[r + 8]);
    };
    // A field of view past 180 degrees turns the picture over (a negative
    // vertical scale); the footprint follows its size.
    const float scale = rowLength(0), vertical = std::fabs(projection[5]);
    if (projection[11] != -1.0f || projection[15] != 0.0f || !(vertical > 0.0f) || !(scale > 0.0f) ||
        std::fabs(rowLength(1) - scale) > 1e-3f * scale || viewport[3] <= 0)
        return false;
    for (int k = 0; k < 4; ++k) depthRow[k] = -modelview[k * 4 + 2];
    *lodScale = std::numbers::sqrt2_v<float> * side / (scale * vertical * static_cast<float>(viewport[3]));
    return true;
}

// Fitted quads for additive particles of one texture under colour modulation,
// without fog (fog would colour the texture's black border) or generated
// texture coordinates. Expects the texture bound on unit 0 and the draw's
// blending and depth state set.
ParticleView additiveParticleView(const Texture* texture) {
    ParticleView view = {};
    if (!blendingAdds() || glIsEnabled(GL_FOG) || glIsEnabled(GL_TEXTURE_GEN_S) || glIsEnabled(GL_TEXTURE_GEN_T) ||
        !minifiesThroughLevels() || !writesOnlyColour())
        return view;
    float lodScale = 0.0f;
    if (!perspectiveLevelScale(static_cast<float>(texture->width), view.depthRow, &lodScale)) return view;
    view.reach = particleReachOf(texture);
    view.lodScale = lodScale;
    return view;
}

// The sheet's reach table, measured from its levels on first use; null for a
// sheet it cannot describe (too many frames, or scaled by the texture
// matrix).
static const SpriteReach* spriteReachOf(const Texture* texture, int columns, int rows) {
    for (const MeasuredTable<SpriteReach>& m : spriteReachCache)
        if (m.texture == texture && m.glName == texture->glName && m.reach.columns == columns && m.reach.rows == rows)
            return &m.reach;
    if (columns <= 0 || rows <= 0 || columns * rows > spriteReachFrames || texture->width <= 0 ||
        texture->height <= 0 || texture->scaleS != 1.0f || texture->scaleT != 1.0f)
        return nullptr;
    MeasuredTable<SpriteReach>& m = spriteReachCache[nextSpriteReachSlot];
    nextSpriteReachSlot = (nextSpriteReachSlot + 1) % reachCacheSize;
    m.texture = texture;
    m.glName = texture->glName;
    m.reach.columns = columns;
    m.reach.rows = rows;
    m.reach.levels = 0;
    forEachLevel(texture, [&](int level, int w, int h, const unsigned char* rgba) {
        measureSpriteReach(m.reach, level, w, h, rgba);
    });
    return &m.reach;
}

// The alpha test discards every fragment of alpha 0: it writes nothing,
// whatever the blending and depth state.
static bool alphaTestDiscardsZero() {
    GLint function = GL_ALWAYS;
    GLfloat reference = -1.0f;
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    return glIsEnabled(GL_ALPHA_TEST) && function == GL_GREATER && reference >= 0.0f;
}

// Fitted quads for alpha-tested sprites of one sheet. Expects the sheet bound
// on units 0 and 1 and the draw's alpha test set; leaves unit 0 active.
SpriteView alphaSpriteView(const Texture* texture, int columns, int rows) {
    SpriteView view = {};
    if (!alphaTestDiscardsZero() || columns <= 0 || rows <= 0) return view;
    for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        glActiveTextureARB(unit);
        if (glIsEnabled(GL_TEXTURE_GEN_S) || glIsEnabled(GL_TEXTURE_GEN_T) || !minifiesThroughLevels()) return view;
    }
    const int frameWidth = texture->width / columns, frameHeight = texture->height / rows;
    if (frameWidth <= 0 || frameWidth != frameHeight) return view;
    float lodScale = 0.0f;
    if (!perspectiveLevelScale(static_cast<float>(frameWidth), view.depthRow, &lodScale)) return view;
    view.reach = spriteReachOf(texture, columns, rows);
    view.lodScale = lodScale;
    return view;
}
