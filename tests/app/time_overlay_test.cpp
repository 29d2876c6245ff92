// The F1 time overlay: its line names the show time, the music's pattern
// and row, the scene and the rate; drawn only while shown, at the window's
// top left, and leaving the GL state as it found it.
#include "app/time_overlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "music/music.h"
#include "platform/audio.h"
#include "show/director.h"
#include "test_support.h"

namespace {

TEST(TimeOverlay, LineNamesTimeRowSceneAndRate) {
    struct Case {
        float t;
        double fps;
        bool frozen;
        const char* line;
    } cases[] = {
        // The music's pattern and row: it runs 0.25 patterns ahead of show time.
        // The frame: the capture frame nearest the moment (the golden frame
        // 04443 is the block field at 24).
        {13.4375f, 59.6, false, "t 13.438  frame 2508  pattern 13 row 44  spark rings  60 fps"},
        {13.0f, 25.0, false, "t 13.000  frame 2427  pattern 13 row 16  spark rings  25 fps"},
        {12.75f, 25.0, false, "t 12.750  frame 2382  pattern 13 row 0  through  25 fps"},  // where Page Down lands
        {12.749f, 25.0, false, "t 12.749  frame 2381  pattern 12 row 63  through  25 fps"},
        {-0.25f, 0.0, false, "t -0.250  frame 0  pattern 0 row 0  opening  0 fps"},  // the first frame, the music's start
        {24.0f, 60.0, true, "t 24.000  frame 4443  pattern 24 row 16  block field  60 fps  paused"},
    };
    for (const Case& c : cases) {
        char line[160];
        formatTimeOverlay(line, sizeof line, c.t, c.fps, c.frozen);
        EXPECT_STREQ(line, c.line);
    }
}

TEST(TimeOverlay, LineGoesOnWithTheSpeedAndTheLoopInShowTime) {
    struct Case {
        float speed;
        int loopCount;
        float a, b;  // clock patterns
        const char* text;
    } cases[] = {
        {1.0f, 0, 0.0f, 0.0f, ""},
        {2.0f, 0, 0.0f, 0.0f, "  speed 2.00x"},
        {0.9091f, 1, 3.25f, 0.0f, "  speed 0.91x  A 3.000 (l sets B)"},
        {1.0f, 2, 3.25f, 5.5f, "  loop 3.000-5.250"},
    };
    for (const Case& c : cases) {
        char text[96];
        formatPlayingState(text, sizeof text, c.speed, c.loopCount, c.a, c.b);
        EXPECT_STREQ(text, c.text);
    }
}

// Hovering over the seek bar names the moment, its scene and where the
// scene's window starts, as the storyboard splits the show.
TEST(TimeOverlay, TheSeekBarNamesTheSceneUnderThePointer) {
    startMusic(soundtrackPath, soundtrackTempo, 0);  // the bar spans the soundtrack
    setAudioPaused(true);
    char text[96];
    formatSeekBarHover(text, sizeof text, 11.75f);  // show time 11.5: the orbit of the typical frame
    EXPECT_STREQ(text, "t 11.500  orbit (from 11.005)");  // its window starts at the cut at 11
    float starts[maxSceneWindows];
    int count = sceneWindowStarts(starts, maxSceneWindows);
    ASSERT_GT(count, 10);
    EXPECT_EQ(starts[0], 0.0f);
    for (int k = 1; k < count; ++k) EXPECT_GT(starts[k], starts[k - 1]);
    stopMusic();
}

struct GlSnapshot {
    int blend, depthTest, cullFace, texture2d, program, matrixMode, activeTexture;
    int blendSource, blendDestination;
    int viewport[4];
    float colour[4];
};

GlSnapshot snapshotGl() {
    GlSnapshot s{};
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.texture2d = glIsEnabled(GL_TEXTURE_2D);
    s.program = static_cast<int>(glGetHandleARB(GL_PROGRAM_OBJECT_ARB));
    s.matrixMode = glInteger(GL_MATRIX_MODE);
    s.activeTexture = glInteger(GL_ACTIVE_TEXTURE_ARB);
    s.blendSource = glInteger(GL_BLEND_SRC);
    s.blendDestination = glInteger(GL_BLEND_DST);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    return s;
}

bool sameGl(const GlSnapshot& a, const GlSnapshot& b) {
    if (std::memcmp(&a, &b, sizeof a) == 0) return true;
    std::printf("blend %d %d  depth %d %d  cull %d %d  tex %d %d  program %d %d  matrix mode %x %x  unit %x %x\n",
                a.blend, b.blend, a.depthTest, b.depthTest, a.cullFace, b.cullFace, a.texture2d, b.texture2d,
                a.program, b.program, a.matrixMode, b.matrixMode, a.activeTexture, b.activeTexture);
    std::printf("blend %x %x / %x %x  viewport %d %d %d %d / %d %d %d %d  colour %g %g %g %g / %g %g %g %g\n",
                a.blendSource, a.blendDestination, b.blendSource, b.blendDestination, a.viewport[0], a.viewport[1],
                a.viewport[2], a.viewport[3], b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3],
                a.colour[0], a.colour[1], a.colour[2], a.colour[3], b.colour[0], b.colour[1], b.colour[2],
                b.colour[3]);
    return false;
}

TEST(TimeOverlay, DrawsOnlyWhenShownAndLeavesTheStateAlone) {
    ASSERT_TRUE(openTestGl(640, 360));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // A state the frame might have left: blending on, a letterbox viewport.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 45, 640, 270);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glMatrixMode(GL_TEXTURE);
    previousPatternTime = 13.25f;

    auto grey = [] {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    auto overlayPixels = [] {
        // Window rows count from the bottom: the box spans the top 36 rows
        // from the left edge.
        std::vector<Pixel> p;
        for (int y = 360 - 34; y < 360 - 2; y += 2)
            for (int x = 2; x < 500; x += 2) p.push_back(readPixel(x, y));
        return p;
    };

    grey();
    timeOverlayShown = false;
    GlSnapshot before = snapshotGl();
    drawTimeOverlay();
    EXPECT_TRUE(sameGl(before, snapshotGl()));
    for (const Pixel& p : overlayPixels()) ASSERT_EQ(p.r, 128) << "drawn while hidden";

    grey();
    timeOverlayShown = true;
    drawTimeOverlay();
    EXPECT_TRUE(sameGl(before, snapshotGl()));
    int dark = 0, white = 0;
    for (const Pixel& p : overlayPixels()) {
        dark += p.r < 80;
        white += p.r > 240 && p.g > 240 && p.b > 240;
    }
    EXPECT_GT(dark, 500);   // the box behind the text
    EXPECT_GT(white, 100);  // the text
    EXPECT_EQ(readPixel(320, 100).r, 128);  // the rest of the picture is untouched
    timeOverlayShown = false;
    glMatrixMode(GL_MODELVIEW);
}

}  // namespace
