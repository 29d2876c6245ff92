// Capture runs of the real program: a range is reproducible byte for byte,
// a range starting later, or a list of single frames, equals the same frames
// of a run that started earlier (the skipped frames leave the simulations and
// the random sequence exactly where drawing them would), a file that cannot
// be written stops the writing with a warning and status 1, and --discard
// writes nothing. The frame's own shape is the default aspect; an empty range
// is refused and an interrupted capture says where it stopped, both as
// failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "capture/capture.h"
#include "capture/capture_run.h"
#include "core/file.h"
#include "platform/audio.h"
#include "program_run.h"
#include "show/director.h"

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

TEST(CaptureRun, ShortCaptureOnSoftpipeThroughEglRunsToItsEnd) {
    // With softpipe, SDL loads the driver again when the bootstrap window's
    // context goes: entry points fetched there crashed the first frame. Two
    // frames of the lattice (relief program, sprites, zoom rays), the GL's
    // errors reported.
    std::string dir = captureFolder("qiv_capture_softpipe");
    std::vector<std::string> env = headlessEnvironment;
    env.push_back("GALLIUM_DRIVER=softpipe");
    ProgramRun run = runProgram(captureArgs({"--from", "8.4", "--to", "8.41", "--gl-errors"}), env, dir, 0, 300000);
    EXPECT_TRUE(run.exited) << "killed by a signal: " << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(frameFiles(dir), (std::vector<std::string>{"vrx01585.bmp", "vrx01586.bmp"}));
    std::filesystem::remove_all(dir);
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

// Whether row y (counted from the top) of a 24-bit BMP is black throughout.
bool blackRow(const std::string& bmp, int width, int height, int y) {
    std::size_t row = static_cast<std::size_t>(width) * 3, at = 54 + row * (height - 1 - y);
    for (std::size_t k = 0; k < row; ++k)
        if (static_cast<unsigned char>(bmp[at + k]) != 0) return false;
    return true;
}

TEST(CaptureRun, WithoutAspectTheFrameIsComposedForItsOwnShape) {
    // A flash frame (bright all over, 13.0): at 640 x 360 the picture fills
    // the frame; at 1024 x 768 it is letterboxed for 4:3, 96 black rows at the
    // top and at the bottom.
    struct Case {
        const char* size;
        int width, height, bar;
    } cases[] = {{"640x360", 640, 360, 0}, {"1024x768", 1024, 768, 96}};
    for (const Case& c : cases) {
        std::string dir = captureFolder(std::string("qiv_capture_aspect_") + c.size);
        std::vector<std::string> args = {"dw", "--run", "--windowed", "--size", c.size, "--quiet",
                                         "--from", "13.0", "--to", "13.005"};
        ProgramRun run = runProgram(args, headlessEnvironment, dir, 0, 300000);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(frameFiles(dir), std::vector<std::string>{"vrx02428.bmp"});
        std::string bmp = readWholeTestFile(dir + "/vrx02428.bmp");
        ASSERT_EQ(bmp.size(), 54u + 3u * c.width * c.height);
        for (int y = 0; y < c.bar; ++y) {
            ASSERT_TRUE(blackRow(bmp, c.width, c.height, y)) << c.size << " row " << y;
            ASSERT_TRUE(blackRow(bmp, c.width, c.height, c.height - 1 - y)) << c.size << " row " << c.height - 1 - y;
        }
        EXPECT_FALSE(blackRow(bmp, c.width, c.height, c.bar)) << c.size << ": the picture starts at row " << c.bar;
        EXPECT_FALSE(blackRow(bmp, c.width, c.height, c.height - 1 - c.bar)) << c.size;
        std::filesystem::remove_all(dir);
    }
}

// The show's end as the program computes it: the first frame at or past the
// end of the soundtrack.
int showLastFrame() {
    char path[4096];
    resolveDataPath(soundtrackPath, path, sizeof path);
    std::string bytes = readWholeTestFile(path);
    std::int64_t frames = 0;
    EXPECT_TRUE(measureAudioStream(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                   &frames));
    return lastShowFrame(frames * 1000.0 / audioRate, soundtrackTempo);
}

float showEndTime() { return captureFrameTime(showLastFrame(), soundtrackTempo); }

TEST(CaptureRun, RangeWithoutAFrameIsRefusedBeforeTheBuild) {
    float end = showEndTime();
    EXPECT_GT(end, 33.0f);
    EXPECT_LT(end, 34.0f);
    char endText[16], after[16];
    std::snprintf(endText, sizeof endText, "%.2f", static_cast<double>(end));
    std::snprintf(after, sizeof after, "%.2f", static_cast<double>(end) + 0.02);
    struct Case {
        std::vector<std::string> range;
        std::string says;
    } cases[] = {
        {{"--from", "40", "--to", "50"}, std::string("qiv: --from 40: the show ends at ") + endText + "\n"},
        {{"--from", after}, std::string("qiv: --from ") + after + ": the show ends at " + endText + "\n"},
        {{"--to", "-0.3"}, "qiv: --to -0.3: the show starts at -0.25\n"},
        {{"--from", "-2", "--to", "-0.25"}, "qiv: --to -0.25: the show starts at -0.25\n"},
        {{"--frames", "9000,100"}, "qiv: --frames 9000: the show ends at frame " + std::to_string(showLastFrame()) + "\n"},
        // Between two frames (962 at 5.000917, 963 at 5.006375), also for a video.
        {{"--from", "5.001", "--to", "5.002"},
         "qiv: --from 5.001 --to 5.002 holds no frame: frame 962 is at 5.0009, frame 963 at 5.0064\n"},
        {{"--from", "5.001", "--to", "5.002", "--video", "part.mp4"},
         "qiv: --from 5.001 --to 5.002 holds no frame: frame 962 is at 5.0009, frame 963 at 5.0064\n"},
    };
    for (const Case& c : cases) {
        std::string dir = captureFolder("qiv_capture_empty");
        ProgramRun run = runProgram(captureArgs(c.range), headlessEnvironment, dir, 0);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, c.says);
        EXPECT_TRUE(frameFiles(dir).empty());
        std::filesystem::remove_all(dir);
    }
}

TEST(CaptureRun, InterruptedCaptureSaysWhereItStoppedAndFails) {
    // SIGTERM a little after the first file: every file up to the one named
    // is whole, and there is no later one.
    std::string dir = captureFolder("qiv_capture_interrupted");
    ProgramRun run = runProgram(captureArgs({"--to", "5"}), headlessEnvironment, dir, 1000, 300000,
                                dir + "/vrx00000.bmp");
    EXPECT_TRUE(run.aliveWhenSignalled);
    EXPECT_EQ(run.status, 1) << run.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        run.err, m, std::regex(R"(qiv: interrupted at frame (\d+) \(t = (-?\d+\.\d{3})\): files up to vrx(\d{5})\.bmp are whole\n)")))
        << run.err;
    int last = std::stoi(m[1].str());
    EXPECT_EQ(std::stoi(m[3].str()), last);
    EXPECT_NEAR(std::stof(m[2].str()), captureFrameTime(last, soundtrackTempo), 0.0006);
    std::vector<std::string> files = frameFiles(dir);
    ASSERT_EQ(static_cast<int>(files.size()), last + 1);
    EXPECT_EQ(files.back(), m[0].str().substr(m[0].str().find("vrx"), 12));
    for (const std::string& name : files)
        EXPECT_EQ(std::filesystem::file_size(dir + "/" + name), 54u + 640u * 360u * 3u) << name;
    std::filesystem::remove_all(dir);
}

TEST(CaptureRun, InterruptedFrameListSaysHowManyOfItsFramesWereWritten) {
    // SIGTERM while the run skips from the first listed frame to the second.
    std::string dir = captureFolder("qiv_capture_interrupted_list");
    ProgramRun run = runProgram(captureArgs({"--frames", "0,3000"}), headlessEnvironment, dir, 1000, 300000,
                                dir + "/vrx00000.bmp");
    EXPECT_TRUE(run.aliveWhenSignalled);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(std::regex_search(
        run.err, std::regex(R"(qiv: interrupted at frame \d+ \(t = -?\d+\.\d{3}\): 1 of the 2 listed frames were written\n)")))
        << run.err;
    EXPECT_EQ(frameFiles(dir), std::vector<std::string>{"vrx00000.bmp"});
    std::filesystem::remove_all(dir);
}

TEST(CaptureRun, QuietRunSaysNothingAboutAMissingAudioDevice) {
    // No such audio driver: the run plays silently, and --quiet keeps even
    // that line off stderr.
    std::string dir = captureFolder("qiv_capture_quiet");
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=nosuchdriver", "HOME=/tmp"};
    ProgramRun run = runProgram(captureArgs({"--from", "-0.25", "--to", "-0.245"}), env, dir, 0, 300000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(frameFiles(dir).size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
