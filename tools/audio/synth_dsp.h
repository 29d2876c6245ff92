#pragma once
// Building blocks of the soundtrack synthesizer: band-limited oscillators,
// a state-variable filter, one-pole filters, a stereo echo and a reverb.
#include <vector>

#include "synth_math.h"

// Saw with a polynomial correction at the wrap, so high notes do not alias
// into audible whistles. phase is in turns [0, 1), step in turns per sample.
inline double polyBlep(double phase, double step) {
  if (phase < step) {
    const double x = phase / step;
    return x + x - x * x - 1.0;
  }
  if (phase > 1.0 - step) {
    const double x = (phase - 1.0) / step;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

inline double sawWave(double phase, double step) {
  return 2.0 * phase - 1.0 - polyBlep(phase, step);
}

inline double squareWave(double phase, double step) {
  double other = phase + 0.5;
  if (other >= 1.0) other -= 1.0;
  return sawWave(phase, step) - sawWave(other, step);
}

inline void advancePhase(double& phase, double step) {
  phase += step;
  if (phase >= 1.0) phase -= std::floor(phase);
}

// Trapezoidal state-variable filter: low, band and high pass at once.
struct StateFilter {
  double a1 = 0, a2 = 0, a3 = 0, damping = 2;
  double ic1 = 0, ic2 = 0;
  double low = 0, band = 0, high = 0;
};

// resonance 0 (none) .. 1 (self-oscillation); cutoff is clamped below Nyquist.
void tuneStateFilter(StateFilter& f, double cutoffHz, double resonance);
inline void runStateFilter(StateFilter& f, double input) {
  const double v3 = input - f.ic2;
  const double v1 = f.a1 * f.ic1 + f.a2 * v3;
  const double v2 = f.ic2 + f.a2 * f.ic1 + f.a3 * v3;
  f.ic1 = 2.0 * v1 - f.ic1;
  f.ic2 = 2.0 * v2 - f.ic2;
  f.low = v2;
  f.band = v1;
  f.high = input - f.damping * v1 - v2;
}

// One-pole low pass; the high pass is input minus the low pass.
struct OnePole { double coefficient = 1, state = 0; };
inline OnePole makeOnePole(double cutoffHz) {
  return OnePole{1.0 - expApprox(-twoPi * cutoffHz / sampleRate), 0.0};
}
inline double runLowPass(OnePole& f, double x) {
  f.state += f.coefficient * (x - f.state);
  return f.state;
}
inline double runHighPass(OnePole& f, double x) { return x - runLowPass(f, x); }

// Stereo echo whose repeats alternate between the sides.
struct PingPongDelay {
  std::vector<float> left, right;
  size_t position = 0;
  float feedback = 0.4f;
  OnePole toneLeft, toneRight;  // darkens each repeat a little
};
PingPongDelay makePingPongDelay(double delayBeats, float feedback, double toneHz);
// Adds the echoes of the mono input to out (length frames, both channels).
void runPingPongDelay(PingPongDelay& d, const float* input, float* outLeft, float* outRight,
                      size_t frames);

// Stereo reverb: parallel damped combs into series all-passes per side.
struct CombFilter { std::vector<float> buffer; size_t position = 0; float store = 0; };
struct AllPassFilter { std::vector<float> buffer; size_t position = 0; };
struct Reverb {
  CombFilter combs[2][8];
  AllPassFilter allPasses[2][4];
  float feedback = 0.84f, damping = 0.25f;
};
Reverb makeReverb(float roomSize, float damping);
// Adds the reverberated mono input to both output channels.
void runReverb(Reverb& r, const float* input, float* outLeft, float* outRight, size_t frames);
