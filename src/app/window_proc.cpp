// Window events and keys.
#include "app/window_proc.h"

#include <cmath>

#include "app/app.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "music/music.h"

static constexpr float freezeStep = 0.00390625f;  // a quarter row: 1/256 pattern

static void togglePause() {
    if (frozenTime == 0.0f)
        frozenTime = showClock();
    else
        frozenTime = 0.0f;
}

static void seekWholePattern(int delta) {
    int pattern = static_cast<int>(std::floor(showClock()));
    seekPattern(static_cast<float>(pattern + delta));
}

void showWindowProc(const PlatformEvent& event) {
    if (event.type == EVENT_WINDOW_CLOSED) {
        // The window closing stands for its destruction: end the main loop
        // unless it is the bootstrap window going away.
        if (!destroyingBootstrapWindow) quitRequests += 1;
        return;
    }
    if (event.type != EVENT_KEY_DOWN) return;
    bool frozen = frozenTime != 0.0f;
    switch (event.key) {
        case KEY_PAUSE:
        case KEY_SPACE: togglePause(); break;
        case KEY_PAGE_UP:
            if (frozen)
                frozenTime -= freezeStep;
            else
                seekWholePattern(-1);
            break;
        case KEY_PAGE_DOWN:
            if (frozen)
                frozenTime += freezeStep;
            else
                seekWholePattern(+1);
            break;
        case KEY_HOME: seekPattern(0.0f); break;
        case KEY_ESCAPE: quitRequests += 1; break;
        case KEY_F1: timeOverlayShown = !timeOverlayShown; break;
        default: break;
    }
}
