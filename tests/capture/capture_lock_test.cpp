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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "media_tools.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// A running capture of another process, as its lock file shows it: held
// with flock (by this test process, through its own open file) or, when
// not held, left behind by a run that was killed. `run` is its name after
// ".qiv-capture-": "<pid>-<host>-<random>", or "<pid>" for an older run.
struct OtherCapture {
    std::string path;
    int fd;
};

OtherCapture otherCapture(const std::string& dir, const std::string& run, const std::string& line, bool held) {
    std::string path = dir + "/.qiv-capture-" + run + ".lock";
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

// Starts `args` (a program on PATH or a path, then its arguments) in `dir`
// with the headless environment, optionally under a file size limit (with
// SIGXFSZ as the program leaves it), its stderr appended to
// dir/stderr.txt. Returns its pid.
pid_t startInFolder(const std::string& dir, const std::vector<std::string>& args, rlim_t fileSizeLimit = 0) {
    std::string errPath = dir + "/stderr.txt";
    std::vector<std::string> a = args, env = headlessEnvironment;
    env.push_back("PATH=/usr/bin:/bin:/usr/sbin:/sbin");
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(fd, 2);
        if (chdir(dir.c_str()) != 0) _exit(99);
        if (fileSizeLimit) {
            rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(98);
    }
    return pid;
}

// A capture of the opening up to show time `to` in `dir`.
pid_t startSmallCapture(const std::string& dir, const char* to, rlim_t fileSizeLimit) {
    return startInFolder(dir, {std::string(QIV_BUILD_DIR) + "/qiv", "dw", "--run", "--windowed", "--size", "640x360",
                               "--quiet", "--to", to},
                         fileSizeLimit);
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

TEST(CaptureLock, OverlappingClaimsAreRefusedAndOthersGoSideBySide) {
    std::string dir = freshTestFolder("qiv_capture_claims");
    OtherCapture frames = otherCapture(dir, "4242", "frames 100 200\n", true);
    OtherCapture video = otherCapture(dir, "4343", "file part003.mp4\n", true);
    // A run on another host (a shared network folder): named with its host.
    OtherCapture remote = otherCapture(dir, "4444-render-1-00c0ffee00c0ffee", "frames 9000 9100\n", true);
    // A video claimed with its file's identity: another name of that file collides.
    std::filesystem::create_directory(dir + "/other");
    std::ofstream(dir + "/other/made.mp4") << "a video";
    fs::create_hard_link(dir + "/other/made.mp4", dir + "/other/same.mp4");
    struct stat made;
    ASSERT_EQ(stat((dir + "/other/made.mp4").c_str(), &made), 0);
    std::string identity = std::to_string(made.st_dev) + ":" + std::to_string(made.st_ino);
    OtherCapture byIdentity = otherCapture(dir + "/other", "4545", "file " + identity + " made.mp4\n", true);
    fs::create_symlink("part003.mp4", dir + "/alias.mp4");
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
        {201, 8999, nullptr, nullptr},
        {9050, 9050, nullptr, "another capture is writing frames 9000 to 9100 here (pid 4444 on render-1)"},
        {-1, 0, "part003.mp4", "another capture is writing part003.mp4 here (pid 4343)"},
        {-1, 0, "alias.mp4", "another capture is writing part003.mp4 here (pid 4343)"},  // a link to it
        {-1, 0, "other/same.mp4", "another capture is writing made.mp4 here (pid 4545)"},  // the same file
        {-1, 0, "part004.mp4", nullptr},
    };
    std::string ours = std::string(captureRunName()) + ".lock";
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
    for (OtherCapture* c : {&video, &remote, &byIdentity}) endOtherCapture(c);
    fs::remove_all(dir);
}

TEST(CaptureLock, AKilledRunsLockAndTemporaryFilesAreClearedByTheNextClaim) {
    std::string dir = freshTestFolder("qiv_capture_stale");
    const std::string run = "4444-somehost-0123456789abcdef";
    otherCapture(dir, run, "frames 0 9000\n", false);
    for (const char* kind : {"frame", "video", "png"}) std::ofstream(dir + "/.qiv-capture-" + run + "." + kind) << "BM";
    char reason[256] = "";
    ASSERT_TRUE(claimCaptureFrames(dir.c_str(), 10, 20, reason, sizeof reason)) << reason;
    EXPECT_EQ(captureLeftovers(dir), std::vector<std::string>{std::string(captureRunName()) + ".lock"});
    releaseCaptureClaim();
    EXPECT_TRUE(captureLeftovers(dir).empty());
    fs::remove_all(dir);
}

// Links planted at every name the run will create (the lock, each
// temporary file) lead outside the folder: none is followed, nothing is
// written through one, and the run still claims its frames.
TEST(CaptureLock, PlantedLinksAtTheRunsNamesAreNeverFollowed) {
    std::string dir = freshTestFolder("qiv_capture_planted");
    std::string victim = freshTestFolder("qiv_capture_victim") + "/victim.txt";
    std::ofstream(victim) << "precious";
    std::string planted = captureRunName();
    for (const char* kind : {"lock", "frame", "video", "png"}) fs::create_symlink(victim, dir + "/" + planted + "." + kind);
    char reason[256] = "";
    ASSERT_TRUE(claimCaptureFrames(dir.c_str(), 0, 10, reason, sizeof reason)) << reason;
    EXPECT_NE(std::string(captureRunName()), planted) << "the run takes another name";
    int fd = createCaptureTemporary("frame");
    ASSERT_GE(fd, 0) << std::strerror(-fd);
    ASSERT_EQ(writeWholeBytes(fd, "BM", 2), 0);
    EXPECT_EQ(commitCaptureTemporary(fd, "frame", "vrx00000.bmp", true), 0);
    EXPECT_EQ(readWholeTestFile(dir + "/vrx00000.bmp"), "BM");
    EXPECT_FALSE(fs::is_symlink(dir + "/vrx00000.bmp"));
    // A link planted at the new name too, after the claim: the temporary
    // is not made there (O_EXCL, O_NOFOLLOW), and the link stays a link.
    std::string now = dir + "/" + captureRunName() + ".video";
    fs::create_symlink(victim, now);
    EXPECT_EQ(createCaptureTemporary("video"), -EEXIST);
    EXPECT_TRUE(fs::is_symlink(now));
    EXPECT_EQ(readWholeTestFile(victim), "precious");
    releaseCaptureClaim();
    fs::remove_all(dir);
    fs::remove_all(fs::path(victim).parent_path());
}

TEST(CaptureLock, ASecondCaptureOfTheSameFramesIsRefusedBeforeItWritesAnything) {
    std::string dir = captureFolder("qiv_capture_refused");
    OtherCapture running = otherCapture(dir, "4545", "frames 0 20\n", true);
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

// A folder whose locks fail (flock errors other than EINTR, as some network
// file systems give) is refused: captures there could not see each other.
// The failing flock comes from a preloaded library.
TEST(CaptureLock, AFolderWhoseLocksFailIsRefused) {
    std::string dir = captureFolder("qiv_capture_nolocks");
    std::vector<std::string> env = headlessEnvironment;
    env.push_back(std::string("LD_PRELOAD=") + QIV_FAILING_FLOCK_LIBRARY);
    for (const char* output : {"frames", "video"}) {
        std::vector<std::string> extra = {"--from", "-0.2", "--to", "-0.1"};
        if (std::string(output) == "video") extra.insert(extra.end(), {"--video", "part.mp4", "--no-audio"});
        ProgramRun run = runProgram(captureArgs(extra), env, dir, 0, 600000);
        EXPECT_EQ(run.status, 1) << output << "\n" << run.err;
        EXPECT_NE(run.err.find("qiv: cannot lock files in " + fs::canonical(dir).string() +
                               " (flock: No locks available), so captures there could not see each other"),
                  std::string::npos)
            << output << "\n" << run.err;
        EXPECT_TRUE(frameFiles(dir).empty());
        EXPECT_TRUE(captureLeftovers(dir).empty()) << output;
    }
    fs::remove_all(dir);
}

// Runs in PID namespaces of their own share a folder and a pid (1): their
// names still differ, so side by side ranges keep apart, whole, and an
// overlapping third is refused. Needs root for unshare.
TEST(CaptureLock, RunsWithTheSamePidInOtherNamespacesKeepApart) {
    int status = 0;
    runTool({"unshare", "-p", "-f", "true"}, &status);
    if (geteuid() != 0 || status != 0) GTEST_SKIP() << "needs root and unshare for PID namespaces";
    std::string dir = captureFolder("qiv_capture_namespaces");
    std::string program = std::string(QIV_BUILD_DIR) + "/qiv";
    auto start = [&](const char* from, const char* to) {
        std::vector<std::string> args = {"unshare", "-p", "-f", program};
        for (const std::string& a : captureArgs({"--from", from, "--to", to})) args.push_back(a);
        return startInFolder(dir, args);
    };
    auto locks = [&] {
        std::size_t n = 0;
        for (const std::string& name : captureLeftovers(dir)) n += name.ends_with(".lock");
        return n;
    };
    auto waitForLocks = [&](std::size_t n) {
        for (int waited = 0; locks() < n && waited < 60000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    pid_t a = start("5", "5.1");  // frames 962 to 980
    waitForLocks(1);
    pid_t b = start("5.1", "5.2");  // frames 981 to 998
    waitForLocks(2);
    pid_t c = start("5.05", "5.15");
    int statusC = waitForChild(c, 120000);
    EXPECT_TRUE(WIFEXITED(statusC) && WEXITSTATUS(statusC) == 1);
    int statusA = waitForChild(a, 300000), statusB = waitForChild(b, 300000);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << readWholeTestFile(dir + "/stderr.txt");
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << readWholeTestFile(dir + "/stderr.txt");
    std::string err = readWholeTestFile(dir + "/stderr.txt");
    int first = captureFrameAt(5.0f, 131.0f), middle = captureFrameAt(5.1f, 131.0f), end = captureFrameAt(5.2f, 131.0f);
    // Refused by either of the two (both have pid 1), whichever lock it meets first.
    std::string byA = "frames " + std::to_string(first) + " to " + std::to_string(middle - 1) + " here (pid 1)";
    std::string byB = "frames " + std::to_string(middle) + " to " + std::to_string(end - 1) + " here (pid 1)";
    EXPECT_TRUE(err.find("another capture is writing " + byA) != std::string::npos ||
                err.find("another capture is writing " + byB) != std::string::npos)
        << err;
    std::vector<std::string> files = frameFiles(dir);
    ASSERT_EQ(static_cast<int>(files.size()), end - first);
    EXPECT_EQ(files.front(), "vrx00962.bmp");
    expectOnlyWholeFrames(dir);
    EXPECT_TRUE(captureLeftovers(dir).empty());
    fs::remove_all(dir);
}

// ---- interrupted and disk-full captures ----------------------------------------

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

// A file size limit (ulimit -f) stands for a full disk. Its signal, SIGXFSZ,
// would kill the run without a word: the write fails instead, and the run
// says so, leaves nothing half-written and fails.
TEST(CaptureLock, AFullDiskLeavesNoPartialFrame) {
    std::string dir = captureFolder("qiv_capture_full");
    pid_t pid = startSmallCapture(dir, "-0.2", smallFrameBytes - 1000);  // room for less than one frame
    int status = waitForChild(pid, 300000);
    EXPECT_FALSE(WIFSIGNALED(status)) << strsignal(WTERMSIG(status));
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
