// The settings dialog's model: building the two lists and the Run handler.
#include "app/settings_dialog.h"

#include <cstdio>

#include "core/error.h"
#include "core/settings.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
SettingsDialog settingsDialog;
const char* const aspectLineTexts[3] = {"4:3", "16:10", "16:9"};

bool displayModePasses(const DisplayMode& mode, bool filterLifted) {
    bool sizeFits = mode.width >= 640 && mode.width <= 1920 && mode.height >= 360 && mode.height <= 1200;
    return (sizeFits || filterLifted) && mode.bitsPerPixel >= 32;
}

void initSettingsDialog(SettingsDialog* dialog) {
    dialog->fullscreenChecked = 1;
    dialog->loopChecked = 0;
    dialog->antiAliasChecked = 0;
    dialog->modeCount = 0;
    dialog->selectedMode = -1;

    bool filterLifted = errorOverrideSet();
    DisplayMode mode;
    for (int n = 0; getDisplayMode(n, &mode); ++n) {
        if (!displayModePasses(mode, filterLifted)) continue;
        if (dialog->modeCount == dialogMaxModes) {
            fatalError("Error 5127");  // the list is full: appending fails
            break;
        }
        DialogModeLine& line = dialog->modes[dialog->modeCount];
        line.modeIndex = n;
        line.width = mode.width;
        line.height = mode.height;
        std::snprintf(line.text, sizeof line.text, "%s: %d x %d, %d bpp %d Hz", mode.deviceName, mode.width,
                      mode.height, mode.bitsPerPixel, mode.refreshRate);
        if (dialog->modeCount == 0) dialog->selectedMode = 0;
        ++dialog->modeCount;
    }
    if (dialog->modeCount == 0) fatalErrorf("Could not find any suitable display modes");
    dialog->selectedAspect = 0;
}

int pressRunButton(const SettingsDialog* dialog) {
    fullscreen = dialog->fullscreenChecked ? 1 : 0;
    loopMusic = dialog->loopChecked ? 1 : 0;
    antiAlias = dialog->antiAliasChecked ? 1 : 0;
    if (dialog->selectedMode < 0 || dialog->selectedMode >= dialog->modeCount) {
        fatalError("Error 7678");
        return 0;
    }
    displayModeIndex = dialog->modes[dialog->selectedMode].modeIndex;
    if (dialog->selectedAspect < 0) {
        fatalError("Error 9822");
        return 0;
    }
    if (!setMonitorAspect(dialog->selectedAspect)) fatalError("Error 9218");
    return 1;
}
