// Capture runs of the real program: a range is reproducible byte for byte,
// a range starting later equals the same frames of a run that started
// earlier (the skipped frames leave the simulations and the random sequence
// exactly where drawing them would), a file that cannot be written stops the
// writing with a warning and status 1, and --discard writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

std::vector<std::string> captureArgs(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"dw"};
    args.insert(args.end(), unattendedOptions.begin(), unattendedOptions.end());
    args.push_back("--quiet");
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The runnable tree's data folder, seen from a capture folder.
std::string captureFolder(const std::string& name) {
    std::string dir = freshTestFolder(name);
    std::filesystem::create_directory_symlink(std::string(QIV_BUILD_DIR) + "/data", dir + "/data");
    return dir;
}

std::vector<std::string> frameFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("vrx", 0) == 0 && entry.is_regular_file()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a capture of `range` in a new folder and returns the folder.
std::string capture(const std::string& name, const std::vector<std::string>& range, int expectedStatus = 0) {
    std::string dir = captureFolder(name);
    ProgramRun run = runProgram(captureArgs(range), headlessEnvironment, dir, 0, 600000);
    EXPECT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    return dir;
}

// Every frame of `later` exists in `earlier` with the same bytes.
void expectSameFrames(const std::string& earlier, const std::string& later, std::size_t expectedCount) {
    std::vector<std::string> a = frameFiles(earlier), b = frameFiles(later);
    ASSERT_EQ(b.size(), expectedCount);
    for (const std::string& name : b) {
        ASSERT_TRUE(std::filesystem::exists(earlier + "/" + name)) << name;
        EXPECT_TRUE(readFile(earlier + "/" + name) == readFile(later + "/" + name)) << name << " differs";
    }
    EXPECT_GE(a.size(), b.size());
}

TEST(CaptureRun, SameRangeTwiceGivesIdenticalFiles) {
    // Around the first flash at 13: frames 2410 to 2436 (12.9 <= t < 13.05).
    std::string first = capture("qiv_capture_twice_a", {"--from", "12.9", "--to", "13.05"});
    std::string second = capture("qiv_capture_twice_b", {"--from", "12.9", "--to", "13.05"});
    std::vector<std::string> files = frameFiles(first);
    ASSERT_EQ(files.size(), 27u);
    EXPECT_EQ(files.front(), "vrx02410.bmp");  // numbered from the start of the music
    EXPECT_EQ(files.back(), "vrx02436.bmp");
    expectSameFrames(first, second, 27);
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

TEST(CaptureRun, LaterRangeStartEqualsTheSameFramesOfAnEarlierStart) {
    // The second run skips the frames that the first one draws and writes.
    std::string earlier = capture("qiv_capture_earlier", {"--from", "1.9", "--to", "2.1"});
    std::string later = capture("qiv_capture_later", {"--from", "2.0", "--to", "2.1"});
    expectSameFrames(earlier, later, 18);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
}

TEST(CaptureRun, UnwritableFrameStopsTheWritingAndFailsTheRun) {
    std::string dir = captureFolder("qiv_capture_unwritable");
    std::filesystem::create_directory(dir + "/vrx02412.bmp");  // a folder where a frame file goes
    ProgramRun run = runProgram(captureArgs({"--from", "12.9", "--to", "13.0"}), headlessEnvironment, dir, 0, 600000);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("could not write vrx02412.bmp"), std::string::npos) << run.err;
    std::vector<std::string> files = frameFiles(dir);
    EXPECT_EQ(files, (std::vector<std::string>{"vrx02410.bmp", "vrx02411.bmp"}));
    std::filesystem::remove_all(dir);
}

TEST(CaptureRun, DiscardWritesNothing) {
    std::string dir = capture("qiv_capture_discard", {"--from", "12.9", "--to", "13.0", "--discard"});
    EXPECT_TRUE(frameFiles(dir).empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
