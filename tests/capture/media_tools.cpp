// Decoding the program's videos with ffmpeg for the tests.
#include "media_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Runs ffmpeg and ffprobe as child processes and turns what they print into values that tests can
// compare. One function starts a tool and collects its standard output; the others build a command
// line, then cut the raw bytes into frames, brightness means or sound samples. Those callers drop
// the exit status, so a failed tool shows up as empty or short results. The search for a sound's
// onset works on samples decoded earlier and starts no process.
extern char** environ;

// Returns the tool's standard output, while its standard error stays that of the test. The status
// is the exit code, or -1 if the tool could not be started or was ended by a signal.
std::string runTool(const std::vector<std::string>& args, int* status) {
    // The argument array needs writable pointers, which point into this copy, so it must outlive
    // the spawn.
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    int fds[2];
    *status = -1;
    // Close-on-exec keeps both pipe ends out of the tool; the duplicate made on descriptor 1 does
    // not inherit the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held the write end, the read loop would never see the end of the output.
    close(fds[1]);
    std::string out;
    if (error == 0) {
        char buffer[65536];
        ssize_t n;
        // The pipe is drained before the wait: a tool with more output than the pipe holds would
        // otherwise block while this process waits for it.
        while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
            if (n > 0) out.append(buffer, static_cast<size_t>(n));
        }
        int w = 0;
        waitpid(pid, &w, 0);
        *status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    }
    close(fds[0]);
    return out;
}

std::string probeStream(const std::string& path, const std::string& stream, const std::string& field) {
    int status;
    std::string out = runTool({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=" + field,
                               "-of", "default=nw=1:nk=1", path},
                              &status);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// The input is a list of arguments, so options can come before the file. Bytes after the last full
// frame are dropped: at 640 x 360 a frame takes 691200 bytes.
std::vector<std::string> decodedFrames(const std::vector<std::string>& input, int width, int height) {
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin"};
    args.insert(args.end(), input.begin(), input.end());
    args.insert(args.end(), {"-map", "0:v", "-vf", "format=yuv420p", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    int status;
    std::string all = runTool(args, &status);
    std::vector<std::string> frames;
    size_t size = static_cast<size_t>(width) * height * 3;
    for (size_t at = 0; at + size <= all.size(); at += size) frames.push_back(all.substr(at, size));
    return frames;
}

// Gray output has one byte per pixel, so each mean lies between 0 and 255.
std::vector<double> frameMeans(const std::string& path, int width, int height) {
    int status;
    std::string all =
        runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v", "-f", "rawvideo", "-pix_fmt", "gray",
                 "-"},
                &status);
    std::vector<double> means;
    size_t size = static_cast<size_t>(width) * height;
    for (size_t at = 0; at + size <= all.size(); at += size) {
        std::uint64_t sum = 0;
        for (size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(all[at + i]);
        means.push_back(static_cast<double>(sum) / static_cast<double>(size));
    }
    return means;
}

std::vector<double> decodedSound(const std::string& path) {
    int status;
    std::string all = runTool({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:a", "-ac", "1", "-ar",
                               "44100", "-f", "s16le", "-"},
                              &status);
    std::vector<double> samples(all.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Copying the two bytes avoids an unaligned read; the tool writes low byte first, which
        // must match the host's order.
        std::int16_t v;
        std::memcpy(&v, all.data() + 2 * i, 2);
        samples[i] = v;
    }
    return samples;
}

// Finds the hop whose energy is the largest multiple of the mean over the ten hops before it, and
// returns the time at which that hop starts. An empty search range gives a rise of 0.
double soundRiseNear(const std::vector<double>& samples, double around, double within, double* rise) {
    constexpr int hop = 220;  // 5 ms
    constexpr int history = 10;
    auto energy = [&](int k) {
        // Starting at 1 keeps the later division defined in silence, where the ratio is then about
        // 1.
        double e = 1.0;
        for (int i = k * hop; i < (k + 1) * hop && i < static_cast<int>(samples.size()); ++i)
            e += samples[static_cast<size_t>(i)] * samples[static_cast<size_t>(i)] / hop;
        return e;
    };
    // The first hop needs a full history before it. Around 1.0 within 0.1, hops 180 to 220 are
    // searched.
    int first = std::max(history, static_cast<int>((around - within) * 44100.0 / hop));
    int last = std::min(static_cast<int>(samples.size()) / hop - 1, static_cast<int>((around + within) * 44100.0 / hop));
    double best = 0.0;
    int bestK = first;
    for (int k = first; k <= last; ++k) {
        double before = 0.0;
        for (int j = k - history; j < k; ++j) before += energy(j) / history;
        double r = energy(k) / before;
        if (r > best) best = r, bestK = k;
    }
    *rise = best;
    return bestK * hop / 44100.0;
}
