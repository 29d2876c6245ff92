// The error-reporting path: fatal errors end the process with status 1
// unless the override exists; formatted texts are cut to their buffer.
#include "core/error.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

TEST(ErrorDeathTest, FatalErrorExitsWithOneAfterItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("FUCK_KOLV");
            messageBoxHook = nullptr;
            fatalErrorf("error opening file: %s", "data/missing.jpg");
        },
        testing::ExitedWithCode(1), "qiv: error opening file: data/missing.jpg");
}

// A box that waits for OK while a script sends SIGINT or SIGTERM: the
// program ends at once, failed, even where the override would go on.
TEST(ErrorDeathTest, SignalWhileTheBoxIsUpEndsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGINT}) {
        static int signalToSend;
        signalToSend = sig;
        EXPECT_EXIT(
            {
                setenv("FUCK_KOLV", "", 1);
                messageBoxHook = [](const char*, MessageBoxKind) {
                    raise(signalToSend);
                    for (;;) pause();  // the box, waiting for a click that never comes
                };
                fatalError("error opening file: data/v4.jpg");
                std::exit(7);
            },
            testing::ExitedWithCode(1), "qiv: error opening file: data/v4.jpg");
    }
    // After the box the handlers are what they were.
    messageBoxHook = nullptr;
    captureMessages();
    struct sigaction before = {}, after = {};
    sigaction(SIGTERM, nullptr, &before);
    fatalError("fbo stack overflow");
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    messageBoxHook = nullptr;
    unsetenv("FUCK_KOLV");
}

TEST(Error, OverrideReturnsEvenWhenEmpty) {
    captureMessages();  // sets FUCK_KOLV to the empty string
    EXPECT_TRUE(errorOverrideSet());
    fatalError("fbo stack overflow");
    ASSERT_EQ(capturedMessages().size(), 1u);
    EXPECT_EQ(capturedMessages()[0].text, "fbo stack overflow");
    EXPECT_EQ(capturedMessages()[0].kind, MESSAGE_BOX_ERROR);
    warningf("Error restoring display mode: %s", "DISP_CHANGE_RESTART");
    EXPECT_EQ(lastMessage(), "Error restoring display mode: DISP_CHANGE_RESTART");
    EXPECT_EQ(capturedMessages().back().kind, MESSAGE_BOX_WARNING);
}

TEST(Error, FormattedTextsAreCutToTheirBuffers) {
    captureMessages();
    std::string longText(9000, 'x');
    fatalErrorf("%s", longText.c_str());
    EXPECT_EQ(lastMessage().size(), 7999u);
    warningf("%s!", longText.c_str());
    EXPECT_EQ(lastMessage().size(), 7999u);
    messageBoxHook = nullptr;
    unsetenv("FUCK_KOLV");
}

}  // namespace
