// Soundtrack playback and the show clock: the player's position converted to
// pattern time, the seeks, the freeze of the Pause key, start and stop.
#include "music/music.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/error.h"
#include "core/file.h"
#include "core/run_state.h"
#include "music/band_energies.h"
#include "platform/audio.h"
#include "platform/platform.h"

// ---- module state -------------------------------------------------------------
float bpm = 131.0f;
float frozenTime = 0.0f;
std::atomic<bool> streamEndEndsShow{true};
int musicVolume = 100;
bool musicMuted = false;
float playbackSpeed = 1.0f;
static bool outputOpen = false;
// A pattern seek lands on the whole millisecond at or below the pattern;
// until the stream moves off that millisecond the clock reads the pattern
// itself, never just below it (so a held Page Down steps on every repeat).
static float seekTarget = 0.0f;
static int seekTargetMs = -1;  // -1: no pattern seek to hold

static constexpr int freezeSleepMs = 100;

static constexpr const char* soundErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};
static constexpr int soundErrorCount = sizeof soundErrorTexts / sizeof soundErrorTexts[0];
static_assert(soundErrorCount == 19);

// ---- conversions ----------------------------------------------------------------
float patternsFromMilliseconds(int ms) { return static_cast<float>(ms / 60000.0 * bpm * 0.0625); }

int millisecondsFromPatterns(float patterns) {
    double ms = 16.0 * patterns / bpm * 60000.0;
    // Out-of-range values would make the conversion to int undefined.
    if (std::isnan(ms)) return 0;
    if (ms >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (ms <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(ms);
}

// ---- stream notifications -------------------------------------------------------
int streamCallback(void*, void* data, int, void*) {
    if (!data && streamEndEndsShow.load()) quitRequests += 1;
    return 1;
}

static void onStreamEnd(void*) { streamCallback(nullptr, nullptr, 0, nullptr); }

// ---- start and stop ---------------------------------------------------------------
void startMusic(const char* path, float tempo, int loop) {
    if (outputOpen) stopMusic();
    seekTargetMs = -1;
    clearBandEnergies();
    bpm = tempo;
    int code = openAudioOutput();
    if (code != 0) {
        fatalError(soundErrorText(code));
        return;
    }
    outputOpen = true;

    // The whole file is decoded here, so its bytes are not needed afterwards.
    int size = 0;
    unsigned char* bytes = readWholeFile(path, &size);
    if (!bytes) return;
    char reason[256];
    bool loaded = loadAudioStream(bytes, size, loop != 0, reason, sizeof reason);
    std::free(bytes);
    if (!loaded) {
        fatalErrorf("error decoding file: %s (%s)", path, reason);
        return;
    }
    setAudioEndHandler(onStreamEnd, nullptr);
    setAudioPaused(false);
    analyseSpectrum();
}

void stopMusic() {
    seekTargetMs = -1;
    closeAudioOutput();
    outputOpen = false;
}

double streamLengthMilliseconds() { return audioStreamFrames() * 1000.0 / audioRate; }

double soundtrackLengthMilliseconds(const char* path) {
    std::FILE* f = findDataFile(path);
    if (!f) return 0.0;
    std::fclose(f);
    int size = 0;
    unsigned char* bytes = readWholeFile(path, &size);
    std::int64_t frames = 0;
    bool measured = measureAudioStream(bytes, size, &frames);
    std::free(bytes);
    return measured ? frames * 1000.0 / audioRate : 0.0;
}

const char* soundErrorText(int code) {
    if (code < 0 || code >= soundErrorCount) return "Unknown error";
    return soundErrorTexts[code];
}

// ---- volume ---------------------------------------------------------------------
static void applyVolume() { setAudioGain(musicMuted ? 0.0f : static_cast<float>(musicVolume) / 100.0f); }

void changeMusicVolume(int steps) {
    musicVolume = std::clamp(musicVolume + steps * volumeStep, 0, 100);
    applyVolume();
}

void toggleMusicMute() {
    musicMuted = !musicMuted;
    applyVolume();
}

// ---- speed and the loop ----------------------------------------------------------------
void setPlaybackSpeed(float speed) {
    playbackSpeed = static_cast<float>(std::clamp(static_cast<double>(speed), minAudioSpeed, maxAudioSpeed));
    setAudioSpeed(playbackSpeed);
}

// The loop's ends at the nearest millisecond (a pattern time read from a
// millisecond converts back to it, not to the one below).
static std::int64_t streamFrameOf(float patterns) {
    double ms = std::round(16.0 * static_cast<double>(patterns) / bpm * 60000.0);
    return audioFrameAtMilliseconds(static_cast<int>(std::clamp(ms, 0.0, 1e9)));
}

void setClockLoop(float a, float b) {
    seekTargetMs = -1;
    if (b <= a)
        setAudioLoop(0, 0);
    else
        setAudioLoop(streamFrameOf(a), streamFrameOf(b));
}

// ---- the clock and the seeks --------------------------------------------------------
float showClock() {
    if (frozenTime == 0.0f) {
        int ms = audioPositionMilliseconds();
        if (seekTargetMs >= 0 && ms == seekTargetMs) return seekTarget;
        seekTargetMs = -1;
        return patternsFromMilliseconds(ms);
    }
    // Frozen: hold the stream at the frozen moment (it keeps playing, so the
    // sound repeats the next 100-odd ms) and keep the frame rate low.
    sleepMilliseconds(freezeSleepMs);
    seekMilliseconds(millisecondsFromPatterns(frozenTime));
    return frozenTime;
}

void seekPattern(float patterns) {
    int ms = millisecondsFromPatterns(patterns);
    seekMilliseconds(ms);
    seekTarget = patterns;
    seekTargetMs = ms;
}

void seekMilliseconds(int ms) {
    seekTargetMs = -1;
    seekAudioMilliseconds(ms);
}
