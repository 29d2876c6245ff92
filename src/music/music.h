#pragma once
// Soundtrack playback and the show clock in pattern time (1.0 = one pattern
// = 16 beats). The stream position is the show's only clock.
#include <atomic>

extern float bpm;         // tempo given to startMusic
extern float frozenTime;  // 0: not frozen; otherwise the frozen moment in patterns (main thread only)

void startMusic(const char* path, float tempo, int loop);
float showClock();
void seekPattern(float patterns);
void seekMilliseconds(int ms);
void stopMusic();
// The listener's volume, 0 to 100 per cent in steps of volumeStep (100 at
// the start), and the mute switch. They change only what is heard: the
// clock and the spectrum the pictures follow stay as they are.
constexpr int volumeStep = 10;
extern int musicVolume;
extern bool musicMuted;
void changeMusicVolume(int steps);
void toggleMusicMute();

// The speed the music plays and the clock runs at, 0.25 to 4 (1 at the
// start): the music is resampled, so its pitch follows. At 1 the clock is
// the heard position as ever.
extern float playbackSpeed;
void setPlaybackSpeed(float speed);
// The A-B loop in clock patterns: the music, and with it the clock and the
// picture, comes round to `a` on reaching `b`; b <= a clears it.
void setClockLoop(float a, float b);

// Length of the loaded stream in milliseconds (0 before startMusic).
double streamLengthMilliseconds();
// Length of the soundtrack at `path` in milliseconds, decoded apart from the
// player (before anything is started); 0 when it cannot be read or decoded
// (startMusic then reports why).
double soundtrackLengthMilliseconds(const char* path);
const char* soundErrorText(int code);

// Whether the end of the stream ends the show (true unless the run's rules
// say otherwise: a capture's frame count decides where it ends, so its last
// file is the same whatever the sound device did).
extern std::atomic<bool> streamEndEndsShow;
// The stream's notification: a call with null `data` is the end of the
// stream and, with streamEndEndsShow, adds 1 to quitRequests (it runs on
// the audio thread); any other call has no effect. Returns 1.
int streamCallback(void* stream, void* data, int length, void* user);

// Conversions between stream milliseconds and pattern time at `bpm`.
float patternsFromMilliseconds(int ms);
int millisecondsFromPatterns(float patterns);
