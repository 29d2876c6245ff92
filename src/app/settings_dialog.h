#pragma once
// The settings dialog: its model (the two lists, the check boxes, Run and
// Exit) apart from its drawing, so the model works without a window.

#include "platform/platform.h"

constexpr int dialogMaxModes = 256;

struct DialogModeLine {
    int modeIndex;   // the display-mode index shown on this line (item data)
    int width, height;
    char text[128];  // "%s: %d x %d, %d bpp %d Hz"
};

struct SettingsDialog {
    DialogModeLine modes[dialogMaxModes];
    int modeCount;
    int selectedMode;    // line of the mode list, -1 when none
    int selectedAspect;  // line of the aspect list: 0 "4:3", 1 "16:10", 2 "16:9"; -1 none
    int fullscreenChecked;
    int loopChecked;
    int antiAliasChecked;
};

extern SettingsDialog settingsDialog;
extern const char* const aspectLineTexts[3];

// The mode filter: at least 32 bits per pixel, and a size between 640 x 360
// and 1920 x 1200 unless the filter is lifted.
bool displayModePasses(const DisplayMode& mode, bool filterLifted);

// Fills the lists as the dialog opens: every display mode of at least 32
// bits per pixel that lies between 640 x 360 and 1920 x 1200 (any size when
// FUCK_KOLV exists), the first one selected; "4:3" selected; "Fullscreen"
// checked. No suitable mode: "Could not find any suitable display modes".
void initSettingsDialog(SettingsDialog* dialog);

// "Run": writes fullscreen, loopMusic, antiAlias, displayModeIndex,
// monitorAspect and pictureHeightFraction. Returns 1 (the dialog's result),
// or 0 after a fatal error that the override let return.
int pressRunButton(const SettingsDialog* dialog);

// Shows the dialog (or, with the command line's --run, presses Run at once)
// and returns 1 for Run and 0 for Exit.
int runSettingsDialog();
