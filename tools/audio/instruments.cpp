/*
 * Renders the notes of one instrument into a pair of channel buffers. Bass and lead hand their
 * whole note list to a mono synth, as gliding needs the neighbouring notes. Other instruments get
 * one independent voice per note, placed at its own start frame and mixed over the earlier ones.
 * The tone ramp reaches only the mono synths, pad and pluck.
 */
#include "instruments.h"

#include <cmath>

#include "synth_math.h"
#include "voices.h"

namespace {
// Bass: a saw over a sine, dark, with a short pluck of the filter.
constexpr MonoSynthSettings bassSettings = {
    .sawLevel = 0.6, .squareLevel = 0.0, .sineLevel = 0.6, .detuneCents = 0.0,
    .cutoffHz = 110.0, .toneOctaves = 4.0, .envelopeOctaves = 2.2, .envelopeDecay = 0.09,
    .resonance = 0.3, .attack = 0.003, .decay = 0.25, .sustain = 0.75, .release = 0.03,
    .glide = 0.03, .vibratoSemitones = 0.0, .vibratoHz = 0.0};

// Lead: three detuned saws spread across the sides, a square for body,
// a filter that opens on each attack, and a delayed vibrato.
constexpr MonoSynthSettings leadSettings = {
    .sawLevel = 0.45, .squareLevel = 0.2, .sineLevel = 0.15, .detuneCents = 9.0,
    .cutoffHz = 450.0, .toneOctaves = 3.2, .envelopeOctaves = 1.6, .envelopeDecay = 0.22,
    .resonance = 0.25, .attack = 0.008, .decay = 0.35, .sustain = 0.7, .release = 0.16,
    .glide = 0.045, .vibratoSemitones = 0.22, .vibratoHz = 5.4};
}  // namespace

// Both buffers must hold songFrames samples.
void renderTrack(Instrument instrument, const Score& score, float* left, float* right) {
  const std::vector<Note>& notes = score.notes[instrument];
  const Ramp& tone = score.tone[instrument];
  if (instrument == IN_BASS) return renderMonoSynth(bassSettings, notes, tone, left, right);
  if (instrument == IN_LEAD) return renderMonoSynth(leadSettings, notes, tone, left, right);
  for (size_t n = 0; n < notes.size(); ++n) {
    const Note& note = notes[n];
    // Adding a half before floor rounds to the nearest frame.
    const size_t start = size_t(std::floor(note.beat * samplesPerBeat + 0.5));
    // Must precede the subtraction below, which would wrap for a note starting past the end.
    if (start >= songFrames) continue;
    // The seed depends on list position and instrument, so renders repeat exactly, but inserting a
    // note changes the noise of those after it. The final OR rules out a zero seed.
    const uint32_t seed = ((0x9e3779b9u * uint32_t(n + 1)) ^ (uint32_t(instrument) << 24) ^ 0x5bd1e995u) | 1u;
    const VoiceOutput out{left + start, right + start, songFrames - start, seed};
    switch (instrument) {
      case IN_KICK: renderKick(note, out); break;
      case IN_BOOM: renderBoom(note, out); break;
      case IN_SNARE: renderSnare(note, out); break;
      case IN_CLAP: renderClap(note, out); break;
      case IN_HAT: renderHat(note, out, false); break;
      case IN_OPEN_HAT: renderHat(note, out, true); break;
      case IN_SHAKER: renderShaker(note, out); break;
      case IN_CRASH: renderCrash(note, out); break;
      case IN_TOM: renderTom(note, out); break;
      case IN_PAD: renderPad(note, out, tone); break;
      case IN_PLUCK: renderPluck(note, out, tone); break;
      case IN_STAB: renderStab(note, out); break;
      case IN_RISER: renderRiser(note, out); break;
      default: break;
    }
  }
}
