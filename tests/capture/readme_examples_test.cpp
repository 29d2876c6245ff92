// The README's short examples run as written (headless) and do what they
// say: every capture of at most one pattern and every storyboard. The other
// commands (the whole show, the live show, scripts) are only parsed, by the
// command-line tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "capture/capture.h"
#include "program_run.h"

namespace {

// The value after `option`, or "" when it is not given.
std::string optionValue(const std::vector<std::string>& args, const std::string& option) {
    auto at = std::find(args.begin(), args.end(), option);
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : "";
}

bool storyboard(const ReadmeCommand& c) { return c.program == "./qiv" && !optionValue(c.args, "--storyboard").empty(); }

bool shortCapture(const ReadmeCommand& c) {
    std::string from = optionValue(c.args, "--from"), to = optionValue(c.args, "--to");
    return c.program == "./qiv" && !c.args.empty() && c.args[0] == "dw" && !from.empty() && !to.empty() &&
           std::atof(to.c_str()) - std::atof(from.c_str()) <= 1.0;
}

// Runs each README command that `chosen` picks (once each), headless in a
// fresh folder, and checks what it made. Returns how many ran.
int runReadmeExamples(bool (*chosen)(const ReadmeCommand&)) {
    std::vector<std::vector<std::string>> done;
    for (const ReadmeCommand& c : readmeCommands()) {
        if (!chosen(c) || std::find(done.begin(), done.end(), c.args) != done.end()) continue;
        done.push_back(c.args);
        std::string dir = captureFolder("qiv_readme_example");
        ProgramRun run = runProgram(c.args, headlessEnvironment, dir, 0, 280000);
        EXPECT_TRUE(run.exited) << c.line;
        EXPECT_EQ(run.status, 0) << c.line << "\n" << run.err;
        std::string video = optionValue(c.args, "--video"), board = optionValue(c.args, "--storyboard");
        if (!video.empty()) {
            EXPECT_TRUE(std::filesystem::exists(dir + "/" + video)) << c.line;
        } else if (!board.empty()) {
            EXPECT_TRUE(std::filesystem::exists(dir + "/" + board)) << c.line;
            EXPECT_NE(run.out.find(board + ": "), std::string::npos) << c.line << "\n" << run.out;
        } else {
            int first = captureFrameAt(static_cast<float>(std::atof(optionValue(c.args, "--from").c_str())),
                                       soundtrackTempo);
            int end = captureFrameAt(static_cast<float>(std::atof(optionValue(c.args, "--to").c_str())),
                                     soundtrackTempo);
            EXPECT_EQ(static_cast<int>(frameFiles(dir).size()), end - first) << c.line;
        }
        std::filesystem::remove_all(dir);
    }
    return static_cast<int>(done.size());
}

TEST(ReadmeExamples, ShortCapturesRunAsWritten) {
    EXPECT_GE(runReadmeExamples(shortCapture), 2) << "the README's short captures were not found";
}

TEST(ReadmeExamples, StoryboardsRunAsWritten) {
    EXPECT_GE(runReadmeExamples(storyboard), 1) << "the README's storyboards were not found";
}

}  // namespace
