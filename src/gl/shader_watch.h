#pragma once
// Watching the program catalogue's source files while the live show runs
// (--watch): a program whose file changes is rebuilt, and a failed rebuild
// keeps the running program (see reloadShowProgram).
#include <cstdint>

// Takes the stamps of every file of the catalogue as they are now.
void startShaderWatch();

struct ShaderWatchResult {
    int rebuilt;  // programs rebuilt and running
    int failed;   // programs whose rebuild failed
};

// Called once per frame. Every quarter second it compares the files'
// stamps; a program is rebuilt once a file of it has changed and then
// stayed the same for one look, so a file still being written is not read
// half-way. Returns what it did (both 0 on most calls).
ShaderWatchResult pollShaderWatch(std::uint64_t nowUs);

// Rebuilds every program of the catalogue (F5), whether watched or not.
ShaderWatchResult reloadAllShaders();
