// The keys of a capture in a window: Space holds it (no frame is drawn or
// written until it is pressed again, and the files go on from the next
// number), the seeking keys do nothing, and the F1 overlay, shown over the
// window, is never in a frame: the files are those a capture without any
// key writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/capture_window.h"
#include "app/time_overlay.h"
#include "app/window_proc.h"
#include "capture/capture.h"
#include "capture/capture_run.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "music/music.h"
#include "platform/audio.h"
#include "program_run.h"
#include "show/director.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int firstFrame = 60;  // the fade-in: the overlay's white text would show on its dark picture
constexpr int frameCount = 6;

void press(PlatformKey key) { showWindowProc(PlatformEvent{EVENT_KEY_DOWN, key}); }

TEST(CaptureWindow, SpaceHoldsTheCaptureSeekingDoesNothingAndTheOverlayStaysOutOfTheFrames) {
    char from[32], to[32];
    std::snprintf(from, sizeof from, "%.4f", static_cast<double>(captureFrameTime(firstFrame, soundtrackTempo)) - 0.0001);
    std::snprintf(to, sizeof to, "%.4f",
                  static_cast<double>(captureFrameTime(firstFrame + frameCount, soundtrackTempo)) - 0.0001);
    const std::string reference = capture("capture_window_reference", {"--aspect", "16:9", "--from", from, "--to", to});
    ASSERT_EQ(frameFiles(reference).size(), static_cast<size_t>(frameCount));

    // The same range in this process, as a watched window runs it.
    ASSERT_TRUE(openTestShow(640, 360));
    ASSERT_TRUE(setMonitorAspect(2));
    startMusic(soundtrackPath, soundtrackTempo, 0);
    const fs::path home = fs::current_path();
    const std::string folder = freshTestFolder("capture_window_keys");
    fs::current_path(folder);
    captureMode = 1;
    captureWindowWatched = true;
    captureSession.frameCounter = 0;
    captureSession.firstFrame = firstFrame;
    captureSession.endFrame = firstFrame + frameCount;
    press(KEY_F1);
    ASSERT_TRUE(timeOverlayShown);
    while (captureSession.frameCounter < firstFrame + 2) runCaptureTurn();
    ASSERT_EQ(frameFiles(folder).size(), 2u);

    press(KEY_SPACE);
    EXPECT_TRUE(capturePaused);
    const float heldTime = previousPatternTime;
    for (PlatformKey key : {KEY_RIGHT, KEY_PAGE_DOWN, KEY_HOME, KEY_F1, KEY_LEFT, KEY_F1}) {
        press(key);
        for (int turn = 0; turn < 3; ++turn) runCaptureTurn();
    }
    EXPECT_TRUE(timeOverlayShown);
    EXPECT_EQ(captureSession.frameCounter, firstFrame + 2) << "a frame ran while paused";
    EXPECT_EQ(previousPatternTime, heldTime);
    EXPECT_EQ(frameFiles(folder).size(), 2u) << "a file was written while paused";

    press(KEY_PAUSE);
    EXPECT_FALSE(capturePaused);
    while (!captureSession.rangeEnded) runCaptureTurn();
    stopMusic();
    fs::current_path(home);
    quitRequests = 0;
    captureMode = 0;
    captureWindowWatched = false;
    setTimeOverlayShown(false);

    // Every frame of the range, each the bytes of the capture without keys.
    std::vector<std::string> written = frameFiles(folder);
    ASSERT_EQ(written.size(), static_cast<size_t>(frameCount));
    for (int k = 0; k < frameCount; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "vrx%05d.bmp", firstFrame + k);
        EXPECT_EQ(written[k], name);
        EXPECT_TRUE(readWholeTestFile(folder + "/" + name) == readWholeTestFile(reference + "/" + name)) << name;
    }
    fs::remove_all(folder);
    fs::remove_all(reference);
}

}  // namespace
