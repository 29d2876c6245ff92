// Fuzz target: the command line. The input is split at NUL bytes into the
// arguments after the program name (at most 64).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1, "qiv");
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < 65; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (words.size() < 65 && (size == 0 || data[size - 1] != 0)) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    CommandLine line;
    char error[256];
    error[0] = 0;
    bool ok = parseCommandLine(static_cast<int>(words.size()), argv.data(), &line, error, sizeof error);
    if (!ok && std::strlen(error) == 0) __builtin_trap();  // a refusal always says why
    if (ok && line.width > 0 && line.modeIndex >= 0) __builtin_trap();  // --size and --mode exclude each other
    return 0;
}
