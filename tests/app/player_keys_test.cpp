// The live show's key model: the action each key asks for, frozen or not,
// at a given clock reading, and what a click on the seek bar asks for.
#include "app/player_keys.h"

#include <gtest/gtest.h>

namespace {

const char* kindName(PlayerActionKind kind) {
    static const char* const names[] = {"none",       "quit", "seek",   "freeze",     "overlay",
                                        "fullscreen", "mute", "volume", "screenshot", "reload"};
    return names[kind];
}

TEST(PlayerKeys, EachKeyAsksForItsActionFrozenOrNot) {
    struct Case {
        PlatformKey key;
        bool alt;
        float frozen;  // frozenTime before; 0 = playing
        float clock;   // the clock reading before (playing only)
        PlayerAction expected;
    } cases[] = {
        // The freeze: the moment on the clock, or back to playing.
        {KEY_PAUSE, false, 0.0f, 2.5f, {PLAYER_FREEZE, 2.5f}},
        {KEY_SPACE, false, 0.0f, 2.5f, {PLAYER_FREEZE, 2.5f}},
        {KEY_SPACE, false, 0.0f, 0.0f, {PLAYER_FREEZE, 0.0f}},  // at 0 it does not freeze
        {KEY_PAUSE, false, 7.25f, 0.0f, {PLAYER_FREEZE, 0.0f}},
        // Patterns: the one before or after the clock's; frozen, a quarter row.
        {KEY_PAGE_UP, false, 0.0f, 3.7f, {PLAYER_SEEK, 2.0f}},
        {KEY_PAGE_DOWN, false, 0.0f, 3.7f, {PLAYER_SEEK, 4.0f}},
        {KEY_UP, false, 0.0f, 3.0f, {PLAYER_SEEK, 2.0f}},
        {KEY_DOWN, false, 0.0f, 3.0f, {PLAYER_SEEK, 4.0f}},
        {KEY_PAGE_UP, false, 0.0f, 0.4f, {PLAYER_SEEK, -1.0f}},  // the sound layer clamps it to the start
        {KEY_PAGE_UP, false, 5.0f, 0.0f, {PLAYER_FREEZE, 5.0f - quarterRow}},
        {KEY_DOWN, false, 5.0f, 0.0f, {PLAYER_FREEZE, 5.0f + quarterRow}},
        {KEY_UP, false, quarterRow, 0.0f, {PLAYER_FREEZE, 0.0f}},  // stepping down to 0 ends the freeze
        // Bars: the quarter pattern before or after the clock's; frozen, a row.
        {KEY_RIGHT, false, 0.0f, 3.7f, {PLAYER_SEEK, 3.75f}},
        {KEY_RIGHT, false, 0.0f, 3.75f, {PLAYER_SEEK, 4.0f}},  // from a bar's start to the next
        {KEY_LEFT, false, 0.0f, 3.7f, {PLAYER_SEEK, 3.25f}},
        {KEY_LEFT, false, 0.0f, 3.75f, {PLAYER_SEEK, 3.5f}},
        {KEY_LEFT, false, 0.0f, 0.1f, {PLAYER_SEEK, -0.25f}},
        {KEY_RIGHT, false, 12.5f, 0.0f, {PLAYER_FREEZE, 12.5f + oneRow}},
        {KEY_LEFT, false, 12.5f, 0.0f, {PLAYER_FREEZE, 12.5f - oneRow}},
        // Home goes to the start either way (frozen, the freeze holds).
        {KEY_HOME, false, 0.0f, 9.0f, {PLAYER_SEEK, 0.0f}},
        {KEY_HOME, false, 9.0f, 0.0f, {PLAYER_SEEK, 0.0f}},
        {KEY_ESCAPE, false, 9.0f, 0.0f, {PLAYER_QUIT, 0.0f}},
        {KEY_Q, false, 0.0f, 9.0f, {PLAYER_QUIT, 0.0f}},
        {KEY_F1, false, 0.0f, 1.0f, {PLAYER_OVERLAY, 0.0f}},
        // The keys that leave the clock alone.
        {KEY_F, false, 0.0f, 1.0f, {PLAYER_FULLSCREEN, 0.0f}},
        {KEY_F11, false, 4.0f, 0.0f, {PLAYER_FULLSCREEN, 0.0f}},
        {KEY_ENTER, true, 0.0f, 1.0f, {PLAYER_FULLSCREEN, 0.0f}},
        {KEY_ENTER, false, 0.0f, 1.0f, {PLAYER_NONE, 0.0f}},  // Enter alone does nothing
        {KEY_M, false, 0.0f, 1.0f, {PLAYER_MUTE, 0.0f}},
        {KEY_9, false, 0.0f, 1.0f, {PLAYER_VOLUME, -1.0f}},
        {KEY_MINUS, false, 0.0f, 1.0f, {PLAYER_VOLUME, -1.0f}},
        {KEY_0, false, 4.0f, 0.0f, {PLAYER_VOLUME, +1.0f}},
        {KEY_PLUS, false, 0.0f, 1.0f, {PLAYER_VOLUME, +1.0f}},
        {KEY_F12, false, 4.0f, 0.0f, {PLAYER_SCREENSHOT, 0.0f}},
        {KEY_S, false, 0.0f, 1.0f, {PLAYER_SCREENSHOT, 0.0f}},
        {KEY_F5, false, 0.0f, 1.0f, {PLAYER_RELOAD, 0.0f}},
        {KEY_OTHER, false, 0.0f, 1.0f, {PLAYER_NONE, 0.0f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        PlayerAction got = playerKeyAction(c.key, c.alt, c.frozen, c.clock);
        EXPECT_EQ(got.kind, c.expected.kind) << "case " << n << ": got " << kindName(got.kind);
        EXPECT_EQ(got.value, c.expected.value) << "case " << n;
        ++n;
    }
}

TEST(PlayerKeys, HeldRightStepsBarByBarFromTheSeekTarget) {
    // After a seek the clock reads the target itself, so each repeat of a
    // held key moves on by exactly one bar.
    float clock = 5.1f;
    for (float expected : {5.25f, 5.5f, 5.75f, 6.0f, 6.25f}) {
        PlayerAction a = playerKeyAction(KEY_RIGHT, false, 0.0f, clock);
        ASSERT_EQ(a.kind, PLAYER_SEEK);
        EXPECT_EQ(a.value, expected);
        clock = a.value;
    }
}

TEST(PlayerKeys, AClickOnTheSeekBarSeeksThereOrMovesTheFrozenMoment) {
    SeekBar bar = seekBarRect(1280, 720);
    EXPECT_EQ(bar.y + bar.height, 720 - 12);  // along the bottom, inside the window
    EXPECT_EQ(bar.x, 12);
    EXPECT_EQ(bar.width, 1256);
    const float end = 36.0f;
    int middleRow = bar.y + bar.height / 2;
    struct Case {
        int x, y;
        float frozen;
        PlayerAction expected;
    } cases[] = {
        {bar.x + bar.width / 2, middleRow, 0.0f, {PLAYER_SEEK, 18.0f}},
        {bar.x + bar.width / 4, bar.y - 4, 0.0f, {PLAYER_SEEK, 9.0f}},             // just above still counts
        {bar.x - 5, middleRow, 0.0f, {PLAYER_SEEK, 0.0f}},                         // left of it: the start
        {bar.x + bar.width + 3, middleRow, 0.0f, {PLAYER_SEEK, end}},              // right of it: the end
        {bar.x + bar.width / 2, middleRow, 20.0f, {PLAYER_FREEZE, 18.0f}},         // frozen: stays frozen there
        {bar.x, middleRow, 20.0f, {PLAYER_FREEZE, quarterRow}},                    // and at the start too
        {bar.x + bar.width / 2, bar.y - 40, 0.0f, {PLAYER_NONE, 0.0f}},            // the picture: nothing
        {bar.x + bar.width / 2, bar.y + bar.height + 20, 0.0f, {PLAYER_NONE, 0.0f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        PlayerAction got = seekBarClickAction(bar, c.x, c.y, end, c.frozen);
        EXPECT_EQ(got.kind, c.expected.kind) << "case " << n;
        EXPECT_FLOAT_EQ(got.value, c.expected.value) << "case " << n;
        ++n;
    }
}

}  // namespace
