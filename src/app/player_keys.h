#pragma once
// What the live show's keys and the seek bar ask for, worked out apart from
// their effects so the model can be checked without a window: the action a
// key gives for the clock and freeze at that moment, and what a click on the
// seek bar gives. The window procedure then carries the action out.
#include "platform/platform.h"

enum PlayerActionKind {
    PLAYER_NONE,
    PLAYER_QUIT,
    PLAYER_SEEK,        // seekPattern(value)
    PLAYER_FREEZE,      // frozenTime = value (0 ends the freeze)
    PLAYER_OVERLAY,     // show or hide the time overlay and its seek bar
    PLAYER_FULLSCREEN,  // toggle full screen at the desktop's size
    PLAYER_MUTE,
    PLAYER_VOLUME,      // value: steps up (+1) or down (-1)
    PLAYER_SCREENSHOT,  // save the next finished frame
    PLAYER_RELOAD,      // rebuild every shader program
    PLAYER_FRAME_STEP,  // show capture frame `value` (paused there)
    PLAYER_LOOP,        // the A-B loop's next mark at clock `value` (markLoop)
    PLAYER_SPEED,       // the playback speed times `value`; 0: back to 1 (changedSpeed)
    PLAYER_SCENE_STEP,  // to the start of the previous (-1) or next (+1) scene window (neighbourSceneStart)
};

struct PlayerAction {
    PlayerActionKind kind;
    float value;
    bool operator==(const PlayerAction&) const = default;
};

constexpr float quarterRow = 0.00390625f;  // 1/256 pattern: Page Up/Down while frozen
constexpr float oneRow = 0.015625f;        // 1/64 pattern: Left/Right while frozen

// The action of a key. `frozen` is frozenTime (0: not frozen); `clock` the
// show clock read just before (used only when not frozen). Page Up/Down
// (and Up/Down) go to the pattern before or after the clock's, Left/Right to
// the bar (a quarter pattern) before or after the clock's; while frozen they
// step the frozen moment by a quarter row and by a row. With Ctrl,
// Left/Right go to the previous or next scene window's start.
// `,` and `.` step one capture frame back and on from the frame of the
// moment (playing, from the moment on the clock), `l` marks the loop at the
// moment (with Shift at the nearest bar), `[` `]` change the speed by 10 %,
// with Shift (`{` `}`) halve and double it, Backspace puts it back to 1.
PlayerAction playerKeyAction(PlatformKey key, bool alt, float frozen, float clock, bool shift = false,
                             bool ctrl = false);

// The capture frame of the moment at show clock `clock` (0.25 ahead of show
// time): the frame a capture writes of it.
int captureFrameOfClock(float clock);
// The frozen clock that shows capture frame n: its show time plus 0.25,
// nudged up until it holds the stream on the frame's own millisecond.
float clockOfCaptureFrame(int frame);

// ---- the A-B loop ---------------------------------------------------------
// `l` marks A, then B (the loop runs between them, whichever is first), then
// clears both. A second mark at A itself is not taken.
struct LoopMarks {
    int count;  // 0: none, 1: A set, 2: looping from a to b
    float a, b;
    bool operator==(const LoopMarks&) const = default;
};
LoopMarks markLoop(LoopMarks marks, float clock);
// The nearest bar's start (a quarter pattern of the clock).
float nearestBar(float clock);

// ---- the speed ------------------------------------------------------------
// The speed after a change by `factor` (0: back to 1), within 0.25 to 4;
// a speed within a thousandth of 1 is 1.
float changedSpeed(float speed, float factor);

// ---- scenes as chapters ---------------------------------------------------
// The start of the previous (delta -1) or next (+1) scene window from
// `clock`, of the ascending window starts starts[0, count): the previous
// is the last start more than about a second before the clock (so within a
// second of a window's start it is the one before), the next the first
// start after it. -1 when there is none that way.
float neighbourSceneStart(const float* starts, int count, float clock, int delta);
// Ctrl+Left/Right at `clock`: a seek to that start (frozen, the frozen
// moment moved there); nothing when there is none.
PlayerAction sceneStepAction(const float* starts, int count, float clock, int delta, float frozen);
// The start of the window that holds `clock` (the first when before it).
float sceneStartAt(const float* starts, int count, float clock);

// The seek bar along the bottom of the window while the overlay is shown,
// in window pixels from the top left.
struct SeekBar {
    int x, y, width, height;
};
SeekBar seekBarRect(int windowWidth, int windowHeight);
// The show clock at window column x of the bar that spans clock 0 to
// `endClock` (clamped to the bar's ends).
float seekBarClock(const SeekBar& bar, int x, float endClock);
// A click at (x, y): a seek there (or, frozen, the frozen moment moved there)
// when it falls on the bar or within a few pixels of it; else nothing.
PlayerAction seekBarClickAction(const SeekBar& bar, int x, int y, float endClock, float frozen);
// Whether (x, y) is on the bar or within a few pixels of it.
bool onSeekBar(const SeekBar& bar, int x, int y);
// A right click at (x, y): a seek (frozen: the frozen moment moved) to the
// start of the scene window under the pointer; else nothing.
PlayerAction seekBarSceneAction(const SeekBar& bar, int x, int y, float endClock, float frozen, const float* starts,
                                int count);
