#pragma once
// The settings dialog: its model (the two lists, the check boxes, Run and
// Exit) apart from its drawing, so the model works without a window.

#include "platform/platform.h"

constexpr int dialogMaxModes = 256;

struct DialogModeLine {
    int modeIndex;      // the display-mode index shown on this line (item data)
    int width, height;
    char text[128];     // "%s: %d x %d, %d bpp %d Hz"
    bool windowedOnly;  // an added size: listed only while "Fullscreen" is unticked
};

// The controls in keyboard order (Tab goes forward, Shift+Tab back).
enum DialogControl {
    CONTROL_MODES,
    CONTROL_ASPECT,
    CONTROL_FULLSCREEN,
    CONTROL_LOOP,
    CONTROL_ANTI_ALIAS,
    CONTROL_EXIT,
    CONTROL_RUN,
    dialogControlCount
};

struct SettingsDialog {
    DialogModeLine modes[dialogMaxModes];
    int modeCount;
    int selectedMode;    // line of the mode list, -1 when none
    int selectedAspect;  // line of the aspect list: 0 "4:3", 1 "16:10", 2 "16:9"; -1 none
    int aspectChosen;    // picked by hand or by --aspect: it no longer follows the mode
    int desktopWidth, desktopHeight;  // the desktop's size; 0 when there is none
    int fullscreenChecked;
    int loopChecked;
    int antiAliasChecked;
    int focused;         // the DialogControl that keys act on
};

// Keys the dialog acts on.
enum DialogKey { DIALOG_KEY_TAB, DIALOG_KEY_BACKTAB, DIALOG_KEY_UP, DIALOG_KEY_DOWN, DIALOG_KEY_SPACE,
                 DIALOG_KEY_ENTER, DIALOG_KEY_ESCAPE };

extern SettingsDialog settingsDialog;
extern const char* const aspectLineTexts[3];

// The mode filter: at least 32 bits per pixel, and a size between 640 x 360
// and 1920 x 1200 unless the filter is lifted.
bool displayModePasses(const DisplayMode& mode, bool filterLifted);

// Fills the lists as the dialog opens: every display mode of at least 32
// bits per pixel that lies between 640 x 360 and 1920 x 1200 (any size when
// FUCK_KOLV exists), the first shown one selected; the aspect line that
// follows it (followDialogAspect); "Fullscreen" checked; the mode list
// focused. No suitable mode: "Could not find any suitable display modes".
void initSettingsDialog(SettingsDialog* dialog);

// Until an aspect line is chosen, the aspect list follows the mode list and
// "Fullscreen": it selects the line nearest to the width:height of what the
// picture fills. A capture's frames and a window: the selected mode's size;
// the live show full screen: the desktop's (the monitor's own shape, whatever
// mode it is switched to), or the mode's when there is no desktop. Nothing
// changes while no mode line is selected.
void followDialogAspect(SettingsDialog* dialog);

// Whether a line of the mode list is shown: every line while "Fullscreen"
// is unticked, only the display's own modes while it is ticked.
bool modeLineShown(const SettingsDialog* dialog, int line);

// Ticks or unticks "Fullscreen". A selected line that is no longer shown
// gives way to the first shown line of the same size, else to the first
// shown line (-1 when there is none). The aspect follows.
void setDialogFullscreen(SettingsDialog* dialog, int checked);

// A key pressed in the dialog: Tab and Shift+Tab move between the controls,
// the arrows move the selection of a focused list among its shown lines
// (an arrow in the aspect list chooses the aspect; in the mode list the
// aspect follows),
// Space toggles a focused box or presses a focused button, Enter presses
// Run (the default button), Esc does nothing. Returns 1 for Run, 0 for Exit
// and -1 while the dialog stays open.
int pressDialogKey(SettingsDialog* dialog, DialogKey key);

// "Run": writes fullscreen, loopMusic, antiAlias, displayModeIndex,
// monitorAspect and pictureHeightFraction. Returns 1 (the dialog's result),
// or 0 after a fatal error that the override let return. A selected line
// that is not shown counts as no selection ("Error 7678").
int pressRunButton(const SettingsDialog* dialog);

// Shows the dialog (or, with the command line's --run, presses Run at once)
// and returns 1 for Run and 0 for Exit.
int runSettingsDialog();
