#pragma once
// Runs the real program (build/qiv) as a child process for end-to-end tests.
#include <string>
#include <vector>

struct ProgramRun {
    bool exited;
    int status;
    bool aliveWhenSignalled;
    std::string err;
};

// Runs build/qiv with `args` in `cwd`, the environment cleared but for
// `env`. With signalAfterMs > 0 it sends SIGTERM after that time; after
// timeoutMs it kills the program.
ProgramRun runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& cwd, int signalAfterMs, int timeoutMs = 60000);

// The environment of a headless run, and the options of an unattended one.
extern const std::vector<std::string> headlessEnvironment;
extern const std::vector<std::string> unattendedOptions;

// A new empty folder for one test process (removed first if it exists).
std::string freshTestFolder(const std::string& name);
