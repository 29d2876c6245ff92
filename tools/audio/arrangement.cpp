// The song, section by section, in show time (patterns; the stream runs one
// bar ahead, so show time t sounds at stream beat (t + 0.25) x 16). The key
// is D minor; every section change lands on a picture cut and every hit on
// a picture flash.
#include <algorithm>
#include <initializer_list>

#include "score_writer.h"
#include "synth_math.h"

namespace {
// Dm Bb F C: the home progression.
constexpr Progression homeChords = {
    {38, {62, 65, 69}}, {34, {62, 65, 70}}, {41, {60, 65, 69}}, {36, {60, 64, 67}}};
// Gm Dm Bb A: the lift, ending on the dominant.
constexpr Progression liftChords = {
    {43, {62, 67, 70}}, {38, {62, 65, 69}}, {34, {62, 65, 70}}, {33, {61, 64, 69}}};
// Bb C Dm Am: the late groove.
constexpr Progression grooveChords = {
    {34, {62, 65, 70}}, {36, {60, 64, 67}}, {38, {62, 65, 69}}, {33, {60, 64, 69}}};

constexpr DrumPattern grooveFour = {
    "X...X...X...X...", nullptr, "....X.......X...",
    "x-.-x-.-x-.-x-.-", "..X...X...X...X.", nullptr, 0.56};
constexpr DrumPattern grooveFourBusy = {
    "X...X...X...X...", "......-.......-o", "....X.......X...",
    "x-.-x-.-x-.-x-.x", "..X...X...X...X.", "o-x-o-x-o-x-o-x-", 0.56};
constexpr DrumPattern grooveHalf = {
    "X.........x.....", "........X.......", "........x.......",
    "x.x.x.x.x.x.x.x.", nullptr, "..o...o...o...o.", 0.56};
constexpr DrumPattern grooveBroken = {
    "X.....x...X..x..", "....X..-....X.-.", "....x.......x...",
    "x-xox-x-x-xox-xo", "..............x.", "-.-.-.-.-.-.-.-.", 0.62};

constexpr const char* bassOffbeat = "..r=..r=..r=..o=";
constexpr const char* bassOffbeatHigh = "..o=..o=..o=.of=";
constexpr const char* bassRolling = ".rro.rro.rro.rrf";
constexpr const char* bassHeld = "r==============.";
constexpr const char* bassHalf = "r=======..r=o=..";
constexpr const char* bassFunk = "R==.r.o~r=.rf=s.";

constexpr const char* arpSparse = "0..2..1..3..2.4.";
constexpr const char* arpRolling = "0123123423451234";

constexpr const char* themeA =
    "A4/3 D5/3 C5/2 A4/4 F4/2 G4/2 | F4/3 D5/3 C5/2 Bb4/4 A4/2 G4/2 | "
    "A4/3 F5/3 E5/2 C5/6 A4/2 | G4/3 E5/3 D5/2 C5/4 -/4";
constexpr const char* themeAnswer =
    "A4/3 D5/3 C5/2 A4/4 F4/2 G4/2 | F4/3 D5/3 C5/2 Bb4/4 C5/2 D5/2 | "
    "F5/3 E5/3 C5/2 A4/4 C5/2 E5/2~ | D5/12 -/4";
constexpr const char* themeB =
    "!D5/6 Bb4/2 G4/4 A4/4~ | F5/6 E5/2 D5/8 | !D5/4 F5/4 Bb5/4 A5/4~ | E5/4 C#5/4 A4/8";
constexpr const char* themeC =
    "D5/2 F5/1 -/1 D5/2 F5/2 !G5/3 F5/1 D5/2 C5/2 | E5/2 G5/1 -/1 E5/2 G5/2 !A5/3 G5/1 E5/2 C5/2 | "
    "F5/2 A5/1 -/1 F5/2 A5/2 !C6/3 A5/1 F5/2 D5/2 | E5/3 C5/3 A4/2 E5/4 -/4";
constexpr const char* themeCHigh =
    "D5/2 F5/1 -/1 D5/2 F5/2 !G5/3 F5/1 D5/2 C5/2 | E5/2 G5/1 -/1 E5/2 G5/2 !A5/3 G5/1 E5/2 C5/2 | "
    "F5/2 A5/1 -/1 F5/2 A5/2 !C6/3 A5/1 F5/2 D5/2 | E5/3 G5/3 !A5/10";

void tomFill(double from, double to) {
  // Toms falling by thirds, one per 16th.
  constexpr double keys[4] = {57, 53, 50, 45};
  int k = 0;
  for (double beat = streamBeat(from); beat < streamBeat(to) - 1e-9; beat += 0.25, ++k)
    addNote(IN_TOM, beat, 0.25, keys[k % 4], 0.7f + 0.05f * float(k % 4));
}

void snareBuild(double from, double to) {
  // Eighths, then sixteenths, then thirty-seconds over the last eighth.
  const double length = to - from;
  playRoll(IN_SNARE, from, from + 0.5 * length, 0.5, 0.25f, 0.4f);
  playRoll(IN_SNARE, from + 0.5 * length, from + 0.75 * length, 0.25, 0.4f, 0.55f);
  playRoll(IN_SNARE, from + 0.75 * length, to, 0.125, 0.55f, 0.75f);
}

void intro() {
  // A bar of pad before the picture fades in, then a slow rise.
  playPads(homeChords, -0.25, 4.3125, 0.8f);
  setLevel(IN_PAD, -0.25, 0.0), setLevel(IN_PAD, 0.0, 0.55), setLevel(IN_PAD, 4.3, 1.0);
  setTone(IN_PAD, -0.25, 0.1), setTone(IN_PAD, 4.3125, 0.55);
  playDrums({nullptr, nullptr, nullptr, nullptr, nullptr, "x.o.x.o.x.o.x.o.", 0.56}, 0.0, 4.3125, 1.0f);
  setLevel(IN_SHAKER, 0.0, 0.25), setLevel(IN_SHAKER, 3.0, 1.0);
  // First accent: the low end arrives.
  addNote(IN_BOOM, streamBeat(0.5), 4.0, 60, 0.7f);
  addNote(IN_KICK, streamBeat(0.5), 0.25, 60, 0.75f, 0.9f);
  playCrash(0.5, 0.4f);
  playBass(homeChords, 0.5, 2.0, bassHeld, 0.6f);
  playDrums({"X...............", nullptr, nullptr, "..x...x...x...x.", nullptr, nullptr, 0.56}, 1.0, 2.0, 0.65f);
  playDrums({"X.......X.......", nullptr, nullptr, "-.x.-.x.-.x.-.x.", nullptr, nullptr, 0.56}, 2.0, 3.0, 0.75f);
  playBass(homeChords, 2.0, 3.0, bassHalf, 0.7f);
  playDrums({"X...X...X...X...", nullptr, "....o.......o...", "x-.-x-.-x-.-x-.-", "..o...o...o...o.", nullptr,
             0.56}, 3.0, 4.25, 0.85f);
  playBass(homeChords, 3.0, 4.3125, bassOffbeat, 0.75f);
  setTone(IN_BASS, 0.5, 0.05), setTone(IN_BASS, 4.3, 0.35);
  // The lead comes in filtered and opens up towards the accent.
  playMelody(3.375, "F4/4 G4/4 | A4/12 C5/4 | E5/8 D5/4 C5/4 | D5/16", 0.0, 0.8f);
  setTone(IN_LEAD, 3.375, 0.05), setTone(IN_LEAD, 4.3, 0.45);
  snareBuild(4.0, 4.3125);
  playRiser(3.75, 4.3125, 0.9f);
  // Second accent, a beat of held breath, then the drop on the last beat of the bar.
  playHit(homeChords[1], 4.3125, 1.0f, false);
  playHit(homeChords[1], 4.4375, 1.0f, true);
}

void firstGroove() {
  playMelody(4.4375, "A4/2 C5/2 | F5/6 E5/2 C5/4 A4/4 | G4/6 A4/2 C5/4 E5/4", 0.0, 0.9f);
  setTone(IN_LEAD, 4.4375, 0.55);
  playPads(homeChords, 4.4375, 7.0, 0.75f);
  setTone(IN_PAD, 4.4375, 0.5), setTone(IN_PAD, 6.5, 0.5), setTone(IN_PAD, 7.0, 0.75);
  playDrums(grooveFour, 4.5, 6.0, 1.0f);
  playDrums(grooveFourBusy, 6.0, 6.875, 1.0f);
  playBass(homeChords, 4.4375, 6.875, bassOffbeat, 0.9f);
  setTone(IN_BASS, 4.4375, 0.45);
  playCrash(5.0, 0.8f);
  playMelody(5.0, themeA, 0.0, 0.9f);
  playCrash(6.0, 0.8f);
  playMelody(6.0, themeAnswer, 0.0, 0.95f);
  playArpeggio(homeChords, 6.0, 7.0, arpSparse, 12.0, 0.7f);
  // Build into the lattice: roll and riser, the kick drops out for the last half bar.
  snareBuild(6.5, 7.0);
  playRiser(6.5, 7.0, 1.0f);
}

void lattice() {
  // A breakdown over the lift chords, building back to a full groove at 9.
  playCrash(7.0, 0.7f);
  addNote(IN_BOOM, streamBeat(7.0), 4.0, 60, 0.8f);
  playPads(liftChords, 7.0, 10.0, 0.75f);
  setTone(IN_PAD, 7.0, 0.3), setTone(IN_PAD, 9.0, 0.65);
  playArpeggio(liftChords, 7.0, 10.0, arpRolling, 0.0, 0.55f);
  setTone(IN_PLUCK, 7.0, 0.25), setTone(IN_PLUCK, 9.0, 0.6);
  playBass(liftChords, 7.0, 8.5, bassHeld, 0.7f);
  setTone(IN_BASS, 7.0, 0.1), setTone(IN_BASS, 8.5, 0.2), setTone(IN_BASS, 9.0, 0.45);
  playDrums({nullptr, nullptr, nullptr, nullptr, nullptr, "-.x.-.x.-.x.-.x.", 0.56}, 7.0, 8.5, 0.8f);
  playDrums({"X.......X.......", nullptr, nullptr, nullptr, nullptr, nullptr, 0.5}, 8.0, 8.5, 0.8f);
  playDrums({"X...X...X...X...", nullptr, nullptr, "x-x-x-x-x-x-x-x-", nullptr, nullptr, 0.56}, 8.5, 8.875, 0.9f);
  playBass(liftChords, 8.5, 9.0, bassOffbeat, 0.8f);
  snareBuild(8.75, 9.0);
  playRiser(8.5, 9.0, 0.9f);
  playHit(liftChords[0], 9.0, 1.0f, true);
  playDrums(grooveFourBusy, 9.0, 9.9375, 1.0f);
  playBass(liftChords, 9.0, 10.0, bassRolling, 0.9f);
  playMelody(9.0, themeB, 0.0, 0.95f);
  setTone(IN_LEAD, 9.0, 0.5);
  tomFill(9.9375, 10.0);
}

void turnAndOrbit() {
  playCrash(10.0, 0.9f);
  playPads(homeChords, 10.0, 12.0, 0.7f);
  setTone(IN_PAD, 10.0, 0.55);
  playDrums(grooveFour, 10.0, 10.9375, 1.0f);
  tomFill(10.9375, 11.0);
  playBass(homeChords, 10.0, 11.0, bassOffbeat, 0.9f);
  playArpeggio(homeChords, 10.0, 12.0, arpSparse, 12.0, 0.6f);
  playMelody(10.0, themeA, 0.0, 1.0f);
  setTone(IN_LEAD, 10.0, 0.65);
  playCrash(11.0, 0.9f);
  playDrums(grooveFourBusy, 11.0, 12.0, 1.0f);
  playBass(homeChords, 11.0, 12.0, bassRolling, 0.9f);
  playMelody(11.0, themeAnswer, 0.0, 1.0f);
}

void sparks() {
  // Build to a two-beat silence, then three chord hits on the flashes.
  playCrash(12.0, 0.8f);
  playPads(liftChords, 12.0, 12.875, 0.75f);
  setTone(IN_PAD, 12.0, 0.4), setTone(IN_PAD, 12.875, 0.85);
  playArpeggio(liftChords, 12.0, 12.875, arpRolling, 0.0, 0.5f);
  playDrums({"X...X...X...X...", nullptr, "....X.......X...", "x-x-x-x-x-x-x-x-", "..x...x...x...x.", nullptr, 0.56},
            12.0, 12.875, 1.0f);
  playBass(liftChords, 12.0, 12.875, bassOffbeat, 0.9f);
  snareBuild(12.5, 12.875);
  playRiser(12.0, 12.875, 1.0f);
  playMelody(12.0, "!D5/6 Bb4/2 G4/4 A4/4~ | F5/6 E5/2 D5/8 | D5/8 F5/8 | A5/8", 0.0, 1.0f);

  playHit(homeChords[0], 13.0, 1.0f, true);
  playHit(homeChords[1], 13.4375, 0.9f, false);
  playHit(homeChords[2], 13.5, 1.0f, true);
  playDrums({"X...X...X...X...", nullptr, nullptr, "..x...x...x...x.", nullptr, nullptr, 0.56}, 13.0, 13.5, 0.9f);
  playBass(homeChords, 13.0, 13.5, bassOffbeat, 0.9f);
  playPads(homeChords, 13.0, 14.0, 0.6f);
  setTone(IN_PAD, 13.0, 0.5);
  playDrums(grooveFour, 13.5, 13.875, 1.0f);
  playRoll(IN_SNARE, 13.875, 14.0, 0.25, 0.5f, 0.9f);
  playBass(homeChords, 13.5, 14.0, bassOffbeat, 0.9f);
  playMelody(13.5, "A4/3 F5/3 E5/2 C5/6 A4/2 | G4/3 E5/3 D5/2 C5/4 D5/2 E5/2~", 0.0, 1.0f);
}

void peak() {
  // The brightest pattern: everything an octave up, then the lift chords
  // with the bass jumping up at the half.
  playHit(homeChords[0], 14.0, 1.0f, true);
  playPads(homeChords, 14.0, 15.0, 0.8f);
  setTone(IN_PAD, 14.0, 0.8);
  playDrums(grooveFourBusy, 14.0, 15.0, 1.0f);
  playBass(homeChords, 14.0, 15.0, bassRolling, 1.0f);
  // Filter wobble on the bass, two beats a cycle, for the first half.
  for (int k = 0; k < 8; ++k) setTone(IN_BASS, 14.0 + k * 0.0625, k % 2 ? 0.75 : 0.35);
  setTone(IN_BASS, 14.5, 0.5);
  playArpeggio(homeChords, 14.0, 15.0, arpRolling, 12.0, 0.55f);
  playMelody(14.0, themeA, 12.0, 0.95f);
  setTone(IN_LEAD, 14.0, 0.8);
  playCrash(14.5, 0.9f);

  playCrash(15.0, 0.9f);
  playPads(liftChords, 15.0, 16.0, 0.75f);
  setTone(IN_PAD, 15.0, 0.6);
  playDrums(grooveFour, 15.0, 15.5, 1.0f);
  playDrums(grooveFourBusy, 15.5, 15.9375, 1.0f);
  tomFill(15.9375, 16.0);
  playBass(liftChords, 15.0, 15.5, bassOffbeat, 0.9f);
  playCrash(15.5, 0.9f);
  playBass(liftChords, 15.5, 16.0, bassOffbeatHigh, 0.9f);
  playArpeggio(liftChords, 15.0, 16.0, arpSparse, 12.0, 0.6f);
  playMelody(15.0, themeB, 0.0, 1.0f);
  setTone(IN_LEAD, 15.0, 0.65), setTone(IN_LEAD, 15.9375, 0.65);
  setTone(IN_BASS, 17.9375, 0.5);
}

void petalsAndTunnel() {
  // Half time with a rising filter, back to four at 16.5, pushes on the
  // last beat of the bars at the flashes.
  playCrash(16.0, 0.55f);
  playPads(homeChords, 16.0, 18.0, 0.7f);
  setTone(IN_PAD, 16.0, 0.35), setTone(IN_PAD, 17.0, 0.7);
  playDrums(grooveHalf, 16.0, 16.5, 1.0f);
  playBass(homeChords, 16.0, 16.5, bassHalf, 0.9f);
  playCrash(16.5, 0.8f);
  playDrums(grooveFour, 16.5, 17.0, 1.0f);
  playBass(homeChords, 16.5, 17.0, bassOffbeat, 0.9f);
  playMelody(16.0, themeAnswer, 0.0, 0.95f);
  setTone(IN_LEAD, 16.0, 0.4), setTone(IN_LEAD, 17.0, 0.75);
  playHit(homeChords[3], 16.9375, 0.95f, false);

  playCrash(17.0, 0.8f);
  playDrums(grooveFour, 17.0, 17.875, 1.0f);
  playHit(homeChords[0], 17.1875, 0.85f, false);
  playHit(homeChords[1], 17.4375, 0.9f, false);
  playBass(homeChords, 17.0, 17.5, bassOffbeat, 0.9f);
  playCrash(17.5, 0.9f);
  playBass(homeChords, 17.5, 18.0, bassRolling, 0.95f);
  playArpeggio(homeChords, 17.5, 18.0, arpRolling, 0.0, 0.5f);
  playRoll(IN_SNARE, 17.875, 18.0, 0.25, 0.5f, 0.9f);
  playMelody(17.0, themeA, 0.0, 1.0f);
  setTone(IN_LEAD, 17.9375, 0.75), setTone(IN_PAD, 17.9375, 0.7);
}

void stackClimb() {
  // Down to kick and bass at 18, climbing to an impact at 19, then
  // falling away towards the breakdown at 20.
  playPads(liftChords, 18.0, 19.0, 0.7f);
  setTone(IN_PAD, 18.0, 0.25), setTone(IN_PAD, 19.0, 0.85);
  for (int bar = 0; bar < 4; ++bar)  // the kick leaves the last two beats to the roll
    playDrums({"X...X...X...X...", nullptr, nullptr, nullptr, nullptr, nullptr, 0.5}, 18.0 + bar * 0.25,
              std::min(18.875, 18.25 + bar * 0.25), 0.55f + 0.15f * float(bar));
  playBass(liftChords, 18.0, 19.0, bassOffbeat, 0.9f);
  setTone(IN_BASS, 18.0, 0.15), setTone(IN_BASS, 19.0, 0.75);
  snareBuild(18.5, 19.0);
  playRiser(18.0, 19.0, 1.0f);
  playMelody(18.0, themeB, 0.0, 0.95f);
  setTone(IN_LEAD, 18.0, 0.3), setTone(IN_LEAD, 19.0, 0.85);

  playHit(homeChords[0], 19.0, 1.0f, true);
  playPads(homeChords, 19.0, 20.0, 0.75f);
  setTone(IN_PAD, 19.25, 0.85), setTone(IN_PAD, 20.0, 0.25);
  playDrums(grooveFourBusy, 19.0, 19.5, 1.0f);
  playDrums({"X...X...X...X...", nullptr, "....X.......X...", nullptr, nullptr, nullptr, 0.5}, 19.5, 19.75, 0.9f);
  playDrums({nullptr, nullptr, "....x.......x...", nullptr, nullptr, nullptr, 0.5}, 19.75, 20.0, 0.8f);
  playBass(homeChords, 19.0, 19.75, bassRolling, 0.95f);
  playBass(homeChords, 19.75, 20.0, bassHeld, 0.8f);
  setTone(IN_BASS, 19.25, 0.75), setTone(IN_BASS, 20.0, 0.15);
  playMelody(19.0, themeAnswer, 12.0, 0.9f);
  setTone(IN_LEAD, 19.25, 0.85), setTone(IN_LEAD, 20.0, 0.3);
}

void density() {
  // Breathing pads, two bars a breath, over a held bass; silence; a pickup hit.
  playCrash(20.0, 0.5f);
  playPads(liftChords, 20.0, 20.84375, 0.85f);
  setTone(IN_PAD, 20.0, 0.3), setTone(IN_PAD, 20.84375, 0.45);
  setLevel(IN_PAD, 20.0, 1.0);
  for (int k = 0; k <= 14; ++k) {
    const double t = 20.0 + k * 0.0625;
    setLevel(IN_PAD, t, 0.6 + 0.4 * sinTurns(2.0 * t));
  }
  setLevel(IN_PAD, 21.0, 1.0);
  playBass(liftChords, 20.0, 20.84375, bassHeld, 0.7f);
  setTone(IN_BASS, 20.0, 0.05), setTone(IN_BASS, 20.84375, 0.1);
  playDrums({nullptr, nullptr, nullptr, nullptr, nullptr, "o.-.o.-.o.-.o.-.", 0.56}, 20.0, 20.84375, 0.8f);
  playMelody(20.0, "D5/8 A4/8 | F5/8 E5/8 | D5/16", 0.0, 0.75f);
  setTone(IN_LEAD, 20.0, 0.2);
  playHit(liftChords[3], 20.96875, 1.0f, false);
}

void blockGroove() {
  // A new, shuffled, broken-beat groove over Bb C Dm Am. It thins out from
  // 23.5, rests for two bars at 25.5 and drops back in at 26.
  playHit(grooveChords[0], 21.0, 1.0f, true);
  playPads(grooveChords, 21.0, 27.0, 0.7f);
  setTone(IN_PAD, 21.0, 0.2), setTone(IN_PAD, 21.5, 0.6), setTone(IN_PAD, 25.0, 0.6), setTone(IN_PAD, 25.5, 0.35);
  setTone(IN_PAD, 26.0, 0.65);
  playDrums(grooveBroken, 21.0, 24.0, 1.0f);
  playDrums({"X.....x...X..x..", "....X..-....X.-.", "....x.......x...", "..x...x...x...x.", nullptr, nullptr, 0.62},
            24.0, 24.5, 0.95f);
  playDrums({"X.....x...X..x..", nullptr, nullptr, "..x...x...x...x.", nullptr, nullptr, 0.62}, 24.5, 25.0, 0.9f);
  playDrums({nullptr, nullptr, nullptr, "..x...x...x...x.", nullptr, nullptr, 0.62}, 25.0, 25.5, 0.8f);
  playBass(grooveChords, 21.0, 25.0, bassFunk, 0.95f);
  setTone(IN_BASS, 21.0, 0.5), setTone(IN_BASS, 24.0, 0.5), setTone(IN_BASS, 25.0, 0.15);
  playBass(grooveChords, 25.0, 25.5, bassHeld, 0.7f);
  playArpeggio(grooveChords, 21.0, 23.5, arpSparse, 12.0, 0.6f);
  playArpeggio(grooveChords, 23.5, 26.0, arpRolling, 0.0, 0.55f);
  setTone(IN_PLUCK, 21.0, 0.55);
  playMelody(21.0, themeC, 0.0, 0.95f);
  setTone(IN_LEAD, 21.0, 0.55);
  playCrash(22.0, 0.6f);
  playMelody(22.0, themeC, 0.0, 1.0f);
  playCrash(23.0, 0.7f);
  playMelody(23.0, "D5/2 F5/1 -/1 D5/2 F5/2 !G5/3 F5/1 D5/2 C5/2 | E5/2 G5/1 -/1 E5/2 G5/2 A5/8", 0.0, 1.0f);
  snareBuild(25.75, 26.0);
  playRiser(25.5, 26.0, 1.0f);

  playHit(grooveChords[0], 26.0, 1.0f, true);
  playDrums(grooveBroken, 26.0, 27.0, 1.0f);
  playBass(grooveChords, 26.0, 27.0, bassFunk, 1.0f);
  setTone(IN_BASS, 26.0, 0.55);
  playArpeggio(grooveChords, 26.0, 27.0, arpSparse, 12.0, 0.6f);
  playMelody(26.0, themeCHigh, 0.0, 1.0f);
  setTone(IN_LEAD, 26.0, 0.7);
}

void outro() {
  // Home again: the theme once more, then the band leaves one by one and
  // everything fades with the picture from 32.25.
  playHit(homeChords[0], 27.0, 0.9f, true);
  playPads(homeChords, 27.0, 32.0, 0.7f);
  for (double key : {50.0, 62.0, 65.0, 69.0}) addNote(IN_PAD, streamBeat(32.0), 24.0, key, 0.7f);
  setTone(IN_PAD, 27.0, 0.55), setTone(IN_PAD, 32.0, 0.35), setTone(IN_PAD, 33.25, 0.2);
  playDrums(grooveFour, 27.0, 29.5, 1.0f);
  playDrums({"X...X...X...X...", nullptr, nullptr, "x-.-x-.-x-.-x-.-", "..X...X...X...X.", nullptr, 0.56}, 29.5, 30.5,
            0.95f);
  playDrums({"X...X...X...X...", nullptr, nullptr, "..x...x...x...x.", nullptr, nullptr, 0.56}, 30.5, 31.25, 0.9f);
  playDrums({"X...X...X...X...", nullptr, nullptr, nullptr, nullptr, nullptr, 0.5}, 31.25, 33.25, 0.85f);
  playBass(homeChords, 27.0, 32.0, bassOffbeat, 0.9f);
  addNote(IN_BASS, streamBeat(32.0), 20.0, 38, 0.75f);
  setTone(IN_BASS, 27.0, 0.45), setTone(IN_BASS, 32.0, 0.2);
  playArpeggio(homeChords, 27.0, 30.0, arpSparse, 12.0, 0.55f);
  playMelody(27.0, themeA, 0.0, 0.95f);
  playMelody(28.0, "F5/6 E5/2 D5/8 | D5/12", 0.0, 0.9f);
  setTone(IN_LEAD, 27.0, 0.55), setTone(IN_LEAD, 28.4375, 0.35);
  // The picture fades as 1 - ease(t - 32.25); the music follows the same curve.
  for (int k = 0; k <= 32; ++k) {
    const double x = k / 32.0;
    setMasterLevel(32.25 + x, 1.0 - easeStep(x));
  }
}
}  // namespace

Score composeSoundtrack() {
  Score score;
  beginScore(score);
  intro();
  firstGroove();
  lattice();
  turnAndOrbit();
  sparks();
  peak();
  petalsAndTunnel();
  stackClimb();
  density();
  blockGroove();
  outro();
  for (std::vector<Note>& notes : score.notes)
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
  return score;
}
