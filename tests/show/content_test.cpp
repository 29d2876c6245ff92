// The content build on the real data: every asset exists, the loading bar
// takes one step per creation and shows how far it got, and the density
// point list samples every 8th pixel of the 21 slices, newest first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/settings.h"
#include "gl/shader.h"
#include "resources/texture.h"
#include "show/content.h"
#include "show/director.h"
#include "show/loading_bar.h"
#include "show/postprocess.h"
#include "test_support.h"

namespace {

constexpr int width = 640, height = 360;

class ContentBuild : public testing::Test {
protected:
    // The build runs once per process (it prepends to the density list);
    // the director's values are set first to see the build reset them.
    static void SetUpTestSuite() {
        gradAccumulator = 5.0f;
        frameStep = 1.0f;
        ASSERT_TRUE(openTestShow(width, height));
    }
};

TEST_F(ContentBuild, CreatesEveryAssetAndResetsTheDirector) {
    // Every pointer field of the catalogue is set.
    const void* const* fields = reinterpret_cast<const void* const*>(&content);
    for (std::size_t i = 0; i < sizeof(ShowContent) / sizeof(void*); ++i) EXPECT_NE(fields[i], nullptr) << "field " << i;
    static_assert(sizeof(ShowContent) % sizeof(void*) == 0);

    for (RenderTarget* target : {mainTarget, compositeTarget, distortTarget}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, width);
        EXPECT_EQ(target->height, height);
    }
    for (RenderTarget* target : {backgroundTarget, glowTarget, glowScratchTarget}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, width / 2);
        EXPECT_EQ(target->height, height / 2);
    }
    for (RenderTarget* target : {zoomTarget, zoomScratchTarget}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, width / 4);
        EXPECT_EQ(target->height, height / 4);
    }
    for (const ShaderCatalogueEntry& entry : shaderCatalogue) EXPECT_NE(*entry.program, 0u) << entry.name;

    // Files loaded twice are separate textures.
    EXPECT_NE(content.occlusionMap->glName, content.skn.color->glName);
    EXPECT_NE(content.stripV1->glName, content.v1.color->glName);
    EXPECT_EQ(content.grad->flags & RF_NO_MIPMAP, RF_NO_MIPMAP);
    EXPECT_EQ(content.noise->width, 512);
    EXPECT_EQ(content.embeddedMeshes[0]->vertexCount, 2705);
    EXPECT_EQ(content.embeddedMeshes[6]->vertexCount, 1057);
    EXPECT_EQ(content.slabMesh->vertexCount, 24);
    EXPECT_EQ(content.sparkSheet->columns, 8);

    EXPECT_EQ(gradAccumulator, 0.0f);
    EXPECT_EQ(frameStep, 0.0f);
    EXPECT_EQ(previousPatternTime, 0.0f);
}

TEST_F(ContentBuild, LoadingBarStepsOncePerItemAndShowsItsProgress) {
    // 2 + 2 targets + cube, 21 slices, the sprite sheet, 7 meshes, 23 object
    // textures, a cube, 3 + cube, 4 + cube, the slab, 9 targets, 14 textures,
    // the noise, sphere, cube and grid, and the strand sprite.
    EXPECT_EQ(testShowBuild.barSteps, 96);

    // The last bar drawn covers (steps before it) / 104 of the width, on the
    // middle row of the picture area; the window is never presented here.
    int lastDrawn = loadingBarSteps() - 1;
    int edge = static_cast<int>((lastDrawn / 104.0f) * width);
    const std::vector<Pixel>& row = testShowBuild.middleRow;
    ASSERT_EQ(static_cast<int>(row.size()), width);
    EXPECT_EQ(row[0].r, 255);
    EXPECT_EQ(row[edge - 3].r, 255);
    EXPECT_EQ(row[edge + 3].r, 0);
}

TEST_F(ContentBuild, DensityPointsSampleEveryEighthPixelNewestFirst) {
    // 256 x 256 slices: 32 x 32 points each.
    EXPECT_EQ(densityPointCount(), 21 * 32 * 32);
    int n = 0;
    const DensityPoint* last = nullptr;
    for (const DensityPoint* p = densityPointList; p; p = p->next, ++n) last = p;
    EXPECT_EQ(n, 21 * 32 * 32);

    // Head: the last sample of the last slice; tail: the first of the first.
    int w = 0, h = 0;
    unsigned char* slice = loadJpeg("data/dens/po226.jpg", &w, &h);
    ASSERT_NE(slice, nullptr);
    const DensityPoint* head = densityPointList;
    EXPECT_FLOAT_EQ(head->x, 248.0f / 256.0f);
    EXPECT_FLOAT_EQ(head->y, 248.0f / 256.0f);
    EXPECT_FLOAT_EQ(head->z, 160 * 0.0059523810632526875f);
    const unsigned char* px = slice + (248 * w + 248) * 3;
    EXPECT_FLOAT_EQ(head->r, px[0] / 255.0f);
    EXPECT_FLOAT_EQ(head->b, px[2] / 255.0f);
    EXPECT_FLOAT_EQ(head->grey, (head->r + head->g + head->b) / 3.0f);
    std::free(slice);

    slice = loadJpeg("data/dens/po66.jpg", &w, &h);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(last->x, 0.0f);
    EXPECT_EQ(last->y, 0.0f);
    EXPECT_EQ(last->z, 0.0f);
    EXPECT_FLOAT_EQ(last->g, slice[1] / 255.0f);
    std::free(slice);
}

}  // namespace
