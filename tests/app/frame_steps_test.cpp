// Frame steps: `.` and `,` show capture frame n as `qiv dw --frames n`
// writes it, in the scenes whose picture depends on the frames before (the
// opening's swarm and its delayed copies, the strands, the spark rings'
// fountain and the shared generator they all draw from), after a live run
// elsewhere left its own history behind. Stepping on from a stepped frame
// runs one frame; stepping back runs the show again from its start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/frame_steps.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "app/window_proc.h"
#include "capture/capture.h"
#include "capture/screenshot.h"
#include "core/settings.h"
#include "music/music.h"
#include "picture_compare.h"
#include "resources/texture.h"
#include "platform/audio.h"
#include "program_run.h"
#include "show/director.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int W = 640, H = 360;

// F12 on the stepped frame: the saved picture's path.
std::string saveSteppedPicture(const std::string& folder) {
    fs::path home = fs::current_path();
    fs::current_path(folder);
    applyPlayerAction(playerKeyAction(KEY_F12, false, frozenTime, frozenTime));  // saved at once
    fs::current_path(home);
    char png[64];
    screenshotName(previousPatternTime, steppedFrame, 1, png, sizeof png);
    return folder + "/" + png;
}

void expectSamePicture(const std::string& capturedBmp, const std::string& savedPng) {
    RgbPicture captured, saved;
    ASSERT_TRUE(readPicture(capturedBmp, &captured)) << capturedBmp;
    ASSERT_TRUE(readPicture(savedPng, &saved)) << savedPng;
    PictureDifference difference = comparePictures(captured, saved);
    std::printf("%s against %s: %s\n", savedPng.c_str(), capturedBmp.c_str(),
                describePictureDifference(difference).c_str());
    EXPECT_TRUE(withinPictureTolerance(difference)) << describePictureDifference(difference);
}

std::string bmpOf(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/vrx%05d.bmp", frame);
    return folder + name;
}

TEST(FrameSteps, ASteppedFrameIsTheCapturesFileOfThatFrame) {
    // The opening's swarm at 2.0, the strands at 5.0, the spark rings at 13.44.
    const int opening = captureFrameAt(2.0f, soundtrackTempo), strands = captureFrameAt(5.0f, soundtrackTempo),
              rings = captureFrameAt(13.44f, soundtrackTempo);
    char frames[64];
    std::snprintf(frames, sizeof frames, "%d,%d,%d,%d", opening, strands, rings - 1, rings);
    std::string captured = capture("frame_steps", {"--aspect", "16:9", "--frames", frames});

    ASSERT_TRUE(openTestShow(W, H));
    ASSERT_TRUE(setMonitorAspect(2));
    // The white texture, as start-up makes it (the sparks are drawn with it).
    if (!whiteTexture) whiteTexture = createSolidTexture(1, 1, 255, 255, 255, 255, RF_NO_MIPMAP);
    beginLiveWindow();
    startLiveFrames(0.5f);  // a stepped frame is drawn at the window's size whatever the scale
    startMusic(soundtrackPath, soundtrackTempo, 0);
    setAudioPaused(true);
    // Live frames far from the frames stepped to, and in the middle of the
    // fountain, leave a history no capture has.
    for (float clock : std::initializer_list<float>{}) {
        frozenTime = clock;
        prepareLiveFrame();
        runShowFrame();
        noteLiveFrame();
        finishLiveFrame();
    }
    std::string folder = freshTestFolder("frame_steps_f12");
    struct Step {
        int frame;     // stepped to
        bool ahead;    // on from the frame stepped to before, or run from the start
    } steps[] = {{opening, false}, {strands, true}, {rings, true}, {rings - 1, false}, {rings, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        applyPlayerAction(PlayerAction{PLAYER_FRAME_STEP, static_cast<float>(s.frame)});
        ASSERT_EQ(steppedFrame, s.frame);
        EXPECT_EQ(captureFrameOfClock(frozenTime), s.frame);
        runFrameStepTurn();  // the kept picture shown again, the step kept
        ASSERT_EQ(steppedFrame, s.frame);
        std::string saved = saveSteppedPicture(folder);
        expectSamePicture(bmpOf(captured, s.frame), saved);
        fs::remove(saved);
    }
    // Any key that moves the show ends the step; live frames follow.
    applyPlayerAction(playerKeyAction(KEY_PAGE_DOWN, false, frozenTime, frozenTime));
    EXPECT_EQ(steppedFrame, -1);
    frozenTime = 0.0f;
    stopMusic();
    showOverlayNotice("");  // the "saved" notice gone, for the tests that follow
    fs::remove_all(folder);
    fs::remove_all(captured);
}

}  // namespace
