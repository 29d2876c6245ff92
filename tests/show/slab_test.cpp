// The slab scene on the real content: the main pass shows lit slabs among
// the stars, the background pass is a dark blue ghost, and the picture does
// not depend on what an earlier relief scene left on texture units 3 and 4
// or in the program's sampler uniforms.
#include <gtest/gtest.h>

#include <vector>

#include "gl/render_target.h"
#include "gl/shader.h"
#include "render/render_state.h"
#include "resources/texture.h"
#include "show/content.h"
#include "show/postprocess.h"
#include "show/scenes/scene_kit.h"
#include "show/scenes/scenes.h"
#include "test_support.h"

namespace {

std::vector<unsigned char> picture(const RenderTarget* target) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(target->width) * target->height * 4);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, currentRenderTarget()->framebuffer);
    return pixels;
}

std::vector<unsigned char> slabPicture(float t, int pass) {
    pushRenderTarget(mainTarget);
    drawSlabScene(t, pass);
    popRenderTarget();
    return picture(mainTarget);
}

// What a relief scene may leave behind: the bilight program's occlusion and
// specular samplers on `samplerUnit`, and `occlusion`, `specular` bound on
// units 3 and 4.
void leaveReliefState(int samplerUnit, const Texture* occlusion, const Texture* specular) {
    glUseProgramObjectARB(parallaxBilightProgram);
    setUniform1i(parallaxBilightProgram, "t_occlusion", samplerUnit);
    setUniform1i(parallaxBilightProgram, "t_specular", samplerUnit);
    bindTextureUnit(occlusion->glName, 3, GL_TEXTURE_2D, 0);
    bindTextureUnit(specular->glName, 4, GL_TEXTURE_2D, 0);
    endReliefPass();
}

TEST(SlabScene, MainPassShowsLitSlabsAndTheBackgroundIsADarkBlueGhost) {
    ASSERT_TRUE(openTestShow());
    for (float t : {-13.75f, 1.5f, 3.75f}) {  // at 14.25, 29 and 32
        SCOPED_TRACE(t);
        pushRenderTarget(mainTarget);
        drawSlabScene(t, 1);
        PictureStats main = pictureStats(mainTarget);
        drawSlabScene(t, 0);
        PictureStats ghost = pictureStats(mainTarget);
        popRenderTarget();
        EXPECT_GT(main.litFraction, 0.05);
        EXPECT_GT(main.greyDeviation, 10.0);
        // (0, 0.0375, 0.075) behind dark slabs.
        EXPECT_LT(ghost.greyDeviation, 5.0);
        EXPECT_GT(ghost.meanB, 2.0 * ghost.meanR + 5.0);
        EXPECT_LT(ghost.meanB, 20.0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SlabScene, LooksTheSameWhetherARelievedObjectSceneRanBeforeOrNot) {
    ASSERT_TRUE(openTestShow());
    // Cold: the program's samplers as linked, units 3 and 4 holding pictures
    // nothing relief-mapped uses.
    leaveReliefState(0, content.credits, content.v4);
    std::vector<unsigned char> cold = slabPicture(1.5f, 1);

    // After an object scene: its samplers on units 3 and 4 with the skin maps.
    objectSceneThrough(27.0f, 3);
    leaveReliefState(3, content.occlusionMap, content.specularMap);
    std::vector<unsigned char> warm = slabPicture(1.5f, 1);
    EXPECT_TRUE(cold == warm);

    // And with other pictures on those units.
    leaveReliefState(3, content.flower, content.grad);
    EXPECT_TRUE(slabPicture(1.5f, 1) == warm);
}

}  // namespace

// The slabs are opaque and drawn after the star dome, so what covers them
// does not depend on the stars: not even the first slab's lit rim, which the
// dome's texture would tint if it stayed enabled on unit 0.
TEST(SlabScene, SlabsDoNotDependOnTheStarTexture) {
    ASSERT_TRUE(openTestShow());
    Texture* stars = content.stars;
    Texture* black = createSolidTexture(1, 1, 0, 0, 0, 255, RF_NO_MIPMAP);
    const int w = mainTarget->width, h = mainTarget->height;
    auto coveredPixels = [&](Texture* domeTexture) {
        content.stars = domeTexture;
        pushRenderTarget(mainTarget);
        drawSlabScene(0.25f, 1);  // the first slab lit: sin(pi t) + 0.5 > 0
        std::vector<float> depth(static_cast<std::size_t>(w) * h);
        glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        popRenderTarget();
        std::vector<unsigned char> colour = picture(mainTarget);
        for (std::size_t i = 0; i < depth.size(); ++i)
            if (depth[i] >= 1.0f) colour[i * 4] = colour[i * 4 + 1] = colour[i * 4 + 2] = colour[i * 4 + 3] = 0;
        return colour;
    };
    std::vector<unsigned char> underWhite = coveredPixels(createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP));
    std::vector<unsigned char> underBlack = coveredPixels(black);
    content.stars = stars;
    EXPECT_TRUE(underWhite == underBlack);
}
