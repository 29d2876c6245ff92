#pragma once
// Looking into the videos the program writes, with the ffmpeg and ffprobe
// programs (as a viewer's player would decode them).
#include <string>
#include <vector>

// Runs a program (found on PATH) with `args` and returns what it printed on
// stdout; its exit status goes to *status.
std::string runTool(const std::vector<std::string>& args, int* status);

// One ffprobe field of a file's stream ("v:0", "a:0"), such as "codec_name".
std::string probeStream(const std::string& path, const std::string& stream, const std::string& field);

// The decoded pictures of ffmpeg's `input` options as packed rgb24, one
// string per frame. They go through yuv420p first (as the encoder's input
// does), so that frame files compare with a lossless video.
std::vector<std::string> decodedFrames(const std::vector<std::string>& input, int width, int height);

// The mean grey level (0..255) of each frame.
std::vector<double> frameMeans(const std::string& path, int width, int height);

// The decoded sound, mono at 44.1 kHz.
std::vector<double> decodedSound(const std::string& path);

// Where the sound's strongest rise in loudness lies within `within`
// seconds of `around`: the start (s) of the 5 ms stretch whose energy is
// the most above that of the 50 ms before it. *rise gets that ratio.
double soundRiseNear(const std::vector<double>& samples, double around, double within, double* rise);
