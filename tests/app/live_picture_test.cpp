// F12 in the live show saves the picture a capture makes of the same
// moment. The moment is t = 19: the stack under full distortion, where the
// pulse is at its peak and the grain, the channel shift and the frame shift
// are at nothing, and no particles fly, so the picture depends on the
// moment alone and not on how the run got there (the director's gradient
// accumulator, which does, is brought to the capture's value).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "app/window_proc.h"
#include "capture/capture.h"
#include "capture/screenshot.h"
#include "core/settings.h"
#include "gl/gl_api.h"
#include "music/music.h"
#include "picture_compare.h"
#include "platform/audio.h"
#include "program_run.h"
#include "show/director.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr float moment = 19.0f;
constexpr int W = 640, H = 360;

// Runs the director's plan over capture frames 0 .. frame - 1, as a capture
// that starts later runs them without drawing: the accumulator and the
// previous frame's time are then those the capture has at `frame`.
void runPlansUpTo(int frame) {
    gradAccumulator = 0.0f;
    previousPatternTime = 0.0f;
    for (int n = 0; n < frame; ++n) {
        double ms = std::trunc(n * captureFrameMs);
        FrameInputs in{};
        in.t = captureFrameTime(n, bpm);
        in.tableTime = static_cast<float>(ms / 60000.0 * bpm * 0.0625);
        in.frameStep = in.t - previousPatternTime;
        previousPatternTime = in.t;
        FramePlan plan;
        planShowFrame(in, &plan);
    }
}

// The clock reading, frozen, that holds the stream on the frame's very
// millisecond (the capture analyses the music that ends there).
float frozenClockOf(int frame) {
    int ms = static_cast<int>(std::trunc(frame * captureFrameMs));
    float p = patternsFromMilliseconds(ms);
    while (millisecondsFromPatterns(p) < ms) p = std::nextafter(p, 1e9f);
    return p;
}

// The live show in this process, built at W x H for a 16:9 monitor, at
// scale 1, its music loaded and paused.
bool openPausedLiveShow() {
    if (!openTestShow(W, H) || !setMonitorAspect(2)) return false;
    beginLiveWindow();
    startLiveFrames(1.0f);
    startMusic(soundtrackPath, soundtrackTempo, 0);
    setAudioPaused(true);
    return true;
}

TEST(LivePicture, F12SavesWhatACaptureShowsOfTheSameMoment) {
    const int frame = captureFrameAt(moment, soundtrackTempo);
    char from[32], to[32];
    std::snprintf(from, sizeof from, "%.4f", static_cast<double>(captureFrameTime(frame, soundtrackTempo)) - 0.0001);
    std::snprintf(to, sizeof to, "%.4f", static_cast<double>(captureFrameTime(frame + 1, soundtrackTempo)) - 0.0001);
    std::string captured = capture("live_picture", {"--aspect", "16:9", "--from", from, "--to", to});
    char bmp[32];
    std::snprintf(bmp, sizeof bmp, "/vrx%05d.bmp", frame);
    ASSERT_TRUE(fs::exists(captured + bmp)) << "the capture made " << frameFiles(captured).size() << " files";

    // The live show in this process: built at 640 x 360, the same aspect,
    // scale 1, frozen on the frame's moment.
    ASSERT_TRUE(openPausedLiveShow());
    runPlansUpTo(frame);
    frozenTime = frozenClockOf(frame);

    fs::path home = fs::current_path();
    std::string folder = freshTestFolder("live_picture_f12");
    fs::current_path(folder);
    timeOverlayShown = true;  // drawn after the picture is saved, never into it
    prepareLiveFrame();
    runShowFrame();
    applyPlayerAction(playerKeyAction(KEY_F12, false, frozenTime, frozenTime));
    finishLiveFrame();
    drawTimeOverlay();
    fs::current_path(home);
    frozenTime = 0.0f;
    stopMusic();

    char png[64];
    screenshotName(previousPatternTime, frame, 1, png, sizeof png);
    ASSERT_TRUE(fs::exists(folder + "/" + png)) << png;
    RgbPicture capturedPicture, savedPicture;
    ASSERT_TRUE(readPicture(captured + bmp, &capturedPicture));
    ASSERT_TRUE(readPicture(folder + "/" + png, &savedPicture));
    PictureDifference difference = comparePictures(capturedPicture, savedPicture);
    std::printf("live against capture: %s\n", describePictureDifference(difference).c_str());
    EXPECT_TRUE(withinPictureTolerance(difference)) << describePictureDifference(difference);
    fs::remove_all(folder);
    fs::remove_all(captured);
}

// Paused, the picture stands still: the film grain (at 16.25 at a third of
// full strength) keeps its place while the time does not move.
TEST(LivePicture, AFrozenMomentGivesTheSamePictureEveryFrame) {
    ASSERT_TRUE(openPausedLiveShow());
    frozenTime = frozenClockOf(captureFrameAt(16.25f, soundtrackTempo));
    std::vector<std::vector<unsigned char>> pictures;
    for (int n = 0; n < 4; ++n) {
        prepareLiveFrame();
        runShowFrame();
        finishLiveFrame();
        std::vector<unsigned char> pixels(static_cast<size_t>(W) * H * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        pictures.push_back(pixels);
        presentFrame();
    }
    frozenTime = 0.0f;
    stopMusic();
    // The first frame moves from wherever the run was; from then on the
    // frame step is 0.
    EXPECT_TRUE(pictures[1] == pictures[2]);
    EXPECT_TRUE(pictures[2] == pictures[3]);
}

// A live frame drawn below the window's size and scaled up raises no GL
// error and leaves the window drawing into its back buffer.
TEST(LivePicture, AScaledFrameLeavesTheWindowAsItFoundIt) {
    ASSERT_TRUE(openTestShow(W, H));
    beginLiveWindow();
    startLiveFrames(0.5f);
    startMusic(soundtrackPath, soundtrackTempo, 0);
    setAudioPaused(true);
    frozenTime = frozenClockOf(captureFrameAt(moment, soundtrackTempo));
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int n = 0; n < 2; ++n) {
        prepareLiveFrame();
        EXPECT_EQ(frameSizes.render.width, W / 2);
        runShowFrame();
        finishLiveFrame();
        drawTimeOverlay();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << n;
        GLint drawBuffer = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        EXPECT_EQ(drawBuffer, GL_BACK) << "frame " << n;
    }
    frozenTime = 0.0f;
    stopMusic();
}

}  // namespace
