// Show-window failures name the right cause: the pixel-format messages only
// when no pixel format has what was asked, "window init failed" (or
// "Multisample init failed!" with anti-aliasing) for everything else, each
// with SDL's reason on a second line.
#include "app/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "test_support.h"

namespace {

// Runs in a death-test child (a fresh process: the failed windows may leave
// no GL context current). Exit status 0 when every check holds, otherwise 1
// with the failures on stderr.
bool showWindowFailuresNameTheirCause() {
    bool ok = true;
    auto expectMessage = [&](const std::string& expected, const char* what) {
        if (lastMessage() != expected) {
            std::fprintf(stderr, "%s: got \"%s\", expected \"%s\"\n", what, lastMessage().c_str(), expected.c_str());
            ok = false;
        }
    };
    if (!openTestGl()) return false;
    captureMessages();
    // Without a display every listed mode but the driver's empty one (mode 0)
    // is for windowed runs only: full screen at mode 1 (640 x 360) is refused
    // before any window opens.
    fullscreen = 1;
    displayModeIndex = 1;
    screenWidth = 640;
    screenHeight = 360;
    for (int aa : {0, 1}) {
        antiAlias = aa;
        loadWindowEntryPoints();
        std::string first = antiAlias ? "Multisample init failed!" : "window init failed";
        expectMessage(first + "\ndisplay mode: the display has no 640 x 360 mode", "full screen at an added size");
    }
    // No pixel format has a 64-bit depth buffer: the format choice's refusal.
    fullscreen = 0;
    antiAlias = 0;
    captureMessages();
    if (openShowWindow(0, 64, "qiv", 0, 0, 0) != 0) {
        std::fprintf(stderr, "a 64-bit depth buffer was granted\n");
        return false;
    }
    std::string text = lastMessage();
    std::string first = "Did not find any suitable pixelformats without multisampling, try with FSAA\n";
    if (text.compare(0, first.size(), first) != 0 || text.size() == first.size()) {
        std::fprintf(stderr, "pixel format: got \"%s\" (%s)\n", text.c_str(), platformVideoError());
        ok = false;
    }
    return ok;
}

TEST(ShowWindowDeathTest, FailuresNameTheirCauseWithSdlsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(showWindowFailuresNameTheirCause() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
