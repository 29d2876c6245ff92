#pragma once
// The soundtrack as a score: notes per instrument on a beat grid, plus level
// and brightness curves. Beat 0 is the first sample of the stream; a show
// time t (in patterns) sounds at stream beat (t + 0.25) x 16.
#include <cstddef>
#include <vector>

enum Instrument {
  IN_KICK, IN_BOOM, IN_BASS,               // low end: kick and bass stem
  IN_LEAD,                                  // lead stem
  IN_SNARE, IN_CLAP, IN_HAT, IN_OPEN_HAT,   // percussion stem
  IN_SHAKER, IN_CRASH, IN_TOM,
  IN_PAD, IN_PLUCK, IN_STAB, IN_RISER,      // harmony and effects
  instrumentCount
};

// The three analysed stems (one envelope table each) and the rest.
enum Stem { STEM_LOW, STEM_LEAD, STEM_PERCUSSION, STEM_OTHER };

struct Note {
  double beat = 0;     // start, in stream beats
  double length = 0;   // in beats
  double key = 60;     // MIDI key; drums mostly ignore it
  float velocity = 1;  // level 0..1
  float tone = 0.5f;   // brightness or decay 0..1, meaning per instrument
  bool slide = false;  // mono synths: glide into the next note without a new attack
};

// Piecewise linear curve over beats; empty means "use the fallback".
struct Ramp {
  std::vector<double> beats;
  std::vector<double> values;
};

struct Score {
  std::vector<Note> notes[instrumentCount];
  Ramp level[instrumentCount];  // track level over time, fallback 1
  Ramp tone[instrumentCount];   // track brightness over time, fallback 0.5
  Ramp masterLevel;             // the whole song, fallback 1
};

constexpr size_t songFrames = 10830960;  // 245.6 s at 44.1 kHz

inline double streamBeat(double showTime) { return (showTime + 0.25) * 16.0; }

double rampValue(const Ramp& ramp, double beat, double fallback);
void addRampPoint(Ramp& ramp, double beat, double value);

// Builds the whole arrangement.
Score composeSoundtrack();
