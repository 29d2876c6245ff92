#pragma once
// Runs the real program (build/qiv) as a child process for end-to-end tests.
#include <csignal>
#include <string>
#include <vector>

struct ProgramRun {
    bool exited;
    int status;
    bool aliveWhenSignalled;
    std::string err;
    std::string out;
};

// Runs build/qiv with `args` in `cwd`, the environment cleared but for
// `env`. With signalAfterMs > 0 it sends `signal` (SIGTERM unless told)
// after that time, counted from when the file `signalOnceExists` exists
// when one is named (with one "*" in its file name standing for any part
// of a name); after timeoutMs it kills the program.
ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& cwd, int signalAfterMs, int timeoutMs = 60000,
                      const std::string& signalOnceExists = "", int signal = SIGTERM);

// The environment of a headless run, and the options of an unattended one.
extern const std::vector<std::string> headlessEnvironment;
extern const std::vector<std::string> unattendedOptions;

// A new empty folder for one test process (removed first if it exists).
std::string freshTestFolder(const std::string& name);

// ---- captures ------------------------------------------------------------
// "dw", the unattended options at 640 x 360, --quiet, then `extra`.
std::vector<std::string> captureArgs(const std::vector<std::string>& extra);
// A fresh folder with the runnable tree's data folder linked into it.
std::string captureFolder(const std::string& name);
// The vrx*.bmp files of a folder, sorted.
std::vector<std::string> frameFiles(const std::string& dir);
std::string readWholeTestFile(const std::string& path);
// Runs a capture with `extra` options in a new folder (expecting the exit
// status given) and returns the folder.
std::string capture(const std::string& name, const std::vector<std::string>& extra, int expectedStatus = 0);
// `later` holds expectedCount frames, and each is in `earlier` with the same bytes.
void expectSameFrames(const std::string& earlier, const std::string& later, std::size_t expectedCount);

// ---- the README's commands -------------------------------------------------
// Every command line of the README that runs the program: a line naming
// ./qiv or ./scripts/run (outside the usage synopsis, whose brackets mark
// alternatives), cut at a backtick or a comment. `program` is "./qiv" or
// "./scripts/run"; `line` the README's line as written.
struct ReadmeCommand {
    std::string line;
    std::string program;
    std::vector<std::string> args;
};
std::vector<ReadmeCommand> readmeCommands();
