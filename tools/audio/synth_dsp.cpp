/*
 * Tunes the voices' filter and runs two effects that spread a mono input to stereo and add it to
 * the outputs. Each effect is built once, which sizes and zeroes its delay lines, then run over
 * blocks of frames. Positions and filter states persist in the struct between calls, so blocks
 * must follow in song order.
 */
#include "synth_dsp.h"

#include <cmath>

// Here g is tan(pi * fc / fs); the 19845 Hz limit keeps its angle below the quarter turn where the
// cosine reaches zero. ic1 and ic2 stay untouched, so a voice can retune while it sounds.
void tuneStateFilter(StateFilter& f, double cutoffHz, double resonance) {
  const double limit = 0.45 * sampleRate;
  if (cutoffHz > limit) cutoffHz = limit;
  if (cutoffHz < 10.0) cutoffHz = 10.0;
  const double half = 0.5 * cutoffHz / sampleRate;  // turns of pi * fc / fs
  const double g = sinTurns(half) / cosTurns(half);
  f.damping = 2.0 - 2.0 * resonance;
  f.a1 = 1.0 / (1.0 + g * (g + f.damping));
  f.a2 = g * f.a1;
  f.a3 = g * f.a2;
}

PingPongDelay makePingPongDelay(double delayBeats, float feedback, double toneHz) {
  PingPongDelay d;
  const size_t length = size_t(std::floor(delayBeats * samplesPerBeat + 0.5));
  d.left.assign(length, 0.0f);
  d.right.assign(length, 0.0f);
  d.feedback = feedback;
  d.toneLeft = makeOnePole(toneHz);
  d.toneRight = makeOnePole(toneHz);
  return d;
}

void runPingPongDelay(PingPongDelay& d, const float* input, float* outLeft, float* outRight,
                      size_t frames) {
  const size_t length = d.left.size();
  for (size_t i = 0; i < frames; ++i) {
    // Both echoes are read before either line is written, since each side's new value needs the
    // other side's old one.
    const float echoLeft = d.left[d.position];
    const float echoRight = d.right[d.position];
    // The input enters on the left; each repeat crosses to the other side.
    d.left[d.position] = float(runLowPass(d.toneLeft, input[i] + d.feedback * echoRight));
    d.right[d.position] = float(runLowPass(d.toneRight, d.feedback * echoLeft));
    outLeft[i] += echoLeft;
    outRight[i] += echoRight;
    if (++d.position == length) d.position = 0;
  }
}

namespace {
// Delay lengths at 44.1 kHz; the right side is spread a little longer so
// the two sides decorrelate into a wide image.
constexpr int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int allPassLengths[4] = {556, 441, 341, 225};
constexpr int stereoSpread = 23;

// Decaying feedback would otherwise sink into subnormal floats, which many CPUs process slowly.
inline float flushTiny(float x) { return std::fabs(x) < 1e-20f ? 0.0f : x; }
}  // namespace

Reverb makeReverb(float roomSize, float damping) {
  Reverb r;
  r.feedback = roomSize;
  r.damping = damping;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) r.combs[side][i].buffer.assign(combLengths[i] + side * stereoSpread, 0.0f);
    for (int i = 0; i < 4; ++i)
      r.allPasses[side][i].buffer.assign(allPassLengths[i] + side * stereoSpread, 0.0f);
  }
  return r;
}

void runReverb(Reverb& r, const float* input, float* outLeft, float* outRight, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    // Eight recirculating combs add up: at feedback 0.84 a constant 1 settles at 0.015 * 8 / 0.16
    // = 0.75.
    const float in = input[i] * 0.015f;
    for (int side = 0; side < 2; ++side) {
      float sum = 0.0f;
      for (CombFilter& c : r.combs[side]) {
        const float out = c.buffer[c.position];
        c.store = flushTiny(out * (1.0f - r.damping) + c.store * r.damping);
        c.buffer[c.position] = in + c.store * r.feedback;
        if (++c.position == c.buffer.size()) c.position = 0;
        sum += out;
      }
      for (AllPassFilter& a : r.allPasses[side]) {
        const float delayed = a.buffer[a.position];
        a.buffer[a.position] = flushTiny(sum + delayed * 0.5f);
        // sum still holds this stage's input here, so the buffer write must come first.
        sum = delayed - sum;
        if (++a.position == a.buffer.size()) a.position = 0;
      }
      (side == 0 ? outLeft : outRight)[i] += sum;
    }
  }
}
