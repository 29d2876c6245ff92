// scripts/render-video: a range rendered as two parts in parallel and
// joined gives the frames and the sound of one qiv dw --video process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media_tools.h"
#include "program_run.h"

namespace {

TEST(RenderVideo, TwoPartsJoinedEqualOneProcess) {
    std::vector<std::string> range = {"--from", "4.5", "--to", "4.6", "--crf", "0"};
    std::string dir = freshTestFolder("qiv_render_video");
    std::string joined = dir + "/joined.mp4";
    std::vector<std::string> args = {"env", std::string("QIV=") + QIV_BUILD_DIR + "/qiv",
                                     std::string(QIV_SOURCE_DIR) + "/scripts/render-video", joined, "--jobs", "2",
                                     "--size", "640x360"};
    args.insert(args.end(), range.begin(), range.end());
    int status = -1;
    runTool(args, &status);
    ASSERT_EQ(status, 0);
    // Nothing of the parts is left beside the video.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"joined.mp4"});

    std::vector<std::string> single = range;
    single.insert(single.end(), {"--video", "single.mp4"});
    std::string one = capture("qiv_render_video_single", single);
    std::vector<std::string> a = decodedFrames({"-i", joined}, 640, 360);
    std::vector<std::string> b = decodedFrames({"-i", one + "/single.mp4"}, 640, 360);
    ASSERT_EQ(a.size(), 18u);
    ASSERT_EQ(b.size(), 18u);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(a[k] == b[k]) << "frame " << k;
    // The sound, muxed once over the joined picture, is the single run's.
    std::vector<double> soundA = decodedSound(joined), soundB = decodedSound(one + "/single.mp4");
    // 18 frames of 1764 samples, and the encoder's last block filled up
    // (the file's edit list ends the sound with the picture; ffmpeg's
    // decoder leaves that ending to the player).
    EXPECT_NEAR(static_cast<double>(soundA.size()), 18.0 * 1764.0, 1024.0);
    EXPECT_EQ(probeStream(joined, "a:0", "duration"), "0.720000");
    EXPECT_TRUE(soundA == soundB);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(one);
}

TEST(RenderVideo, RefusesWhatQivWouldRefuseBeforeCuttingAnything) {
    // Each says qiv's own reason, with qiv's status, and nothing is
    // announced, cut or rendered: the output's folder stays empty.
    struct Case {
        const char* options;
        int status;
        const char* says;
    } cases[] = {
        {"--from 40", 2, "qiv: --from 40: the show ends at 33.26\n"},
        {"--to -1", 2, "qiv: --to -1: the show starts at -0.25\n"},
        {"--from 20 --to 10", 2, "qiv: --to must come after --from\n"},
        {"--bogus", 2, "qiv: unknown option '--bogus'\n"},
        {"--size 99x99", 2, "qiv: no listed display mode is 99x99\n"},
        {"--crf 80", 2, "qiv: --crf needs a quality from 0 (lossless) to 51\n"},
    };
    std::string dir = freshTestFolder("qiv_render_video_refusals");
    std::string command = std::string("cd ") + dir + " && QIV=" + QIV_BUILD_DIR + "/qiv " + QIV_SOURCE_DIR +
                          "/scripts/render-video ";
    for (const Case& c : cases) {
        int status = -1;
        std::string said = runTool({"sh", "-c", command + "out.mp4 " + c.options + " 2>&1"}, &status);
        EXPECT_EQ(status, c.status) << c.options << "\n" << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.options << "\n" << said;
        EXPECT_EQ(said.find("parts of"), std::string::npos) << c.options << "\n" << said;
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.options;
    }
    // An output qiv cannot create (root may write anywhere but in /proc).
    int status = -1;
    std::string said = runTool({"sh", "-c", command + "/proc/qiv-render-video.mp4 2>&1"}, &status);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("qiv: cannot write /proc/qiv-render-video.mp4: "), std::string::npos) << said;
    EXPECT_EQ(said.find("parts of"), std::string::npos) << said;
    std::filesystem::remove_all(dir);
}

}  // namespace
