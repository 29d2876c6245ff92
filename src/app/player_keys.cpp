// The live show's key and seek-bar model.
#include "app/player_keys.h"

#include <algorithm>
#include <cmath>

static constexpr int clickSlack = 6;  // pixels around the bar that still count

// When running, the clock is floored to a whole unit before stepping, so a seek lands on a
// boundary. At clock 5.3 with 4 units per pattern the unit is 21: forward gives 22 / 4 = 5.5 and
// back gives 20 / 4 = 5.0. When frozen, the moment moves by frozenStep from where it is, without
// snapping.
static PlayerAction stepTo(float frozen, float clock, float unitsPerPattern, int delta, float frozenStep) {
    if (frozen != 0.0f) return PlayerAction{PLAYER_FREEZE, frozen + static_cast<float>(delta) * frozenStep};
    int unit = static_cast<int>(std::floor(static_cast<double>(clock) * unitsPerPattern));
    return PlayerAction{PLAYER_SEEK, static_cast<float>(unit + delta) / unitsPerPattern};
}

PlayerAction playerKeyAction(PlatformKey key, bool alt, float frozen, float clock) {
    switch (key) {
        case KEY_PAUSE:
        // One key toggles: it freezes at the current clock, or sends 0 to end a freeze.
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
        // Enter counts only together with Alt; alone it does nothing.
        case KEY_ENTER: return PlayerAction{alt ? PLAYER_FULLSCREEN : PLAYER_NONE, 0.0f};
        case KEY_M: return PlayerAction{PLAYER_MUTE, 0.0f};
        case KEY_9:
        case KEY_MINUS: return PlayerAction{PLAYER_VOLUME, -1.0f};
        case KEY_0:
        case KEY_PLUS: return PlayerAction{PLAYER_VOLUME, +1.0f};
        case KEY_F12:
        case KEY_S: return PlayerAction{PLAYER_SCREENSHOT, 0.0f};
        case KEY_F5: return PlayerAction{PLAYER_RELOAD, 0.0f};
        case KEY_OTHER: break;
    }
    return PlayerAction{PLAYER_NONE, 0.0f};
}

// A 1280 x 720 window gives x 12, y 700, width 1256 and height 8. The width is at least 1 because
// seekBarClock divides by it.
SeekBar seekBarRect(int windowWidth, int windowHeight) {
    int margin = 12, height = 8;
    return SeekBar{margin, windowHeight - margin - height, std::max(windowWidth - 2 * margin, 1), height};
}

// With that bar, column 640 is 628 / 1256 = 0.5 of the way, so an endClock of 100 gives 50. The
// clamp turns clicks in the slack beside the bar into its exact ends.
float seekBarClock(const SeekBar& bar, int x, float endClock) {
    double f = std::clamp(static_cast<double>(x - bar.x) / bar.width, 0.0, 1.0);
    return static_cast<float>(f * endClock);
}

PlayerAction seekBarClickAction(const SeekBar& bar, int x, int y, float endClock, float frozen) {
    // The far edges are exclusive: for the same bar, columns 6 to 1273 and rows 694 to 713 count.
    bool inside = x >= bar.x - clickSlack && x < bar.x + bar.width + clickSlack && y >= bar.y - clickSlack &&
                  y < bar.y + bar.height + clickSlack;
    if (!inside) return PlayerAction{PLAYER_NONE, 0.0f};
    float clock = seekBarClock(bar, x, endClock);
    // A frozen moment of 0 would end the freeze: the start stays frozen a
    // quarter row in.
    if (frozen != 0.0f) return PlayerAction{PLAYER_FREEZE, std::max(clock, quarterRow)};
    return PlayerAction{PLAYER_SEEK, clock};
}
