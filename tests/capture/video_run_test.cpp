// Video export runs of the real program: the mp4 is H.264 with the
// soundtrack, its flash frames sit on the soundtrack's hits, a lossless
// video holds exactly the frames a BMP capture writes (upright), and every
// failure (no encoder, an unwritable file, an encoder that dies) ends with
// a clear message and status 1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "media_tools.h"
#include "program_run.h"

namespace {

constexpr float tempo = 131.0f;

// Where show time t sounds in a video whose first frame is `first`: the
// stream position (t + 0.25) patterns, less the first frame's 40 ms steps.
double soundSecondsOf(double t, int first) { return (t + 0.25) * 16.0 * 60.0 / tempo - first * 0.040; }

TEST(VideoRun, FlashFramesSitOnTheSoundtrackHits) {
    std::string dir = captureFolder("qiv_video_flashes");
    ProgramRun run = runProgram(captureArgs({"--from", "12.9", "--to", "13.6", "--video", "part.mp4"}),
                                headlessEnvironment, dir, 0, 600000);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string video = dir + "/part.mp4";
    int first = captureFrameAt(12.9f, tempo), end = captureFrameAt(13.6f, tempo);
    EXPECT_EQ(probeStream(video, "v:0", "codec_name"), "h264");
    EXPECT_EQ(probeStream(video, "v:0", "pix_fmt"), "yuv420p");
    EXPECT_EQ(probeStream(video, "v:0", "r_frame_rate"), "25/1");
    EXPECT_EQ(probeStream(video, "v:0", "start_time"), "0.000000");
    EXPECT_EQ(probeStream(video, "a:0", "codec_name"), "aac");
    EXPECT_EQ(probeStream(video, "a:0", "start_time"), "0.000000");  // no encoder priming left audible

    std::vector<double> means = frameMeans(video, 640, 360);
    ASSERT_EQ(static_cast<int>(means.size()), end - first);
    // A flash lifts the mean grey level by 70 to 110 at once; no other
    // frame of the range rises by even 30.
    std::vector<int> flashes;
    for (size_t i = 1; i < means.size(); ++i)
        if (means[i] > means[i - 1] + 50.0) flashes.push_back(static_cast<int>(i));
    std::vector<double> hits = {13.0, 13.4375, 13.5};
    std::vector<int> expected;
    for (double t : hits) expected.push_back(captureFrameAt(static_cast<float>(t), tempo) - first);
    ASSERT_EQ(flashes, expected);

    std::vector<double> sound = decodedSound(video);
    EXPECT_NEAR(sound.size() / 44100.0, (end - first) * 0.040, 0.025);
    for (size_t k = 0; k < hits.size(); ++k) {
        double due = soundSecondsOf(hits[k], first), rise = 0.0;
        double heard = soundRiseNear(sound, due, 0.06, &rise);
        EXPECT_GT(rise, 4.0) << "no hit near " << hits[k];
        // 15 ms: the detector's 5 ms steps and the attack; an AAC priming
        // offset (23 ms) or a frame's slip (40 ms) would show.
        EXPECT_NEAR(heard, due, 0.015) << "the hit at show time " << hits[k];
        EXPECT_LT(std::fabs(flashes[k] * 0.040 - heard), 0.040) << "the flash at show time " << hits[k];
    }
    std::filesystem::remove_all(dir);
}

TEST(VideoRun, LosslessVideoHoldsTheCaptureFramesUpright) {
    // The opening of the strands (frames 871 to 881), as a lossless video and
    // as BMP files: decoded, the same pictures, top row first in both.
    std::vector<std::string> range = {"--from", "4.5", "--to", "4.56"};
    std::string bmp = capture("qiv_video_lossless_bmp", range);
    std::vector<std::string> videoArgs = range;
    videoArgs.insert(videoArgs.end(), {"--video", "lossless.mp4", "--crf", "0", "--no-audio"});
    std::string dir = capture("qiv_video_lossless", videoArgs);
    std::vector<std::string> files = frameFiles(bmp);
    ASSERT_EQ(files.size(), 11u);
    std::vector<std::string> fromVideo = decodedFrames({"-i", dir + "/lossless.mp4"}, 640, 360);
    std::vector<std::string> fromFiles = decodedFrames(
        {"-framerate", "25", "-start_number", "871", "-i", bmp + "/vrx%05d.bmp"}, 640, 360);
    ASSERT_EQ(fromFiles.size(), 11u);
    ASSERT_EQ(fromVideo.size(), 11u);
    for (size_t k = 0; k < fromVideo.size(); ++k) EXPECT_TRUE(fromVideo[k] == fromFiles[k]) << "frame " << k;
    EXPECT_EQ(probeStream(dir + "/lossless.mp4", "a", "codec_name"), "");  // --no-audio
    std::filesystem::remove_all(bmp);
    std::filesystem::remove_all(dir);
}

TEST(VideoRun, InterruptedRunLeavesAPlayableVideoOfItsFramesAndFails) {
    // SIGTERM part-way (once the encoder has its first frames): the encoder's
    // input ends and it finishes the file, whose sound ends with its last
    // picture; the run says so and fails, as the video is shorter than asked
    // for.
    std::string dir = captureFolder("qiv_video_interrupted");
    ProgramRun run = runProgram(captureArgs({"--to", "20", "--video", "part.mp4"}), headlessEnvironment, dir, 2000,
                                120000, dir + "/part.mp4");
    EXPECT_TRUE(run.aliveWhenSignalled);
    EXPECT_EQ(run.status, 1) << run.err;
    std::string frames = probeStream(dir + "/part.mp4", "v:0", "nb_frames");
    ASSERT_FALSE(frames.empty()) << run.err;
    EXPECT_GT(std::stoi(frames), 0);
    EXPECT_EQ(static_cast<int>(frameMeans(dir + "/part.mp4", 640, 360).size()), std::stoi(frames));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.err, m,
                                  std::regex(R"(qiv: interrupted at frame (\d+) \(t = -?\d+\.\d{3}\): the video holds )"
                                             R"((\d+) frames and is playable\n)")))
        << run.err;
    EXPECT_EQ(m[2].str(), frames);
    EXPECT_EQ(std::stoi(m[1].str()) + 1, std::stoi(frames)) << "the range starts at frame 0";
    EXPECT_EQ(probeStream(dir + "/part.mp4", "a:0", "duration"), probeStream(dir + "/part.mp4", "v:0", "duration"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"data", "part.mp4"})) << "the temporary file was left";
    std::filesystem::remove_all(dir);
}

// A stand-in for the encoder, first on PATH.
std::string fakeEncoderPath(const std::string& dir, const std::string& script) {
    std::filesystem::create_directories(dir + "/bin");
    std::string file = dir + "/bin/ffmpeg";
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    chmod(file.c_str(), 0755);
    return "PATH=" + dir + "/bin:/usr/bin:/bin";
}

TEST(VideoRun, EncoderFailuresEndTheRunWithTheirReason) {
    struct Case {
        const char* name;
        const char* script;           // the fake encoder; null: a PATH without one
        std::vector<std::string> video;  // --video and its file
        std::vector<const char*> says;
    } cases[] = {
        {"missing", nullptr, {"--video", "part.mp4"}, {"qiv: --video needs ffmpeg: apt-get install ffmpeg"}},
        {"no_folder", "exit 0", {"--video", "nowhere/part.mp4"},
         {"qiv: cannot write nowhere/part.mp4: No such file or directory"}},
        {"folder", "exit 0", {"--video", "data"}, {"qiv: cannot write data: Is a directory"}},
        // A folder that takes no new file even for root (which passes every
        // permission check): refused before the first frame too.
        {"proc", "exit 0", {"--video", "/proc/qiv-video-test.mp4"}, {"qiv: cannot write /proc/qiv-video-test.mp4: "}},
        // Dies on the first frame (our writes then meet a closed pipe).
        {"dies", "head -c 1000 >/dev/null; echo 'fake encoder: out of cheese' >&2; exit 3",
         {"--video", "part.mp4"},
         {"the video encoder (ffmpeg) stopped with status 3 at frame 0:", "fake encoder: out of cheese"}},
        // Takes every frame, then fails.
        {"fails_at_end", "cat >/dev/null; echo 'fake encoder: disk on fire' >&2; exit 1", {"--video", "part.mp4"},
         {"stopped with status 1 at the end, after 10 frames", "disk on fire"}},
        {"killed", "head -c 1000 >/dev/null; kill -9 $$", {"--video", "part.mp4"},
         {"stopped on signal 9 (Killed) at frame 0", "(it printed nothing)", "part.mp4 was not written"}},
        // Leaves a file without its index (a full disk, say): no player opens
        // it, so it is removed; a whole mp4 is kept.
        {"leaves_a_broken_file",
         "for a; do out=${a#file:}; done; printf '\\000\\000\\000\\040ftypisom' >\"$out\"; "
         "printf '\\000\\000\\020\\000mdat' >>\"$out\"; head -c 5000 >>\"$out\"; exit 1",
         {"--video", "part.mp4"},
         {"stopped with status 1 at frame", "part.mp4 was not playable and is removed"}},
        {"leaves_a_whole_file",
         "for a; do out=${a#file:}; done; /usr/bin/ffmpeg -v error -f lavfi -i color=s=64x64:d=0.08 -f mp4 -y \"$out\"; "
         "cat >/dev/null; exit 1",
         {"--video", "part.mp4"},
         {"stopped with status 1 at the end, after 10 frames", "part.mp4 is playable but may lack frames"}},
    };
    for (const Case& c : cases) {
        std::string dir = captureFolder(std::string("qiv_video_fails_") + c.name);
        std::vector<std::string> env = headlessEnvironment;
        env.push_back(c.script ? fakeEncoderPath(dir, c.script) : "PATH=" + dir + "/nothing");
        std::vector<std::string> args = captureArgs({"--from", "-1", "--to", "-0.2"});  // frames 0 to 9
        args.insert(args.end(), c.video.begin(), c.video.end());
        ProgramRun run = runProgram(args, env, dir, 0, 120000);
        EXPECT_TRUE(run.exited) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
        for (const char* text : c.says) EXPECT_NE(run.err.find(text), std::string::npos) << c.name << "\n" << run.err;
        bool kept = std::string(c.name) == "leaves_a_whole_file";
        if (c.script && c.video[1] == "part.mp4") {
            EXPECT_EQ(std::filesystem::exists(dir + "/part.mp4"), kept) << c.name;
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
