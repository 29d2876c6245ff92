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
// step the frozen moment by a quarter row and by a row.
PlayerAction playerKeyAction(PlatformKey key, bool alt, float frozen, float clock);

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
