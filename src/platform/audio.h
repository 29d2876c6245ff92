#pragma once
// The soundtrack player: one mp3 decoded whole into memory at load time and
// played through SDL2 audio at 44.1 kHz stereo. The play position is what the
// show clock reads, so it is kept exact (seeks land on a decoded frame) and
// smooth (interpolated between device callbacks). Main-thread API; the device
// callback runs on SDL's audio thread and everything both sides touch is
// guarded by the device lock.
#include <cstdint>

constexpr int audioRate = 44100;          // frames per second of the output and the decoded stream
constexpr int audioDeviceFrames = 1024;   // frames per device callback
constexpr int spectrumSize = 1024;        // frames analysed by readAudioSpectrum
constexpr int spectrumBins = 512;         // magnitudes it returns

// Opens the output device, paused. When no real device can be opened it
// falls back to SDL's silent "dummy" output (same clock) and prints one line
// to stderr. Returns 0, or 3 (the output-device failure code of the show's
// sound error texts) when even the silent output fails.
int openAudioOutput();
bool audioOutputSilent();  // true after the fallback to the silent output
extern bool audioQuiet;    // no line on stderr for that fallback (--quiet)

// Decodes the whole mp3 in bytes[0, size) and makes it the stream, at frame 0,
// paused. Returns false with a short reason in `reason` when the bytes are
// empty, hold no mp3 audio, are truncated or corrupt, or memory runs out.
bool loadAudioStream(const unsigned char* bytes, int size, bool loop, char* reason, int reasonSize);
// The number of frames that loadAudioStream would make of the same bytes;
// false when it would refuse them.
bool measureAudioStream(const unsigned char* bytes, int size, std::int64_t* frames);

// Called once on the audio thread each time a stream without the loop flag
// runs out. It must only do something thread-safe (an atomic add).
void setAudioEndHandler(void (*handler)(void* user), void* user);

void setAudioPaused(bool paused);

// The output level, 0 (silent) to 1 (the stream as decoded, the default).
// It scales only what the device plays: the position and the spectrum do
// not change. Safe to call while the device plays.
void setAudioGain(float gain);
float audioGain();

// The playback speed, 0.25 to 4 (1 at the start): the stream is resampled
// (linear interpolation), so the pitch follows, and the position advances at
// that speed; at 1 every frame plays as decoded and the position counts as
// it always did. A change goes on from the frame being heard.
constexpr double minAudioSpeed = 0.25, maxAudioSpeed = 4.0;
void setAudioSpeed(double speed);
double audioSpeed();

// The A-B loop: playing on from frames [start, end), the frame after end - 1
// is start again, for the sound and the position alike; a seek outside the
// loop plays on from there (one before it comes into it). When set, a
// position outside it moves to its start. end <= start clears it.
void setAudioLoop(std::int64_t start, std::int64_t end);

// Play position in milliseconds (truncated) and in frames: the frame being
// heard, i.e. the frames handed to the device less the buffer it still holds
// (audioDeviceHeldFrames). While playing it advances smoothly between
// callbacks, never backwards except at a loop wrap; after a load, a seek or
// a pause it reads the cursor there until the device has played past it, so
// a seek reads back at once and never below its target.
int audioPositionMilliseconds();
std::int64_t audioPositionFrames();

// Moves the play cursor to the first frame at or after `ms`. A negative time
// lands at 0; a time past the end ends the stream (or wraps when looping).
void seekAudioMilliseconds(int ms);
// The first frame at or after `ms` (0 for a negative time).
std::int64_t audioFrameAtMilliseconds(int ms);

// 512 magnitudes of the 1024 frames before the play position (mono mix, Hann
// window), scaled so that a full-scale sine peaks near 1 in its bin. Frames
// before the stream's start, and everything once the stream has ended, count
// as silence.
void readAudioSpectrum(float spectrum[spectrumBins]);
// The same for the 1024 frames that end at stream frame `end`, whatever is
// playing (capture mode analyses the music of the frame being drawn).
void readAudioSpectrumAt(std::int64_t end, float spectrum[spectrumBins]);

// Stops and releases the stream (the device stays open, paused).
void closeAudioStream();
// Closes the device and the audio subsystem; also releases the stream.
void closeAudioOutput();

// The output device going away and coming back, as SDL reports it (its
// device-removed and device-added events call these). When our device is
// removed, it is closed and the play position runs on from the frame being
// heard at wall-time speed, as on the silent output (no stall, no jump), and
// one line says so; the audio driver stays up, so that when a device is
// added the default one is opened and the sound resumes at the position.
// Where the driver reports no new device, the show plays on silently.
void handleAudioDeviceRemoved(std::uint32_t which);
void handleAudioDeviceAdded();
bool audioOutputLost();             // between a removal and a device coming back
std::uint32_t audioOutputDevice();  // SDL's id of the open device; 0 when none

// ---- for tests and tools ----------------------------------------------------
// The decoded stream: interleaved stereo 16-bit frames, and their count.
const std::int16_t* audioStreamSamples();
std::int64_t audioStreamFrames();
// The play cursor: the next frame the device will take.
std::int64_t audioCursorFrames();
// Frames the device still holds when it asks for a buffer (the obtained
// buffer size; 0 before the device is open).
std::int64_t audioDeviceHeldFrames();
// The device callback's work: writes `frames` stereo frames from the cursor
// and advances it. Call it only while the device is paused.
void mixAudioFrames(std::int16_t* out, int frames);
