// The live show's key and seek-bar model.
#include "app/player_keys.h"

#include <algorithm>
#include <cmath>

#include "capture/capture.h"
#include "music/music.h"

// Turns keys and seek-bar clicks into PlayerAction values, and holds the arithmetic behind the
// loop marks, the speed and the scene steps. The functions here change no state: the caller passes
// in the clock, the frozen moment, the loop marks and the scene starts, and gets a value back to
// carry out. A frozen moment of 0 means the show is playing, so that test decides between moving
// the freeze and seeking. Bar clicks and scene steps share seekOrMove for that choice.
static constexpr int clickSlack = 6;  // pixels around the bar that still count

// Playing, the clock is floored to its unit before delta is added, so the seek lands on a
// boundary: clock 3.6 with 4 units per pattern is unit 14, and delta -1 gives 13 / 4 = 3.25.
// Frozen, the moment moves by frozenStep and keeps its offset within the unit.
static PlayerAction stepTo(float frozen, float clock, float unitsPerPattern, int delta, float frozenStep) {
    if (frozen != 0.0f) return PlayerAction{PLAYER_FREEZE, frozen + static_cast<float>(delta) * frozenStep};
    int unit = static_cast<int>(std::floor(static_cast<double>(clock) * unitsPerPattern));
    return PlayerAction{PLAYER_SEEK, static_cast<float>(unit + delta) / unitsPerPattern};
}

static constexpr float speedStep = 1.1f;        // [ and ]: 10 %
static constexpr float sceneStepSlack = 0.125f;  // patterns (about 0.9 s) into a window that still count as its start

int captureFrameOfClock(float clock) { return captureFrameNear(clock - 0.25f, bpm); }

float clockOfCaptureFrame(int frame) {
    int ms = static_cast<int>(std::trunc(frame * captureFrameMs));
    // The float clock can convert back to a millisecond below ms, so the loop raises it one
    // representable value at a time; 1e9f only gives the direction.
    float clock = patternsFromMilliseconds(ms);
    while (millisecondsFromPatterns(clock) < ms) clock = std::nextafter(clock, 1e9f);
    return clock;
}

static PlayerAction frameStep(float frozen, float clock, int delta) {
    int frame = captureFrameOfClock(frozen != 0.0f ? frozen : clock) + delta;
    return PlayerAction{PLAYER_FRAME_STEP, static_cast<float>(std::max(frame, 0))};
}

PlayerAction playerKeyAction(PlatformKey key, bool alt, float frozen, float clock, bool shift, bool ctrl) {
    const float moment = frozen != 0.0f ? frozen : clock;
    switch (key) {
        case KEY_LEFT:
        case KEY_RIGHT:
            // Without Ctrl the arrows leave this switch and reach the bar step in the second one.
            // Only the direction is returned, because finding the scene needs the window starts,
            // which sceneStepAction takes.
            if (ctrl) return PlayerAction{PLAYER_SCENE_STEP, key == KEY_LEFT ? -1.0f : 1.0f};
            break;
        case KEY_COMMA: return frameStep(frozen, clock, -1);
        case KEY_PERIOD: return frameStep(frozen, clock, +1);
        case KEY_L: return PlayerAction{PLAYER_LOOP, shift ? nearestBar(moment) : moment};
        case KEY_LEFT_BRACKET: return PlayerAction{PLAYER_SPEED, shift ? 0.5f : 1.0f / speedStep};
        case KEY_RIGHT_BRACKET: return PlayerAction{PLAYER_SPEED, shift ? 2.0f : speedStep};
        case KEY_BACKSPACE: return PlayerAction{PLAYER_SPEED, 0.0f};
        default: break;
    }
    switch (key) {
        case KEY_PAUSE:
        case KEY_SPACE: return PlayerAction{PLAYER_FREEZE, frozen == 0.0f ? clock : 0.0f};
        case KEY_PAGE_UP:
        case KEY_UP: return stepTo(frozen, clock, 1.0f, -1, quarterRow);
        case KEY_PAGE_DOWN:
        case KEY_DOWN: return stepTo(frozen, clock, 1.0f, +1, quarterRow);
        case KEY_LEFT: return stepTo(frozen, clock, 4.0f, -1, oneRow);
        case KEY_RIGHT: return stepTo(frozen, clock, 4.0f, +1, oneRow);
        case KEY_HOME: return PlayerAction{PLAYER_SEEK, 0.0f};
        case KEY_ESCAPE:
        case KEY_Q: return PlayerAction{PLAYER_QUIT, 0.0f};
        case KEY_F1: return PlayerAction{PLAYER_OVERLAY, 0.0f};
        case KEY_F:
        case KEY_F11: return PlayerAction{PLAYER_FULLSCREEN, 0.0f};
        case KEY_ENTER: return PlayerAction{alt ? PLAYER_FULLSCREEN : PLAYER_NONE, 0.0f};
        case KEY_M: return PlayerAction{PLAYER_MUTE, 0.0f};
        case KEY_9:
        case KEY_MINUS: return PlayerAction{PLAYER_VOLUME, -1.0f};
        case KEY_0:
        case KEY_PLUS: return PlayerAction{PLAYER_VOLUME, +1.0f};
        case KEY_F12:
        case KEY_S: return PlayerAction{PLAYER_SCREENSHOT, 0.0f};
        case KEY_F5: return PlayerAction{PLAYER_RELOAD, 0.0f};
        default: break;
    }
    return PlayerAction{PLAYER_NONE, 0.0f};
}

SeekBar seekBarRect(int windowWidth, int windowHeight) {
    int margin = 12, height = 8;
    // The width stays at least 1 in a tiny window because seekBarClock divides by it. An 800 x 600
    // window gives x 12, y 580, width 776.
    return SeekBar{margin, windowHeight - margin - height, std::max(windowWidth - 2 * margin, 1), height};
}

float seekBarClock(const SeekBar& bar, int x, float endClock) {
    // Clicks in the slack beside the bar fall outside 0 to 1, and the clamp turns them into the
    // bar's ends.
    double f = std::clamp(static_cast<double>(x - bar.x) / bar.width, 0.0, 1.0);
    return static_cast<float>(f * endClock);
}

bool onSeekBar(const SeekBar& bar, int x, int y) {
    return x >= bar.x - clickSlack && x < bar.x + bar.width + clickSlack && y >= bar.y - clickSlack &&
           y < bar.y + bar.height + clickSlack;
}

// A seek to `clock`, or frozen the frozen moment moved there. A frozen
// moment of 0 would end the freeze: the start stays frozen a quarter row in.
static PlayerAction seekOrMove(float clock, float frozen) {
    if (frozen != 0.0f) return PlayerAction{PLAYER_FREEZE, std::max(clock, quarterRow)};
    return PlayerAction{PLAYER_SEEK, clock};
}

PlayerAction seekBarClickAction(const SeekBar& bar, int x, int y, float endClock, float frozen) {
    if (!onSeekBar(bar, x, y)) return PlayerAction{PLAYER_NONE, 0.0f};
    return seekOrMove(seekBarClock(bar, x, endClock), frozen);
}

PlayerAction seekBarSceneAction(const SeekBar& bar, int x, int y, float endClock, float frozen, const float* starts,
                                int count) {
    // With no scenes, sceneStartAt would return 0 and the click would jump to the start of the
    // show.
    if (!onSeekBar(bar, x, y) || count <= 0) return PlayerAction{PLAYER_NONE, 0.0f};
    return seekOrMove(sceneStartAt(starts, count, seekBarClock(bar, x, endClock)), frozen);
}

// ---- the loop, the speed and the scenes ---------------------------------------------

float nearestBar(float clock) { return static_cast<float>(std::round(static_cast<double>(clock) * 4.0) / 4.0); }

LoopMarks markLoop(LoopMarks marks, float clock) {
    if (marks.count == 0) return LoopMarks{1, clock, 0.0f};
    if (marks.count == 2) return LoopMarks{0, 0.0f, 0.0f};
    // Refusing a mark equal to A keeps b above a, so a loop has a length. The clearing test comes
    // first, so a third press clears wherever the clock is.
    if (clock == marks.a) return marks;
    return LoopMarks{2, std::min(marks.a, clock), std::max(marks.a, clock)};
}

float changedSpeed(float speed, float factor) {
    if (factor == 0.0f) return 1.0f;
    float changed = std::clamp(speed * factor, 0.25f, 4.0f);
    // Repeated float factors may miss 1 by a rounding error, and this restores it exactly. The
    // tolerance is far smaller than a 10 % step, so it swallows none.
    return std::fabs(changed - 1.0f) < 0.001f ? 1.0f : changed;
}

// With starts 0, 4 and 8, going back from 4.5 gives 4, but from 4.05 gives 0, so repeated presses
// keep moving back. Going on, the small margin stops a clock resting on a start from finding that
// same start again.
float neighbourSceneStart(const float* starts, int count, float clock, int delta) {
    if (delta < 0) {
        for (int k = count - 1; k >= 0; --k)
            if (starts[k] < clock - sceneStepSlack) return starts[k];
        return -1.0f;
    }
    for (int k = 0; k < count; ++k)
        if (starts[k] > clock + 1e-4f) return starts[k];
    return -1.0f;
}

float sceneStartAt(const float* starts, int count, float clock) {
    float start = count > 0 ? starts[0] : 0.0f;
    // Relies on ascending starts: the scan ends at the first one after the clock, and a clock
    // exactly on a start belongs to that window.
    for (int k = 0; k < count && starts[k] <= clock; ++k) start = starts[k];
    return start;
}

PlayerAction sceneStepAction(const float* starts, int count, float clock, int delta, float frozen) {
    float start = neighbourSceneStart(starts, count, clock, delta);
    // Start 0 is a valid target, so only a negative result means there is no scene that way.
    if (start < 0.0f) return PlayerAction{PLAYER_NONE, 0.0f};
    return seekOrMove(start, frozen);
}
