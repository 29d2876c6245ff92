// Drum voices: everything here is synthesized from sines, squares and noise.
#include <algorithm>

#include "synth_dsp.h"
#include "voices.h"

namespace {
// Limits a voice to the frames left in the song, so a 4 second boom starting 1 second before the
// end gets 1 second. The loops and tailFade must share this clipped length, which makes voices cut
// off by the song end fade too.
size_t voiceLength(VoiceOutput out, double seconds) {
  return std::min(out.frames, size_t(seconds * sampleRate));
}

// Short linear fade at the end of a voice so a cut tail never clicks.
double tailFade(size_t i, size_t length) {
  // The test adds to i instead of subtracting from length because size_t would wrap for voices
  // under 256 frames. With length 1000 the gain is 1.0 up to i = 744 and 1/256 at i = 999; i must
  // stay below length.
  const size_t fade = 256;
  return i + fade > length ? double(length - i) / double(fade) : 1.0;
}

// Six detuned squares: the metallic ring of hats and cymbals. Plain squares
// are enough here: their aliases are just more inharmonic shimmer.
constexpr double metalFrequencies[6] = {263.0, 400.0, 421.0, 474.0, 587.0, 845.0};

// Phases are counted in turns, and each voice keeps its own set so that overlapping hits do not
// disturb each other.
struct Metal { double phases[6]; };
// Scale multiplies all six frequencies alike, which moves the ring up without changing its ratios:
// at 1.8 the lowest square runs at 473.4 Hz. Dividing the sum by six keeps the result within -1
// and 1.
double runMetal(Metal& m, double scale) {
  double sum = 0.0;
  for (int k = 0; k < 6; ++k) {
    sum += m.phases[k] < 0.5 ? 1.0 : -1.0;
    advancePhase(m.phases[k], metalFrequencies[k] * scale / sampleRate);
  }
  return sum / 6.0;
}
}  // namespace

// The drum is one sine whose frequency drops from 550 Hz (50 + 120 + 380) towards 50 Hz, the click
// part vanishing in a few milliseconds and the pitch part more slowly. A higher note.tone only
// lengthens the body.
void renderKick(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 0.6);
  const double pitchFall = decayFactor(0.032), clickFall = decayFactor(0.0035);
  const double ampFall = decayFactor(0.1 + 0.12 * note.tone);
  NoiseSource noise{out.seed};
  OnePole clickTone = makeOnePole(2500.0);
  double phase = 0.0, pitch = 1.0, click = 1.0, amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    // The ramp starts at zero and takes 22 samples, about half a millisecond at 44.1 kHz, so the
    // onset has no step.
    const double attack = std::min(1.0, double(i) / 22.0);
    const double frequency = 50.0 + 120.0 * pitch + 380.0 * click;
    const double body = sinTurns(phase) * amp;
    const double tick = runLowPass(clickTone, nextNoise(noise)) * click * 0.8;
    // Velocity is applied after softClip, so a quiet kick has the same saturation as a loud one
    // and differs only in level.
    const double y = softClip(1.5 * (body + tick) * attack) * note.velocity * tailFade(i, length);
    // Voices add to the buffer because notes of one track can overlap; assigning would erase the
    // tail of the previous note.
    out.left[i] += float(y);
    out.right[i] += float(y);
    phase += frequency / sampleRate;
    pitch *= pitchFall;
    click *= clickFall;
    amp *= ampFall;
  }
}

// A slower relative of the kick: the sine sinks from 85 Hz to 30 Hz under a burst of low-passed
// noise. Neither note.key nor note.tone is read. The body is still at about 1 percent after 4
// seconds, so the tail fade has real work to do.
void renderBoom(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 4.0);
  const double pitchFall = decayFactor(0.35), ampFall = decayFactor(0.9), dustFall = decayFactor(0.3);
  NoiseSource noise{out.seed};
  OnePole dustTone = makeOnePole(350.0);
  double phase = 0.0, pitch = 1.0, amp = 1.0, dust = 1.0;
  for (size_t i = 0; i < length; ++i) {
    const double attack = std::min(1.0, double(i) / 80.0);
    const double body = sinTurns(phase) * amp + 1.5 * runLowPass(dustTone, nextNoise(noise)) * dust;
    const double y = softClip(1.3 * body * attack) * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(y);
    phase += (30.0 + 55.0 * pitch) / sampleRate;
    pitch *= pitchFall;
    amp *= ampFall;
    dust *= dustFall;
  }
}

// Mixes a sine falling from 220 Hz to 180 Hz with noise held roughly between 900 Hz and 9 kHz. The
// two decay separately, and note.tone stretches only the noise, from 0.09 s at tone 0 to 0.24 s at
// tone 1.
void renderSnare(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 0.7);
  const double bodyFall = decayFactor(0.07), noiseFall = decayFactor(0.09 + 0.15 * note.tone);
  NoiseSource noise{out.seed};
  OnePole low = makeOnePole(900.0), high = makeOnePole(9000.0);
  double phase = 0.0, body = 1.0, hiss = 1.0;
  for (size_t i = 0; i < length; ++i) {
    const double attack = std::min(1.0, double(i) / 30.0);
    const double tone = sinTurns(phase) * body;
    const double snap = runLowPass(high, runHighPass(low, nextNoise(noise))) * hiss;
    const double y = (0.5 * tone + 0.9 * snap) * attack * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(y);
    phase += (180.0 + 40.0 * body) / sampleRate;
    body *= bodyFall;
    hiss *= noiseFall;
  }
}

void renderClap(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 0.8);
  const double burstFall = decayFactor(0.005), tailFall = decayFactor(0.12 + 0.12 * note.tone);
  // The cast drops the fraction: 0.0105 s at 44.1 kHz gives 463 frames, so slaps fall at frames 0,
  // 463 and 926 and the tail takes over at 1389.
  const size_t spacing = size_t(0.0105 * sampleRate);
  NoiseSource noise{out.seed};
  StateFilter band;
  tuneStateFilter(band, 1350.0, 0.45);
  double burst = 1.0, tail = 1.0;
  for (size_t i = 0; i < length; ++i) {
    // Three quick slaps, then the room of the last one.
    if (i == spacing || i == 2 * spacing) burst = 1.0;
    double env = burst;
    // The tail decays only from here on, so it enters at full level and acts as the final attack.
    if (i >= 3 * spacing) {
      env = tail;
      tail *= tailFall;
    }
    burst *= burstFall;
    runStateFilter(band, nextNoise(noise));
    const double y = 1.6 * band.band * env * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(y);
  }
}

// Open and closed hats differ only in decay time, and the voice length follows it: at tone 0 a
// closed hat lasts 0.176 s and an open one 1.44 s.
void renderHat(const Note& note, VoiceOutput out, bool open) {
  const double tau = open ? 0.18 + 0.25 * note.tone : 0.022 + 0.04 * note.tone;
  const size_t length = voiceLength(out, 8.0 * tau);  // down by 70 dB
  const double fall = decayFactor(tau);
  NoiseSource noise{out.seed};
  // Staggered starting phases keep the squares from all switching together. They are the same for
  // each hit, so only the noise seed varies the sound.
  Metal metal{{0.0, 0.31, 0.17, 0.53, 0.71, 0.05}};
  StateFilter band;
  tuneStateFilter(band, 9500.0, 0.35);
  OnePole high = makeOnePole(6500.0);
  double amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    const double attack = std::min(1.0, double(i) / 20.0);
    runStateFilter(band, runMetal(metal, 1.8) + 0.6 * nextNoise(noise));
    const double y = 3.0 * runHighPass(high, band.band) * amp * attack * note.velocity * tailFade(i, length);
    // Hats sit a little to the right of the centre.
    out.left[i] += float(0.8 * y);
    out.right[i] += float(y);
    amp *= fall;
  }
}

void renderShaker(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 0.25);
  const double fall = decayFactor(0.035 + 0.05 * note.tone);
  const double rise = 0.012 * sampleRate;
  NoiseSource noise{out.seed};
  StateFilter band;
  tuneStateFilter(band, 6500.0, 0.3);
  double amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    // The decay multiplies amp only once the 12 ms rise is over, because the conditional skips
    // that branch until then. Fading therefore begins from the full peak.
    const double env = double(i) < rise ? double(i) / rise : (amp *= fall);
    runStateFilter(band, nextNoise(noise));
    const double y = 1.2 * band.band * env * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(0.7 * y);
  }
}

void renderCrash(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 5.0);
  const double fall = decayFactor(0.5 + 1.3 * note.tone);
  // The XOR gives the right side a different seed, so its noise differs from the left and the
  // cymbal sounds wide. The metallic ring is shared and stays in the centre.
  NoiseSource noiseLeft{out.seed}, noiseRight{out.seed ^ 0x9e3779b9u};
  Metal metal{{0.11, 0.43, 0.29, 0.67, 0.83, 0.37}};
  OnePole highLeft = makeOnePole(4000.0), highRight = makeOnePole(4000.0);
  OnePole airLeft = makeOnePole(4000.0), airRight = makeOnePole(4000.0);
  double amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    const double attack = std::min(1.0, double(i) / 40.0);
    const double ring = 0.5 * runMetal(metal, 2.6);
    const double env = amp * attack * note.velocity * tailFade(i, length) * 0.6;
    // Two one-pole high-passes in series cut the lows more steeply than one. Each side needs its
    // own pair, since the filters carry state from sample to sample.
    out.left[i] += float(runHighPass(airLeft, runHighPass(highLeft, nextNoise(noiseLeft) + ring)) * env);
    out.right[i] += float(runHighPass(airRight, runHighPass(highRight, nextNoise(noiseRight) + ring)) * env);
    amp *= fall;
  }
}

// The pitch starts at 1.6 times the frequency of note.key and settles on it, so tom fills can be
// tuned. The noise thump reuses the pitch envelope and is gone well before the tone.
void renderTom(const Note& note, VoiceOutput out) {
  const size_t length = voiceLength(out, 0.8);
  const double base = keyFrequency(note.key);
  const double pitchFall = decayFactor(0.05), ampFall = decayFactor(0.22);
  NoiseSource noise{out.seed};
  OnePole thump = makeOnePole(1200.0);
  double phase = 0.0, pitch = 1.0, amp = 1.0;
  for (size_t i = 0; i < length; ++i) {
    const double attack = std::min(1.0, double(i) / 25.0);
    const double hit = runLowPass(thump, nextNoise(noise)) * pitch * 0.4;
    const double y = (sinTurns(phase) + hit) * amp * attack * note.velocity * tailFade(i, length);
    out.left[i] += float(y);
    out.right[i] += float(y);
    phase += base * (1.0 + 0.6 * pitch) / sampleRate;
    pitch *= pitchFall;
    amp *= ampFall;
  }
}
