#pragma once
// Writers that put the arrangement into a Score in musical terms: chords
// per bar, drum patterns as step strings, bass patterns on chord roots and
// melodies in note names. All times here are show times in patterns; one
// bar is 0.25, one beat 0.0625.
#include "score.h"

struct Chord {
  double root;     // bass key
  double keys[3];  // pad voicing
};
using Progression = Chord[4];  // one chord per bar; bar k of the show plays chord k mod 4

// 16 steps per bar, one character per step: 'X' accent, 'x' normal, 'o' soft,
// '-' ghost, '.' rest. A null string plays nothing.
struct DrumPattern {
  const char* kick;
  const char* snare;
  const char* clap;
  const char* hat;
  const char* openHat;
  const char* shaker;
  double swing;  // where the second 16th of each pair falls: 0.5 straight, 0.62 shuffled
};

void beginScore(Score& score);

void addNote(Instrument instrument, double beat, double length, double key, float velocity,
             float tone = 0.5f, bool slide = false);
void setLevel(Instrument instrument, double at, double level);
void setTone(Instrument instrument, double at, double tone);
void setMasterLevel(double at, double level);

void playDrums(const DrumPattern& pattern, double from, double to, float velocity);
void playPads(const Progression& chords, double from, double to, float velocity);
// Bass steps: 'r' root, 'o' octave up, 'f' fifth, 's' minor seventh, capitals
// accented; '=' holds the note a step longer, '~' holds and glides into the
// next note, '.' rests.
void playBass(const Progression& chords, double from, double to, const char* pattern,
              float velocity);
// Arpeggio steps: '0'..'2' the chord's pad keys, '3'..'5' the same an octave up.
void playArpeggio(const Progression& chords, double from, double to, const char* pattern,
                  double transpose, float velocity);
// Phrase: space-separated "A4/3" (note A4 for 3 sixteenths), "-/4" (rest),
// a trailing '~' glides into the next note, a leading '!' accents.
// Returns the show time after the phrase.
double playMelody(double from, const char* phrase, double transpose, float velocity);

void playCrash(double at, float velocity);
// A chord hit: crash, stab, kick, clap and snare; big ones add the low boom.
void playHit(const Chord& chord, double at, float velocity, bool big);
// Repeated strokes every step (in beats), velocity rising linearly.
void playRoll(Instrument instrument, double from, double to, double stepBeats,
              float velocityFrom, float velocityTo);
void playRiser(double from, double to, float velocity);
