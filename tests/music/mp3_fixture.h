#pragma once
// Short mp3 files made by the tests themselves with LAME: a sequence of sine
// segments (frequency 0 is silence), the same signal on both channels.
#include <lame/lame.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

struct ToneSegment {
    double seconds;
    double frequency;  // Hz; 0 gives digital silence
    double amplitude;  // 1 = full scale
};

struct Mp3Options {
    int sampleRate = 44100;
    bool infoTag = true;  // the header frame that states the stream's length
};

// Frequency of the centre of FFT bin k for the player's 1024-frame analysis.
constexpr double binFrequency(int k) { return k * 44100.0 / 1024.0; }

inline std::vector<unsigned char> encodeTestMp3(std::initializer_list<ToneSegment> segments, Mp3Options options = {}) {
    std::vector<short> pcm;
    for (const ToneSegment& s : segments) {
        int n = static_cast<int>(s.seconds * options.sampleRate);
        for (int i = 0; i < n; i++) {
            double v = s.amplitude * std::sin(2.0 * std::numbers::pi * s.frequency * i / options.sampleRate);
            short q = static_cast<short>(std::lround(v * 32767.0));
            pcm.push_back(q);
            pcm.push_back(q);
        }
    }
    int frames = static_cast<int>(pcm.size() / 2);
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, options.sampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_brate(lame, 192);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, options.infoTag ? 1 : 0);
    lame_init_params(lame);
    std::vector<unsigned char> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
    int size = lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), static_cast<int>(out.size()));
    size += lame_encode_flush(lame, out.data() + size, static_cast<int>(out.size()) - size);
    out.resize(static_cast<size_t>(size));
    if (options.infoTag) {
        // LAME leaves room for the tag frame at the start; fill it in now that
        // the length is known.
        unsigned char tag[2880];
        size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);
        std::copy(tag, tag + tagSize, out.begin());
    }
    lame_close(lame);
    return out;
}

// Each test process writes into its own folder under the build folder (ctest
// runs tests in parallel), removed again when the process ends.
struct TestMusicFolder {
    std::string path = "test_music/" + std::to_string(getpid());
    TestMusicFolder() { std::filesystem::create_directories(path); }
    ~TestMusicFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& testMusicFolder() {
    static TestMusicFolder folder;
    return folder.path;
}

// Writes bytes to <testMusicFolder()>/<name> and returns that path, relative
// to the working directory (the build folder).
inline std::string writeTestFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::string path = testMusicFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

inline std::string writeTestMp3(const std::string& name, std::initializer_list<ToneSegment> segments,
                                Mp3Options options = {}) {
    return writeTestFile(name, encodeTestMp3(segments, options));
}
