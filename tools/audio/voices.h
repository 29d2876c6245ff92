#pragma once
// Voices of the instruments. Drum and chord voices render one note into the
// buffer from the note's first sample on; the mono synths render a whole
// line of notes because their notes glide into each other.
#include <cstdint>
#include <span>

#include "score.h"

struct VoiceOutput {
  float* left;
  float* right;
  size_t frames;  // samples available from the note's start to the song's end
  uint32_t seed;  // noise seed, different for every note
};

void renderKick(const Note& note, VoiceOutput out);
void renderBoom(const Note& note, VoiceOutput out);
void renderSnare(const Note& note, VoiceOutput out);
void renderClap(const Note& note, VoiceOutput out);
void renderHat(const Note& note, VoiceOutput out, bool open);
void renderShaker(const Note& note, VoiceOutput out);
void renderCrash(const Note& note, VoiceOutput out);
void renderTom(const Note& note, VoiceOutput out);

// Chord voices read their brightness from the track's tone curve.
void renderPad(const Note& note, VoiceOutput out, const Ramp& tone);
void renderPluck(const Note& note, VoiceOutput out, const Ramp& tone);
void renderStab(const Note& note, VoiceOutput out);
void renderRiser(const Note& note, VoiceOutput out);

struct MonoSynthSettings {
  double sawLevel, squareLevel, sineLevel;  // sineLevel: a sine at the fundamental
  double detuneCents;                      // spread of the side saws (0: one saw)
  double cutoffHz, toneOctaves;            // cutoff at tone 0, octaves added at tone 1
  double envelopeOctaves, envelopeDecay;   // filter sweep at each attack
  double resonance;
  double attack, decay, sustain, release;  // seconds, sustain level 0..1
  double glide;                            // time constant of slides, seconds
  double vibratoSemitones, vibratoHz;
};

// Renders a monophonic line (notes sorted by start) into the whole song.
void renderMonoSynth(const MonoSynthSettings& settings, std::span<const Note> notes,
                     const Ramp& tone, float* left, float* right);
