// The monophonic synth of the bass line and the lead: one voice that
// follows a line of notes, retriggering its envelopes on each new note or
// gliding into it when the previous note asks for a slide.
#include <algorithm>

#include "synth_dsp.h"
#include "voices.h"

namespace {
// STAGE_DECAY also covers the sustain: the level settles towards it and stays there until the gate
// ends.
enum Stage { STAGE_IDLE, STAGE_ATTACK, STAGE_DECAY, STAGE_RELEASE };

size_t noteStart(const Note& note) { return size_t(std::floor(note.beat * samplesPerBeat + 0.5)); }
size_t noteEnd(const Note& note) {
  return size_t(std::floor((note.beat + note.length) * samplesPerBeat + 0.5));
}

struct MonoVoice {
  Stage stage = STAGE_IDLE;
  double level = 0, attackFrom = 0, attackPosition = 0;
  double sweep = 0;          // filter envelope, 1 at an attack
  double key = 60, targetKey = 60;
  double velocity = 0;
  double sinceAttack = 0;    // seconds, for the delayed vibrato
  size_t gateEnd = 0;
  // Set when the current note wants to glide into the next one, which delays its normal release.
  bool sliding = false;
};

// A slide into a sounding voice changes only the target key, velocity and gate, so the envelopes
// run on and the pitch glides. From idle or release there is nothing to glide from, and a full
// attack follows.
void startNote(MonoVoice& v, const Note& note, bool slide) {
  v.targetKey = note.key;
  v.velocity = note.velocity;
  v.gateEnd = noteEnd(note);
  v.sliding = note.slide;
  if (slide && v.stage != STAGE_IDLE && v.stage != STAGE_RELEASE) return;
  // New attack from wherever the level is, so a retrigger never clicks.
  v.key = note.key;
  v.stage = STAGE_ATTACK;
  v.attackFrom = v.level;
  v.attackPosition = 0.0;
  v.sweep = 1.0;
  v.sinceAttack = 0.0;
}
}  // namespace

// Adds to both buffers and expects the notes in order of start.
void renderMonoSynth(const MonoSynthSettings& s, std::span<const Note> notes, const Ramp& tone,
                     float* left, float* right) {
  if (notes.empty()) return;
  const double decayFall = decayFactor(s.decay), releaseFall = decayFactor(s.release);
  const double sweepFall = decayFactor(s.envelopeDecay);
  const double glideRate = 1.0 - decayFactor(s.glide);
  // Attack progress per sample: 0.01 s at 44.1 kHz takes 441 steps.
  const double attackStep = 1.0 / (s.attack * sampleRate);
  const size_t first = noteStart(notes.front());
  // Leaves eight release times for the last note to fade, but never runs past the song buffers.
  const size_t last = std::min(songFrames, noteEnd(notes.back()) + size_t(8.0 * s.release * sampleRate));
  MonoVoice v;
  StateFilter filterLeft, filterRight;
  // Different starting phases keep the three saws from beginning in step.
  double phases[4] = {0.0, 0.37, 0.71, 0.0};  // centre, left, right, sine
  double vibratoPhase = 0.0;
  size_t next = 0;
  for (size_t i = first; i < last; ++i) {
    while (next < notes.size() && noteStart(notes[next]) <= i) {
      // The previous note must reach this frame. A note ending exactly where the next begins still
      // slides; a gap leads to a new attack.
      const bool slide = next > 0 && notes[next - 1].slide && noteEnd(notes[next - 1]) >= i;
      startNote(v, notes[next], slide);
      ++next;
    }
    if (!v.sliding && v.stage != STAGE_IDLE && v.stage != STAGE_RELEASE && i >= v.gateEnd)
      v.stage = STAGE_RELEASE;
    // Notes due at this frame have already started and moved gateEnd, so a successful slide does
    // not get here.
    if (v.sliding && i >= v.gateEnd && (next == notes.size() || noteStart(notes[next]) > i))
      v.stage = STAGE_RELEASE;  // a slide with no note to slide into
    switch (v.stage) {
      case STAGE_ATTACK:
        v.attackPosition += attackStep;
        v.level = v.attackFrom + (1.0 - v.attackFrom) * std::min(1.0, v.attackPosition);
        if (v.attackPosition >= 1.0) v.stage = STAGE_DECAY;
        break;
      // Closes a fixed share of the distance to the sustain per sample. With sustain 0.5 and a
      // factor of 0.99, a level of 1 goes to 0.995.
      case STAGE_DECAY: v.level = s.sustain + (v.level - s.sustain) * decayFall; break;
      case STAGE_RELEASE:
        v.level *= releaseFall;
        // Multiplying alone would approach zero without a clear end, so a tiny level counts as
        // silence.
        if (v.level < 1e-7) v.level = 0.0, v.stage = STAGE_IDLE;
        break;
      case STAGE_IDLE: break;
    }
    v.key += (v.targetKey - v.key) * glideRate;
    v.sweep *= sweepFall;
    v.sinceAttack += 1.0 / sampleRate;
    // Idle frames skip the oscillators and filters, whose state waits for the next attack.
    if (v.stage == STAGE_IDLE) continue;

    // The fade-in runs from 0.18 s to 0.58 s after the attack. A slide does not reset that clock,
    // so vibrato carries on through it.
    const double vibrato = s.vibratoSemitones * easeStep((v.sinceAttack - 0.18) / 0.4) * sinTurns(vibratoPhase);
    vibratoPhase += s.vibratoHz / sampleRate;
    const double centreStep = keyFrequency(v.key + vibrato) / sampleRate;
    // Retuned every eighth frame to save work, starting with the first, so the filter is set
    // before use. Both sides share coefficients but keep their own state.
    if ((i - first) % 8 == 0) {
      const double brightness = rampValue(tone, double(i) / samplesPerBeat, 0.5);
      const double octaves = brightness * s.toneOctaves + s.envelopeOctaves * v.sweep * v.velocity;
      tuneStateFilter(filterLeft, s.cutoffHz * exp2Approx(octaves), s.resonance);
      filterRight.a1 = filterLeft.a1, filterRight.a2 = filterLeft.a2, filterRight.a3 = filterLeft.a3;
      filterRight.damping = filterLeft.damping;
    }
    const double centre = s.sawLevel * sawWave(phases[0], centreStep) +
                          s.squareLevel * squareWave(phases[0], centreStep) +
                          s.sineLevel * sinTurns(phases[3]);
    double sideLeft = 0.0, sideRight = 0.0;
    if (s.detuneCents > 0.0) {
      // 1200 cents are an octave, so 12 cents give a ratio of about 1.007. Dividing on the left
      // and multiplying on the right detunes both sides by the same interval.
      const double spread = exp2Approx(s.detuneCents / 1200.0);
      sideLeft = s.sawLevel * sawWave(phases[1], centreStep / spread);
      sideRight = s.sawLevel * sawWave(phases[2], centreStep * spread);
      advancePhase(phases[1], centreStep / spread);
      advancePhase(phases[2], centreStep * spread);
    }
    advancePhase(phases[0], centreStep);
    advancePhase(phases[3], centreStep);
    runStateFilter(filterLeft, centre + sideLeft);
    const double env = v.level * v.velocity;
    // Without detune both sides are identical, so one filter serves them both.
    if (s.detuneCents > 0.0) {
      runStateFilter(filterRight, centre + sideRight);
      left[i] += float(filterLeft.low * env);
      right[i] += float(filterRight.low * env);
    } else {
      left[i] += float(filterLeft.low * env);
      right[i] += float(filterLeft.low * env);
    }
  }
}
