// The generated pictures: every file the show loads exists under data/ and
// decodes as the engine expects, and the pictures keep the properties their
// drawing relies on (sprites clear at the border, sheets in power-of-two
// sizes, seamless tiles, normal maps that agree with their height maps,
// density slices that cover every grey band). Run from the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/title_picture.h"
#include "art_jpeg.h"

namespace {

// Every picture of the content build, with the largest size it may have.
const char* const showPictures[] = {
    "metal.jpg", "flare.jpg", "vc1_c.jpg", "vc2_a.jpg",
    "skn_COLOR.jpg", "skn_DISP.jpg", "skn_NRM.jpg", "gigi_COLOR.jpg", "gigi_DISP.jpg", "gigi_NRM.jpg",
    "map_1_COLOR.jpg", "map_1_DISP.jpg", "map_1_NORM.jpg", "v3.jpg", "v3_DISP.jpg", "v3_NORM.jpg",
    "v5.jpg", "v5_DISP.jpg", "v5_NORM.jpg", "v2.jpg", "v2_DISP.jpg", "v2_NORM.jpg",
    "v1.jpg", "v1_DISP.jpg", "v1_NORM.jpg", "psyke_COLOR2.jpg", "psyke_DISP.jpg", "psyke_NRM.jpg",
    "manda_COLOR.jpg", "manda_DISP.jpg", "manda_NRM.jpg", "manda_MULT.jpg",
    "taivas1.jpg", "envi.jpg", "ground.jpg", "sunset2.jpg", "stars4.jpg", "kukka1d.jpg", "kukka1n.jpg",
    "credits.jpg", "grad.jpg", "v4.jpg", "flare2.jpg", "l_a.jpg",
};

DecodedJpeg load(const std::string& file) { return decodeTestJpeg("data/" + file); }

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

double mean(const DecodedJpeg& image, int channel) {
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) sum += jpegSample(image, x, y, channel);
    return sum / (image.width * image.height);
}

TEST(ArtPictures, EveryShowPictureDecodesAsBaselineRgbWithinTheSizeLimit) {
    EXPECT_EQ(std::size(showPictures), 44u);
    for (const char* file : showPictures) {
        SCOPED_TRACE(file);
        const DecodedJpeg image = load(file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.components, 3);
        EXPECT_FALSE(image.progressive);
        EXPECT_GE(image.width, 16);
        EXPECT_GE(image.height, 16);
        EXPECT_LE(image.width, 1024);
        EXPECT_LE(image.height, 1024);
    }
    for (int n = 66; n <= 226; n += 8) {
        const std::string file = "dens/po" + std::to_string(n) + ".jpg";
        SCOPED_TRACE(file);
        const DecodedJpeg image = load(file);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.components, 3);
        EXPECT_EQ(image.width, 256);
        EXPECT_EQ(image.height, 256);
    }
}

TEST(ArtPictures, SpriteSheetsArePowerOfTwoAndTheAlphaMatchesTheColour) {
    const DecodedJpeg color = load("vc1_c.jpg"), alpha = load("vc2_a.jpg"), spot = load("l_a.jpg");
    ASSERT_TRUE(color.ok && alpha.ok && spot.ok);
    EXPECT_TRUE(powerOfTwo(color.width) && powerOfTwo(color.height));
    EXPECT_TRUE(powerOfTwo(spot.width) && powerOfTwo(spot.height));
    EXPECT_EQ(alpha.width, color.width);
    EXPECT_EQ(alpha.height, color.height);
    // 8 x 8 cells; a cell that is not clear at its border bleeds into its neighbours when filtered.
    const int cw = alpha.width / 8, ch = alpha.height / 8;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            int edge = 0, peak = 0;
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    const int a = jpegSample(alpha, column * cw + x, row * ch + y, 0);
                    if (x == 0 || y == 0 || x == cw - 1 || y == ch - 1) edge = std::max(edge, a);
                    peak = std::max(peak, a);
                }
            EXPECT_LE(edge, 6) << "cell " << row << "," << column;
            EXPECT_GE(peak, 16) << "cell " << row << "," << column << " is empty";
        }
}

// Additive and alpha-blended sprites must fade to black before their edge,
// or every particle shows as a square.
TEST(ArtPictures, GlowSpritesAreBlackAtTheBorder) {
    for (const char* file : {"flare2.jpg", "l_a.jpg", "v4.jpg"}) {
        SCOPED_TRACE(file);
        const DecodedJpeg image = load(file);
        ASSERT_TRUE(image.ok);
        int border = 0;
        for (int i = 0; i < image.width; ++i)
            for (int c = 0; c < 3; ++c)
                border = std::max({border, jpegSample(image, i, 0, c), jpegSample(image, i, image.height - 1, c),
                                   jpegSample(image, 0, i % image.height, c), jpegSample(image, image.width - 1, i % image.height, c)});
        EXPECT_LE(border, 6);
        EXPECT_GE(jpegSample(image, image.width / 2, image.height / 2, 0), 200);
    }
}

TEST(ArtPictures, GradientRunsFromBrightAtTheTopToBlackAtTheBottom) {
    const DecodedJpeg grad = load("grad.jpg");
    ASSERT_TRUE(grad.ok);
    double previous = 1e9;
    for (int y = 0; y < grad.height; y += 8) {
        double row = 0.0;
        for (int x = 0; x < grad.width; ++x) row += jpegSample(grad, x, y, 1);
        row /= grad.width;
        EXPECT_LE(row, previous + 1.5) << "row " << y;
        previous = row;
    }
    EXPECT_GE(jpegSample(grad, grad.width / 2, 0, 0), 230);
    for (int c = 0; c < 3; ++c) EXPECT_LE(jpegSample(grad, grad.width / 2, grad.height - 1, c), 3);
}

// Mean absolute difference across the wrap (last column to first, last
// row to first) against the mean difference between neighbouring columns.
void expectSeamless(const std::string& file, bool vertically) {
    SCOPED_TRACE(file);
    const DecodedJpeg image = load(file);
    ASSERT_TRUE(image.ok);
    double inside = 0.0, across = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x + 1 < image.width; ++x)
                inside += std::abs(jpegSample(image, x + 1, y, c) - jpegSample(image, x, y, c));
            across += std::abs(jpegSample(image, 0, y, c) - jpegSample(image, image.width - 1, y, c));
        }
    EXPECT_LE(across / image.height, 2.5 * inside / (image.height * (image.width - 1.0)) + 2.0) << "left-right";
    if (!vertically) return;
    inside = across = 0.0;
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y + 1 < image.height; ++y)
                inside += std::abs(jpegSample(image, x, y + 1, c) - jpegSample(image, x, y, c));
            across += std::abs(jpegSample(image, x, 0, c) - jpegSample(image, x, image.height - 1, c));
        }
    EXPECT_LE(across / image.width, 2.5 * inside / (image.width * (image.height - 1.0)) + 2.0) << "top-bottom";
}

TEST(ArtPictures, TiledPicturesAreSeamless) {
    for (const char* file : {"skn_COLOR.jpg", "skn_DISP.jpg", "gigi_COLOR.jpg", "gigi_DISP.jpg", "map_1_COLOR.jpg",
                             "map_1_DISP.jpg", "psyke_COLOR2.jpg", "v1.jpg", "v2.jpg", "v3.jpg", "v5.jpg", "v5_DISP.jpg",
                             "taivas1.jpg", "kukka1d.jpg", "ground.jpg", "metal.jpg"})
        expectSeamless(file, true);
    // The dome pictures repeat around the horizon only.
    expectSeamless("sunset2.jpg", false);
    expectSeamless("stars4.jpg", false);
}

// Correlation of the normal map's x (red) and y (green) with the height
// map's slope along s (columns) and t (rows): relief and lighting agree.
TEST(ArtPictures, NormalMapsFollowTheirHeightMaps) {
    const char* const triples[][2] = {{"skn_DISP.jpg", "skn_NRM.jpg"},     {"gigi_DISP.jpg", "gigi_NRM.jpg"},
                                      {"map_1_DISP.jpg", "map_1_NORM.jpg"}, {"psyke_DISP.jpg", "psyke_NRM.jpg"},
                                      {"manda_DISP.jpg", "manda_NRM.jpg"},  {"v1_DISP.jpg", "v1_NORM.jpg"},
                                      {"v2_DISP.jpg", "v2_NORM.jpg"},       {"v3_DISP.jpg", "v3_NORM.jpg"},
                                      {"v5_DISP.jpg", "v5_NORM.jpg"}};
    for (const auto& pair : triples) {
        SCOPED_TRACE(pair[1]);
        const DecodedJpeg height = load(pair[0]), normal = load(pair[1]);
        ASSERT_TRUE(height.ok && normal.ok);
        ASSERT_EQ(height.width, normal.width);
        EXPECT_GT(mean(normal, 2), 200.0);  // mostly facing out of the surface
        for (int axis = 0; axis < 2; ++axis) {
            double sxy = 0.0, sxx = 0.0, syy = 0.0;
            for (int y = 1; y + 1 < height.height; ++y)
                for (int x = 1; x + 1 < height.width; ++x) {
                    const double slope = axis == 0 ? jpegSample(height, x + 1, y, 0) - jpegSample(height, x - 1, y, 0)
                                                   : jpegSample(height, x, y + 1, 0) - jpegSample(height, x, y - 1, 0);
                    const double n = jpegSample(normal, x, y, axis) - 127.5;
                    sxy += -slope * n;
                    sxx += slope * slope;
                    syy += n * n;
                }
            EXPECT_GT(sxy / std::sqrt(sxx * syy + 1e-9), 0.5) << (axis == 0 ? "s" : "t");
        }
    }
}

// The density scene samples every eighth pixel of every eighth row and
// shows one grey band of width 0.2 at a time, sweeping up to 0.94.
TEST(ArtPictures, DensitySlicesFillEveryGreyBandTheSweepShows) {
    int bands[10] = {};
    int nodes = 0;
    for (int n = 66; n <= 226; n += 8) {
        const DecodedJpeg slice = load("dens/po" + std::to_string(n) + ".jpg");
        ASSERT_TRUE(slice.ok);
        for (int y = 0; y < slice.height; y += 8)
            for (int x = 0; x < slice.width; x += 8) {
                ++nodes;
                const double grey = (jpegSample(slice, x, y, 0) + jpegSample(slice, x, y, 1) + jpegSample(slice, x, y, 2)) / (3.0 * 255.0);
                for (int b = 0; b < 10; ++b)
                    if (grey >= 0.05 + 0.07 * b && grey <= 0.25 + 0.07 * b) ++bands[b];
            }
    }
    EXPECT_LE(nodes, 22000);  // the scene draws the first 22000 points only
    for (int b = 0; b < 10; ++b) EXPECT_GE(bands[b], 60) << "band from " << 0.05 + 0.07 * b;
}

TEST(ArtPictures, TitlePictureHasBrightLettersOnADarkBackdrop) {
    int brightest = 0, darkCorners = 0;
    for (int y = 0; y < titlePictureHeight; ++y)
        for (int x = 0; x < titlePictureWidth; ++x) brightest = std::max<int>(brightest, titlePicture[y][x][1]);
    for (int y : {0, titlePictureHeight - 1})
        for (int x : {0, titlePictureWidth - 1})
            darkCorners += titlePicture[y][x][0] + titlePicture[y][x][1] + titlePicture[y][x][2] < 3 * 90;
    EXPECT_GE(brightest, 240);
    EXPECT_EQ(darkCorners, 4);
}

}  // namespace
