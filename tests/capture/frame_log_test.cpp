// The timing log that scripts/bench-show reads (--frame-log): one line per
// drawn frame, none for the frames fast-forwarded before the range, with the
// benchmark floor (--bench-floor) off, on, and taking turns frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "program_run.h"

namespace {

// Runs the real program with a timing log over a short range and checks the log line by line. The
// text log is read back into one record per row, and those records are held against the frame
// numbers and times that the capture functions give for the same range. The run is repeated for
// each floor mode, and its frames are discarded, so the log is the result under test.
struct LogLine {
    int frame;
    double t;
    std::string mainScene, backgroundScene;
    int floor;
    long long start, scenes, post, readback, cpuScenes, cpuPost, cpuReadback;
};

// The stream state after the last field checks the row's shape: too few fields make the extraction
// fail, and a further field or a trailing blank leaves the stream short of its end.
std::vector<LogLine> readLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream text(readWholeTestFile(path));
    std::string row;
    while (std::getline(text, row)) {
        std::istringstream fields(row);
        LogLine l{};
        fields >> l.frame >> l.t >> l.mainScene >> l.backgroundScene >> l.floor >> l.start >> l.scenes >> l.post >>
            l.readback >> l.cpuScenes >> l.cpuPost >> l.cpuReadback;
        EXPECT_TRUE(fields && fields.eof()) << "twelve fields: " << row;
        lines.push_back(l);
    }
    return lines;
}

// The end frame is exclusive, so the log must hold end - first lines.
TEST(FrameLog, OneLinePerDrawnFrameMarkingTheFloorFrames) {
    // 4.5 <= t < 4.53: the strand scene, no background pass.
    const int first = captureFrameAt(4.5f, 131.0f), end = captureFrameAt(4.53f, 131.0f);
    for (const char* floor : {"", "all", "alternate"}) {
        std::string dir = captureFolder(std::string("qiv_frame_log_") + floor);
        std::vector<std::string> args = {"--from", "4.5", "--to", "4.53", "--discard", "--frame-log", dir + "/frames.log"};
        // The empty mode passes no option at all, which stands for the floor being off.
        if (*floor) args.insert(args.end(), {"--bench-floor", floor});
        ProgramRun run = runProgram(captureArgs(args), headlessEnvironment, dir, 0, 600000);
        ASSERT_TRUE(run.exited);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<LogLine> lines = readLog(dir + "/frames.log");
        ASSERT_EQ(static_cast<int>(lines.size()), end - first) << "floor " << floor;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const LogLine& l = lines[i];
            EXPECT_EQ(l.frame, first + static_cast<int>(i));
            EXPECT_NEAR(l.t, captureFrameTime(l.frame, 131.0f), 1e-4);
            EXPECT_EQ(l.mainScene, "strands");
            EXPECT_EQ(l.backgroundScene, "none");
            const std::string kind = floor;
            // When alternating, the frame's own number decides and not its place in the log: odd
            // frames carry the floor, even ones do not.
            int expectedFloor = kind.empty() ? 0 : kind == "all" ? 1 : l.frame % 2;
            EXPECT_EQ(l.floor, expectedFloor) << "frame " << l.frame << " floor " << floor;
            EXPECT_GT(l.scenes, 0);
            EXPECT_GT(l.post, 0);
            EXPECT_GT(l.readback, 0);
            EXPECT_GT(l.cpuScenes + l.cpuPost, 0);
            if (i > 0) {
                // Readback is left out of the sum, so a frame may start before the previous
                // readback has ended.
                EXPECT_GE(l.start, lines[i - 1].start + lines[i - 1].scenes + lines[i - 1].post);
            }
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
