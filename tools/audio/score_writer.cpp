/*
 * Turns chords, step strings and phrases into notes and curve points of one current score.
 * beginScore must come first, since the writers share the pointer it sets. Most writers take show
 * times and convert them with streamBeat; the bar-based ones walk whole bars through forEachBar
 * and trim to the requested range themselves. Notes are appended in call order, not sorted by
 * beat. A malformed pattern or melody token ends the program with a message.
 */
#include "score_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Not owned: the score must outlive the writer calls.
Score* currentScore = nullptr;  // the score the writers add to

constexpr double beatsPerBar = 4.0;
constexpr double beatsPerStep = 0.25;

// Bars are numbered from show time 0; bar k starts at show time k / 4.
long barIndex(double showTime) { return long(std::floor(showTime * 4.0 + 1e-9)); }
// Bars before show time 0 are negative, and so is their remainder in C++; adding 4 fixes that, so
// bar -1 plays chord 3.
const Chord& chordOfBar(const Progression& chords, long bar) { return chords[((bar % 4) + 4) % 4]; }

// Beat of a 16th step, with swing pushing the second 16th of each pair late.
double stepBeat(double barStart, int step, double swing) {
  // With swing 0.62, step 3 falls at 0.5 + 0.31 = 0.81 beats instead of 0.75.
  return barStart + (step / 2) * 0.5 + (step % 2 ? swing * 0.5 : 0.0);
}

float stepVelocity(char c) {
  switch (c) {
    case 'X': return 1.0f;
    case 'x': return 0.78f;
    case 'o': return 0.52f;
    case '-': return 0.3f;
    default: return 0.0f;
  }
}

// Step strings describe one bar: exactly 16 characters.
void checkSteps(const char* steps) {
  if (std::strlen(steps) != 16) {
    std::fprintf(stderr, "step pattern \"%s\" is not 16 steps long\n", steps);
    std::exit(1);
  }
}

// Starts with the bar that contains from, so the first bar may begin earlier than asked. From
// 4.3125 the first bar is 17, which starts at 4.25.
template <typename StepFunction>
void forEachBar(double from, double to, StepFunction onBar) {
  for (long bar = barIndex(from); bar * 0.25 < to - 1e-9; ++bar) onBar(bar, streamBeat(bar * 0.25));
}

void playSteps(Instrument instrument, const char* steps, double from, double to, double swing,
               float velocity) {
  // Must precede checkSteps, which reads the string.
  if (!steps) return;
  checkSteps(steps);
  const double fromBeat = streamBeat(from), toBeat = streamBeat(to);
  forEachBar(from, to, [&](long, double barStart) {
    for (int step = 0; step < 16; ++step) {
      const float v = stepVelocity(steps[step]);
      const double beat = stepBeat(barStart, step, swing);
      // The start is included and the end is not, so adjoining sections neither double nor lose
      // the note on their border. The small tolerance absorbs rounding.
      if (v > 0.0f && beat >= fromBeat - 1e-9 && beat < toBeat - 1e-9)
        addNote(instrument, beat, beatsPerStep, 60, v * velocity);
    }
  });
}

// Expects a capital A to G, an optional '#' or 'b', then the octave, and leaves end just after it.
// C4 gives 0 + 12 * 5 = 60, and Bb3 gives 11 - 1 + 48 = 58.
int parseKey(const char* text, const char** end) {
  static constexpr int letterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  int key = letterSemitones[text[0] - 'A'];
  ++text;
  if (*text == '#') ++key, ++text;
  else if (*text == 'b') --key, ++text;
  const int octave = int(std::strtol(text, const_cast<char**>(end), 10));
  return key + 12 * (octave + 1);
}
}  // namespace

double rampValue(const Ramp& ramp, double beat, double fallback) {
  if (ramp.beats.empty()) return fallback;
  // Finds the first point after the beat. Of several points at one beat the last counts, so a step
  // takes effect right on its beat.
  const auto upper = std::upper_bound(ramp.beats.begin(), ramp.beats.end(), beat);
  if (upper == ramp.beats.begin()) return ramp.values.front();
  if (upper == ramp.beats.end()) return ramp.values.back();
  const size_t i = size_t(upper - ramp.beats.begin());
  // The two points differ in beat, since one is after the requested beat and the other is not.
  // Points (0, 0) and (4, 1) give 0.25 at beat 1.
  const double x = (beat - ramp.beats[i - 1]) / (ramp.beats[i] - ramp.beats[i - 1]);
  return ramp.values[i - 1] + x * (ramp.values[i] - ramp.values[i - 1]);
}

void addRampPoint(Ramp& ramp, double beat, double value) {
  // After any point at the same beat, so two points make a step.
  const auto at = std::upper_bound(ramp.beats.begin(), ramp.beats.end(), beat);
  // Computed before the insert, which invalidates the iterator.
  const size_t i = size_t(at - ramp.beats.begin());
  ramp.beats.insert(at, beat);
  ramp.values.insert(ramp.values.begin() + long(i), value);
}

void beginScore(Score& score) { currentScore = &score; }

// Takes the start in stream beats, unlike the writers below, which take show times.
void addNote(Instrument instrument, double beat, double length, double key, float velocity,
             float tone, bool slide) {
  currentScore->notes[instrument].push_back(Note{beat, length, key, velocity, tone, slide});
}

void setLevel(Instrument instrument, double at, double level) {
  addRampPoint(currentScore->level[instrument], streamBeat(at), level);
}
void setTone(Instrument instrument, double at, double tone) {
  addRampPoint(currentScore->tone[instrument], streamBeat(at), tone);
}
void setMasterLevel(double at, double level) { addRampPoint(currentScore->masterLevel, streamBeat(at), level); }

void playDrums(const DrumPattern& p, double from, double to, float velocity) {
  playSteps(IN_KICK, p.kick, from, to, 0.5, velocity);  // the kick stays straight
  playSteps(IN_SNARE, p.snare, from, to, p.swing, velocity);
  playSteps(IN_CLAP, p.clap, from, to, p.swing, velocity);
  playSteps(IN_HAT, p.hat, from, to, p.swing, velocity);
  playSteps(IN_OPEN_HAT, p.openHat, from, to, p.swing, velocity);
  playSteps(IN_SHAKER, p.shaker, from, to, p.swing, velocity);
}

void playPads(const Progression& chords, double from, double to, float velocity) {
  const double fromBeat = streamBeat(from), toBeat = streamBeat(to);
  forEachBar(from, to, [&](long bar, double barStart) {
    const Chord& chord = chordOfBar(chords, bar);
    // Chords are cut to the range at both ends. From 4.3125, the bar at beat 72 starts sounding at
    // 73 and lasts 3 beats.
    const double start = std::max(barStart, fromBeat);
    const double end = std::min(barStart + beatsPerBar, toBeat);
    for (double key : chord.keys) addNote(IN_PAD, start, end - start, key, velocity);
    addNote(IN_PAD, start, end - start, chord.root + 12.0, 0.8f * velocity);
  });
}

void playBass(const Progression& chords, double from, double to, const char* pattern, float velocity) {
  checkSteps(pattern);
  const double fromBeat = streamBeat(from), toBeat = streamBeat(to);
  forEachBar(from, to, [&](long bar, double barStart) {
    const Chord& chord = chordOfBar(chords, bar);
    for (int step = 0; step < 16; ++step) {
      const char c = pattern[step];
      // Hold signs and rests start nothing; holds were already counted by the note before them.
      if (!std::strchr("rofsROFS", c)) continue;
      const double interval = std::strchr("oO", c) ? 12.0 : std::strchr("fF", c) ? 7.0 : std::strchr("sS", c) ? 10.0 : 0.0;
      int held = 1;
      bool slide = false;
      // Looks ahead only to the end of the bar, so a note cannot be held across a bar line. The
      // last hold sign decides the slide: "r=~" lasts three steps and glides.
      while (step + held < 16 && (pattern[step + held] == '=' || pattern[step + held] == '~')) {
        slide = pattern[step + held] == '~';
        ++held;
      }
      const double beat = barStart + step * beatsPerStep;
      if (beat >= toBeat - 1e-9) break;
      // A note that starts before the range is dropped whole, even if its hold reaches into it.
      if (beat < fromBeat - 1e-9) continue;
      // A slide keeps its full length so that it meets the next note, which the mono synth needs
      // for a glide. Other notes stop 0.05 beat early, leaving a gap for a new attack.
      const double length = slide ? held * beatsPerStep : held * beatsPerStep - 0.05;
      const float accent = (c >= 'A' && c <= 'Z') ? 1.0f : 0.8f;
      addNote(IN_BASS, beat, std::min(length, toBeat - beat), chord.root + interval, accent * velocity, 0.5f,
              slide);
    }
  });
}

void playArpeggio(const Progression& chords, double from, double to, const char* pattern,
                  double transpose, float velocity) {
  checkSteps(pattern);
  const double fromBeat = streamBeat(from), toBeat = streamBeat(to);
  forEachBar(from, to, [&](long bar, double barStart) {
    const Chord& chord = chordOfBar(chords, bar);
    for (int step = 0; step < 16; ++step) {
      const char c = pattern[step];
      if (c < '0' || c > '5') continue;
      const int index = c - '0';
      // Digit 4 is index 1 of the chord, one octave up.
      const double key = chord.keys[index % 3] + 12.0 * (index / 3) + transpose;
      const double beat = barStart + step * beatsPerStep;
      if (beat < fromBeat - 1e-9 || beat >= toBeat - 1e-9) continue;
      addNote(IN_PLUCK, beat, 0.2, key, (step % 4 == 0 ? 1.0f : 0.8f) * velocity);
    }
  });
}

double playMelody(double from, const char* phrase, double transpose, float velocity) {
  double beat = streamBeat(from);
  const char* p = phrase;
  while (*p) {
    while (*p == ' ' || *p == '|') ++p;
    if (!*p) break;
    const bool accent = *p == '!';
    if (accent) ++p;
    const bool rest = *p == '-';
    // For a rest, the '/' is expected right after the dash; parseKey moves this on for a note.
    const char* end = p + 1;
    const int key = rest ? 0 : parseKey(p, &end);
    if (*end != '/') {
      std::fprintf(stderr, "bad melody token at \"%s\"\n", p);
      std::exit(1);
    }
    const double steps = std::strtod(end + 1, const_cast<char**>(&end));
    const bool slide = *end == '~';
    if (slide) ++end;
    const double length = steps * beatsPerStep;
    if (!rest) {
      // Like the bass, a note that does not slide ends a little early, while the beat below still
      // advances by the full length.
      addNote(IN_LEAD, beat, slide ? length : length - 0.06, key + transpose,
              (accent ? 1.0f : 0.82f) * velocity, 0.5f, slide);
    }
    beat += length;
    p = end;
  }
  // The inverse of streamBeat, so phrases can be chained. A phrase of 64 sixteenths from show time
  // 1 returns 2.
  return beat / 16.0 - 0.25;
}

void playCrash(double at, float velocity) { addNote(IN_CRASH, streamBeat(at), 4.0, 60, velocity, 0.7f); }

// Adds its kick, clap and snare on top of whatever a drum pattern plays at that beat.
void playHit(const Chord& chord, double at, float velocity, bool big) {
  const double beat = streamBeat(at);
  playCrash(at, velocity);
  for (double key : chord.keys) addNote(IN_STAB, beat, 0.5, key, velocity, 0.8f);
  addNote(IN_STAB, beat, 0.5, chord.root + 12.0, velocity, 0.8f);
  addNote(IN_KICK, beat, 0.25, 60, velocity, 0.8f);
  addNote(IN_CLAP, beat, 0.25, 60, 0.8f * velocity, 0.9f);
  addNote(IN_SNARE, beat, 0.25, 60, velocity, 1.0f);
  if (big) addNote(IN_BOOM, beat, 4.0, 60, velocity);
}

void playRoll(Instrument instrument, double from, double to, double stepBeats, float velocityFrom,
              float velocityTo) {
  const double fromBeat = streamBeat(from), toBeat = streamBeat(to);
  for (double beat = fromBeat; beat < toBeat - 1e-9; beat += stepBeats) {
    // Reaches 1 only at the end of the range, where no stroke falls. Four strokes rising from 0.2
    // to 1.0 end at 0.8.
    const double x = (beat - fromBeat) / (toBeat - fromBeat);
    addNote(instrument, beat, stepBeats, 60, float(velocityFrom + x * (velocityTo - velocityFrom)), 0.2f);
  }
}

void playRiser(double from, double to, float velocity) {
  // The note spans the whole range, so the riser ends at the given time.
  addNote(IN_RISER, streamBeat(from), streamBeat(to) - streamBeat(from), 60, velocity);
}
