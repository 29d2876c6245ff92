// The live show's key model: the action each key asks for, frozen or not,
// at a given clock reading, and what a click on the seek bar asks for.
#include "app/player_keys.h"

#include <gtest/gtest.h>

#include <cmath>

#include "capture/capture.h"
#include "music/music.h"

namespace {

const char* kindName(PlayerActionKind kind) {
    static const char* const names[] = {"none",       "quit",       "seek",   "freeze",     "overlay",
                                        "fullscreen", "mute",       "volume", "screenshot", "reload",
                                        "frame step", "loop",       "speed",  "scene step"};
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

// The keys of tuning: frame steps, the loop, the speed and the scenes.
TEST(PlayerKeys, TheTuningKeysAskForTheirActions) {
    const float atFrame = clockOfCaptureFrame(2244);
    struct Case {
        PlatformKey key;
        bool shift, ctrl;
        float frozen, clock;
        PlayerAction expected;
    } cases[] = {
        // One capture frame back or on from the frame of the moment.
        {KEY_PERIOD, false, false, atFrame, 0.0f, {PLAYER_FRAME_STEP, 2245.0f}},
        {KEY_COMMA, false, false, atFrame, 0.0f, {PLAYER_FRAME_STEP, 2243.0f}},
        {KEY_PERIOD, false, false, 0.0f, atFrame + 0.0001f, {PLAYER_FRAME_STEP, 2245.0f}},  // playing: the nearest
        {KEY_COMMA, false, false, 0.0f, 0.001f, {PLAYER_FRAME_STEP, 0.0f}},  // never before frame 0
        // The loop's mark at the moment, with Shift at the nearest bar.
        {KEY_L, false, false, 0.0f, 3.3f, {PLAYER_LOOP, 3.3f}},
        {KEY_L, true, false, 0.0f, 3.3f, {PLAYER_LOOP, 3.25f}},
        {KEY_L, true, false, 3.4f, 0.0f, {PLAYER_LOOP, 3.5f}},  // frozen: the frozen moment
        // The speed: 10 %, halve and double ({ and } are Shift+[ and ]), back to 1.
        {KEY_RIGHT_BRACKET, false, false, 0.0f, 1.0f, {PLAYER_SPEED, 1.1f}},
        {KEY_LEFT_BRACKET, false, false, 0.0f, 1.0f, {PLAYER_SPEED, 1.0f / 1.1f}},
        {KEY_RIGHT_BRACKET, true, false, 0.0f, 1.0f, {PLAYER_SPEED, 2.0f}},
        {KEY_LEFT_BRACKET, true, false, 0.0f, 1.0f, {PLAYER_SPEED, 0.5f}},
        {KEY_BACKSPACE, false, false, 0.0f, 1.0f, {PLAYER_SPEED, 0.0f}},
        // Ctrl+Left/Right: the scene windows; without Ctrl the bars as ever.
        {KEY_LEFT, false, true, 0.0f, 5.0f, {PLAYER_SCENE_STEP, -1.0f}},
        {KEY_RIGHT, false, true, 7.0f, 0.0f, {PLAYER_SCENE_STEP, 1.0f}},
        {KEY_RIGHT, true, false, 0.0f, 3.7f, {PLAYER_SEEK, 3.75f}},
    };
    int n = 0;
    for (const Case& c : cases) {
        PlayerAction got = playerKeyAction(c.key, false, c.frozen, c.clock, c.shift, c.ctrl);
        EXPECT_EQ(got.kind, c.expected.kind) << "case " << n << ": got " << kindName(got.kind);
        EXPECT_FLOAT_EQ(got.value, c.expected.value) << "case " << n;
        ++n;
    }
}

// A stepped frame's frozen clock holds the stream on the frame's own
// millisecond and reads back as that frame, over the whole show.
TEST(PlayerKeys, AFramesClockReadsBackAsTheFrame) {
    for (int frame = 0; frame <= 6200; frame += 7) {
        float clock = clockOfCaptureFrame(frame);
        ASSERT_EQ(millisecondsFromPatterns(clock), static_cast<int>(std::trunc(frame * captureFrameMs))) << frame;
        ASSERT_EQ(captureFrameOfClock(clock), frame);
        ASSERT_EQ(captureFrameNear(captureFrameTime(frame, bpm), bpm), frame);
    }
    // Between two frames, the nearer one.
    float t = captureFrameTime(1000, bpm), next = captureFrameTime(1001, bpm);
    EXPECT_EQ(captureFrameNear(t + 0.3f * (next - t), bpm), 1000);
    EXPECT_EQ(captureFrameNear(t + 0.7f * (next - t), bpm), 1001);
}

TEST(PlayerKeys, LMarksAThenBThenClears) {
    struct Step {
        float clock;
        LoopMarks after;
    } steps[] = {
        {3.0f, {1, 3.0f, 0.0f}},  // A
        {3.0f, {1, 3.0f, 0.0f}},  // B at A itself is not taken
        {5.5f, {2, 3.0f, 5.5f}},  // B: looping
        {4.0f, {0, 0.0f, 0.0f}},  // cleared
        {6.0f, {1, 6.0f, 0.0f}},
        {2.0f, {2, 2.0f, 6.0f}},  // B before A: the loop runs from the earlier
    };
    LoopMarks marks{0, 0.0f, 0.0f};
    int n = 0;
    for (const Step& s : steps) {
        marks = markLoop(marks, s.clock);
        EXPECT_EQ(marks, s.after) << "step " << n++;
    }
    EXPECT_EQ(nearestBar(3.12f), 3.0f);
    EXPECT_EQ(nearestBar(3.13f), 3.25f);
    EXPECT_EQ(nearestBar(0.1f), 0.0f);
}

TEST(PlayerKeys, TheSpeedMovesInTenPercentStepsAndDoublingsWithinAQuarterAndFour) {
    struct Case {
        const char* keys;  // ] [ } { and b for Backspace, from 1
        float speed;
    } cases[] = {
        {"]", 1.1f},     {"]]", 1.21f},   {"]][[", 1.0f},  {"[", 1.0f / 1.1f}, {"}", 2.0f},
        {"}}}", 4.0f},   {"}}}]", 4.0f},  {"{", 0.5f},     {"{{{", 0.25f},     {"{{{[", 0.25f},
        {"}]]b", 1.0f},  {"]]]]]]]]]]", 2.5937f},  {"{}", 1.0f},
    };
    for (const Case& c : cases) {
        float speed = 1.0f;
        for (const char* k = c.keys; *k; ++k) {
            float factor = *k == ']' ? 1.1f : *k == '[' ? 1.0f / 1.1f : *k == '}' ? 2.0f : *k == '{' ? 0.5f : 0.0f;
            speed = changedSpeed(speed, factor);
        }
        EXPECT_NEAR(speed, c.speed, 1e-4) << c.keys;
        if (c.speed == 1.0f) {
            EXPECT_EQ(speed, 1.0f) << c.keys << ": exactly 1, the player's own path";
        }
    }
}

TEST(PlayerKeys, ScenesAreChaptersForCtrlArrowsAndTheRightClick) {
    const float starts[] = {0.0f, 1.5f, 4.0f, 7.25f};
    struct Case {
        float clock;
        int delta;
        float frozen;
        PlayerAction expected;
    } cases[] = {
        {5.0f, -1, 0.0f, {PLAYER_SEEK, 4.0f}},     // back to the start of the window
        {4.0f, -1, 0.0f, {PLAYER_SEEK, 1.5f}},     // from its start, the one before
        {4.1f, -1, 0.0f, {PLAYER_SEEK, 1.5f}},     // within a second of its start too
        {4.2f, -1, 0.0f, {PLAYER_SEEK, 4.0f}},     // later, its own start
        {5.0f, 1, 0.0f, {PLAYER_SEEK, 7.25f}},
        {4.0f, 1, 0.0f, {PLAYER_SEEK, 7.25f}},
        {7.5f, 1, 0.0f, {PLAYER_NONE, 0.0f}},      // after the last start: nothing
        {0.0f, -1, 0.0f, {PLAYER_NONE, 0.0f}},
        {5.0f, -1, 5.0f, {PLAYER_FREEZE, 4.0f}},   // frozen: the frozen moment moves
        {1.0f, -1, 1.0f, {PLAYER_FREEZE, quarterRow}},  // never to 0, which would end the freeze
    };
    int n = 0;
    for (const Case& c : cases) {
        PlayerAction got = sceneStepAction(starts, 4, c.clock, c.delta, c.frozen);
        EXPECT_EQ(got.kind, c.expected.kind) << "case " << n;
        EXPECT_FLOAT_EQ(got.value, c.expected.value) << "case " << n;
        ++n;
    }
    // A right click on the bar: the start of the window under the pointer.
    SeekBar bar = seekBarRect(1000 + 24, 720);
    const int row = bar.y + bar.height / 2;
    const float end = 10.0f;  // 100 pixels a pattern
    EXPECT_EQ(seekBarSceneAction(bar, bar.x + 500, row, end, 0.0f, starts, 4), (PlayerAction{PLAYER_SEEK, 4.0f}));
    EXPECT_EQ(seekBarSceneAction(bar, bar.x + 149, row, end, 0.0f, starts, 4), (PlayerAction{PLAYER_SEEK, 0.0f}));
    EXPECT_EQ(seekBarSceneAction(bar, bar.x + 900, row, end, 9.0f, starts, 4), (PlayerAction{PLAYER_FREEZE, 7.25f}));
    EXPECT_EQ(seekBarSceneAction(bar, bar.x + 500, row - 60, end, 0.0f, starts, 4), (PlayerAction{PLAYER_NONE, 0.0f}));
}

}  // namespace
