// The settings dialog's model: the mode filter, the lists and Run.
#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/run_state.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

DisplayMode fixtureMode(int width, int height, int bits) {
    DisplayMode m = {width, height, bits, 60, "fixture", false};
    return m;
}

TEST(SettingsDialog, ModeFilter) {
    struct Case {
        int width, height, bits;
        bool plain, lifted;
    } cases[] = {
        {1920, 1200, 32, true, true}, {640, 360, 32, true, true},    {640, 350, 32, false, true},
        {1920, 1440, 32, false, true}, {2048, 1152, 32, false, true}, {1280, 720, 24, false, false},
        {1280, 720, 16, false, false},
    };
    for (const Case& c : cases) {
        DisplayMode m = fixtureMode(c.width, c.height, c.bits);
        EXPECT_EQ(displayModePasses(m, false), c.plain) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(displayModePasses(m, true), c.lifted) << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST(SettingsDialog, TheModeListAddsCommonSizesForWindowsOnly) {
    struct Added {
        int width, height;
    };
    // A real display: its own modes first, in its order, then the common
    // sizes it lacks at 32 bits that fit on its 1280 x 1024 desktop.
    const DisplayMode real[] = {fixtureMode(1280, 1024, 32), fixtureMode(1024, 768, 32), fixtureMode(800, 600, 16)};
    DisplayMode out[64];
    int count = listDisplayModes(real, 3, 1280, 1024, out, 64);
    const Added addedToReal[] = {{640, 360}, {640, 480}, {800, 600}, {1024, 576}, {1280, 720}, {1280, 800}};
    ASSERT_EQ(count, 3 + 6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k].width, real[k].width) << k;
        EXPECT_FALSE(out[k].windowedOnly) << k;
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(out[3 + k].width, addedToReal[k].width) << k;
        EXPECT_EQ(out[3 + k].height, addedToReal[k].height) << k;
        EXPECT_EQ(out[3 + k].bitsPerPixel, 32);
        EXPECT_TRUE(out[3 + k].windowedOnly) << k;
    }

    // No real display (the offscreen driver's single 0 x 0 mode, whatever
    // desktop it reports): every common size up to 1920 x 1200.
    const DisplayMode none[] = {fixtureMode(0, 0, 0)};
    count = listDisplayModes(none, 1, 1024, 768, out, 64);
    ASSERT_EQ(count, 1 + 13);
    EXPECT_EQ(out[1].width, 640);
    EXPECT_EQ(out[1].height, 360);
    EXPECT_EQ(out[13].width, 1920);
    EXPECT_EQ(out[13].height, 1200);
    bool has1280x720 = false;
    for (int k = 1; k < count; ++k) {
        EXPECT_TRUE(out[k].windowedOnly);
        has1280x720 = has1280x720 || (out[k].width == 1280 && out[k].height == 720);
    }
    EXPECT_TRUE(has1280x720);
    EXPECT_EQ(listDisplayModes(none, 1, 0, 0, out, 5), 5) << "never more than the capacity";
}

TEST(SettingsDialog, ListsTheDisplayModesAndPreselects) {
    ASSERT_TRUE(openTestGl());
    SettingsDialog d{};
    initSettingsDialog(&d);
    ASSERT_GT(d.modeCount, 0);
    EXPECT_EQ(d.selectedAspect, 0);  // no mode shown full screen, no desktop: nothing to follow yet
    EXPECT_EQ(d.aspectChosen, 0);
    EXPECT_EQ(d.fullscreenChecked, 1);
    EXPECT_EQ(d.loopChecked, 0);
    EXPECT_EQ(d.antiAliasChecked, 0);
    EXPECT_EQ(d.focused, CONTROL_MODES);
    // The offscreen driver has no modes of its own: the common sizes follow,
    // 640 x 360 first, for windowed runs only, so full screen shows nothing.
    EXPECT_EQ(d.selectedMode, -1);
    EXPECT_EQ(d.modes[0].width, 640);
    EXPECT_EQ(d.modes[0].height, 360);
    EXPECT_TRUE(d.modes[0].windowedOnly);
    EXPECT_NE(std::strstr(d.modes[0].text, ": 640 x 360, 32 bpp "), nullptr) << d.modes[0].text;
    for (int k = 0; k < d.modeCount; ++k) {
        DisplayMode m;
        ASSERT_TRUE(getDisplayMode(d.modes[k].modeIndex, &m));
        EXPECT_EQ(m.width, d.modes[k].width);
    }
    setDialogFullscreen(&d, 0);
    EXPECT_EQ(d.selectedMode, 0);
    EXPECT_EQ(d.selectedAspect, 2) << "a 640 x 360 window is 16:9";
}

// Lines 0 and 1 are the display's own modes, 2 and 3 added sizes.
SettingsDialog fixtureDialog() {
    SettingsDialog d{};
    d.modes[0] = DialogModeLine{0, 1920, 1080, "a", false};
    d.modes[1] = DialogModeLine{1, 1280, 720, "b", false};
    d.modes[2] = DialogModeLine{2, 640, 360, "c", true};
    d.modes[3] = DialogModeLine{3, 1280, 720, "d", true};
    d.modeCount = 4;
    d.selectedMode = 0;
    d.selectedAspect = 0;
    d.fullscreenChecked = 1;
    d.focused = CONTROL_MODES;
    return d;
}

TEST(SettingsDialog, FullscreenShowsOnlyTheDisplaysOwnModes) {
    SettingsDialog d = fixtureDialog();
    const bool shownFull[] = {true, true, false, false};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(modeLineShown(&d, k), shownFull[k]) << k;
    setDialogFullscreen(&d, 0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(modeLineShown(&d, k)) << k;

    // Ticking Fullscreen with an added size selected moves to the display's
    // own mode of that size, else to the first shown line.
    struct Case {
        int selected, after;
    } cases[] = {{3, 1}, {2, 0}, {1, 1}, {-1, 0}};
    for (const Case& c : cases) {
        d = fixtureDialog();
        d.fullscreenChecked = 0;
        d.selectedMode = c.selected;
        setDialogFullscreen(&d, 1);
        EXPECT_EQ(d.selectedMode, c.after) << c.selected;
    }

    // Run with a line that is not shown is Run without a selection.
    captureMessages();
    d = fixtureDialog();
    d.selectedMode = 2;
    EXPECT_EQ(pressRunButton(&d), 0);
    EXPECT_EQ(lastMessage(), "Error 7678");
    messageBoxHook = nullptr;
    unsetenv("FUCK_KOLV");
}

TEST(SettingsDialog, KeysMoveBetweenControlsAndInTheLists) {
    SettingsDialog d = fixtureDialog();
    struct Step {
        DialogKey key;
        int result, focused, mode, aspect, fullscreen, loop;
    } steps[] = {
        {DIALOG_KEY_DOWN, -1, CONTROL_MODES, 1, 2, 1, 0},  // the aspect follows the mode: 16:9
        {DIALOG_KEY_DOWN, -1, CONTROL_MODES, 1, 2, 1, 0},  // added sizes hidden: stays on the last shown
        {DIALOG_KEY_UP, -1, CONTROL_MODES, 0, 2, 1, 0},
        {DIALOG_KEY_UP, -1, CONTROL_MODES, 0, 2, 1, 0},
        {DIALOG_KEY_SPACE, -1, CONTROL_MODES, 0, 2, 1, 0},
        {DIALOG_KEY_ESCAPE, -1, CONTROL_MODES, 0, 2, 1, 0},  // ignored
        {DIALOG_KEY_TAB, -1, CONTROL_ASPECT, 0, 2, 1, 0},
        {DIALOG_KEY_UP, -1, CONTROL_ASPECT, 0, 1, 1, 0},  // chosen by hand: it no longer follows
        {DIALOG_KEY_UP, -1, CONTROL_ASPECT, 0, 0, 1, 0},
        {DIALOG_KEY_UP, -1, CONTROL_ASPECT, 0, 0, 1, 0},
        {DIALOG_KEY_TAB, -1, CONTROL_FULLSCREEN, 0, 0, 1, 0},
        {DIALOG_KEY_SPACE, -1, CONTROL_FULLSCREEN, 0, 0, 0, 0},
        {DIALOG_KEY_BACKTAB, -1, CONTROL_ASPECT, 0, 0, 0, 0},
        {DIALOG_KEY_BACKTAB, -1, CONTROL_MODES, 0, 0, 0, 0},
        {DIALOG_KEY_DOWN, -1, CONTROL_MODES, 1, 0, 0, 0},
        {DIALOG_KEY_DOWN, -1, CONTROL_MODES, 2, 0, 0, 0},  // windowed: the added sizes are reachable
        {DIALOG_KEY_BACKTAB, -1, CONTROL_RUN, 2, 0, 0, 0},  // wraps around
        {DIALOG_KEY_BACKTAB, -1, CONTROL_EXIT, 2, 0, 0, 0},
        {DIALOG_KEY_BACKTAB, -1, CONTROL_ANTI_ALIAS, 2, 0, 0, 0},
        {DIALOG_KEY_BACKTAB, -1, CONTROL_LOOP, 2, 0, 0, 0},
        {DIALOG_KEY_SPACE, -1, CONTROL_LOOP, 2, 0, 0, 1},
        {DIALOG_KEY_TAB, -1, CONTROL_ANTI_ALIAS, 2, 0, 0, 1},
        {DIALOG_KEY_TAB, -1, CONTROL_EXIT, 2, 0, 0, 1},
        {DIALOG_KEY_SPACE, 0, CONTROL_EXIT, 2, 0, 0, 1},
        {DIALOG_KEY_TAB, -1, CONTROL_RUN, 2, 0, 0, 1},
        {DIALOG_KEY_SPACE, 1, CONTROL_RUN, 2, 0, 0, 1},
        {DIALOG_KEY_TAB, -1, CONTROL_MODES, 2, 0, 0, 1},
        {DIALOG_KEY_ENTER, 1, CONTROL_MODES, 2, 0, 0, 1},  // Enter runs from anywhere
    };
    int n = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(pressDialogKey(&d, s.key), s.result) << "step " << n;
        EXPECT_EQ(d.focused, s.focused) << "step " << n;
        EXPECT_EQ(d.selectedMode, s.mode) << "step " << n;
        EXPECT_EQ(d.selectedAspect, s.aspect) << "step " << n;
        EXPECT_EQ(d.fullscreenChecked, s.fullscreen) << "step " << n;
        EXPECT_EQ(d.loopChecked, s.loop) << "step " << n;
        ++n;
    }
    // Space on the focused box of anti-aliasing toggles it.
    d.focused = CONTROL_ANTI_ALIAS;
    pressDialogKey(&d, DIALOG_KEY_SPACE);
    EXPECT_EQ(d.antiAliasChecked, 1);
}

TEST(SettingsDialog, NearestAspectOfASize) {
    struct Case {
        int width, height, aspect;
    } cases[] = {
        {640, 360, 2},   {1280, 720, 2},  {1920, 1080, 2}, {1366, 768, 2}, {1024, 576, 2},
        {2560, 1080, 2},  // 21:9
        {1280, 800, 1},  {1680, 1050, 1}, {1920, 1200, 1}, {1440, 900, 1},
        {1024, 768, 0},  {640, 480, 0},   {800, 600, 0},   {1280, 1024, 0},  // 5:4
        {1400, 1000, 0}, {1500, 1000, 1},  // either side of the middle of 4:3 and 16:10
        {1680, 1000, 1}, {1700, 1000, 2},  // and of 16:10 and 16:9
        {0, 0, -1},      {640, 0, -1},    {-640, 360, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestAspectIndex(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

// The aspect line follows what the picture fills until one is chosen.
TEST(SettingsDialog, AspectFollowsTheModeAndFullscreenUntilChosen) {
    struct Case {
        int desktopWidth, desktopHeight;
        int capture, fullscreen, line;  // line: the mode line selected
        int aspect;
    } cases[] = {
        // A window: the window's own shape, whatever the desktop.
        {1280, 800, 0, 0, 1, 2},   // 1280 x 720 on a 16:10 desktop is 16:9
        {1280, 800, 0, 0, 4, 0},   // 1024 x 768 window
        {0, 0, 0, 0, 5, 1},        // 1280 x 800 window
        // Full screen: the desktop's shape (the monitor's), the mode's without one.
        {1280, 800, 0, 1, 1, 1},
        {1920, 1080, 0, 1, 4, 2},  // a 4:3 mode stretched over a 16:9 monitor
        {1600, 1200, 0, 1, 1, 0},
        {0, 0, 0, 1, 0, 2},
        // A capture: the frame's own shape, full screen or not.
        {1280, 800, 1, 1, 1, 2},
        {1920, 1080, 1, 0, 4, 0},
        {1920, 1080, 1, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SettingsDialog d{};
        d.modes[0] = DialogModeLine{0, 1920, 1080, "a", false};
        d.modes[1] = DialogModeLine{1, 1280, 720, "b", false};
        d.modes[2] = DialogModeLine{2, 640, 360, "c", true};
        d.modes[4] = DialogModeLine{4, 1024, 768, "e", false};
        d.modes[3] = DialogModeLine{3, 800, 600, "d", true};
        d.modes[5] = DialogModeLine{5, 1280, 800, "f", false};
        d.modeCount = 6;
        d.desktopWidth = c.desktopWidth;
        d.desktopHeight = c.desktopHeight;
        d.selectedAspect = -1;
        d.selectedMode = c.line;
        captureMode = c.capture;
        setDialogFullscreen(&d, c.fullscreen);
        EXPECT_EQ(d.selectedAspect, c.aspect) << c.desktopWidth << "x" << c.desktopHeight << " capture " << c.capture
                                              << " full screen " << c.fullscreen << " line " << c.line;
    }
    captureMode = 0;

    // Ticking and unticking Fullscreen moves it; a choice by hand stays.
    SettingsDialog d{};
    d.modes[0] = DialogModeLine{0, 1024, 768, "a", false};
    d.modeCount = 1;
    d.selectedMode = 0;
    d.desktopWidth = 1920;
    d.desktopHeight = 1080;
    setDialogFullscreen(&d, 1);
    EXPECT_EQ(d.selectedAspect, 2);
    setDialogFullscreen(&d, 0);
    EXPECT_EQ(d.selectedAspect, 0);
    d.focused = CONTROL_ASPECT;
    pressDialogKey(&d, DIALOG_KEY_DOWN);
    EXPECT_EQ(d.selectedAspect, 1);
    setDialogFullscreen(&d, 1);
    EXPECT_EQ(d.selectedAspect, 1) << "chosen by hand";
}

TEST(SettingsDialog, RunWritesTheSettings) {
    SettingsDialog d{};
    d.modes[0] = DialogModeLine{4, 640, 360, "a", false};
    d.modes[1] = DialogModeLine{9, 1280, 720, "b", false};
    d.modeCount = 2;
    d.selectedMode = 1;
    d.fullscreenChecked = 0;
    d.loopChecked = 1;
    d.antiAliasChecked = 1;
    struct Case {
        int aspect;
        float monitor, fraction;
    } cases[] = {{0, 1.3333334f, 0.75f}, {1, 1.6f, 0.90000004f}, {2, 1.7777778f, 1.0f}};
    for (const Case& c : cases) {
        d.selectedAspect = c.aspect;
        ASSERT_EQ(pressRunButton(&d), 1);
        EXPECT_EQ(monitorAspect, c.monitor);
        EXPECT_EQ(pictureHeightFraction, c.fraction);
    }
    EXPECT_EQ(displayModeIndex, 9);
    EXPECT_EQ(fullscreen, 0);
    EXPECT_EQ(loopMusic, 1);
    EXPECT_EQ(antiAlias, 1);
    antiAlias = 0;
}

TEST(SettingsDialog, RunWithoutASelectionIsAnError) {
    captureMessages();
    SettingsDialog d{};
    d.modes[0] = DialogModeLine{0, 640, 360, "a", false};
    d.modeCount = 1;
    d.selectedMode = -1;
    EXPECT_EQ(pressRunButton(&d), 0);
    EXPECT_EQ(lastMessage(), "Error 7678");
    d.selectedMode = 0;
    d.selectedAspect = -1;
    EXPECT_EQ(pressRunButton(&d), 0);
    EXPECT_EQ(lastMessage(), "Error 9822");
    messageBoxHook = nullptr;
    unsetenv("FUCK_KOLV");
}

}  // namespace
