// The command line: capture-mode test and the dialog presets.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings_dialog.h"

namespace {

struct Parsed {
    bool ok;
    CommandLine line;
    std::string error;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "qiv");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Parsed p{};
    char error[256] = "";
    p.ok = parseCommandLine(static_cast<int>(argv.size()), argv.data(), &p.line, error, sizeof error);
    p.error = error;
    return p;
}

TEST(CommandLine, OnlyExactDwSelectsCapture) {
    struct Case {
        std::vector<std::string> args;
        int capture;
    } cases[] = {
        {{"dw"}, 1}, {{}, 0}, {{"DW"}, 0}, {{"dw "}, 0}, {{"-dw"}, 0}, {{"dwx"}, 0}, {{"dw", "--run"}, 1},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        // Arguments that are not options are refused, but "dw" is never one of them.
        if (c.capture) {
            ASSERT_TRUE(p.ok) << p.error;
        }
        EXPECT_EQ(p.line.captureMode, c.capture) << (c.args.empty() ? "(empty)" : c.args[0]);
    }
}

TEST(CommandLine, ReadsEveryPreset) {
    Parsed p = parse({"--size", "1280x720", "--aspect", "16:10", "--windowed", "--loop", "--aa", "--run"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.width, 1280);
    EXPECT_EQ(p.line.height, 720);
    EXPECT_EQ(p.line.aspectIndex, 1);
    EXPECT_EQ(p.line.fullscreen, 0);
    EXPECT_EQ(p.line.loop, 1);
    EXPECT_EQ(p.line.antiAlias, 1);
    EXPECT_EQ(p.line.run, 1);
    EXPECT_EQ(p.line.captureMode, 0);
}

TEST(CommandLine, RefusesBadOptionsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},       {{"--size"}, "--size"},         {{"--size", "1280"}, "--size"},
        {{"--size", "x720"}, "--size"}, {{"--size", "12a0x720"}, "--size"}, {{"--mode", "-1"}, "--mode"},
        {{"--aspect", "5:4"}, "--aspect"}, {{"dw", "dw"}, "dw"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    }
}

SettingsDialog dialogWithModes() {
    SettingsDialog d{};
    const int sizes[][2] = {{640, 360}, {1280, 720}, {1280, 720}, {1920, 1080}};
    for (int k = 0; k < 4; ++k) d.modes[k] = DialogModeLine{10 + k, sizes[k][0], sizes[k][1], "x"};
    d.modeCount = 4;
    d.selectedMode = 0;
    d.selectedAspect = 0;
    d.fullscreenChecked = 1;
    return d;
}

TEST(CommandLine, PresetsSelectTheFirstModeOfASize) {
    SettingsDialog d = dialogWithModes();
    Parsed p = parse({"--size", "1280x720", "--aspect", "16:9", "--windowed"});
    char error[256];
    ASSERT_TRUE(applyCommandLinePresets(&p.line, &d, error, sizeof error));
    EXPECT_EQ(d.selectedMode, 1);
    EXPECT_EQ(d.selectedAspect, 2);
    EXPECT_EQ(d.fullscreenChecked, 0);

    Parsed byIndex = parse({"--mode", "3"});
    ASSERT_TRUE(applyCommandLinePresets(&byIndex.line, &d, error, sizeof error));
    EXPECT_EQ(d.selectedMode, 3);
}

TEST(CommandLine, PresetsRefuseUnlistedModes) {
    SettingsDialog d = dialogWithModes();
    char error[256];
    Parsed size = parse({"--size", "800x600"});
    EXPECT_FALSE(applyCommandLinePresets(&size.line, &d, error, sizeof error));
    EXPECT_NE(std::string(error).find("800x600"), std::string::npos);
    Parsed index = parse({"--mode", "4"});
    EXPECT_FALSE(applyCommandLinePresets(&index.line, &d, error, sizeof error));
}

}  // namespace
