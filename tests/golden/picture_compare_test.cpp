// The picture comparison on small fixture pictures: rasteriser noise (a
// stray pixel, specks) passes, a drawing mistake (a moved edge, a brighter
// picture, specks over too many pixels) fails; the files and sheets around it.
#include "picture_compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A 100 x 100 picture: a vertical edge at column `edge`, dark grey to the
// left, light to the right, with a little colour so the channels differ.
RgbPicture edgePicture(int edge, int brighter = 0) {
    RgbPicture p;
    p.width = p.height = 100;
    p.pixels.resize(100 * 100 * 3);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 3; ++c)
                p.pixels[(y * 100 + x) * 3 + c] = static_cast<unsigned char>((x < edge ? 40 : 200) + 10 * c + brighter);
    return p;
}

// `count` pixels along the rows, each with its green 20 levels up.
RgbPicture withSpecks(const RgbPicture& p, int count) {
    RgbPicture out = p;
    for (int k = 0; k < count; ++k) out.pixels[static_cast<size_t>(k) * 7 * 3 + 1] += 20;
    return out;
}

TEST(PictureCompare, RasteriserNoisePassesAndDrawingMistakesFail) {
    RgbPicture reference = edgePicture(50);
    RgbPicture onePixel = reference;
    onePixel.pixels[(37 * 100 + 12) * 3 + 1] += 40;
    RgbPicture faint = reference;
    for (unsigned char& v : faint.pixels) v += 1;
    struct Case {
        const char* what;
        RgbPicture actual;
        bool within;
        double offShare;  // expected share of pixels over the threshold
        double psnr;      // expected dB (infinity for identical)
    } cases[] = {
        {"identical", reference, true, 0.0, INFINITY},
        {"one pixel 40 levels off", onePixel, true, 0.0001, 10.0 * std::log10(65025.0 * 30000.0 / 1600.0)},
        {"every channel one level up", faint, true, 0.0, 10.0 * std::log10(65025.0)},
        {"specks on 0.4 % of the pixels", withSpecks(reference, 40), true, 0.004,
         10.0 * std::log10(65025.0 * 30000.0 / (40 * 400.0))},
        {"specks on 0.6 % of the pixels: the PSNR passes, the share fails", withSpecks(reference, 60), false, 0.006,
         10.0 * std::log10(65025.0 * 30000.0 / (60 * 400.0))},
        {"the edge one pixel to the right", edgePicture(51), false, 0.01, 10.0 * std::log10(65025.0 / 256.0)},
        {"uniformly 10 levels brighter", edgePicture(50, 10), false, 1.0, 10.0 * std::log10(650.25)},
        {"uniformly 8 levels brighter: no pixel over, the PSNR fails", edgePicture(50, 8), false, 0.0,
         10.0 * std::log10(65025.0 / 64.0)},
    };
    for (const Case& c : cases) {
        PictureDifference d = comparePictures(reference, c.actual);
        EXPECT_TRUE(d.sameSize) << c.what;
        EXPECT_EQ(withinPictureTolerance(d), c.within) << c.what << ": " << describePictureDifference(d);
        EXPECT_NEAR(d.offShare, c.offShare, 1e-9) << c.what;
        if (std::isinf(c.psnr)) {
            EXPECT_TRUE(d.identical && std::isinf(d.psnr)) << c.what;
        } else {
            EXPECT_NEAR(d.psnr, c.psnr, 1e-6) << c.what;
            EXPECT_FALSE(d.identical) << c.what;
        }
    }
    EXPECT_EQ(describePictureDifference(comparePictures(reference, reference)), "identical");
    EXPECT_EQ(describePictureDifference(comparePictures(reference, edgePicture(51))),
              "1.000 % of pixels over 8 levels, PSNR 24.05 dB (largest difference 160)");
}

TEST(PictureCompare, PicturesOfDifferentSizesNeverMatch) {
    RgbPicture small = halvePicture(edgePicture(50));
    PictureDifference d = comparePictures(edgePicture(50), small);
    EXPECT_FALSE(d.sameSize);
    EXPECT_FALSE(withinPictureTolerance(d));
    EXPECT_EQ(describePictureDifference(d), "a different size");
}

TEST(PictureCompare, HalvingAveragesTwoByTwoWithRounding) {
    RgbPicture p;
    p.width = 3;
    p.height = 2;
    p.pixels = {10, 0, 255, 11, 0, 255, 100, 1, 2,  //
                10, 0, 255, 12, 1, 254, 50, 1, 3};
    RgbPicture h = halvePicture(p);
    ASSERT_EQ(h.width, 1);
    ASSERT_EQ(h.height, 1);
    EXPECT_EQ(h.pixels, (std::vector<unsigned char>{11, 0, 255}));  // 43 / 4 rounds to 11, 1 / 4 to 0
}

TEST(PictureCompare, PngFilesKeepEveryByte) {
    RgbPicture p = edgePicture(33);
    p.pixels[5] = 7;
    std::string path = testing::TempDir() + "picture_compare_roundtrip.png";
    ASSERT_TRUE(writePngPicture(path, p));
    RgbPicture back;
    ASSERT_TRUE(readPicture(path, &back));
    EXPECT_TRUE(comparePictures(p, back).identical);
    EXPECT_FALSE(readPicture(testing::TempDir() + "no_such_picture.png", &back));
}

TEST(PictureCompare, SheetShowsExpectedActualAndTheAmplifiedDifference) {
    RgbPicture expected = edgePicture(50), actual = edgePicture(50);
    actual.pixels[(10 * 100 + 10) * 3] += 4;  // under the threshold: grey 64
    actual.pixels[(20 * 100 + 20) * 3] += 40; // over it: red to yellow
    RgbPicture diff = amplifiedDifference(expected, actual);
    auto at = [](const RgbPicture& p, int x, int y) {
        const unsigned char* v = &p.pixels[(y * p.width + x) * 3];
        return std::vector<int>{v[0], v[1], v[2]};
    };
    EXPECT_EQ(at(diff, 0, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(at(diff, 10, 10), (std::vector<int>{64, 64, 64}));
    EXPECT_EQ(at(diff, 20, 20), (std::vector<int>{255, 144, 0}));

    RgbPicture sheet = differenceSheet({{"frame 1", expected, actual}, {"frame 2", expected, RgbPicture{}}},
                                       {"expected", "actual", "difference"});
    EXPECT_GE(sheet.width, 3 * 100);
    EXPECT_GE(sheet.height, 2 * 100);
    // Each row holds its three pictures side by side under the caption: find
    // the actual picture's changed pixel one cell to the right of the
    // expected picture's same place.
    int found = 0;
    for (int y = 0; y + 100 <= sheet.height && !found; ++y)
        for (int x = 0; x + 3 * 100 <= sheet.width && !found; ++x)
            if (at(sheet, x, y) == at(expected, 0, 0) && at(sheet, x + 99, y + 99) == at(expected, 99, 99) &&
                at(sheet, x + 20, y + 20) == at(expected, 20, 20)) {
                for (int gap = 100; gap < 120 && !found; ++gap)
                    if (at(sheet, x + gap + 20, y + 20) == at(actual, 20, 20) &&
                        at(sheet, x + 2 * gap + 20, y + 20) == at(diff, 20, 20))
                        found = gap;
            }
    EXPECT_GT(found, 0) << "expected | actual | difference not found side by side";
}

}  // namespace
