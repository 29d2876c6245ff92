// Window events and keys.
#include "app/window_proc.h"

#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "app/capture_window.h"
#include "app/frame_steps.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/run_rules.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/shader_watch.h"
#include "music/music.h"
#include "show/director.h"

// ---- module state ---------------------------------------------------------
LoopMarks loopMarks = {0, 0.0f, 0.0f};

// The callers change the mute or the volume first, so the text reads the new state. While muted it
// still gives the volume, which is held apart from the mute.
static void noteVolume() {
    char text[64];
    if (musicMuted)
        std::snprintf(text, sizeof text, "muted (volume %d%%)", musicVolume);
    else
        std::snprintf(text, sizeof text, "volume %d%%", musicVolume);
    showOverlayNotice(text);
}

// The result goes to stderr as well as to the overlay, since the notice is gone after two seconds.
static void reloadShaders() {
    ShaderWatchResult result = reloadAllShaders();
    char text[96];
    if (result.failed == 0)
        std::snprintf(text, sizeof text, "reloaded %d shader programs", result.rebuilt);
    else
        std::snprintf(text, sizeof text, "reloaded %d shader programs, %d failed (the previous ones run)",
                      result.rebuilt, result.failed);
    std::fprintf(stderr, "qiv: %s\n", text);
    showOverlayNotice(text);
}

static void noteSpeed() {
    char text[64];
    std::snprintf(text, sizeof text, "speed %.2fx", static_cast<double>(playbackSpeed));
    showOverlayNotice(text);
}

// The marks are in clock patterns and the notice is in show time, a quarter pattern less: a mark
// at 3.25 reads "loop from 3.000".
static void noteLoop() {
    char text[96];
    if (loopMarks.count == 0)
        std::snprintf(text, sizeof text, "loop cleared");
    else if (loopMarks.count == 1)
        std::snprintf(text, sizeof text, "loop from %.3f (l again sets its end)",
                      static_cast<double>(loopMarks.a - 0.25f));
    else
        std::snprintf(text, sizeof text, "loop %.3f to %.3f", static_cast<double>(loopMarks.a - 0.25f),
                      static_cast<double>(loopMarks.b - 0.25f));
    showOverlayNotice(text);
}

static void markClockLoop(float clock) {
    loopMarks = markLoop(loopMarks, clock);
    // The end is passed as 0 until both marks are set, so a lone A mark never hands over a
    // leftover B.
    setClockLoop(loopMarks.a, loopMarks.count == 2 ? loopMarks.b : 0.0f);
    // Playing, a loop set around another moment goes to A at once; frozen,
    // the frozen moment goes there, so the show goes on inside the loop.
    bool outside = frozenTime < loopMarks.a || frozenTime >= loopMarks.b;
    if (frozenTime != 0.0f && loopMarks.count == 2 && outside) {
        // A loop action is among those that keep a stepped frame, so applyPlayerAction has not
        // left it; it has to go here because the moment is about to move.
        leaveFrameStep();
        // A frozenTime of 0 means playing, so a loop whose A is at clock 0 would unfreeze the show
        // if A were stored as it is. The lower bound of quarterRow prevents that.
        frozenTime = std::max(loopMarks.a, quarterRow);
    }
    noteLoop();
}

// Steps from the frozen moment or, when playing, from the running clock. The resulting action goes
// back through applyPlayerAction, so it must pass the run's rules in its own right.
static void stepScene(int delta) {
    float starts[maxSceneWindows];
    int count = sceneWindowStarts(starts, maxSceneWindows);
    float moment = frozenTime != 0.0f ? frozenTime : showClock();
    applyPlayerAction(sceneStepAction(starts, count, moment, delta, frozenTime));
}

// The actions a stepped frame stays on screen through; any other gives way
// to frames drawn live.
static bool keepsSteppedFrame(PlayerActionKind kind) {
    return kind == PLAYER_FRAME_STEP || kind == PLAYER_OVERLAY || kind == PLAYER_SCREENSHOT || kind == PLAYER_MUTE ||
           kind == PLAYER_VOLUME || kind == PLAYER_LOOP || kind == PLAYER_SPEED || kind == PLAYER_NONE;
}

// Keys and seek bar clicks both end here. An action whose bit is missing from the run's rules is
// dropped before anything changes, so it does not even disturb a stepped frame.
void applyPlayerAction(const PlayerAction& action) {
    const RunRules& rules = runRules();
    if (!(rules.actions & actionBit(action.kind))) return;
    // Where pausing holds the run, the freeze key only flips capturePaused. Returning here leaves
    // frozenTime and the stepped frame as they were.
    if (rules.pauseHolds && action.kind == PLAYER_FREEZE) {
        capturePaused = !capturePaused;
        return;
    }
    // Done ahead of the switch, so that the moment set by a seek or a freeze is written after the
    // stepped frame has been left.
    if (!keepsSteppedFrame(action.kind)) leaveFrameStep();
    switch (action.kind) {
        case PLAYER_QUIT: quitRequests += 1; break;
        case PLAYER_SEEK: seekPattern(action.value); break;
        // The value is the new frozen moment itself, and 0 resumes playing.
        case PLAYER_FREEZE: frozenTime = action.value; break;
        case PLAYER_OVERLAY: setTimeOverlayShown(!timeOverlayShown); break;
        case PLAYER_FULLSCREEN: toggleShowFullscreen(); break;
        case PLAYER_MUTE:
            toggleMusicMute();
            noteVolume();
            break;
        case PLAYER_VOLUME:
            changeMusicVolume(static_cast<int>(action.value));
            noteVolume();
            break;
        case PLAYER_SCREENSHOT:
            // A stepped frame is saved at once; otherwise only a request is set here. A negative
            // steppedFrame means that none is on screen.
            if (steppedFrame >= 0)
                saveSteppedFrame();
            else
                screenshotRequested = true;
            break;
        case PLAYER_RELOAD: reloadShaders(); break;
        case PLAYER_FRAME_STEP: stepToFrame(static_cast<int>(action.value)); break;
        case PLAYER_LOOP: markClockLoop(action.value); break;
        case PLAYER_SPEED:
            setPlaybackSpeed(changedSpeed(playbackSpeed, action.value));
            noteSpeed();
            break;
        case PLAYER_SCENE_STEP: stepScene(static_cast<int>(action.value)); break;
        case PLAYER_NONE: break;
    }
}

// Turns window events into player actions. Pointer moves are passed on even while the overlay is
// hidden, but clicks are not.
void showWindowProc(const PlatformEvent& event) {
    if (event.type == EVENT_WINDOW_CLOSED) {
        // The window closing stands for its destruction: end the main loop
        // unless it is the bootstrap window going away.
        if (!destroyingBootstrapWindow) quitRequests += 1;
        return;
    }
    if (event.type == EVENT_MOUSE_MOVE) {
        pointSeekBar(event.x, event.y);
        return;
    }
    if (event.type == EVENT_MOUSE_DOWN) {
        // Without this check a click in the picture could seek through a bar nobody sees.
        if (!timeOverlayShown || !runRules().seekBar) return;
        SeekBar bar = seekBarRect(frameSizes.window.width, frameSizes.window.height);
        if (!event.rightButton) {
            applyPlayerAction(seekBarClickAction(bar, event.x, event.y, seekBarEndClock(), frozenTime));
            return;
        }
        float starts[maxSceneWindows];
        int count = sceneWindowStarts(starts, maxSceneWindows);
        applyPlayerAction(seekBarSceneAction(bar, event.x, event.y, seekBarEndClock(), frozenTime, starts, count));
        return;
    }
    if (event.type != EVENT_KEY_DOWN || event.key == KEY_OTHER) return;
    // The clock is read only when not frozen: a frozen reading holds the
    // stream and sleeps. Playing, a frame step starts from the frame on
    // screen.
    float clock = frozenTime == 0.0f ? showClock() : frozenTime;
    // previousPatternTime is in show time, so the quarter pattern is added to get the clock: 3.0
    // becomes 3.25.
    if (frozenTime == 0.0f && (event.key == KEY_COMMA || event.key == KEY_PERIOD)) clock = previousPatternTime + 0.25f;
    applyPlayerAction(playerKeyAction(event.key, event.alt, frozenTime, clock, event.shift, event.ctrl));
}
