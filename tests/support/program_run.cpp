// Running the real program as a child process.
#include "program_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "headless.h"

// Starts the built qiv as a child process, polls until it ends or runs out of time, and returns
// its exit status with the text it wrote to stdout and stderr. The capture helpers build on that:
// they prepare a fresh folder linked to the data, run the program inside it and hand the folder
// back, so that the frames of two runs can be compared byte by byte. Separately, the README is
// scanned for command lines, which come back split into program and arguments without being run.
static std::string setting(const EnvironmentSetting& s) { return std::string(s.name) + "=" + s.value; }
// This is the child's whole environment, not an addition to the caller's: execve passes on exactly
// the list it is given.
const std::vector<std::string> headlessEnvironment = {setting(headlessVideo), setting(headlessAudio), "HOME=/tmp"};
const std::vector<std::string> unattendedOptions = {"--run", "--windowed", "--size", "640x360"};

std::string freshTestFolder(const std::string& name) {
    // The process id keeps parallel test processes apart. Within one process the same name gives
    // the same folder and empties it, so two captures to be compared need different names.
    std::string dir = testing::TempDir() + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file that cannot be opened reads as empty text.
static std::string readAndRemove(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "r");
    if (f) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    std::remove(path.c_str());
    return text;
}

// Whether `path` exists; with a "*" in its file name, whether a file of its
// folder has a name with the part before it at the start and the part
// after it at the end.
static bool fileExists(const std::string& path) {
    std::filesystem::path pattern(path);
    std::string name = pattern.filename().string();
    size_t star = name.find('*');
    if (star == std::string::npos) return std::filesystem::exists(path);
    // Only the first "*" is a wildcard; a later one is matched literally.
    std::string start = name.substr(0, star), end = name.substr(star + 1);
    std::error_code error;
    // With the error code, a folder that does not exist yet gives an empty listing instead of an
    // exception, and the caller can simply ask again.
    for (const auto& entry : std::filesystem::directory_iterator(pattern.parent_path(), error)) {
        std::string found = entry.path().filename().string();
        // The length test stops the two parts from overlapping: "ab*bc" must not match "abc".
        if (found.size() >= start.size() + end.size() && found.starts_with(start) && found.ends_with(end)) return true;
    }
    return false;
}

// A `signalAfterMs` of 0 sends no signal. Otherwise the delay counts from the start, or from the
// moment `signalOnceExists` is first seen if one is given. `timeoutMs` always counts from the
// start.
ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& cwd, int signalAfterMs, int timeoutMs, const std::string& signalOnceExists,
                      int signal) {
    std::string program = std::string(QIV_BUILD_DIR) + "/qiv";
    // One file per test process: ctest runs these tests in parallel.
    std::string errPath = testing::TempDir() + "qiv_program_stderr_" + std::to_string(getpid());
    std::string outPath = testing::TempDir() + "qiv_program_stdout_" + std::to_string(getpid());
    pid_t pid = fork();
    if (pid == 0) {
        // Output goes to files because the parent reads it only after the child has ended; a full
        // pipe would block the child until then.
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, 1);
        // _exit skips the exit handlers and stdio buffers inherited from the test process. Status
        // 99 means the folder could not be entered, 98 below that the program could not be
        // started.
        if (chdir(cwd.c_str()) != 0) _exit(99);
        std::vector<char*> argv{program.data()};
        // execve wants writable, null-terminated pointer arrays. The pointers lead into these
        // copies, which must stay unchanged until the call.
        std::vector<std::string> a = args, e = env;
        for (std::string& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& s : e) envp.push_back(s.data());
        envp.push_back(nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(98);
    }
    ProgramRun run{false, -1, false, "", ""};
    auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    int wstatus = 0;
    // The maximum time point stands for "file not seen yet". Once replaced, the file is not looked
    // for again, so its later removal changes nothing.
    auto signalFrom = signalOnceExists.empty() ? start : std::chrono::steady_clock::time_point::max();
    for (;;) {
        // WNOHANG returns at once while the child runs, which leaves the loop free to send the
        // signal and watch the time.
        pid_t r = waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) break;
        auto now = std::chrono::steady_clock::now();
        int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
        if (signalFrom == std::chrono::steady_clock::time_point::max() && fileExists(signalOnceExists))
            signalFrom = now;
        bool due = signalFrom != std::chrono::steady_clock::time_point::max() &&
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - signalFrom).count() >= signalAfterMs;
        if (signalAfterMs > 0 && !signalled && due) {
            // The waitpid above has just reported the child as still running in this round.
            run.aliveWhenSignalled = true;
            kill(pid, signal);
            signalled = true;
        }
        if (elapsed > timeoutMs) {
            // SIGKILL cannot be caught, so the blocking wait that follows returns and leaves no
            // zombie.
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.exited = WIFEXITED(wstatus);
    // A child ended by a signal has no exit code and reports -1, whether the signal came from the
    // timeout or from the request.
    run.status = run.exited ? WEXITSTATUS(wstatus) : -1;
    run.err = readAndRemove(errPath);
    run.out = readAndRemove(outPath);
    return run;
}

// ---- captures ----------------------------------------------------------------

std::vector<std::string> captureArgs(const std::vector<std::string>& extra) {
    // runProgram puts the program path in front, so "dw" becomes the first real argument; `extra`
    // comes last.
    std::vector<std::string> args = {"dw"};
    args.insert(args.end(), unattendedOptions.begin(), unattendedOptions.end());
    args.push_back("--quiet");
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The runnable tree's data folder, seen from a capture folder.
std::string captureFolder(const std::string& name) {
    std::string dir = freshTestFolder(name);
    // A link avoids copying the data, and clearing the folder later removes the link, not what it
    // points to.
    std::filesystem::create_directory_symlink(std::string(QIV_BUILD_DIR) + "/data", dir + "/data");
    return dir;
}

std::vector<std::string> frameFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("vrx", 0) == 0 && entry.is_regular_file()) names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string readWholeTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a capture of `range` in a new folder and returns the folder.
std::string capture(const std::string& name, const std::vector<std::string>& range, int expectedStatus) {
    std::string dir = captureFolder(name);
    // No signal, and a limit of ten minutes. The checks below are EXPECT because gtest's ASSERT
    // cannot be used in a function that returns a value.
    ProgramRun run = runProgram(captureArgs(range), headlessEnvironment, dir, 0, 600000);
    EXPECT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.status, expectedStatus) << run.err;
    return dir;
}

// Every frame of `later` exists in `earlier` with the same bytes.
void expectSameFrames(const std::string& earlier, const std::string& later, std::size_t expectedCount) {
    std::vector<std::string> a = frameFiles(earlier), b = frameFiles(later);
    // The count applies to `later` alone; `earlier` may hold more frames.
    ASSERT_EQ(b.size(), expectedCount);
    for (const std::string& name : b) {
        ASSERT_TRUE(std::filesystem::exists(earlier + "/" + name)) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
        EXPECT_TRUE(readWholeTestFile(earlier + "/" + name) == readWholeTestFile(later + "/" + name)) << name << " differs";
    }
    EXPECT_GE(a.size(), b.size());
}

// ---- the README's commands -------------------------------------------------------

std::vector<ReadmeCommand> readmeCommands() {
    std::vector<ReadmeCommand> commands;
    std::ifstream readme(std::string(QIV_SOURCE_DIR) + "/README.md");
    for (std::string text; std::getline(readme, text);) {
        ReadmeCommand command{text, "", {}};
        std::string rest;
        for (const char* name : {"./qiv", "./scripts/run"}) {
            // The space after the name demands an argument and rules out longer names. A line with
            // "[" anywhere is skipped.
            size_t at = text.find(std::string(name) + " ");
            if (at != std::string::npos && text.find('[') == std::string::npos) {
                command.program = name;
                rest = text.substr(at + std::string(name).size());
            }
        }
        if (command.program.empty()) continue;
        // The command ends at a closing backtick or a shell comment: "`./qiv --run` starts" gives
        // the program "./qiv" and the one argument "--run".
        size_t end = rest.find_first_of("`#");
        if (end != std::string::npos) rest.resize(end);
        std::istringstream words(rest);
        // Words split at white space only; quotes have no special meaning.
        for (std::string w; words >> w;) command.args.push_back(w);
        commands.push_back(command);
    }
    return commands;
}
