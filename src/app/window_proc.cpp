// Window events and keys.
#include "app/window_proc.h"

#include <cstdio>

#include "app/app.h"
#include "app/capture_window.h"
#include "app/live_frame.h"
#include "app/player_keys.h"
#include "app/run_rules.h"
#include "app/time_overlay.h"
#include "app/window.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/shader_watch.h"
#include "music/music.h"

static void noteVolume() {
    char text[64];
    if (musicMuted)
        std::snprintf(text, sizeof text, "muted (volume %d%%)", musicVolume);
    else
        std::snprintf(text, sizeof text, "volume %d%%", musicVolume);
    showOverlayNotice(text);
}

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

void applyPlayerAction(const PlayerAction& action) {
    const RunRules& rules = runRules();
    if (!(rules.actions & actionBit(action.kind))) return;
    if (rules.pauseHolds && action.kind == PLAYER_FREEZE) {
        capturePaused = !capturePaused;
        return;
    }
    switch (action.kind) {
        case PLAYER_QUIT: quitRequests += 1; break;
        case PLAYER_SEEK: seekPattern(action.value); break;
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
        case PLAYER_SCREENSHOT: screenshotRequested = true; break;
        case PLAYER_RELOAD: reloadShaders(); break;
        case PLAYER_NONE: break;
    }
}

void showWindowProc(const PlatformEvent& event) {
    if (event.type == EVENT_WINDOW_CLOSED) {
        // The window closing stands for its destruction: end the main loop
        // unless it is the bootstrap window going away.
        if (!destroyingBootstrapWindow) quitRequests += 1;
        return;
    }
    if (event.type == EVENT_MOUSE_DOWN) {
        if (!timeOverlayShown || !runRules().seekBar) return;
        applyPlayerAction(seekBarClickAction(seekBarRect(frameSizes.window.width, frameSizes.window.height), event.x, event.y,
                                             seekBarEndClock(), frozenTime));
        return;
    }
    if (event.type != EVENT_KEY_DOWN || event.key == KEY_OTHER) return;
    // The clock is read only when not frozen: a frozen reading holds the
    // stream and sleeps.
    float clock = frozenTime == 0.0f ? showClock() : frozenTime;
    applyPlayerAction(playerKeyAction(event.key, event.alt, frozenTime, clock));
}
