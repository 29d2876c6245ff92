// Two captures never write the same files, and a capture stopped at any
// moment leaves only whole frame files: the claims in the output folder
// (held lock files, side by side when ranges do not overlap, left-over ones
// of killed runs cleared), a second capture refused before it writes
// anything, runs killed at random moments, and a full disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_lock.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// A running capture of another process, as its lock file shows it: held
// with flock (by this test process, through its own open file) or, when
// not held, left behind by a run that was killed.
struct OtherCapture {
    std::string path;
    int fd;
};

OtherCapture otherCapture(const std::string& dir, long pid, const std::string& line, bool held) {
    std::string path = dir + "/.qiv-capture-" + std::to_string(pid) + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    if (held) {
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        return {path, fd};
    }
    close(fd);
    return {path, -1};
}

void endOtherCapture(OtherCapture* c) {
    if (c->fd >= 0) close(c->fd);
    c->fd = -1;
}

// The lock files and temporary frames in a folder.
std::vector<std::string> captureLeftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".qiv-capture-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CaptureLock, OverlappingClaimsAreRefusedAndOthersGoSideBySide) {
    std::string dir = freshTestFolder("qiv_capture_claims");
    OtherCapture frames = otherCapture(dir, 4242, "frames 100 200\n", true);
    OtherCapture video = otherCapture(dir, 4343, "file part003.mp4\n", true);
    struct Case {
        int first, last;  // frames claimed; first < 0 claims a video file instead
        const char* file;
        const char* refusal;  // null when the claim goes through
    } cases[] = {
        {150, 250, nullptr, "another capture is writing frames 100 to 200 here (pid 4242)"},
        {0, 100, nullptr, "another capture is writing frames 100 to 200 here (pid 4242)"},
        {200, 200, nullptr, "another capture is writing frames 100 to 200 here (pid 4242)"},
        {50, 5000, nullptr, "another capture is writing frames 100 to 200 here (pid 4242)"},
        {0, 99, nullptr, nullptr},  // the first half and the second half of one folder
        {201, 7000, nullptr, nullptr},
        {-1, 0, "part003.mp4", "another capture is writing part003.mp4 here (pid 4343)"},
        {-1, 0, "part004.mp4", nullptr},
    };
    std::string ours = ".qiv-capture-" + std::to_string(getpid()) + ".lock";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : std::to_string(c.first) + " to " + std::to_string(c.last));
        char reason[256] = "";
        bool claimed = c.first < 0 ? claimCaptureFile((dir + "/" + c.file).c_str(), reason, sizeof reason)
                                   : claimCaptureFrames(dir.c_str(), c.first, c.last, reason, sizeof reason);
        EXPECT_EQ(claimed, c.refusal == nullptr) << reason;
        if (c.refusal) {
            EXPECT_STREQ(reason, c.refusal);
        }
        // Our lock file exists exactly while the claim holds, and is held.
        EXPECT_EQ(fs::exists(dir + "/" + ours), claimed);
        if (claimed) {
            int probe = open((dir + "/" + ours).c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_NE(flock(probe, LOCK_SH | LOCK_NB), 0);
            close(probe);
        }
        releaseCaptureClaim();
        EXPECT_FALSE(fs::exists(dir + "/" + ours));
    }
    // A run that has ended holds nothing: its range is free, and its file goes.
    endOtherCapture(&frames);
    char reason[256] = "";
    EXPECT_TRUE(claimCaptureFrames(dir.c_str(), 150, 250, reason, sizeof reason)) << reason;
    EXPECT_FALSE(fs::exists(frames.path));
    EXPECT_TRUE(fs::exists(video.path));
    releaseCaptureClaim();
    endOtherCapture(&video);
    fs::remove_all(dir);
}

TEST(CaptureLock, AKilledRunsLockAndHalfFrameAreClearedByTheNextClaim) {
    std::string dir = freshTestFolder("qiv_capture_stale");
    otherCapture(dir, 4444, "frames 0 9000\n", false);
    std::FILE* half = std::fopen((dir + "/.qiv-capture-4444.frame").c_str(), "wb");
    std::fputs("BM", half);
    std::fclose(half);
    char reason[256] = "";
    ASSERT_TRUE(claimCaptureFrames(dir.c_str(), 10, 20, reason, sizeof reason)) << reason;
    EXPECT_EQ(captureLeftovers(dir), std::vector<std::string>{".qiv-capture-" + std::to_string(getpid()) + ".lock"});
    releaseCaptureClaim();
    EXPECT_TRUE(captureLeftovers(dir).empty());
    fs::remove_all(dir);
}

TEST(CaptureLock, ASecondCaptureOfTheSameFramesIsRefusedBeforeItWritesAnything) {
    std::string dir = captureFolder("qiv_capture_refused");
    OtherCapture running = otherCapture(dir, 4545, "frames 0 20\n", true);
    ProgramRun run = runProgram(captureArgs({"--from", "-0.2", "--to", "-0.1"}), headlessEnvironment, dir, 0, 600000);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qiv: another capture is writing frames 0 to 20 here (pid 4545)\n");
    EXPECT_TRUE(frameFiles(dir).empty());
    EXPECT_EQ(captureLeftovers(dir), std::vector<std::string>{".qiv-capture-4545.lock"});

    // The frames after the other run's: side by side, and our lock is gone at exit.
    run = runProgram(captureArgs({"--from", "-0.13", "--to", "-0.12"}), headlessEnvironment, dir, 0, 600000);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(frameFiles(dir), (std::vector<std::string>{"vrx00022.bmp", "vrx00023.bmp"}));
    EXPECT_EQ(captureLeftovers(dir), std::vector<std::string>{".qiv-capture-4545.lock"});
    endOtherCapture(&running);
    fs::remove_all(dir);
}

// ---- interrupted and disk-full captures ----------------------------------------

constexpr int smallWidth = 640, smallHeight = 360;  // the smallest listed size
constexpr std::uintmax_t smallFrameBytes = 54 + smallWidth * 3 * smallHeight;

// Every frame file is whole: its size and the header that says it.
void expectOnlyWholeFrames(const std::string& dir) {
    for (const std::string& name : frameFiles(dir)) {
        std::string bytes = readWholeTestFile(dir + "/" + name);
        EXPECT_EQ(bytes.size(), smallFrameBytes) << name;
        EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
    }
}

// Starts a capture of the opening up to show time `to` in `dir` (optionally under a file
// size limit, SIGXFSZ ignored as a disk that fills would not signal), and
// returns its pid.
pid_t startSmallCapture(const std::string& dir, const char* to, rlim_t fileSizeLimit) {
    std::vector<std::string> args = {"dw", "--run", "--windowed", "--size", "640x360", "--quiet", "--to", to};
    std::string program = std::string(QIV_BUILD_DIR) + "/qiv";
    std::string errPath = dir + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(99);
        if (fileSizeLimit) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv{program.data()};
        for (std::string& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = headlessEnvironment;
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(98);
    }
    return pid;
}

// Waits for the child for at most timeoutMs (then kills it); its wait status.
int waitForChild(pid_t pid, int timeoutMs) {
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 5) {
        if (waited > timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

TEST(CaptureLock, CapturesKilledAtRandomMomentsLeaveOnlyWholeFrames) {
    // QIV_KILL_SEED=N replays a failing run's moments.
    const char* given = std::getenv("QIV_KILL_SEED");
    unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                          : static_cast<unsigned>(std::random_device{}());
    SCOPED_TRACE("QIV_KILL_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    for (int k = 0; k < 5; ++k) {
        // Most runs are killed outright; every third is asked to stop (SIGTERM).
        int sig = k % 3 == 2 ? SIGTERM : SIGKILL;
        int delayMs = std::uniform_int_distribution<int>(0, 600)(random);
        SCOPED_TRACE("run " + std::to_string(k) + ": " + strsignal(sig) + " " + std::to_string(delayMs) +
                     " ms after the first frame");
        std::string dir = captureFolder("qiv_capture_killed");
        pid_t pid = startSmallCapture(dir, "1", 0);
        // From the first frame on (a frame file, or the temporary one of the first).
        auto first = [&] {
            for (const auto& entry : fs::directory_iterator(dir)) {
                std::string name = entry.path().filename().string();
                if (name.rfind("vrx", 0) == 0 || name.ends_with(".frame")) return true;
            }
            return false;
        };
        int waited = 0;
        while (!first() && waitpid(pid, nullptr, WNOHANG) == 0 && waited < 120000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            waited += 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, sig);
        int status = waitForChild(pid, 60000);
        std::string err = readWholeTestFile(dir + "/stderr.txt");
        if (sig == SIGTERM) {
            // The current frame is finished; the run fails and says what is whole.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
            EXPECT_NE(err.find("are whole"), std::string::npos) << err;
            EXPECT_TRUE(captureLeftovers(dir).empty());
            EXPECT_FALSE(frameFiles(dir).empty());
        }
        expectOnlyWholeFrames(dir);
        std::vector<std::string> files = frameFiles(dir);
        // No gaps: files 0 to n.
        for (std::size_t i = 0; i < files.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "vrx%05zu.bmp", i);
            EXPECT_EQ(files[i], name);
        }
        // What a killed run leaves (its lock and half a frame) does not stop
        // the next capture in the folder, which clears it.
        char reason[256] = "";
        EXPECT_TRUE(claimCaptureFrames(dir.c_str(), 0, 100, reason, sizeof reason)) << reason;
        releaseCaptureClaim();
        EXPECT_TRUE(captureLeftovers(dir).empty());
        fs::remove_all(dir);
    }
}

TEST(CaptureLock, AFullDiskLeavesNoPartialFrame) {
    std::string dir = captureFolder("qiv_capture_full");
    pid_t pid = startSmallCapture(dir, "-0.2", smallFrameBytes - 1000);  // room for less than one frame
    int status = waitForChild(pid, 300000);
    std::string err = readWholeTestFile(dir + "/stderr.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << err;
    EXPECT_NE(err.find("could not write vrx00000.bmp: File too large; no further frames are written"),
              std::string::npos)
        << err;
    EXPECT_TRUE(frameFiles(dir).empty());
    EXPECT_TRUE(captureLeftovers(dir).empty());
    fs::remove_all(dir);
}

}  // namespace
