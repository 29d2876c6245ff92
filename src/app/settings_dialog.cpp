// The settings dialog's model: building the two lists and the Run handler.
#include "app/settings_dialog.h"

#include <cstdio>

#include "app/run_rules.h"
#include "core/error.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
SettingsDialog settingsDialog;
// The order is the numbering: selectedAspect indexes this table and goes to setMonitorAspect as it
// is, and pressDialogKey clamps to 2.
const char* const aspectLineTexts[3] = {"4:3", "16:10", "16:9"};

// Lifting the filter waives the size limits but not the depth: 2560 x 1440 at 32 bits then passes,
// 800 x 600 at 16 bits still fails.
bool displayModePasses(const DisplayMode& mode, bool filterLifted) {
    bool sizeFits = mode.width >= 640 && mode.width <= 1920 && mode.height >= 360 && mode.height <= 1200;
    return (sizeFits || filterLifted) && mode.bitsPerPixel >= 32;
}

// The range is tested before the array is read, so callers may pass -1 for no selection.
bool modeLineShown(const SettingsDialog* dialog, int line) {
    return line >= 0 && line < dialog->modeCount && (!dialog->modes[line].windowedOnly || !dialog->fullscreenChecked);
}

// The first shown line, of the given size unless width is 0; -1 when none.
static int firstShownLine(const SettingsDialog* dialog, int width, int height) {
    for (int k = 0; k < dialog->modeCount; ++k) {
        const DialogModeLine& m = dialog->modes[k];
        if (modeLineShown(dialog, k) && (width == 0 || (m.width == width && m.height == height))) return k;
    }
    return -1;
}

void followDialogAspect(SettingsDialog* dialog) {
    // The range test must come before the reference below, since selectedMode can be -1.
    if (dialog->aspectChosen || dialog->selectedMode < 0 || dialog->selectedMode >= dialog->modeCount) return;
    const DialogModeLine& m = dialog->modes[dialog->selectedMode];
    bool wholeMonitor = dialog->fullscreenChecked && runRules().dialogAspectOfDesktop && dialog->desktopWidth > 0;
    int line = wholeMonitor ? nearestAspectIndex(dialog->desktopWidth, dialog->desktopHeight)
                            : nearestAspectIndex(m.width, m.height);
    // A negative result leaves the previous aspect line selected.
    if (line >= 0) dialog->selectedAspect = line;
}

void setDialogFullscreen(SettingsDialog* dialog, int checked) {
    // Stored first, because modeLineShown and firstShownLine below read it to decide which lines
    // count as shown.
    dialog->fullscreenChecked = checked ? 1 : 0;
    int line = dialog->selectedMode;
    if (!modeLineShown(dialog, line)) {
        bool listed = line >= 0 && line < dialog->modeCount;
        // For example, ticking the box on a windowed-only 1280 x 720 line moves to the display's
        // own 1280 x 720 line if one is listed.
        int sameSize = listed ? firstShownLine(dialog, dialog->modes[line].width, dialog->modes[line].height) : -1;
        dialog->selectedMode = sameSize >= 0 ? sameSize : firstShownLine(dialog, 0, 0);
    }
    // Needed even when the selected line stays, since the box alone can switch the aspect's source
    // between desktop and mode.
    followDialogAspect(dialog);
}

// Moves the selection of a list by one shown line; the first key into a
// list without a selection selects its first shown line.
static void moveModeSelection(SettingsDialog* dialog, int step) {
    int line = dialog->selectedMode;
    if (!modeLineShown(dialog, line)) {
        dialog->selectedMode = firstShownLine(dialog, 0, 0);
        return;
    }
    // Hidden lines are stepped over; with no shown line left in that direction the selection
    // stays, without wrapping.
    for (int k = line + step; k >= 0 && k < dialog->modeCount; k += step)
        if (modeLineShown(dialog, k)) {
            dialog->selectedMode = k;
            return;
        }
}

int pressDialogKey(SettingsDialog* dialog, DialogKey key) {
    switch (key) {
        case DIALOG_KEY_TAB: dialog->focused = (dialog->focused + 1) % dialogControlCount; return -1;
        case DIALOG_KEY_BACKTAB:
            // Adding the count keeps the remainder from going negative: from control 0, (0 + 7 -
            // 1) % 7 gives 6, CONTROL_RUN.
            dialog->focused = (dialog->focused + dialogControlCount - 1) % dialogControlCount;
            return -1;
        // Enter runs whatever control is focused, even Exit.
        case DIALOG_KEY_ENTER: return 1;
        case DIALOG_KEY_ESCAPE: return -1;
        case DIALOG_KEY_UP:
        case DIALOG_KEY_DOWN: {
            int step = key == DIALOG_KEY_UP ? -1 : 1;
            if (dialog->focused == CONTROL_MODES) {
                moveModeSelection(dialog, step);
                followDialogAspect(dialog);
            }
            if (dialog->focused == CONTROL_ASPECT) {
                int aspect = dialog->selectedAspect < 0 ? 0 : dialog->selectedAspect + step;
                dialog->selectedAspect = aspect < 0 ? 0 : aspect > 2 ? 2 : aspect;
                // Set even when the clamp left the line unchanged: the key press itself counts as
                // choosing.
                dialog->aspectChosen = 1;
            }
            return -1;
        }
        case DIALOG_KEY_SPACE:
            switch (dialog->focused) {
                // Goes through the setter because the selected line may become hidden; the other
                // boxes just flip.
                case CONTROL_FULLSCREEN: setDialogFullscreen(dialog, !dialog->fullscreenChecked); return -1;
                case CONTROL_LOOP: dialog->loopChecked = !dialog->loopChecked; return -1;
                case CONTROL_ANTI_ALIAS: dialog->antiAliasChecked = !dialog->antiAliasChecked; return -1;
                case CONTROL_EXIT: return 0;
                case CONTROL_RUN: return 1;
                default: return -1;
            }
    }
    return -1;
}

void initSettingsDialog(SettingsDialog* dialog) {
    dialog->fullscreenChecked = 1;
    dialog->loopChecked = 0;
    dialog->antiAliasChecked = 0;
    dialog->modeCount = 0;
    dialog->selectedMode = -1;
    dialog->focused = CONTROL_MODES;

    bool filterLifted = errorOverrideSet();
    DisplayMode mode;
    for (int n = 0; getDisplayMode(n, &mode); ++n) {
        if (!displayModePasses(mode, filterLifted)) continue;
        // Tested after the filter, so only passing modes use up room: the 257th raises the error,
        // and the break prevents a write past the array if fatalError returns.
        if (dialog->modeCount == dialogMaxModes) {
            fatalError("Error 5127");  // the list is full: appending fails
            break;
        }
        DialogModeLine& line = dialog->modes[dialog->modeCount];
        line.modeIndex = n;
        line.width = mode.width;
        line.height = mode.height;
        line.windowedOnly = mode.windowedOnly;
        std::snprintf(line.text, sizeof line.text, "%s: %d x %d, %d bpp %d Hz", mode.deviceName, mode.width,
                      mode.height, mode.bitsPerPixel, mode.refreshRate);
        ++dialog->modeCount;
    }
    if (dialog->modeCount == 0) fatalErrorf("Could not find any suitable display modes");
    // Relies on fullscreenChecked being set above, so windowed-only lines are passed over.
    dialog->selectedMode = firstShownLine(dialog, 0, 0);
    dialog->selectedAspect = 0;
    dialog->aspectChosen = 0;
    dialog->desktopWidth = dialog->desktopHeight = 0;
    getDesktopSize(&dialog->desktopWidth, &dialog->desktopHeight);
    // Comes last, as it reads the selected line, aspectChosen and the desktop size set just above.
    followDialogAspect(dialog);
}

int pressRunButton(const SettingsDialog* dialog) {
    // The three boxes are written before the checks, so they take effect even when 0 is returned.
    fullscreen = dialog->fullscreenChecked ? 1 : 0;
    loopMusic = dialog->loopChecked ? 1 : 0;
    antiAlias = dialog->antiAliasChecked ? 1 : 0;
    if (!modeLineShown(dialog, dialog->selectedMode)) {
        fatalError("Error 7678");
        return 0;
    }
    // Stores the display's own mode number, not the line in the filtered list.
    displayModeIndex = dialog->modes[dialog->selectedMode].modeIndex;
    if (dialog->selectedAspect < 0) {
        fatalError("Error 9822");
        return 0;
    }
    if (!setMonitorAspect(dialog->selectedAspect)) fatalError("Error 9218");
    return 1;
}
