// The density scan's band selection: exactly the points whose grey lies in
// the window (one grey step either side of the band) get an entry, fading
// out over that step; nothing is selected before the sweep starts or once
// the window has wrapped. Then a frame of the scene on the real content.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gl/render_target.h"
#include "show/postprocess.h"
#include "show/scenes/density_band.h"
#include "show/scenes/scenes.h"
#include "test_support.h"

namespace {

constexpr float greyStep = 0.003921568859368563f;

// A list of nodes with the given greys, head first, at the cube's centre.
std::vector<DensityPoint> listOf(const std::vector<float>& greys) {
    std::vector<DensityPoint> nodes(greys.size());
    for (std::size_t i = 0; i < greys.size(); ++i) {
        nodes[i] = DensityPoint{0.5f, 0.5f, 0.5f, greys[i], greys[i], greys[i], greys[i], nullptr};
        if (i > 0) nodes[i - 1].next = &nodes[i];
    }
    return nodes;
}

// Marks every entry so that the entries the selection writes stand out.
std::unique_ptr<DensityBatch> markedBatch() {
    auto batch = std::make_unique<DensityBatch>();
    for (int j = 0; j < densityBatchSize; ++j) {
        batch->rows[j] = -1;
        batch->sizes[j] = 9.0f;
    }
    return batch;
}

TEST(DensityBand, SelectsTheGreysInTheWindowAndFadesTheEdges) {
    const float x = 0.15f;  // band 0.3 .. 0.5
    const DensityBand band = densityBand(x);
    ASSERT_FLOAT_EQ(band.lo, 0.3f);
    ASSERT_FLOAT_EQ(band.hi, 0.5f);
    const float lo = band.lo, hi = band.hi;
    struct Case {
        float grey;
        bool selected;
    } cases[] = {
        {lo, true},                   // the band's edges are in at full size
        {hi, true},
        {0.4f, true},
        {lo - 0.5f * greyStep, true},  // half a grey step out: half faded
        {hi + 0.5f * greyStep, true},
        {lo - greyStep, true},         // one step out: still selected, faded to 0
        {std::nextafter(lo - greyStep, 0.0f), false},
        {std::nextafter(hi + greyStep, 1.0f), false},
        {0.0f, false},
        {1.0f, false},
    };
    std::vector<float> greys;
    for (const Case& c : cases) greys.push_back(c.grey);
    std::vector<DensityPoint> nodes = listOf(greys);
    auto batch = markedBatch();

    EXPECT_EQ(selectDensityBand(nodes.data(), x, batch.get()), 6);
    for (std::size_t j = 0; j < greys.size(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(batch->rows[j] != -1, cases[j].selected);
        if (!cases[j].selected) {
            EXPECT_EQ(batch->sizes[j], 0.0f);
        }
    }
    EXPECT_EQ(batch->rows[2], 2);  // row j mod 8
    EXPECT_EQ(batch->spins[2], 0.0f);
    // Size = fade x (a radius of 1 to 2) x a grey-dependent factor; the
    // half-faded points are half the size of the same point at the edge
    // give or take the grey factor, and a point one step out has none.
    EXPECT_GT(batch->sizes[0], 0.0f);
    EXPECT_NEAR(batch->sizes[5], 0.0f, 1e-4f);
    EXPECT_GT(batch->sizes[3], 0.3f * batch->sizes[0]);
    EXPECT_LT(batch->sizes[3], 0.7f * batch->sizes[0]);
    // Entries past the list are sized 0.
    EXPECT_EQ(batch->sizes[greys.size()], 0.0f);
    for (float value : {batch->positions[0], batch->positions[1], batch->positions[2]}) EXPECT_NEAR(value, 0.0f, 0.21f);
}

TEST(DensityBand, NothingBeforeTheSweepStartsOrOnceTheWindowWraps) {
    std::vector<DensityPoint> nodes = listOf({0.0f, 0.05f, 0.1f, 0.5f, 0.9f, 0.95f, 1.0f});
    // x = -0.15625 (pattern 20): lo = -0.3125, hi = -0.1125. x = 0.45: lo =
    // 0.9, hi = 0.1 (2x + 0.2 has passed 1, 2x has not).
    for (float x : {-0.15625f, 0.45f}) {
        SCOPED_TRACE(x);
        auto batch = markedBatch();
        EXPECT_EQ(selectDensityBand(nodes.data(), x, batch.get()), 0);
        for (int j = 0; j < densityBatchSize; ++j) ASSERT_EQ(batch->sizes[j], 0.0f);
        EXPECT_EQ(batch->rows[0], -1);
    }
    // A grey of 0 in the window gets size 0 (sizes grow with 4 x grey up to 1).
    auto batch = markedBatch();
    EXPECT_EQ(selectDensityBand(nodes.data(), -0.05f, batch.get()), 3);  // lo = -0.1, hi = 0.1
    EXPECT_EQ(batch->rows[0], 0);
    EXPECT_EQ(batch->sizes[0], 0.0f);
    EXPECT_GT(batch->sizes[1], 0.0f);
}

// Over the real point list, through the scene's window: every node is
// selected exactly when its grey lies in the window.
TEST(DensityScene, BandSweepPicksExactlyTheWindowOverTheWholeList) {
    ASSERT_TRUE(openTestShow());
    std::vector<const DensityPoint*> nodes;
    for (const DensityPoint* p = densityPointList; p; p = p->next) nodes.push_back(p);
    ASSERT_LE(nodes.size(), static_cast<std::size_t>(densityBatchSize));
    int everSelected = 0;
    for (float t = 20.0f; t < 20.84375f; t += 0.0625f) {
        const float x = static_cast<float>(0.625 * (t - 20.25));
        SCOPED_TRACE(x);
        const DensityBand band = densityBand(x);
        auto batch = markedBatch();
        int selected = selectDensityBand(densityPointList, x, batch.get());
        int expected = 0;
        for (std::size_t j = 0; j < nodes.size(); ++j) {
            const float v = nodes[j]->grey;
            const bool in = band.lo - greyStep <= v && v <= band.hi + greyStep;
            expected += in;
            ASSERT_EQ(batch->rows[j] != -1, in) << j << " grey " << v;
            if (!in) {
                ASSERT_EQ(batch->sizes[j], 0.0f);
            }
        }
        EXPECT_EQ(selected, expected);
        everSelected += selected;
    }
    EXPECT_GT(everSelected, 1000);  // the sweep shows the cloud
}

TEST(DensityScene, FrameShowsTheCloudTheRingsAndTheStars) {
    ASSERT_TRUE(openTestShow());
    pushRenderTarget(mainTarget);
    drawDensityScene(-0.15625f);  // no band yet: dome, rings and fog
    PictureStats empty = pictureStats(mainTarget);
    drawDensityScene(0.28f);      // band 0.56 .. 0.76
    PictureStats cloud = pictureStats(mainTarget);
    popRenderTarget();
    EXPECT_GT(empty.litFraction, 0.02);
    EXPECT_GT(cloud.litFraction, empty.litFraction);
    EXPECT_GT(cloud.meanR, empty.meanR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
