// Video export runs of the real program: the mp4 is H.264 with the
// soundtrack, its flash frames sit on the soundtrack's hits, a lossless
// video holds exactly the frames a BMP capture writes (upright), and every
// failure (no encoder, an unwritable file, an encoder that dies) ends with
// a clear message and status 1.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "media_tools.h"
#include "program_run.h"

namespace {

constexpr float tempo = 131.0f;

// Where show time t sounds in a video whose first frame is `first`: the
// stream position (t + 0.25) patterns, less the first frame's 40 ms steps.
double soundSecondsOf(double t, int first) { return (t + 0.25) * 16.0 * 60.0 / tempo - first * 0.040; }

// The run's lock and temporary files left in a folder.
std::vector<std::string> temporaryFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".qiv-capture-", 0) == 0) names.push_back(entry.path().filename());
    return names;
}

// A stand-in for the encoder, first on PATH.
std::string fakeEncoderPath(const std::string& dir, const std::string& script) {
    std::filesystem::create_directories(dir + "/bin");
    std::string file = dir + "/bin/ffmpeg";
    std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
    chmod(file.c_str(), 0755);
    return "PATH=" + dir + "/bin:/usr/bin:/bin";
}

TEST(VideoRun, FlashFramesSitOnTheSoundtrackHits) {
    std::string dir = captureFolder("qiv_video_flashes");
    // Not --quiet: the run ends with the line that says what it wrote.
    std::vector<std::string> args = {"dw"};
    args.insert(args.end(), unattendedOptions.begin(), unattendedOptions.end());
    args.insert(args.end(), {"--from", "12.9", "--to", "13.6", "--video", "part.mp4"});
    ProgramRun run = runProgram(args, headlessEnvironment, dir, 0, 600000);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string video = dir + "/part.mp4";
    int first = captureFrameAt(12.9f, tempo), end = captureFrameAt(13.6f, tempo);
    std::smatch wrote;
    ASSERT_TRUE(std::regex_search(run.err, wrote, std::regex(R"(\nqiv: wrote part\.mp4: (\d+) frames from frame (\d+), )"
                                                               R"(\d+\.\d MB\n$)")))
        << run.err;
    EXPECT_EQ(std::stoi(wrote[1].str()), end - first);
    EXPECT_EQ(std::stoi(wrote[2].str()), first);
    EXPECT_EQ(probeStream(video, "v:0", "nb_frames"), wrote[1].str());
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
    // SIGHUP (a closed terminal, a dropped ssh) part-way, once the encoder
    // has its first frames: its input ends and it finishes the file, whose
    // sound ends with its last picture, and which is renamed into place; the
    // run says so and fails, as the video is shorter than asked for.
    // (SIGTERM and SIGINT take the same way.)
    std::string dir = captureFolder("qiv_video_interrupted");
    ProgramRun run = runProgram(captureArgs({"--to", "20", "--video", "part.mp4"}), headlessEnvironment, dir, 2000,
                                120000, dir + "/.qiv-capture-*.video", SIGHUP);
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
    EXPECT_TRUE(temporaryFiles(dir).empty());
    std::filesystem::remove_all(dir);
}

// Each failure leaves the file at the video's path as it was: here a file
// qiv never wrote ("precious"), or a FIFO, which is refused outright.
TEST(VideoRun, EncoderFailuresEndTheRunWithTheirReasonAndKeepTheEarlierFile) {
    // The fake encoders' output: the last argument, a file: URL.
    const std::string out = "for a; do out=${a#file:}; done; ";
    // A whole type box and a whole picture-data box, but no index.
    const std::string boxes = "printf '\\000\\000\\000\\030ftypisom\\000\\000\\002\\000isommp41' >\"$out\"; "
                              "printf '\\000\\000\\023\\220mdat' >>\"$out\"; head -c 5000 >>\"$out\"; ";
    struct Case {
        const char* name;
        std::string script;              // the fake encoder; "": a PATH without one
        std::vector<std::string> video;  // --video and its file
        std::vector<const char*> says;
    } cases[] = {
        {"missing", "", {"--video", "part.mp4"}, {"qiv: --video needs ffmpeg: apt-get install ffmpeg"}},
        {"no_folder", "exit 0", {"--video", "nowhere/part.mp4"},
         {"qiv: cannot write nowhere/part.mp4: No such file or directory"}},
        {"folder", "exit 0", {"--video", "data"}, {"qiv: cannot write data: Is a directory"}},
        // Not a regular file (a device, a FIFO): it would be replaced by the video, so it is refused.
        {"fifo", "exit 0", {"--video", "pipe.mp4"}, {"qiv: cannot write pipe.mp4: not a regular file"}},
        // A folder that takes no new file even for root (which passes every
        // permission check): refused before the first frame too.
        {"proc", "exit 0", {"--video", "/proc/qiv-video-test.mp4"}, {"qiv: cannot write /proc/qiv-video-test.mp4: "}},
        // Dies on the first frame (our writes then meet a closed pipe).
        {"dies", "head -c 1000 >/dev/null; echo 'fake encoder: out of cheese' >&2; exit 3",
         {"--video", "part.mp4"},
         {"the video encoder (ffmpeg) stopped with status 3 at frame 0:", "fake encoder: out of cheese",
          "part.mp4 is left as it was"}},
        // Takes every frame, then fails.
        {"fails_at_end", "cat >/dev/null; echo 'fake encoder: disk on fire' >&2; exit 1", {"--video", "part.mp4"},
         {"stopped with status 1 at the end, after 10 frames", "disk on fire", "part.mp4 is left as it was"}},
        {"killed", "head -c 1000 >/dev/null; kill -9 $$", {"--video", "part.mp4"},
         {"stopped on signal 9 (Killed) at frame 0", "(it printed nothing)", "part.mp4 is left as it was"}},
        // Ends well (as an encoder that met a full disk may) with junk, or with
        // whole boxes but no index: what it wrote is checked after every run.
        {"junk_but_status_0", out + "echo junk >\"$out\"; cat >/dev/null; exit 0", {"--video", "part.mp4"},
         {"ended well after 10 frames, but what it wrote is not a playable mp4", "part.mp4 is left as it was"}},
        {"no_index_but_status_0", out + boxes + "cat >/dev/null; exit 0", {"--video", "part.mp4"},
         {"ended well after 10 frames, but what it wrote is not a playable mp4", "part.mp4 is left as it was"}},
        // A playable file from an encoder that failed is not kept either.
        {"whole_file_but_status_1",
         out + "/usr/bin/ffmpeg -v error -f lavfi -i color=s=64x64:d=0.08 -f mp4 -y \"$out\"; cat >/dev/null; exit 1",
         {"--video", "part.mp4"},
         {"stopped with status 1 at the end, after 10 frames", "part.mp4 is left as it was"}},
    };
    for (const Case& c : cases) {
        std::string dir = captureFolder(std::string("qiv_video_fails_") + c.name);
        std::vector<std::string> env = headlessEnvironment;
        env.push_back(!c.script.empty() ? fakeEncoderPath(dir, c.script) : "PATH=" + dir + "/nothing");
        std::ofstream(dir + "/part.mp4") << "precious";
        mkfifo((dir + "/pipe.mp4").c_str(), 0644);
        std::vector<std::string> args = captureArgs({"--from", "-1", "--to", "-0.2"});  // frames 0 to 9
        args.insert(args.end(), c.video.begin(), c.video.end());
        ProgramRun run = runProgram(args, env, dir, 0, 120000);
        EXPECT_TRUE(run.exited) << c.name;
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
        for (const char* text : c.says) EXPECT_NE(run.err.find(text), std::string::npos) << c.name << "\n" << run.err;
        EXPECT_EQ(readWholeTestFile(dir + "/part.mp4"), "precious") << c.name;
        struct stat st;
        EXPECT_TRUE(lstat((dir + "/pipe.mp4").c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << c.name;
        EXPECT_TRUE(temporaryFiles(dir).empty()) << c.name;
        std::filesystem::remove_all(dir);
    }
}

// Whether the process has ended (gone, or a zombie nobody reaped yet).
bool processEnded(pid_t pid) {
    for (int waited = 0; waited < 5000; waited += 10) {
        std::string stat = readWholeTestFile("/proc/" + std::to_string(pid) + "/stat");
        size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A stop while the encoder takes no pictures (stalled, or a pipe nobody
// reads) ends it after a short grace, instead of hanging in the write; an
// encoder that finishes after the stop gives a playable video, but an
// interrupted run does not replace an earlier file with it; and an encoder
// never outlives a run that is killed outright, whose leftovers the next
// claim clears. Each fake writes its pid and says when it has started.
TEST(VideoRun, StopsWithAStalledOrLateEncoderAndAKillAreClean) {
    const std::string started = "echo $$ >encoder.pid; touch started; ";
    struct Case {
        const char* name;
        std::string script;
        int signal;
        std::vector<const char*> says;
    } cases[] = {
        {"stalled", started + "exec sleep 600", SIGTERM,
         {"the video encoder (ffmpeg) took nothing for 3 s after the stop was asked, at frame 0, and was ended",
          "part.mp4 is left as it was"}},
        {"finishes", started + "for a; do out=${a#file:}; done; cat >/dev/null; "
                               "/usr/bin/ffmpeg -v error -f lavfi -i color=s=64x64:d=0.08 -f mp4 -y \"$out\"",
         SIGINT, {"part.mp4 is left as it was: an interrupted run does not replace a file"}},
        {"killed", started + "cat >/dev/null; exec sleep 600", SIGKILL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = captureFolder(std::string("qiv_video_stops_") + c.name);
        std::vector<std::string> env = headlessEnvironment;
        env.push_back(fakeEncoderPath(dir, c.script));
        std::ofstream(dir + "/part.mp4") << "precious";
        ProgramRun run = runProgram(captureArgs({"--to", "20", "--video", "part.mp4", "--no-audio"}), env, dir, 500,
                                    120000, dir + "/started", c.signal);
        EXPECT_TRUE(run.aliveWhenSignalled);
        if (c.signal == SIGKILL) {
            EXPECT_FALSE(run.exited);
        } else {
            EXPECT_EQ(run.status, 1) << run.err;
        }
        for (const char* text : c.says) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        pid_t encoder = std::atoi(readWholeTestFile(dir + "/encoder.pid").c_str());
        ASSERT_GT(encoder, 0);
        EXPECT_TRUE(processEnded(encoder)) << "the encoder outlived the run";
        EXPECT_EQ(readWholeTestFile(dir + "/part.mp4"), "precious");
        if (c.signal == SIGKILL) {
            // The killed run's lock and temporary video go with the next claim.
            EXPECT_FALSE(temporaryFiles(dir).empty());
            char reason[256] = "";
            EXPECT_TRUE(claimCaptureFile((dir + "/part.mp4").c_str(), reason, sizeof reason)) << reason;
            releaseCaptureClaim();
        }
        EXPECT_TRUE(temporaryFiles(dir).empty());
        std::filesystem::remove_all(dir);
    }
}

// A real full disk: a small file system of its own (tmpfs, mounted in a
// mount namespace of the run's own), nearly full. The encoder cannot write
// its index, yet ends with status 0; the run fails, and the earlier video
// and the free space are as they were. Needs root for the mount.
TEST(VideoRun, AFullDiskFailsTheRunAndKeepsTheEarlierVideo) {
    int status = 0;
    runTool({"unshare", "-m", "true"}, &status);
    if (geteuid() != 0 || status != 0) GTEST_SKIP() << "needs root and unshare to mount a small tmpfs";
    std::string dir = freshTestFolder("qiv_video_full");
    std::filesystem::create_directory(dir + "/disk");
    std::string program = std::string(QIV_BUILD_DIR) + "/qiv";
    std::string script = "mount -t tmpfs -o size=3m tmpfs disk && cd disk && ln -s " + std::string(QIV_BUILD_DIR) +
                         "/data data && head -c 3050000 /dev/zero >filler && echo earlier >v.mp4 && "
                         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + program +
                         " dw --run --windowed --size 640x360 --quiet --from 5 --to 5.1 --video v.mp4 2>err.txt; "
                         "echo \"status $?\"; cat err.txt; echo \"v.mp4: $(cat v.mp4)\"; ls -A";
    std::string shown = runTool({"unshare", "-m", "sh", "-c", "cd " + dir + " && " + script}, &status);
    EXPECT_NE(shown.find("status 1\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("the video encoder (ffmpeg) ended well after 19 frames, but what it wrote is not a "
                         "playable mp4"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("v.mp4 is left as it was"), std::string::npos) << shown;
    EXPECT_NE(shown.find("v.mp4: earlier\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(".qiv-capture-"), std::string::npos) << shown;  // the temporary video is gone
    std::filesystem::remove_all(dir);
}

}  // namespace
