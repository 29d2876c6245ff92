// Tonal voices: chord pads, plucks and stabs, the noise riser, and the
// monophonic synth that plays the bass line and the lead melody.
#include <algorithm>

#include "synth_dsp.h"
#include "voices.h"

namespace {
// Fractions of a sample are dropped: one beat of 20198.47 samples holds for 20198 frames.
size_t heldFrames(const Note& note) { return size_t(note.length * samplesPerBeat); }

// Linear fade over the last 512 samples, down to 1/512 at the final one, so a voice cut off by its
// length does not click. Comparing i + fade with length avoids an unsigned wrap when the note is
// shorter than the fade.
double tailFade(size_t i, size_t length) {
  const size_t fade = 512;
  return i + fade > length ? double(length - i) / double(fade) : 1.0;
}

// A start phase in [0, 1) from a note's seed, so stacked saws do not phase.
double seededPhase(uint32_t seed, int k) {
  // The odd multiplier gives each k its own generator state, and k + 1 makes the first saw differ
  // from the bare seed too.
  NoiseSource n{seed + 0x2545f491u * uint32_t(k + 1)};
  return 0.5 + 0.5 * nextNoise(n);
}
}  // namespace

void renderPad(const Note& note, VoiceOutput out, const Ramp& tone) {
  const size_t held = heldFrames(note);
  // The release falls with a time constant of 0.45 s, so after 2.5 s about 0.4% is left for
  // tailFade to close. A note near the song's end is cut to the frames available.
  const size_t length = std::min(out.frames, held + size_t(2.5 * sampleRate));
  const double attackFrames = 0.45 * sampleRate, releaseFall = decayFactor(0.45);
  double steps[3], phases[3];
  for (int k = 0; k < 3; ++k) {
    // Detuned by -11, 0 and +11 cents: the low saw goes left, the high one right, and the middle
    // one to both sides.
    steps[k] = keyFrequency(note.key, 11.0 * (k - 1)) / sampleRate;
    phases[k] = seededPhase(out.seed, k);
  }
  StateFilter left, right;
  double release = 1.0;
  for (size_t i = 0; i < length; ++i) {
    // The cutoff follows the tone curve in steps of 32 samples to save work. Frame 0 is included,
    // so the filters are tuned before their first run. Brightness 0.5 gives 160 * 2^3.25, about
    // 1522 Hz.
    if (i % 32 == 0) {
      const double brightness = rampValue(tone, note.beat + double(i) / samplesPerBeat, 0.5);
      const double cutoff = 160.0 * exp2Approx(brightness * 6.5);
      tuneStateFilter(left, cutoff, 0.2);
      // Only the coefficients are shared; each side keeps its own ic1 and ic2 because it filters a
      // different signal.
      right.a1 = left.a1, right.a2 = left.a2, right.a3 = left.a3, right.damping = left.damping;
    }
    const double a = sawWave(phases[0], steps[0]);
    const double b = sawWave(phases[1], steps[1]);
    const double c = sawWave(phases[2], steps[2]);
    for (int k = 0; k < 3; ++k) advancePhase(phases[k], steps[k]);
    runStateFilter(left, a + 0.6 * b);
    runStateFilter(right, c + 0.6 * b);
    // The attack depends on i alone, so a note held for less than 0.45 s goes on rising while its
    // release already falls.
    if (i >= held) release *= releaseFall;
    const double attack = double(i) < attackFrames ? easeStep(double(i) / attackFrames) : 1.0;
    const double env = attack * release * note.velocity * tailFade(i, length);
    out.left[i] += float(left.low * env);
    out.right[i] += float(right.low * env);
  }
}

void renderPluck(const Note& note, VoiceOutput out, const Ramp& tone) {
  const size_t held = heldFrames(note);
  const size_t length = std::min(out.frames, held + size_t(0.4 * sampleRate));
  const double step = keyFrequency(note.key) / sampleRate;
  // The tone curve is read once, at the note's start; a note tone of 0.5 leaves its value
  // unchanged.
  const double brightness = rampValue(tone, note.beat, 0.5) * note.tone * 2.0;
  const double sweepFall = decayFactor(0.08), ampFall = decayFactor(0.28), releaseFall = decayFactor(0.04);
  StateFilter filter;
  double phase = seededPhase(out.seed, 0), sweep = 1.0, amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    // sweep falls from 1 towards 0, closing the filter by four octaves: at brightness 0.5 from
    // about 5920 Hz towards 370 Hz.
    if (i % 16 == 0) tuneStateFilter(filter, 220.0 * exp2Approx(1.5 * brightness + 4.0 * sweep), 0.35);
    runStateFilter(filter, sawWave(phase, step) + 0.4 * squareWave(phase, step));
    advancePhase(phase, step);
    const double attack = std::min(1.0, double(i) / 40.0);
    const double y = filter.low * amp * attack * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(y);
    sweep *= sweepFall;
    // Only the rate of decay changes at the end of the hold; amp carries on from its current
    // value, so the level does not jump.
    amp *= i < held ? ampFall : releaseFall;
  }
}

void renderStab(const Note& note, VoiceOutput out) {
  const size_t held = heldFrames(note);
  const size_t length = std::min(out.frames, held + size_t(0.6 * sampleRate));
  const double steps[3] = {keyFrequency(note.key, -9.0) / sampleRate, keyFrequency(note.key) / sampleRate,
                           keyFrequency(note.key, 9.0) / sampleRate};
  const double sweepFall = decayFactor(0.16), ampFall = decayFactor(0.5), releaseFall = decayFactor(0.12);
  StateFilter left, right;
  double phases[3] = {seededPhase(out.seed, 0), seededPhase(out.seed, 1), seededPhase(out.seed, 2)};
  double sweep = 1.0, amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    if (i % 16 == 0) {
      // At note tone 0.5 the cutoff starts at 300 * 2^6 = 19200 Hz and sinks towards 1200 Hz.
      // Tones above about 0.52 start at the clamp in tuneStateFilter.
      tuneStateFilter(left, 300.0 * exp2Approx(1.0 + note.tone * 2.0 + 4.0 * sweep), 0.3);
      right.a1 = left.a1, right.a2 = left.a2, right.a3 = left.a3, right.damping = left.damping;
    }
    // Computed once for both filters, and before the phases advance, so the centre stays in step
    // with the side saws.
    const double centre = 0.6 * squareWave(phases[1], steps[1]);
    runStateFilter(left, sawWave(phases[0], steps[0]) + centre);
    runStateFilter(right, sawWave(phases[2], steps[2]) + centre);
    for (int k = 0; k < 3; ++k) advancePhase(phases[k], steps[k]);
    const double attack = std::min(1.0, double(i) / 30.0);
    const double env = amp * attack * note.velocity * tailFade(i, length);
    out.left[i] += float(left.low * env);
    out.right[i] += float(right.low * env);
    sweep *= sweepFall;
    amp *= i < held ? ampFall : releaseFall;
  }
}

void renderRiser(const Note& note, VoiceOutput out) {
  // No release tail: the riser stops where the note does. A length of 0 skips the loop, and with
  // it the division by length.
  const size_t length = std::min(out.frames, heldFrames(note));
  // Separate states make the sides differ, which gives the noise its width. Xorshift never leaves
  // state 0, so the seed has to be nonzero for the left side to sound.
  NoiseSource noiseLeft{out.seed}, noiseRight{out.seed ^ 0x68e31da4u};
  StateFilter left, right;
  for (size_t i = 0; i < length; ++i) {
    const double x = double(i) / double(length);
    if (i % 16 == 0) {
      // The cutoff climbs 5.5 octaves over the note, from 220 Hz to nearly 9960 Hz.
      tuneStateFilter(left, 220.0 * exp2Approx(5.5 * x), 0.55);
      right.a1 = left.a1, right.a2 = left.a2, right.a3 = left.a3, right.damping = left.damping;
    }
    runStateFilter(left, nextNoise(noiseLeft));
    runStateFilter(right, nextNoise(noiseRight));
    // The squared ramp holds the swell back: halfway through, the level is only a quarter.
    const double env = x * x * note.velocity * tailFade(i, length);
    out.left[i] += float(left.band * env);
    out.right[i] += float(right.band * env);
  }
}
