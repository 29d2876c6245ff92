#pragma once
// Deterministic maths for the soundtrack synthesizer. The C library's sin,
// exp and tanh may pick different code paths on different CPUs, so the
// generator uses these plain polynomial versions: only +, -, *, /, floor,
// sqrt and ldexp, which IEEE arithmetic rounds the same way everywhere. With
// -ffp-contract=off the rendered bytes are the same on every machine.
#include <cmath>
#include <cstdint>

#include "../common/deterministic_sin.h"

constexpr double sampleRate = 44100.0;
constexpr double beatsPerMinute = 131.0;
constexpr double samplesPerBeat = sampleRate * 60.0 / beatsPerMinute;
constexpr double twoPi = 6.283185307179586476925;
constexpr double log2OfE = 1.442695040888963407360;

inline double cosTurns(double x) { return sinTurns(x + 0.25); }

// 2^x: exact power of two times a polynomial on [-0.5, 0.5].
inline double exp2Approx(double x) {
  if (x < -1000.0) return 0.0;
  const double n = std::floor(x + 0.5);
  const double f = (x - n) * 0.693147180559945309417;
  const double p = 1.0 + f * (1.0 + f * (0.5 + f * (1.0 / 6.0 + f * (1.0 / 24.0 +
                   f * (1.0 / 120.0 + f * (1.0 / 720.0 + f * (1.0 / 5040.0)))))));
  return std::ldexp(p, int(n));
}

inline double expApprox(double x) { return exp2Approx(x * log2OfE); }

// Per-sample factor of an exponential decay with time constant tau seconds.
inline double decayFactor(double tau) { return expApprox(-1.0 / (tau * sampleRate)); }

// Frequency of a MIDI key (69 = A4 = 440 Hz), optionally detuned in cents.
inline double keyFrequency(double key, double cents = 0.0) {
  return 440.0 * exp2Approx((key - 69.0) / 12.0 + cents / 1200.0);
}

// Smooth saturation without transcendental functions.
inline double softClip(double x) { return x / std::sqrt(1.0 + x * x); }

// Raised-cosine step: 0 below 0, 1 above 1.
inline double easeStep(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return 0.5 - 0.5 * cosTurns(0.5 * x);
}

// White noise from a 32-bit xorshift generator, uniform in [-1, 1).
struct NoiseSource { uint32_t state; };

inline float nextNoise(NoiseSource& noise) {
  uint32_t x = noise.state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  noise.state = x;
  return float(int32_t(x)) * (1.0f / 2147483648.0f);
}
