// Capture runs of the real program: a range is reproducible byte for byte,
// a range starting later, or a list of single frames, equals the same frames
// of a run that started earlier (the skipped frames leave the simulations and
// the random sequence exactly where drawing them would), a file that cannot
// be written stops the writing with a warning and status 1, and --discard
// writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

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

TEST(CaptureRun, LaterRangeStartOrAFrameListEqualsTheSameFramesOfAnEarlierStart) {
    // The second run skips the frames that the first one draws and writes;
    // the third skips the frames between the ones it lists (given out of
    // order and once twice), frames 394 to 430 being 1.9 <= t < 2.1.
    std::string earlier = capture("qiv_capture_earlier", {"--from", "1.9", "--to", "2.1"});
    std::string later = capture("qiv_capture_later", {"--from", "2.0", "--to", "2.1"});
    expectSameFrames(earlier, later, 18);
    std::string listed = capture("qiv_capture_listed", {"--frames", "430,395,412,395"});
    EXPECT_EQ(frameFiles(listed), (std::vector<std::string>{"vrx00395.bmp", "vrx00412.bmp", "vrx00430.bmp"}));
    expectSameFrames(earlier, listed, 3);
    std::filesystem::remove_all(earlier);
    std::filesystem::remove_all(later);
    std::filesystem::remove_all(listed);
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
