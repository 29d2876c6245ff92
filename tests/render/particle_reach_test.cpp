// Fitted quads for dim additive particles: the reach table, the share of its
// quad a particle needs, and that fitted quads put the same picture on
// screen as whole ones while covering fewer pixels.
#include "render/particle_reach.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../resources/texture_fixture.h"
#include "core/settings.h"
#include "picture_compare.h"
#include "render/camera.h"
#include "render/particles.h"
#include "render/quads.h"
#include "render/render_state.h"
#include "test_support.h"

namespace {

// An RGBA square of `side` texels, black but for the texels given.
struct TexelSpot {
    int x, y;
    unsigned char r, g, b;
};
std::vector<unsigned char> squareOf(int side, std::initializer_list<TexelSpot> spots) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4, 0);
    for (const TexelSpot& s : spots) {
        unsigned char* t = rgba.data() + (static_cast<std::size_t>(s.y) * side + s.x) * 4;
        t[0] = s.r, t[1] = s.g, t[2] = s.b, t[3] = 255;
    }
    return rgba;
}

// Level 0 (8 x 8): a bright centre (200, in blue) and one faint corner texel
// (10, in red). Level 1 (4 x 4): the faint corner has spread to value 60.
ParticleReach twoLevelReach() {
    ParticleReach reach = {};
    std::vector<unsigned char> level0 =
        squareOf(8, {{3, 3, 0, 0, 200}, {4, 4, 0, 0, 200}, {3, 4, 0, 0, 200}, {4, 3, 0, 0, 200}, {0, 7, 10, 0, 0}});
    std::vector<unsigned char> level1 = squareOf(4, {{1, 1, 0, 200, 0}, {0, 3, 60, 60, 60}});
    measureParticleReach(reach, 0, 8, level0.data());
    measureParticleReach(reach, 1, 4, level1.data());
    return reach;
}

TEST(ParticleReach, TableHoldsEveryTexelOfAValueWithItsFootprint) {
    ParticleReach reach = twoLevelReach();
    EXPECT_EQ(reach.levels, 2);
    // Level 0: texel centres are a quarter apart; the centre texels lie 0.125
    // from the middle, the corner 0.875, each with a footprint of 0.25 more.
    struct Case {
        int level, value;
        float halfSize;
    } cases[] = {
        {0, 1, 1.125f}, {0, 10, 1.125f}, {0, 11, 0.375f}, {0, 200, 0.375f}, {0, 201, 0.0f}, {0, 255, 0.0f},
        {1, 60, 1.25f}, {1, 61, 0.75f},  {1, 200, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(reach.halfSize[c.level][c.value], c.halfSize) << "level " << c.level << " value " << c.value;
}

TEST(ParticleReach, ShareFollowsBrightnessDistanceAndTheLevelsRead) {
    ParticleReach reach = twoLevelReach();
    // Depth is z; texels per pixel = lodScale * z / size, so size 1 at z = 1
    // reads level log2(lodScale).
    auto viewAt = [&](float lod) { return ParticleView{&reach, {0, 0, 1, 0}, std::exp2(lod)}; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float at1[3] = {0, 0, 1}, behind[3] = {0, 0, -1};
    struct Case {
        ParticleView view;
        const float* position;
        float size;
        float colour;  // grey
        float share;
        const char* what;
    } cases[] = {
        {ParticleView{}, at1, 1, 0.01f, 1.0f, "no table: whole quads"},
        {viewAt(-3), at1, 1, 0.0f, 0.0f, "black adds nothing"},
        {viewAt(-3), at1, 1, 0.4f / 255.0f, 0.0f, "under half a level at the brightest texel"},
        {viewAt(-3), at1, 1, 1.0f, 1.0f, "bright: the faint corner counts (clamped to the whole quad)"},
        {viewAt(-3), at1, 1, 5.0f, 1.0f, "colours over 1 are clamped"},
        {viewAt(-3), at1, 1, 0.45f / 100.0f, 0.375f, "dim and near: only the centre, level 0"},
        {viewAt(0), at1, 1, 0.45f / 100.0f, 0.75f, "dim and far: level 1 is read too"},
        {viewAt(0), at1, 1, 0.45f / 50.0f, 1.0f, "a little brighter and far: level 1's corner"},
        {viewAt(-3), behind, 1, 0.45f / 100.0f, 1.0f, "behind the eye: whole quads"},
        {viewAt(-3), at1, 0, 0.45f / 100.0f, 1.0f, "no size"},
        {viewAt(-3), at1, 1, nan, 1.0f, "not a colour"},
    };
    for (const Case& c : cases) {
        const float rgb[3] = {c.colour, c.colour, c.colour};
        EXPECT_FLOAT_EQ(particleQuadFraction(c.view, c.position, c.size, rgb), c.share) << c.what;
    }
    // The brightest channel decides.
    const float red[3] = {0.45f / 100.0f, 0.0f, 0.0f}, blue[3] = {0.0f, 0.0f, 0.45f / 100.0f};
    EXPECT_FLOAT_EQ(particleQuadFraction(viewAt(-3), at1, 1, red), 0.375f);
    EXPECT_FLOAT_EQ(particleQuadFraction(viewAt(-3), at1, 1, blue), 0.375f);
}

// A fitted quad keeps the whole quad's map from texture to space: each
// corner lies where the whole quad has that texture coordinate.
TEST(ParticleReach, FittedCornersKeepTheWholeQuadsTextureMap) {
    ParticleReach reach = twoLevelReach();
    const float position[3] = {0.5f, -0.25f, 2.0f};
    const float colour[4] = {0.45f / 100.0f, 0.0f, 0.0f, 1.0f};
    ParticleSource source = {};
    source.positions = position;
    source.colors = colour;
    source.count = 1;
    source.sizeScale = 0.5f;
    source.colorScale = 1.0f;
    source.flags = PF_KEEP_BEHIND;
    source.view = ParticleView{&reach, {0, 0, 1, 0}, 0.01f};
    Camera camera = defaultCamera(0.0f);
    camera.target[2] = 1.0f;
    const BillboardAxes axes = {{1, 0, 0}, {0, 1, 0}};
    struct Quad {
        std::vector<float> corners, texCoords;
    } fitted, whole;
    auto record = [](const ParticleBatch& b, void* user) {
        Quad* q = static_cast<Quad*>(user);
        q->corners.assign(b.vertices, b.vertices + 12);
        q->texCoords.assign(b.texCoords0, b.texCoords0 + 8);
    };
    buildParticleBatches(source, camera, axes, record, &fitted);
    source.view = ParticleView{};
    buildParticleBatches(source, camera, axes, record, &whole);
    ASSERT_EQ(fitted.corners.size(), 12u);
    EXPECT_LT(fitted.texCoords[2] - fitted.texCoords[0], 0.5f) << "the quad was fitted";
    // The whole quad's map: corner k at texture (s, t) = whole corner 0 +
    // s (corner 1 - corner 0) + t (corner 3 - corner 0).
    for (int k = 0; k < 4; ++k) {
        const float s = fitted.texCoords[k * 2], t = fitted.texCoords[k * 2 + 1];
        for (int a = 0; a < 3; ++a) {
            const float expected = whole.corners[a] + s * (whole.corners[3 + a] - whole.corners[a]) +
                                   t * (whole.corners[9 + a] - whole.corners[a]);
            EXPECT_NEAR(fitted.corners[k * 3 + a], expected, 1e-6f) << "corner " << k << " axis " << a;
        }
    }
}

// A sheet of 2 x 2 frames, 8 texels each (16 x 16): frame 0 holds alpha
// only at two middle texels, frame 1 nothing, frame 2 nothing but its right
// neighbour (frame 3) has alpha in the column next to it, frame 3 a texel
// at its right edge, which the sheet repeats onto frame 2's left. Level 1
// (8 x 8, frames of 4 texels): frame 0's light has spread, frame 3 has a
// texel one in from its edges; level 3 (frames under two texels) reaches
// every whole quad.
TEST(SpriteReach, TableHoldsEachFramesAlphaWithItsFootprintAndTheTexelsBeyond) {
    auto sheetOf = [](int side, std::initializer_list<std::pair<int, int>> lit) {
        std::vector<unsigned char> rgba(static_cast<std::size_t>(side) * side * 4, 0);
        for (auto [x, y] : lit) rgba[(static_cast<std::size_t>(y) * side + x) * 4 + 3] = 1;
        return rgba;
    };
    SpriteReach reach = {};
    reach.columns = 2;
    reach.rows = 2;
    const std::vector<unsigned char> level0 = sheetOf(16, {{3, 3}, {4, 4}, {8, 12}, {15, 12}});
    const std::vector<unsigned char> level1 = sheetOf(8, {{1, 1}, {5, 6}});
    const std::vector<unsigned char> level2 = sheetOf(4, {});
    const std::vector<unsigned char> level3 = sheetOf(2, {});
    measureSpriteReach(reach, 0, 16, 16, level0.data());
    measureSpriteReach(reach, 1, 8, 8, level1.data());
    measureSpriteReach(reach, 2, 4, 4, level2.data());
    measureSpriteReach(reach, 3, 2, 2, level3.data());
    EXPECT_EQ(reach.levels, 4);
    struct Case {
        int frame, level;
        float halfSize;
        const char* what;
    } cases[] = {
        // Texel centres a quarter apart, 0.125 from the middle, plus a
        // footprint of 0.25.
        {0, 0, 0.375f, "the middle texels"},
        {1, 0, 0.0f, "nothing lit"},
        {2, 0, 1.375f, "the lit columns beyond both edges (one repeated from the sheet's far side)"},
        {3, 0, 1.125f, "the first column and the last"},
        {0, 1, 0.75f, "level 1: the middle texels have spread"},
        {1, 1, 0.0f, "level 1: nothing lit"},
        {3, 1, 0.75f, "level 1: one texel in from the edge"},
        {0, 3, 1.0f, "frames of one texel: whole quads"},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(reach.halfSize[c.frame][c.level], c.halfSize) << c.what;

    // The share takes the larger of the two frames a sprite fades between,
    // over the levels it may read.
    auto viewAt = [&](float lod) { return SpriteView{&reach, {0, 0, 1, 0}, std::exp2(lod)}; };
    const float at1[3] = {0, 0, 1}, behind[3] = {0, 0, -1};
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), at1, 1, 0, 1), 0.375f);
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), at1, 1, 1, 1), 0.0f);
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), at1, 1, 1, 0), 0.375f);
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), at1, 1, 1, 2), 1.0f);
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(0), at1, 1, 0, 1), 0.75f) << "far: level 1 is read too";
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), behind, 1, 0, 1), 1.0f) << "behind the eye";
    EXPECT_FLOAT_EQ(spriteQuadFraction(SpriteView{}, at1, 1, 0, 1), 1.0f) << "no table";
    EXPECT_FLOAT_EQ(spriteQuadFraction(viewAt(-3), at1, 1, 0, 4), 1.0f) << "a frame outside the sheet";
}

// ---- on screen ---------------------------------------------------------------------

RgbPicture readScreen() {
    RgbPicture p;
    p.width = frameSizes.render.width;
    p.height = frameSizes.render.height;
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, p.width, p.height, GL_RGB, GL_UNSIGNED_BYTE, p.pixels.data());
    return p;
}

// Four hundred dim to bright particles at depths whose quads read levels 0
// to 5 of a 64 x 64 texture, drawn with and without PF_FIT_REACH: the
// pictures and how many pixels each drawing covered (occlusion queries).
struct FittedParticles : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
        for (int i = 0; i < 400; ++i) {
            const float z = -2.0f - static_cast<float>(i % 20);
            const float spread = -z / 3.0f;  // keeps the particle in view at any depth
            positions.insert(positions.end(), {(0.11f * static_cast<float>(i % 23) - 1.2f) * spread,
                                               (0.08f * static_cast<float>(i % 17) - 0.6f) * spread, z});
            const float c = 0.004f * static_cast<float>(1 + (i * 7) % 60);
            colours.insert(colours.end(), {c, 0.5f * c, 0.25f * c, 1.0f});
            sizes.push_back(0.2f + 0.05f * static_cast<float>(i % 9));
        }
        camera = defaultCamera(0.0f);
        camera.target[2] = -1.0f;
        genQueries = reinterpret_cast<PFNGLGENQUERIESPROC>(SDL_GL_GetProcAddress("glGenQueries"));
        deleteQueries = reinterpret_cast<PFNGLDELETEQUERIESPROC>(SDL_GL_GetProcAddress("glDeleteQueries"));
        beginQuery = reinterpret_cast<PFNGLBEGINQUERYPROC>(SDL_GL_GetProcAddress("glBeginQuery"));
        endQuery = reinterpret_cast<PFNGLENDQUERYPROC>(SDL_GL_GetProcAddress("glEndQuery"));
        queryResult = reinterpret_cast<PFNGLGETQUERYOBJECTUIVPROC>(SDL_GL_GetProcAddress("glGetQueryObjectuiv"));
        ASSERT_TRUE(genQueries && deleteQueries && beginQuery && endQuery && queryResult);
    }

    struct Drawn {
        RgbPicture picture;
        GLuint samples;
    };
    // One drawing on a cleared screen under the camera: the picture and the
    // pixels it covered.
    template <typename Drawing>
    Drawn drawnBy(Drawing drawing) {
        GLuint query = 0;
        genQueries(1, &query);
        resetFrameState(&defaultClearColor);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        applyCamera(camera);
        beginQuery(GL_SAMPLES_PASSED, query);
        drawing();
        endQuery(GL_SAMPLES_PASSED);
        Drawn d = {readScreen(), 0};
        queryResult(query, GL_QUERY_RESULT, &d.samples);
        deleteQueries(1, &query);
        return d;
    }
    Drawn draw(const Texture* texture, ParticleFlags fit, RenderFlags renderFlags, float colourScale = 1.0f) {
        return drawnBy([&] {
            drawParticles(texture, positions.data(), nullptr, nullptr, sizes.data(), colours.data(), 400, camera,
                          1.0f, colourScale, PF_KEEP_BEHIND | fit, renderFlags);
        });
    }
    // The same particles as alpha-tested sprites of a sheet, fading between
    // the first two frames, eight times the size (levels 0 to 3).
    static constexpr float spriteSizeScale = 8.0f;
    Drawn drawSprites(const SpriteSheet* sheet, ParticleFlags fit, RenderFlags renderFlags) {
        std::vector<float> tints, fades;
        std::vector<std::int32_t> variants;
        for (int i = 0; i < 400; ++i) {
            tints.insert(tints.end(), {1.0f, 0.8f, 0.6f});
            fades.push_back(0.37f * static_cast<float>(i % 11) / 11.0f + 0.05f);
            variants.push_back(0);  // the row of the two smaller discs
        }
        return drawnBy([&] {
            drawSpriteParticles(sheet, positions.data(), nullptr, nullptr, sizes.data(), tints.data(), 400, camera,
                                fades.data(), variants.data(), spriteSizeScale, 1.0f, PF_SORT | PF_KEEP_BEHIND | fit,
                                renderFlags);
        });
    }
    static int litPixels(const RgbPicture& p) {
        int lit = 0;
        for (std::size_t i = 0; i < p.pixels.size(); i += 3) lit += p.pixels[i] > 0;
        return lit;
    }

    std::vector<float> positions, colours, sizes;
    Camera camera;
    PFNGLGENQUERIESPROC genQueries = nullptr;
    PFNGLDELETEQUERIESPROC deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC beginQuery = nullptr;
    PFNGLENDQUERYPROC endQuery = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC queryResult = nullptr;
};

// A soft glow, black at its border.
Texture* glowTexture() {
    const std::string path = writeTestJpeg("glow.jpg", 64, 64, [](int x, int y) {
        const double dx = (x + 0.5) / 32.0 - 1.0, dy = (y + 0.5) / 32.0 - 1.0, r = std::sqrt(dx * dx + dy * dy);
        const double g = r < 0.9 ? std::exp(-6.0 * r * r) * (1.0 - r / 0.9) : 0.0;
        const unsigned char v = static_cast<unsigned char>(255.0 * g + 0.5);
        return std::vector<unsigned char>{v, v, v};
    });
    return createTexture(path.c_str(), nullptr, 0);
}

TEST_F(FittedParticles, DrawTheSamePictureAsWholeQuadsOnFewerPixels) {
    Texture* glow = glowTexture();
    ASSERT_NE(glow, nullptr);
    const Drawn fitted = draw(glow, PF_FIT_REACH, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    const Drawn whole = draw(glow, 0, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);

    PictureDifference d = comparePictures(whole.picture, fitted.picture);
    EXPECT_GT(litPixels(whole.picture), 5000) << "the particles show";
    // Rounding of the fitted corners may move a pixel by a level; nothing more.
    EXPECT_LE(d.largest, 1) << describePictureDifference(d);
    EXPECT_LT(static_cast<double>(fitted.samples), 0.8 * whole.samples)
        << fitted.samples << " of " << whole.samples << " pixels drawn";
    EXPECT_TRUE(capturedMessages().empty());
}

// Where a fitted quad would draw another picture, PF_FIT_REACH draws the
// whole quads: the very pixels, every one of them covered.
TEST_F(FittedParticles, AreRefusedWhereTheyWouldDrawAnotherPicture) {
    // Bright texels on a thin ring near the rim: at level 0 they reach far
    // out, in the coarser levels a far particle reads they are averaged
    // down below what a dim particle lets show. Sampled without mip levels
    // (RF_NO_MIPMAP), level 0 is read at every distance, and fitted quads
    // would miss some of the ring (by up to 3 levels here).
    const std::string ringPath = writeTestJpeg("rim.jpg", 64, 64, [](int x, int y) {
        const double dx = (x + 0.5) / 32.0 - 1.0, dy = (y + 0.5) / 32.0 - 1.0, r = std::sqrt(dx * dx + dy * dy);
        const unsigned char v = r > 0.8 && r < 0.86 ? 255 : 0;
        return std::vector<unsigned char>{v, v, v};
    });
    Texture* rim = createTexture(ringPath.c_str(), nullptr, 0);
    Texture* glow = glowTexture();
    ASSERT_TRUE(rim && glow);
    struct Case {
        const Texture* texture;
        RenderFlags flags;
        float colourScale;
        const char* what;
    };
    for (const Case& c : {
             Case{rim, RF_BLEND_ADD | RF_NO_DEPTH_WRITE | RF_NO_MIPMAP, 0.1f,
                  "a mip-mapped texture read without its levels"},
             // Whole quads write depth over their black borders and hide
             // particles drawn after them; fitted ones would not (up to 63
             // levels apart here).
             Case{glow, RF_BLEND_ADD, 1.0f, "depth written"},
         }) {
        const Drawn asked = draw(c.texture, PF_FIT_REACH, c.flags, c.colourScale);
        const Drawn whole = draw(c.texture, 0, c.flags, c.colourScale);
        PictureDifference d = comparePictures(whole.picture, asked.picture);
        EXPECT_GT(litPixels(whole.picture), 2000) << c.what << ": the particles show";
        EXPECT_EQ(d.largest, 0) << c.what << ": " << describePictureDifference(d);
        EXPECT_EQ(asked.samples, whole.samples) << c.what << ": the whole quads were drawn";
    }
    EXPECT_TRUE(capturedMessages().empty());
}

// A sheet of 2 x 2 frames of 64 texels: soft discs of alpha, wider frame by
// frame, transparent around them, in a warm colour.
SpriteSheet* discSheet() {
    const std::string colour = writeTestJpeg("disc_colour.jpg", 128, 128, [](int x, int y) {
        return std::vector<unsigned char>{static_cast<unsigned char>(120 + x), static_cast<unsigned char>(200 - y), 90};
    });
    const std::string alpha = writeTestJpeg("disc_alpha.jpg", 128, 128, [](int x, int y) {
        const int frame = (x / 64) + 2 * (y / 64);
        const double radius = 0.3 + 0.2 * frame;
        const double dx = (x % 64 + 0.5) / 32.0 - 1.0, dy = (y % 64 + 0.5) / 32.0 - 1.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        const unsigned char v = static_cast<unsigned char>(r < radius ? 255.0 * (1.0 - r / radius) + 0.5 : 0.0);
        return std::vector<unsigned char>{v, v, v};
    });
    return createSpriteSheet(colour.c_str(), alpha.c_str(), 2, 2, 0);
}

// Alpha-tested sprites on fitted quads draw what whole quads draw, on a
// smaller share of their area (the pixels the alpha test discards are not
// counted by an occlusion query either way, so the share is read from the
// view the draw takes); without the alpha test (additive blending draws
// alpha 0 too) they are refused.
TEST_F(FittedParticles, SpritesUnderTheAlphaTestDrawTheSamePictureOnFewerPixels) {
    SpriteSheet* sheet = discSheet();
    ASSERT_NE(sheet, nullptr);
    const Drawn fitted = drawSprites(sheet, PF_FIT_REACH, RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    const Drawn whole = drawSprites(sheet, 0, RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    PictureDifference d = comparePictures(whole.picture, fitted.picture);
    EXPECT_GT(litPixels(whole.picture), 2000) << "the sprites show";
    EXPECT_LE(d.largest, 1) << describePictureDifference(d);

    auto viewUnder = [&](RenderFlags flags) {
        resetFrameState(&defaultClearColor);
        applyCamera(camera);
        pushRenderState();
        setRasterState(flags | RF_NO_CULL);
        bindSpriteTextures(sheet->texture, flags);
        const SpriteView view = alphaSpriteView(sheet->texture, sheet->columns, sheet->rows);
        popRenderState();
        return view;
    };
    const SpriteView view = viewUnder(RF_BLEND_ALPHA | RF_NO_DEPTH_WRITE);
    ASSERT_NE(view.reach, nullptr);
    double area = 0.0;
    for (int i = 0; i < 400; ++i) {
        const float f = spriteQuadFraction(view, &positions[i * 3], spriteSizeScale * sizes[i], 0, 1);
        area += f * f / 400.0;
    }
    EXPECT_LT(area, 0.8) << "the share of the whole quads' area drawn";

    EXPECT_EQ(viewUnder(RF_BLEND_ADD | RF_NO_DEPTH_WRITE).reach, nullptr) << "additive sprites: whole quads";
    const Drawn asked = drawSprites(sheet, PF_FIT_REACH, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    const Drawn added = drawSprites(sheet, 0, RF_BLEND_ADD | RF_NO_DEPTH_WRITE);
    EXPECT_EQ(comparePictures(added.picture, asked.picture).largest, 0) << "additive sprites";
    EXPECT_TRUE(capturedMessages().empty());
}

}  // namespace
