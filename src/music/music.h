#pragma once
// Soundtrack playback and the show clock in pattern time (1.0 = one pattern
// = 16 beats). The stream position is the show's only clock.

extern float bpm;         // tempo given to startMusic
extern float frozenTime;  // 0: not frozen; otherwise the frozen moment in patterns (main thread only)

void startMusic(const char* path, float tempo, int loop);
float showClock();
void seekPattern(float patterns);
void seekMilliseconds(int ms);
void stopMusic();
const char* soundErrorText(int code);

// Conversions between stream milliseconds and pattern time at `bpm`.
float patternsFromMilliseconds(int ms);
int millisecondsFromPatterns(float patterns);
