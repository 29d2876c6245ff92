// The settings dialog's model: the mode filter, the lists and Run.
#include "app/settings_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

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
        DisplayMode m = {c.width, c.height, c.bits, 60, "d"};
        EXPECT_EQ(displayModePasses(m, false), c.plain) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_EQ(displayModePasses(m, true), c.lifted) << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST(SettingsDialog, ListsTheDisplayModesAndPreselects) {
    ASSERT_TRUE(openTestGl());
    SettingsDialog d{};
    initSettingsDialog(&d);
    ASSERT_GT(d.modeCount, 0);
    EXPECT_EQ(d.selectedMode, 0);
    EXPECT_EQ(d.selectedAspect, 0);
    EXPECT_EQ(d.fullscreenChecked, 1);
    EXPECT_EQ(d.loopChecked, 0);
    EXPECT_EQ(d.antiAliasChecked, 0);
    // The offscreen driver has no modes of its own: the common sizes follow, 640 x 360 first.
    EXPECT_EQ(d.modes[0].width, 640);
    EXPECT_EQ(d.modes[0].height, 360);
    EXPECT_NE(std::strstr(d.modes[0].text, ": 640 x 360, 32 bpp "), nullptr) << d.modes[0].text;
    for (int k = 0; k < d.modeCount; ++k) {
        DisplayMode m;
        ASSERT_TRUE(getDisplayMode(d.modes[k].modeIndex, &m));
        EXPECT_EQ(m.width, d.modes[k].width);
    }
}

TEST(SettingsDialog, RunWritesTheSettings) {
    SettingsDialog d{};
    d.modes[0] = DialogModeLine{4, 640, 360, "a"};
    d.modes[1] = DialogModeLine{9, 1280, 720, "b"};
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
    d.modes[0] = DialogModeLine{0, 640, 360, "a"};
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
