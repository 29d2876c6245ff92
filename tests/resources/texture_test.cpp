// Textures from JPEG files and generators, and the filtered mipmap chain.
#include "resources/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/scratch.h"
#include "render/camera.h"
#include "test_support.h"
#include "texture_fixture.h"

namespace {

struct Level {
    int width = 0, height = 0;
    std::vector<unsigned char> texels;  // RGBA rows, row 0 first
    const unsigned char* at(int x, int y) const { return &texels[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Reads one level of the texture bound to GL_TEXTURE_2D; width 0 when the
// level does not exist.
Level readBoundLevel(int level) {
    Level l;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
    if (l.width == 0) return l;
    l.texels.resize(static_cast<std::size_t>(l.width) * l.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.texels.data());
    return l;
}

Level readLevel(const Texture* t, int level) {
    glBindTexture(GL_TEXTURE_2D, t->glName);
    return readBoundLevel(level);
}

// Expect a texel within `tolerance` of (r, g, b, a) (JPEG is lossy).
void expectTexel(const Level& l, int x, int y, std::array<int, 4> rgba, int tolerance) {
    const unsigned char* p = l.at(x, y);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], rgba[c], tolerance) << "texel " << x << "," << y << " channel " << c;
}

struct TextureGl : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(openTestGl());
        captureMessages();
    }
};

// Two-by-two blocks of colour, sampled away from the block edges.
std::array<unsigned char, 3> blocks(int x, int y) {
    return {static_cast<unsigned char>(x < 320 ? 200 : 40), static_cast<unsigned char>(y < 240 ? 180 : 20), 90};
}

TEST_F(TextureGl, PictureSitsAtTexelZeroOfAPowerOfTwoTextureWithWhiteBorder) {
    std::string path = writeTestJpeg("blocks640.jpg", 640, 480, blocks);
    Texture* t = createTexture(path.c_str(), nullptr, RF_NO_MIPMAP | RF_BLEND_ADD);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 1024);
    EXPECT_EQ(t->height, 512);
    EXPECT_EQ(t->scaleS, 0.625f);
    EXPECT_EQ(t->scaleT, 0.9375f);
    EXPECT_EQ(t->scaleR, 1.0f);
    EXPECT_EQ(t->flags, RF_NO_MIPMAP);  // creation keeps only 0x08000020

    Level l = readLevel(t, 0);
    ASSERT_EQ(l.width, 1024);
    ASSERT_EQ(l.height, 512);
    expectTexel(l, 100, 100, {200, 180, 90, 255}, 4);  // row 0 is the picture's top row
    expectTexel(l, 500, 100, {40, 180, 90, 255}, 4);
    expectTexel(l, 100, 400, {200, 20, 90, 255}, 4);
    expectTexel(l, 600, 470, {40, 20, 90, 255}, 4);
    int notWhite = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 1024; ++x)
            if ((x >= 640 || y >= 480) && (l.at(x, y)[0] & l.at(x, y)[1] & l.at(x, y)[2] & l.at(x, y)[3]) != 255)
                ++notWhite;
    EXPECT_EQ(notWhite, 0);
    EXPECT_EQ(readLevel(t, 1).width, 0);  // RF_NO_MIPMAP: no mip levels
    EXPECT_TRUE(capturedMessages().empty());
}

TEST_F(TextureGl, WithoutNoMipmapTheJpegGetsAFullChain) {
    std::string path = writeTestJpeg("small40.jpg", 40, 20, blocks);
    Texture* t = createTexture(path.c_str(), nullptr, 0);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 32);
    EXPECT_EQ(t->flags, 0u);
    Level last = readLevel(t, 6);
    EXPECT_EQ(last.width, 1);
    EXPECT_EQ(last.height, 1);
}

TEST_F(TextureGl, AlphaComesFromTheFirstComponentOfTheAlphaPicture) {
    auto ramp = [](int x, int) { return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 4), 250, 7}; };
    std::string alphaPath = writeTestJpeg("ramp_alpha.jpg", 64, 16, ramp);
    Texture* alphaOnly = createTexture(nullptr, alphaPath.c_str(), RF_NO_MIPMAP);
    EXPECT_EQ(alphaOnly->width, 64);
    EXPECT_EQ(alphaOnly->scaleS, 1.0f);
    Level l = readLevel(alphaOnly, 0);
    for (int x : {2, 20, 40, 61}) expectTexel(l, x, 8, {255, 255, 255, x * 4}, 4);

    auto teal = [](int, int) { return std::array<unsigned char, 3>{10, 120, 130}; };
    std::string colorPath = writeTestJpeg("teal.jpg", 64, 16, teal);
    Texture* both = createTexture(colorPath.c_str(), alphaPath.c_str(), RF_NO_MIPMAP);
    l = readLevel(both, 0);
    for (int x : {2, 40}) expectTexel(l, x, 3, {10, 120, 130, x * 4}, 4);
    EXPECT_TRUE(capturedMessages().empty());
}

TEST_F(TextureGl, OnePictureAsColourAndAlphaAndACopyOfATexture) {
    auto ramp = [](int x, int) { return std::array<unsigned char, 3>{static_cast<unsigned char>(x * 4), 60, 7}; };
    std::string path = writeTestJpeg("ramp_both.jpg", 64, 16, ramp);
    Texture* both = createTexture(path.c_str(), path.c_str(), 0);
    Level l = readLevel(both, 0);
    for (int x : {2, 40}) expectTexel(l, x, 3, {x * 4, 60, 7, x * 4}, 4);

    // A copy has its own name and the same picture, scales and every level.
    Texture* copy = copyTexture(both);
    EXPECT_NE(copy->glName, both->glName);
    EXPECT_EQ(copy->scaleS, both->scaleS);
    EXPECT_EQ(copy->scaleT, both->scaleT);
    EXPECT_EQ(copy->flags, both->flags);
    for (int level = 0; level <= 6; ++level) {
        Level a = readLevel(both, level), b = readLevel(copy, level);
        EXPECT_EQ(b.width, a.width) << "level " << level;
        EXPECT_EQ(b.texels, a.texels) << "level " << level;
    }
    EXPECT_TRUE(capturedMessages().empty());
}

TEST_F(TextureGl, GreyPicturesAreExpandedToRgb) {
    auto grey = [](int x, int) { return std::array<unsigned char, 1>{static_cast<unsigned char>(x * 8)}; };
    std::string path = writeTestJpeg("grey.jpg", 32, 8, grey, 1);
    int w = 0, h = 0;
    unsigned char* pixels = loadJpeg(path.c_str(), &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 8);
    for (int x : {1, 16, 30})
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixels[(4 * 32 + x) * 3 + c], x * 8, 3) << x;
    std::free(pixels);
}

// Errors of the decoder, and its warnings too (a file cut short, data it
// would skip over): the picture would come out partly grey or shifted, and
// the decoder's own report names no file.
TEST_F(TextureGl, CorruptJpegIsOurFatalErrorWithTheFileName) {
    std::string good = writeTestJpeg("good.jpg", 64, 64, blocks);
    std::vector<unsigned char> bytes = readTestFile(good);
    std::vector<unsigned char> extraneous = bytes;
    ASSERT_EQ(extraneous.end()[-2], 0xFF);  // the end marker, FF D9
    extraneous.insert(extraneous.end() - 2, {0x12, 0x34});
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* says;  // how libjpeg's text starts, where it is known
    } cases[] = {
        {"garbage.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g', 0, 1, 2, 3}, nullptr},
        {"header_only.jpg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40), nullptr},
        {"empty.jpg", {}, nullptr},
        {"half.jpg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() / 2),
         "Premature end of JPEG file"},
        {"extraneous.jpg", extraneous, "Corrupt JPEG data: "},
    };
    for (const Case& c : cases) {
        captureMessages();
        std::string path = writeTestFile(c.name, c.bytes);
        int w = -1, h = -1;
        void* top = const_cast<unsigned char*>(scratchPoolTop());
        unsigned char* pixels = loadJpeg(path.c_str(), &w, &h);
        EXPECT_EQ(pixels, nullptr) << c.name;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        ASSERT_EQ(capturedMessages().size(), 1u) << c.name;
        EXPECT_EQ(capturedMessages()[0].kind, MESSAGE_BOX_ERROR);
        std::string prefix = "error decoding file " + path + ": ";
        EXPECT_EQ(lastMessage().rfind(prefix, 0), 0u) << lastMessage();
        EXPECT_GT(lastMessage().size(), prefix.size()) << "libjpeg's own text follows";
        if (c.says) {
            EXPECT_EQ(lastMessage().rfind(prefix + c.says, 0), 0u) << lastMessage();
        }
        EXPECT_EQ(scratchPoolTop(), top);

        // Through createTexture the override leaves a usable 1 x 1 white texture.
        captureMessages();
        Texture* t = createTexture(path.c_str(), nullptr, RF_NO_MIPMAP);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 1);
        expectTexel(readLevel(t, 0), 0, 0, {255, 255, 255, 255}, 0);
    }
}

// A valid file whose frame header claims another size: the size fields of
// the first start-of-frame marker are rewritten.
std::vector<unsigned char> withClaimedSize(std::vector<unsigned char> bytes, int width, int height) {
    for (std::size_t i = 2; i + 8 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || (bytes[i + 1] != 0xC0 && bytes[i + 1] != 0xC2)) continue;
        bytes[i + 5] = static_cast<unsigned char>(height >> 8);
        bytes[i + 6] = static_cast<unsigned char>(height);
        bytes[i + 7] = static_cast<unsigned char>(width >> 8);
        bytes[i + 8] = static_cast<unsigned char>(width);
        break;
    }
    return bytes;
}

// Found by fuzzing: a 1.6 kB picture whose header says 60000 x 60000 made the
// reader ask for an 10.8 GB buffer and write into it unchecked; one saying
// 16000 x 16000 took 15 s to decode into grey. Pictures larger than the show
// can use are refused before any decoding.
TEST_F(TextureGl, HeaderClaimingAHugePictureIsADecodingError) {
    std::vector<unsigned char> small = readTestFile(writeTestJpeg("small.jpg", 16, 8, blocks));
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"huge.jpg", 60000, 60000},
                 {"large.jpg", 16000, 16000},
                 {"wide.jpg", maxPictureSide + 1, 8},
                 {"tall.jpg", 16, maxPictureSide + 1}};
    for (const Case& c : cases) {
        captureMessages();
        std::string path = writeTestFile(c.name, withClaimedSize(small, c.width, c.height));
        int w = -1, h = -1;
        EXPECT_EQ(loadJpeg(path.c_str(), &w, &h), nullptr) << c.name;
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(lastMessage(), "error decoding file " + path + ": Maximum supported image dimension is " +
                                     std::to_string(maxPictureSide) + " pixels");
    }

    // The largest side itself is read.
    captureMessages();
    std::string edge = writeTestJpeg("edge.jpg", maxPictureSide, 8, blocks);
    int w = 0, h = 0;
    unsigned char* pixels = loadJpeg(edge.c_str(), &w, &h);
    ASSERT_NE(pixels, nullptr) << lastMessage();
    EXPECT_EQ(w, maxPictureSide);
    EXPECT_EQ(h, 8);
    std::free(pixels);
}

TEST_F(TextureGl, MissingFilesAndMissingPaths) {
    createTexture("test_textures/no_such_file.jpg", nullptr, RF_NO_MIPMAP);
    EXPECT_EQ(lastMessage(), "error opening file: test_textures/no_such_file.jpg\nlooked in " +
                                 std::filesystem::current_path().string() + "/test_textures");
    captureMessages();
    EXPECT_EQ(createTexture(nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(lastMessage(), "stoopid");
}

TEST_F(TextureGl, MismatchedAlphaPictureIsReportedAndNotReadPastItsEnd) {
    std::string colorPath = writeTestJpeg("wide.jpg", 64, 32, blocks);
    std::string alphaPath = writeTestJpeg("narrow.jpg", 16, 8, blocks);
    Texture* t = createTexture(colorPath.c_str(), alphaPath.c_str(), RF_NO_MIPMAP);
    EXPECT_EQ(lastMessage(), "alpha picture " + alphaPath + " is 16x8, colour picture " + colorPath + " is 64x32");
    Level l = readLevel(t, 0);
    EXPECT_EQ(l.at(40, 20)[3], 255);  // outside the alpha picture: opaque
}

TEST_F(TextureGl, SolidAndNoiseTextures) {
    Texture* solid = createSolidTexture(1, 1, 10, 20, 30, 40, RF_NO_MIPMAP | RF_BLEND_ADD);
    EXPECT_EQ(solid->flags, RF_NO_MIPMAP);
    EXPECT_EQ(solid->scaleS, 1.0f);
    EXPECT_EQ(solid->scaleT, 1.0f);
    Level l = readLevel(solid, 0);
    ASSERT_EQ(l.width, 1);
    expectTexel(l, 0, 0, {10, 20, 30, 40}, 0);
    EXPECT_EQ(readLevel(solid, 1).width, 0);

    // Per texel one randomInt (low 8 bits to R, G, B), then one randomFloat x 255.
    randomState = 0;
    Texture* noise = createNoiseTexture(2, 1, RF_NO_MIPMAP | RF_REFLECTION_MAP);
    EXPECT_EQ(noise->flags, RF_NO_MIPMAP | RF_REFLECTION_MAP);
    EXPECT_EQ(randomState, 3277404108u);
    l = readLevel(noise, 0);
    expectTexel(l, 0, 0, {0, 0, 0, 0}, 0);
    expectTexel(l, 1, 0, {3628 & 0xFF, 3628 & 0xFF, 3628 & 0xFF, 194}, 0);
}

TEST_F(TextureGl, EveryCreationTakesOneCreationStep) {
    static int steps = 0;
    creationStepHook = [] { ++steps; };
    createSolidTexture(4, 4, 1, 2, 3, 4, 0);
    createNoiseTexture(4, 4, RF_NO_MIPMAP);
    std::string path = writeTestJpeg("step.jpg", 8, 8, blocks);
    createTexture(path.c_str(), nullptr, 0);
    creationStepHook = nullptr;
    EXPECT_EQ(steps, 3);
}

// ---- the mipmap filter ----------------------------------------------------------

// Straightforward reference: the 16 weights in double precision but for x,
// which the filter takes in single precision (u times the single-precision
// constant pi / 2.2), and each output sample as the direct sum over the
// source samples whose tap lands on position 2r + 8.
std::array<double, 16> referenceWeights() {
    std::array<double, 16> w;
    double sum = 0;
    for (int i = 0; i < 16; ++i) {
        double u = i - 7.5;
        double x = std::fabs(static_cast<float>(u) * static_cast<float>(std::numbers::pi / 2.2));
        double s = x < 0.0001 ? 1.0 : std::sin(x) / x;
        w[i] = std::pow(std::cos(u * std::numbers::pi / 16.0), 2) * s;
        sum += w[i];
    }
    for (double& v : w) v /= sum;
    return w;
}

double tap(const std::array<double, 16>& w, int out, int in) {
    int j = 2 * out + 8 - in;
    return (j >= 0 && j < 16) ? w[j] : 0.0;
}

// One channel of one texel of the next level, before the conversion to a
// byte (value x 255.9).
double referenceSample(const Level& src, int x, int y, int c) {
    static const auto w = referenceWeights();
    double sum = 0;
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            double wy = src.height >= 2 ? tap(w, y, sy) : (sy == y ? 1.0 : 0.0);
            double wx = src.width >= 2 ? tap(w, x, sx) : (sx == x ? 1.0 : 0.0);
            if (wy == 0.0 || wx == 0.0) continue;
            double v = src.at(sx, sy)[c] / 255.0;
            sum += wy * wx * (c < 3 ? v * v : v);
        }
    return (c < 3 ? std::sqrt(std::max(sum, 0.0)) : sum) * 255.9;
}

Level referenceNextLevel(const Level& src) {
    Level dst;
    dst.width = src.width >= 2 ? src.width / 2 : 1;
    dst.height = src.height >= 2 ? src.height / 2 : 1;
    dst.texels.resize(static_cast<std::size_t>(dst.width) * dst.height * 4);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x)
            for (int c = 0; c < 4; ++c)
                dst.texels[(static_cast<std::size_t>(y) * dst.width + x) * 4 + c] =
                    static_cast<unsigned char>(std::clamp(static_cast<int>(referenceSample(src, x, y, c)), 0, 255));
    return dst;
}

// Random bytes from a fixed linear congruential sequence.
Level randomLevel(int width, int height) {
    Level l;
    l.width = width;
    l.height = height;
    l.texels.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t seed = 12345;
    for (unsigned char& b : l.texels) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 24);
    }
    return l;
}

struct FilterCase {
    int width, height;
    int levels;  // levels after level 0
};

TEST_F(TextureGl, FilteredMipmapsMatchAStraightforwardConvolution) {
    const FilterCase cases[] = {{8, 8, 3}, {16, 4, 4}, {4, 1, 2}, {1, 4, 2}, {1, 1, 0}};
    for (const FilterCase& fc : cases) {
        Level source = randomLevel(fc.width, fc.height);
        std::vector<unsigned char> buffer = source.texels;
        GLuint name;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        const unsigned char* top = scratchPoolTop();
        uploadFilteredMipmaps(fc.width, fc.height, buffer.data());
        EXPECT_EQ(scratchPoolTop(), top) << "the scratch mark is released";

        Level previous = readBoundLevel(0);
        EXPECT_EQ(previous.texels, source.texels);
        for (int level = 1; level <= fc.levels; ++level) {
            Level actual = readBoundLevel(level);
            Level expected = referenceNextLevel(previous);
            ASSERT_EQ(actual.width, expected.width) << fc.width << "x" << fc.height << " level " << level;
            ASSERT_EQ(actual.height, expected.height) << fc.width << "x" << fc.height << " level " << level;
            for (std::size_t i = 0; i < actual.texels.size(); ++i)
                EXPECT_NEAR(actual.texels[i], expected.texels[i], 1)
                    << fc.width << "x" << fc.height << " level " << level << " byte " << i;
            previous = actual;
        }
        EXPECT_EQ(readBoundLevel(fc.levels + 1).width, 0) << fc.width << "x" << fc.height;
        glDeleteTextures(1, &name);
    }
}

TEST_F(TextureGl, MipmapWeightsKeepDoublePrecisionBeyondX) {
    // Level-1 texels of a 512 x 512 random picture whose exact value lies
    // within a few millionths of a byte step, worked out independently: a
    // filter taking pi, the sine or the window in single precision lands
    // one below on the first three. The last two are ordinary texels.
    Level source = randomLevel(512, 512);
    std::vector<unsigned char> buffer = source.texels;
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    uploadFilteredMipmaps(512, 512, buffer.data());
    Level level1 = readBoundLevel(1);
    ASSERT_EQ(level1.width, 256);
    struct Case {
        int x, y, c;
        int byte;  // the floor of the exact value, just below it; -1 for an ordinary texel
    } cases[] = {{49, 35, 3, 182}, {200, 73, 3, 106}, {255, 106, 0, 201}, {0, 0, 0, -1}, {128, 128, 2, -1}};
    for (const Case& k : cases) {
        double exact = referenceSample(source, k.x, k.y, k.c);
        if (k.byte >= 0) {
            EXPECT_EQ(static_cast<int>(exact), k.byte) << k.x << "," << k.y;
            EXPECT_LT(exact - k.byte, 2e-5) << "a texel close to a step";
        }
        EXPECT_EQ(level1.at(k.x, k.y)[k.c], static_cast<int>(exact)) << k.x << "," << k.y << " channel " << k.c;
    }
    glDeleteTextures(1, &name);
}

TEST_F(TextureGl, FiveTwelveSquareGetsNineLevelsAndKeepsAFlatInterior) {
    Texture* t = createSolidTexture(512, 512, 128, 64, 255, 200, 0);
    for (int level = 1; level <= 9; ++level) {
        Level l = readLevel(t, level);
        EXPECT_EQ(l.width, 512 >> level);
        EXPECT_EQ(l.height, 512 >> level);
        if (level == 1) {
            // Away from the borders the normalised filter keeps a flat colour
            // (in linear light, so the square root brings the byte back).
            expectTexel(l, 128, 128, {128, 64, 255, 200}, 1);
            // Outside samples contribute nothing: the edge darkens.
            EXPECT_LT(l.at(0, 128)[0], 128);
        }
    }
    EXPECT_EQ(readLevel(t, 10).width, 0);
}

}  // namespace
