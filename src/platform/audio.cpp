// The soundtrack player: whole-stream mp3 decode (libmpg123), SDL2 output,
// an interpolated play position and a KissFFT spectrum of what just played.
#include "platform/audio.h"

#include <SDL.h>
#include <kiss_fftr.h>
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "platform/platform.h"

// ---- module state -------------------------------------------------------------
// Device and decoded stream: written by the main thread only while the device
// is paused or closed, read-only otherwise.
static SDL_AudioDeviceID device = 0;
static bool silentOutput = false;
bool audioQuiet = false;
static std::int16_t* samples = nullptr;  // interleaved stereo
static std::int64_t frameCount = 0;
static bool loopStream = false;

static std::int64_t deviceHeldFrames = 0;  // what the device still holds when it asks for a buffer

// Shared with the device callback: only touched under the device lock.
// The position heard is counted from a hold point: the frame the cursor was
// set to by the last load, seek or pause. Until the device has played past
// it, the position reads the hold point itself.
static std::int64_t cursor = 0;          // next frame handed to the device
static std::int64_t holdFrame = 0;       // the cursor at the last load, seek or pause
static std::int64_t handedSinceHold = 0; // frames handed over since then, before the last buffer
static std::int64_t anchorSpan = 0;      // frames in the last buffer handed over
static std::uint64_t anchorTicks = 0;    // when it was handed over (microseconds)
static bool anchored = false;            // a buffer was handed over since the hold
static std::uint64_t holdTicks = 0;      // when the hold point was set (microseconds)
static bool outputLost = false;          // the device went away: the position runs on wall time from the hold
static bool paused = true;
static bool endReported = false;
static void (*endHandler)(void* user) = nullptr;
static void* endUser = nullptr;
// What the device hears is scaled by this; the stream, the position and the
// spectrum are not.
static std::atomic<float> outputGain{1.0f};
// The playback speed (stream frames per output frame; resampled, so the
// pitch follows), the fraction of a stream frame the cursor is past its
// frame, and the A-B loop in stream frames (loopEnd 0: none). Changed only
// together with a new hold point, so the position counts from there at one
// speed.
static double speed = 1.0;
static double cursorFraction = 0.0;
static std::int64_t loopStart = 0, loopEnd = 0;

// Spectrum analysis (main thread).
static kiss_fftr_cfg fftConfig = nullptr;
static float hannWindow[spectrumSize];

static_assert(sizeof(std::int16_t) * 2 == 4, "a stereo frame is four bytes");

// ---- locking -------------------------------------------------------------------
static void lockPlayer() {
    if (device) SDL_LockAudioDevice(device);
}

static void unlockPlayer() {
    if (device) SDL_UnlockAudioDevice(device);
}

// ---- the device callback --------------------------------------------------------
// The stream as decoded, from the cursor: frames written.
static int copyFrames(std::int16_t* out, int frames) {
    int written = 0;
    while (samples && written < frames) {
        if (cursor >= frameCount) {
            if (!loopStream) break;
            cursor = 0;
        }
        std::int64_t n = std::min<std::int64_t>(frames - written, frameCount - cursor);
        std::memcpy(out + 2 * written, samples + 2 * cursor, static_cast<size_t>(n) * 4);
        written += static_cast<int>(n);
        cursor += n;
    }
    return written;
}

// The frame after `f` as played: the loop's start after its end, the
// stream's start after its last frame when it loops; -1 past the end.
static std::int64_t playedAfter(std::int64_t f) {
    std::int64_t next = f + 1;
    if (loopEnd > 0 && f < loopEnd && next >= loopEnd) return loopStart;
    if (next >= frameCount) return loopStream ? 0 : -1;
    return next;
}

// The stream at `speed` (linear interpolation between neighbouring frames,
// so at 1 each frame exactly as decoded) and through the A-B loop: the
// cursor wraps to the loop's start when it reaches its end from inside.
static int resampleFrames(std::int16_t* out, int frames) {
    int written = 0;
    while (samples && written < frames) {
        if (cursor >= frameCount) {
            if (!loopStream) break;
            cursor = 0;
        }
        std::int64_t next = playedAfter(cursor);
        const std::int16_t* a = samples + 2 * cursor;
        const std::int16_t* b = next >= 0 ? samples + 2 * next : a;
        for (int c = 0; c < 2; ++c)
            out[2 * written + c] = static_cast<std::int16_t>(std::lround(a[c] + (b[c] - a[c]) * cursorFraction));
        ++written;
        cursorFraction += speed;
        while (cursorFraction >= 1.0 && cursor < frameCount) {
            cursorFraction -= 1.0;
            std::int64_t after = playedAfter(cursor);
            cursor = after >= 0 ? after : frameCount;
        }
    }
    return written;
}

void mixAudioFrames(std::int16_t* out, int frames) {
    // The end is reported once the device asks for more after the last frame
    // was handed over, so it lands close to when the music stops being heard.
    if (samples && !loopStream && cursor >= frameCount && !endReported) {
        endReported = true;
        if (endHandler) endHandler(endUser);
    }
    if (anchored) handedSinceHold += anchorSpan;
    anchorSpan = frames;
    anchorTicks = platformTicksMicroseconds();
    anchored = true;
    int written = speed == 1.0 && loopEnd == 0 ? copyFrames(out, frames) : resampleFrames(out, frames);
    std::memset(out + 2 * written, 0, static_cast<size_t>(frames - written) * 4);
    float gain = outputGain.load(std::memory_order_relaxed);
    if (gain != 1.0f) {
        for (int i = 0; i < 2 * written; ++i)
            out[i] = static_cast<std::int16_t>(std::lround(static_cast<float>(out[i]) * gain));
    }
}

void setAudioGain(float gain) { outputGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_relaxed); }
float audioGain() { return outputGain.load(std::memory_order_relaxed); }

static void deviceCallback(void*, Uint8* stream, int bytes) {
    mixAudioFrames(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

// ---- output device -----------------------------------------------------------------
// Opens the default device of the audio driver that is up, paused.
static bool openDefaultDevice() {
    SDL_AudioSpec want{};
    want.freq = audioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = audioDeviceFrames;
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) return false;
    // While the device asks for one buffer it still plays the one before:
    // what is handed over now is heard one buffer later. SDL 2 reports no
    // further latency of the backend.
    deviceHeldFrames = have.samples;
    return true;
}

static bool openDevice(const char* driver) {
    if (SDL_AudioInit(driver) != 0) return false;
    if (openDefaultDevice()) return true;
    SDL_AudioQuit();
    return false;
}

// Runs `open` with stderr silenced: ALSA prints a page of configuration
// errors when there is no sound card, and the callers say what matters in
// one line.
static bool openQuietly(bool (*open)()) {
    std::fflush(stderr);
    int savedStderr = dup(STDERR_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY);
    if (savedStderr >= 0 && devNull >= 0) dup2(devNull, STDERR_FILENO);
    bool opened = open();
    if (savedStderr >= 0 && devNull >= 0) dup2(savedStderr, STDERR_FILENO);
    if (devNull >= 0) close(devNull);
    if (savedStderr >= 0) close(savedStderr);
    return opened;
}

static bool openSystemDevice() {
    return openQuietly([] { return openDevice(nullptr); });
}

int openAudioOutput() {
    if (device) return 0;
    paused = true;
    if (openSystemDevice()) return 0;
    char why[256];
    std::snprintf(why, sizeof why, "%s", SDL_GetError());
    if (!openDevice("dummy")) return 3;
    silentOutput = true;
    if (!audioQuiet) std::fprintf(stderr, "qiv: no audio device (%s); the show plays without sound\n", why);
    std::fflush(stderr);
    return 0;
}

bool audioOutputSilent() { return silentOutput; }

void closeAudioOutput() {
    if (device) {
        SDL_CloseAudioDevice(device);  // joins the audio thread
        device = 0;
        SDL_AudioQuit();
    }
    silentOutput = false;
    outputLost = false;
    closeAudioStream();
}

// Makes the cursor the hold point: the position reads it until the device
// has played past it. Called under the lock.
static void holdAtCursor() {
    holdTicks = platformTicksMicroseconds();
    holdFrame = cursor;
    handedSinceHold = 0;
    anchored = false;
}

static std::int64_t positionLocked();

void setAudioPaused(bool pause) {
    lockPlayer();
    if (outputLost) cursor = positionLocked();  // no device moves it: it is where the clock is
    paused = pause;
    holdAtCursor();
    unlockPlayer();
    if (device) SDL_PauseAudioDevice(device, pause ? 1 : 0);
}

void setAudioEndHandler(void (*handler)(void* user), void* user) {
    lockPlayer();
    endHandler = handler;
    endUser = user;
    unlockPlayer();
}

// ---- decoding --------------------------------------------------------------------
static bool failLoad(char* reason, int reasonSize, const char* text) {
    std::snprintf(reason, static_cast<size_t>(reasonSize), "%s", text);
    return false;
}

// Grows the sample buffer to hold at least `frames` frames.
static bool reserveFrames(std::int16_t** buffer, std::int64_t* capacity, std::int64_t frames) {
    if (frames <= *capacity) return true;
    std::int64_t grown = std::max(frames, *capacity + *capacity / 2 + audioRate);
    void* p = std::realloc(*buffer, static_cast<size_t>(grown) * 4);
    if (!p) return false;
    *buffer = static_cast<std::int16_t*>(p);
    *capacity = grown;
    return true;
}

// Decodes every frame of the mp3 into *out (44.1 kHz stereo). The whole file
// is fed at once, so a frame left incomplete at the end means the file was cut
// short; a stream whose header states its length must deliver all of it.
static bool decodeMp3(const unsigned char* bytes, int size, std::int16_t** out, std::int64_t* frames, char* reason,
                      int reasonSize) {
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return failLoad(reason, reasonSize, mpg123_plain_strerror(err));
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, audioRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_open_feed(mh) == MPG123_OK && mpg123_feed(mh, bytes, static_cast<size_t>(size)) == MPG123_OK;
    if (!ok) {
        failLoad(reason, reasonSize, mpg123_strerror(mh));
        mpg123_delete(mh);
        return false;
    }
    std::int16_t* buffer = nullptr;
    std::int64_t capacity = 0;
    std::int64_t count = 0;
    int result = MPG123_OK;
    constexpr std::int64_t chunkFrames = 65536;
    while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
        if (!reserveFrames(&buffer, &capacity, count + chunkFrames)) {
            result = MPG123_OUT_OF_MEM;
            break;
        }
        size_t done = 0;
        result = mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer + 2 * count), chunkFrames * 4, &done);
        count += static_cast<std::int64_t>(done / 4);
    }
    long leftover = 0;
    double unused = 0.0;
    mpg123_getstate(mh, MPG123_BUFFERFILL, &leftover, &unused);
    std::int64_t stated = mpg123_length(mh);
    if (result == MPG123_OUT_OF_MEM)
        ok = failLoad(reason, reasonSize, "out of memory");
    else if (result != MPG123_NEED_MORE && result != MPG123_DONE)
        ok = failLoad(reason, reasonSize, mpg123_strerror(mh));
    else if (count == 0)
        ok = failLoad(reason, reasonSize, "no mp3 audio found");
    else if (leftover > 0 || (stated > 0 && count < stated))
        ok = failLoad(reason, reasonSize, "the stream is truncated");
    mpg123_delete(mh);
    if (!ok) {
        std::free(buffer);
        return false;
    }
    *out = buffer;
    *frames = count;
    return true;
}

bool loadAudioStream(const unsigned char* bytes, int size, bool loop, char* reason, int reasonSize) {
    closeAudioStream();
    if (!bytes || size <= 0) return failLoad(reason, reasonSize, "the file is empty");
    std::int16_t* decoded = nullptr;
    std::int64_t frames = 0;
    if (!decodeMp3(bytes, size, &decoded, &frames, reason, reasonSize)) return false;
    if (!fftConfig) {
        fftConfig = kiss_fftr_alloc(spectrumSize, 0, nullptr, nullptr);
        for (int i = 0; i < spectrumSize; i++)
            hannWindow[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / spectrumSize));
    }
    lockPlayer();
    samples = decoded;
    frameCount = frames;
    loopStream = loop;
    loopStart = loopEnd = 0;
    cursor = 0;
    holdAtCursor();
    endReported = false;
    unlockPlayer();
    return true;
}

bool measureAudioStream(const unsigned char* bytes, int size, std::int64_t* frames) {
    if (!bytes || size <= 0) return false;
    std::int16_t* decoded = nullptr;
    char reason[256];
    if (!decodeMp3(bytes, size, &decoded, frames, reason, sizeof reason)) return false;
    std::free(decoded);
    return true;
}

void closeAudioStream() {
    if (device) setAudioPaused(true);
    lockPlayer();
    std::int16_t* old = samples;
    samples = nullptr;
    frameCount = 0;
    cursor = 0;
    holdAtCursor();
    endReported = false;
    unlockPlayer();
    std::free(old);
    if (fftConfig) {
        kiss_fftr_free(fftConfig);
        fftConfig = nullptr;
    }
}

// ---- position and seeking -------------------------------------------------------
// The frame being heard: the frames handed over since the hold point, plus
// the time since the last buffer was handed over (at most that buffer), less
// what the device still held then; never before the hold point. A paused
// device plays nothing: the position is the cursor.
static std::int64_t atSpeed(std::int64_t outputFrames) {
    if (speed == 1.0) return outputFrames;
    return static_cast<std::int64_t>(std::floor(static_cast<double>(outputFrames) * speed));
}

static std::int64_t positionLocked() {
    if (!samples) return 0;
    std::int64_t p = paused ? cursor : holdFrame;
    if (outputLost && !paused) {
        // No device: wall time from the hold point, as the silent output plays.
        p += atSpeed(static_cast<std::int64_t>((platformTicksMicroseconds() - holdTicks) * audioRate / 1000000u));
    } else if (anchored && !paused) {
        std::uint64_t elapsed = platformTicksMicroseconds() - anchorTicks;
        std::int64_t ahead = static_cast<std::int64_t>(elapsed * audioRate / 1000000u);
        p += atSpeed(std::max<std::int64_t>(0, handedSinceHold + std::min(ahead, anchorSpan) - deviceHeldFrames));
    }
    // Through the A-B loop as the device callback goes through it: from a
    // hold point inside it, the frames past its end come round from its start.
    if (loopEnd > 0 && !paused && holdFrame < loopEnd && p >= loopEnd)
        p = loopStart + (p - loopEnd) % (loopEnd - loopStart);
    if (loopStream) return frameCount > 0 ? p % frameCount : 0;
    return std::min(p, frameCount);
}

std::int64_t audioPositionFrames() {
    lockPlayer();
    std::int64_t p = positionLocked();
    // Without a device nothing asks for the frames after the last: the end
    // is reported when the clock reaches it.
    bool ended = outputLost && samples && !loopStream && !paused && p >= frameCount && !endReported;
    if (ended) endReported = true;
    unlockPlayer();
    if (ended && endHandler) endHandler(endUser);
    return p;
}

int audioPositionMilliseconds() { return static_cast<int>(audioPositionFrames() * 1000 / audioRate); }

std::int64_t audioFrameAtMilliseconds(int ms) { return ms <= 0 ? 0 : (static_cast<std::int64_t>(ms) * 441 + 9) / 10; }

void seekAudioMilliseconds(int ms) {
    // The first frame at or after ms, so that reading the position back
    // gives ms again.
    std::int64_t frame = audioFrameAtMilliseconds(ms);
    lockPlayer();
    if (frame >= frameCount) frame = loopStream && frameCount > 0 ? frame % frameCount : frameCount;
    cursor = frame;
    cursorFraction = 0.0;
    holdAtCursor();
    if (frame < frameCount) endReported = false;
    unlockPlayer();
}

// ---- speed and the A-B loop --------------------------------------------------------
// The cursor back at the frame being heard, made the hold point: the
// position then counts on from there at the new speed or through the new
// loop (the device's buffer, a few tens of ms, is played again).
static void holdAtHeardFrame() {
    cursor = positionLocked();
    cursorFraction = 0.0;
    holdAtCursor();
}

void setAudioSpeed(double newSpeed) {
    lockPlayer();
    holdAtHeardFrame();
    speed = std::clamp(newSpeed, minAudioSpeed, maxAudioSpeed);
    unlockPlayer();
}

double audioSpeed() { return speed; }

void setAudioLoop(std::int64_t start, std::int64_t end) {
    lockPlayer();
    holdAtHeardFrame();
    start = std::clamp<std::int64_t>(start, 0, frameCount);
    end = std::clamp<std::int64_t>(end, 0, frameCount);
    if (end > start) {
        loopStart = start;
        loopEnd = end;
        if (cursor < start || cursor >= end) {  // a loop set around elsewhere starts at its start
            cursor = start;
            holdAtCursor();
        }
    } else {
        loopStart = loopEnd = 0;
    }
    unlockPlayer();
}

// ---- spectrum -------------------------------------------------------------------
void readAudioSpectrum(float spectrum[spectrumBins]) {
    lockPlayer();
    std::int64_t end = positionLocked();
    unlockPlayer();
    readAudioSpectrumAt(end, spectrum);
}

void readAudioSpectrumAt(std::int64_t end, float spectrum[spectrumBins]) {
    // The decoded stream does not change while it is loaded, so reading it
    // needs no lock.
    bool silent = !samples || (!loopStream && end >= frameCount) || end > frameCount;
    if (silent || !fftConfig) {
        std::fill(spectrum, spectrum + spectrumBins, 0.0f);
        return;
    }
    float windowed[spectrumSize];
    std::int64_t first = end - spectrumSize;
    for (int i = 0; i < spectrumSize; i++) {
        std::int64_t f = first + i;
        float mono = 0.0f;
        if (f >= 0) mono = (static_cast<float>(samples[2 * f]) + static_cast<float>(samples[2 * f + 1])) * (0.5f / 32768.0f);
        windowed[i] = mono * hannWindow[i];
    }
    kiss_fft_cpx bins[spectrumSize / 2 + 1];
    kiss_fftr(fftConfig, windowed, bins);
    // The periodic Hann window sums to spectrumSize / 2: a sine of amplitude A
    // on a bin centre gives A * spectrumSize / 4 there before scaling.
    constexpr float scale = 4.0f / spectrumSize;
    for (int i = 0; i < spectrumBins; i++)
        spectrum[i] = std::sqrt(bins[i].r * bins[i].r + bins[i].i * bins[i].i) * scale;
}

// ---- for tests ------------------------------------------------------------------------
const std::int16_t* audioStreamSamples() { return samples; }
std::int64_t audioStreamFrames() { return frameCount; }

std::int64_t audioDeviceHeldFrames() { return deviceHeldFrames; }

std::int64_t audioCursorFrames() {
    lockPlayer();
    std::int64_t c = cursor;
    unlockPlayer();
    return c;
}

// ---- the device going away and coming back ------------------------------------------
void handleAudioDeviceRemoved(std::uint32_t which) {
    if (!device || which != device || silentOutput) return;
    lockPlayer();
    std::int64_t heard = positionLocked();
    std::uint64_t heardTicks = platformTicksMicroseconds();
    unlockPlayer();
    SDL_CloseAudioDevice(device);  // joins the audio thread: nothing else moves the cursor now
    device = 0;
    cursor = heard;
    holdAtCursor();
    holdTicks = heardTicks;  // the clock runs on from the moment it was heard
    outputLost = true;
    if (!audioQuiet) std::fprintf(stderr, "qiv: the audio device went away; the show goes on without sound\n");
    std::fflush(stderr);
}

void handleAudioDeviceAdded() {
    if (!outputLost || device) return;
    std::int64_t at = positionLocked();
    std::uint64_t atTicks = platformTicksMicroseconds();
    if (!openQuietly(openDefaultDevice)) return;  // opened paused: its callback does not run yet
    lockPlayer();
    cursor = at;
    holdAtCursor();
    holdTicks = atTicks;
    outputLost = false;
    unlockPlayer();
    if (!paused) SDL_PauseAudioDevice(device, 0);
    if (!audioQuiet) std::fprintf(stderr, "qiv: an audio device is back; the sound resumes\n");
    std::fflush(stderr);
}

bool audioOutputLost() { return outputLost; }
std::uint32_t audioOutputDevice() { return device; }
