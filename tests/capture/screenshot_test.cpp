// F12's pictures: named after the show time, never over an earlier one, and
// holding exactly the window's picture.
#include "capture/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_lock.h"
#include "gl/gl_api.h"
#include "gl/render_target.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(Screenshot, NamedAfterTheShowTimeAndTheCaptureFrame) {
    struct Case {
        float t;
        int frame;
        int attempt;
        const char* name;
    } cases[] = {
        {12.345f, 2307, 1, "qiv-t12.345-f02307.png"},   {-0.25f, 0, 1, "qiv-t-0.250-f00000.png"},
        {-0.0f, 46, 1, "qiv-t0.000-f00046.png"},        {33.2499f, 6137, 1, "qiv-t33.250-f06137.png"},
        {12.345f, 2307, 2, "qiv-t12.345-f02307-2.png"}, {7.0f, 1328, 17, "qiv-t7.000-f01328-17.png"},
    };
    for (const Case& c : cases) {
        char name[64];
        screenshotName(c.t, c.frame, c.attempt, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(Screenshot, SavesTheWindowsPictureAndNeverOverwritesOne) {
    ASSERT_TRUE(openTestGl(640, 360));
    createWindowTarget();
    const int w = 64, h = 32;
    // A picture whose rows and columns are told apart: dark blue, a red
    // block at the bottom left, a green one at the top right.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDrawBuffer(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 5);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(w - 10, h - 5, 10, 5);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    fs::path home = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("qiv-screenshot-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    char first[160], second[160];
    bool savedFirst = saveScreenshot(1.5f, 320, w, h, first, sizeof first);
    bool savedSecond = saveScreenshot(1.5f, 320, w, h, second, sizeof second);
    releaseCaptureClaim();  // as at the end of a run: the output folder is let go
    fs::current_path(home);

    EXPECT_TRUE(savedFirst);
    EXPECT_TRUE(savedSecond);
    EXPECT_STREQ(first, "saved qiv-t1.500-f00320.png (64x32)");
    EXPECT_STREQ(second, "saved qiv-t1.500-f00320-2.png (64x32)");
    for (const char* name : {"qiv-t1.500-f00320.png", "qiv-t1.500-f00320-2.png"}) {
        int pw = 0, ph = 0, channels = 0;
        unsigned char* png = stbi_load((folder / name).string().c_str(), &pw, &ph, &channels, 3);
        ASSERT_NE(png, nullptr) << name;
        EXPECT_EQ(pw, w);
        EXPECT_EQ(ph, h);
        auto at = [&](int x, int yFromTop) { return png + (static_cast<size_t>(yFromTop) * w + x) * 3; };
        EXPECT_EQ(std::vector<int>(at(0, h - 1), at(0, h - 1) + 3), (std::vector<int>{255, 0, 0})) << "bottom left";
        EXPECT_EQ(std::vector<int>(at(w - 1, 0), at(w - 1, 0) + 3), (std::vector<int>{0, 255, 0})) << "top right";
        EXPECT_EQ(std::vector<int>(at(w / 2, h / 2), at(w / 2, h / 2) + 3), (std::vector<int>{0, 0, 128}));
        stbi_image_free(png);
    }
    // Each was written under the run's temporary name and renamed when
    // whole: nothing else is left beside them.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"qiv-t1.500-f00320-2.png", "qiv-t1.500-f00320.png"}));
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), 0) << "the window target stays bound";
    fs::remove_all(folder);
}

// Below scale 1 the live frame is drawn off-screen and the overlay, drawn
// after the picture is saved, goes to the window: saving must leave the
// framebuffer bound and the pack alignment as they were, or the overlay's
// "saved" notice lands in the hidden frame.
TEST(Screenshot, LeavesTheFramebufferAndThePackAlignmentAsTheyWere) {
    ASSERT_TRUE(openTestGl(640, 360));
    createWindowTarget();
    RenderTarget* hidden = createRenderTarget(64, 32, RF_NO_MIPMAP);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_FRONT);  // the window's, which the picture is read from the back of
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, hidden->framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    fs::path home = fs::current_path();
    fs::path folder = fs::temp_directory_path() / ("qiv-screenshot-state-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    char message[160];
    EXPECT_TRUE(saveScreenshot(2.0f, 100, 64, 32, message, sizeof message)) << message;
    releaseCaptureClaim();
    fs::current_path(home);
    EXPECT_EQ(glInteger(GL_FRAMEBUFFER_BINDING_EXT), static_cast<int>(hidden->framebuffer));
    EXPECT_EQ(glInteger(GL_PACK_ALIGNMENT), 8);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    EXPECT_EQ(glInteger(GL_READ_BUFFER), GL_FRONT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    deleteRenderTarget(hidden);
    fs::remove_all(folder);
}

}  // namespace
