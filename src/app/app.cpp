// Program entry, the main loop and shutdown.
#include "app/app.h"

#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/settings_dialog.h"
#include "app/window.h"
#include "app/window_proc.h"
#include "core/error.h"
#include "core/settings.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render/render_state.h"
#include "show/loading_bar.h"

static constexpr int pauseAfterBuildMs = 2000;

static int failCommandLine(const char* reason) {
    std::fprintf(stderr, "%s\n%s", reason, commandLineUsage);
    return 2;
}

// Until the show director draws the timeline, every frame is the cleared
// picture area.
void drawFrame() { resetFrameState(&defaultClearColor); }

int runQiv(int argc, char** argv) {
    char reason[1024];
    if (!parseCommandLine(argc, argv, &commandLine, reason, sizeof reason)) return failCommandLine(reason);
    if (commandLine.help) {
        std::fputs(commandLineUsage, stdout);
        return 0;
    }
    captureMode = commandLine.captureMode;

    if (!initPlatformVideo()) {
        std::fprintf(stderr,
                     "qiv: needs a display (%s).\n"
                     "To render frames without one: SDL_VIDEODRIVER=offscreen qiv dw --run --windowed --size 1280x720\n",
                     platformVideoError());
        return 1;
    }
    initSettingsDialog(&settingsDialog);
    if (commandLine.listModes) {
        printModeList(&settingsDialog);
        shutdownPlatform();
        return 0;
    }
    if (!applyCommandLinePresets(&commandLine, &settingsDialog, reason, sizeof reason)) {
        shutdownPlatform();
        return failCommandLine(reason);
    }

    creationStepHook = loadingBarStep;
    runStartup();
    resetFrameState(&defaultClearColor);
    presentFrame();
    sleepMilliseconds(pauseAfterBuildMs);
    loadingFinished += 1;
    resetFrameState(&defaultClearColor);
    startMusic(soundtrackPath, soundtrackTempo, loopMusic);

    while (quitRequests.load() == 0) {
        PlatformEvent event;
        if (pollPlatformEvent(&event)) {
            if (event.type == EVENT_QUIT) quitRequests += 1;
            showWindowProc(event);
            continue;
        }
        drawFrame();
        presentFrame();
    }

    stopMusic();
    closeShowWindow();
    shutdownPlatform();
    return 0;
}
