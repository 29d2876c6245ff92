/*
 * Renders every instrument in turn into one reused stereo scratch pair, applies its level curve,
 * ducking and pan, then sums it into the mix, a mono stem and the sends of the shared effects.
 * Once all tracks are in, the reverb and the shared echo run once over the summed sends and return
 * to the stereo mix only. The master stage then fades, measures loudness, limits and normalises.
 * Stems get the fade and both gains, but neither the shared effects nor the limiter.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>

#include "instruments.h"
#include "synth_dsp.h"

namespace {
struct TrackMix {
  Stem stem;
  float level;
  float pan;         // -1 left .. 1 right
  float reverbSend;
  float echoSend;    // the lead has its own echo (part of its stem), the rest share one
  float duck;        // how deep the track dips under each kick
};

// Indexed by the Instrument value, so the rows must stay in enum order; the names beside them are
// only comments.
constexpr TrackMix trackMix[instrumentCount] = {
    /* IN_KICK     */ {STEM_LOW, 0.41f, 0.0f, 0.00f, 0.00f, 0.0f},
    /* IN_BOOM     */ {STEM_LOW, 0.50f, 0.0f, 0.10f, 0.00f, 0.0f},
    /* IN_BASS     */ {STEM_LOW, 0.85f, 0.0f, 0.00f, 0.00f, 0.6f},
    /* IN_LEAD     */ {STEM_LEAD, 0.40f, 0.0f, 0.22f, 0.30f, 0.15f},
    /* IN_SNARE    */ {STEM_PERCUSSION, 0.47f, 0.05f, 0.30f, 0.00f, 0.0f},
    /* IN_CLAP     */ {STEM_PERCUSSION, 0.60f, -0.05f, 0.35f, 0.00f, 0.0f},
    /* IN_HAT      */ {STEM_PERCUSSION, 0.60f, 0.15f, 0.05f, 0.00f, 0.0f},
    /* IN_OPEN_HAT */ {STEM_PERCUSSION, 0.27f, 0.15f, 0.10f, 0.00f, 0.0f},
    /* IN_SHAKER   */ {STEM_PERCUSSION, 0.42f, -0.3f, 0.15f, 0.00f, 0.0f},
    /* IN_CRASH    */ {STEM_PERCUSSION, 0.45f, 0.0f, 0.20f, 0.00f, 0.0f},
    /* IN_TOM      */ {STEM_PERCUSSION, 0.45f, -0.1f, 0.30f, 0.00f, 0.0f},
    /* IN_PAD      */ {STEM_OTHER, 0.085f, 0.0f, 0.45f, 0.00f, 0.5f},
    /* IN_PLUCK    */ {STEM_OTHER, 0.19f, -0.2f, 0.35f, 0.45f, 0.3f},
    /* IN_STAB     */ {STEM_OTHER, 0.175f, 0.0f, 0.40f, 0.25f, 0.0f},
    /* IN_RISER    */ {STEM_OTHER, 0.38f, 0.0f, 0.30f, 0.00f, 0.0f},
};

// Scales the shared echo as well as the reverb, since both return through the same buffers.
constexpr float reverbReturn = 2.2f;
constexpr float mixRmsTarget = 0.2f;  // loudness of the busy sections before limiting
constexpr float limiterKnee = 0.6f;   // peaks above this are bent smoothly towards 1
constexpr float peakTarget = 0.75f;   // -2.5 dBFS: headroom for the mp3 coder's overshoot

// Gain of a ducked track: a quick dip after each kick, back within ~0.45 beat.
struct Ducker {
  // Borrowed from the score, in ascending beat order, because the cursor below only moves forward.
  const std::vector<Note>* kicks;
  size_t next = 0;
  // Far enough in the past that the gain is 1 until the first kick.
  double lastStart = -1e9;
  float lastVelocity = 0;
};
// Call with rising frame numbers, using a fresh Ducker per track. Halfway through the recovery x
// is 0.5, so depth 0.6 at velocity 1 gives 1 - 0.6 * 0.25 = 0.85.
float duckGain(Ducker& d, size_t frame, float depth) {
  while (d.next < d.kicks->size()) {
    const Note& kick = (*d.kicks)[d.next];
    const double start = std::floor(kick.beat * samplesPerBeat + 0.5);
    if (start > double(frame)) break;
    d.lastStart = start, d.lastVelocity = kick.velocity;
    ++d.next;
  }
  const double since = double(frame) - d.lastStart;
  const double recover = 0.45 * samplesPerBeat, attack = 0.003 * sampleRate;
  if (since >= recover) return 1.0f;
  const double x = 1.0 - since / recover;
  // The 3 ms attack keeps the gain from dropping in a single sample, and the square lets it
  // flatten out as it nears 1.
  return float(1.0 - depth * d.lastVelocity * std::min(1.0, since / attack) * x * x);
}

// Works on the magnitude and restores the sign, so both halves of the wave bend alike. For 0.8 the
// excess 0.2 becomes 0.2 / 0.4 = 0.5 of the room above the knee before it is clipped and scaled
// back.
float limit(float x) {
  const float magnitude = std::fabs(x);
  if (magnitude <= limiterKnee) return x;
  const float bent = limiterKnee + (1.0f - limiterKnee) * float(softClip((magnitude - limiterKnee) / (1.0f - limiterKnee)));
  return x < 0.0f ? -bent : bent;
}
}  // namespace

RenderedSong renderSong(const Score& score) {
  RenderedSong song;
  song.left.assign(songFrames, 0.0f);
  song.right.assign(songFrames, 0.0f);
  for (std::vector<float>& stem : song.stems) stem.assign(songFrames, 0.0f);
  std::vector<float> trackLeft(songFrames), trackRight(songFrames);
  std::vector<float> reverbInput(songFrames, 0.0f), echoInput(songFrames, 0.0f), leadEcho(songFrames);

  for (int t = 0; t < instrumentCount; ++t) {
    const Instrument instrument = Instrument(t);
    const TrackMix& mix = trackMix[t];
    // renderTrack adds to its buffers, so the previous track has to be wiped first.
    std::fill(trackLeft.begin(), trackLeft.end(), 0.0f);
    std::fill(trackRight.begin(), trackRight.end(), 0.0f);
    renderTrack(instrument, score, trackLeft.data(), trackRight.data());

    // A balance control: the near side stays at full gain and only the far side drops. Pan -0.3
    // gives 1.0 left and 0.7 right.
    const float panLeft = std::min(1.0f, 1.0f - mix.pan), panRight = std::min(1.0f, 1.0f + mix.pan);
    Ducker ducker{&score.notes[IN_KICK]};
    float level = 1.0f;
    for (size_t i = 0; i < songFrames; ++i) {
      // The curve is looked up every 16th frame and held in between; frame 0 always sets it.
      if (i % 16 == 0) level = mix.level * float(rampValue(score.level[t], double(i) / samplesPerBeat, 1.0));
      const float gain = mix.duck > 0.0f ? level * duckGain(ducker, i, mix.duck) : level;
      trackLeft[i] *= gain * panLeft;
      trackRight[i] *= gain * panRight;
    }
    if (instrument == IN_LEAD) {
      // The lead's echo belongs to the lead, so it is part of the lead's stem.
      PingPongDelay echo = makePingPongDelay(0.75, 0.38f, 3500.0);
      // The mono feed is taken before the delay runs, because the delay is handed the track
      // buffers as its output.
      for (size_t i = 0; i < songFrames; ++i) leadEcho[i] = mix.echoSend * 0.5f * (trackLeft[i] + trackRight[i]);
      runPingPongDelay(echo, leadEcho.data(), trackLeft.data(), trackRight.data(), songFrames);
    }
    double sumSquares = 0.0;
    float peak = 0.0f;
    for (size_t i = 0; i < songFrames; ++i) {
      peak = std::max(peak, std::max(std::fabs(trackLeft[i]), std::fabs(trackRight[i])));
      // The mean power of the two channels. It is averaged over the whole song, so a track that
      // plays rarely shows a low rms even when its notes are loud.
      sumSquares += 0.5 * (double(trackLeft[i]) * trackLeft[i] + double(trackRight[i]) * trackRight[i]);
      const float mono = 0.5f * (trackLeft[i] + trackRight[i]);
      song.left[i] += trackLeft[i];
      song.right[i] += trackRight[i];
      // There is no stem buffer for STEM_OTHER; using it as an index would run past the array.
      if (mix.stem != STEM_OTHER) song.stems[mix.stem][i] += mono;
      reverbInput[i] += mix.reverbSend * mono;
      // The lead has a nonzero echo send, already spent on its own delay above.
      if (instrument != IN_LEAD) echoInput[i] += mix.echoSend * mono;
    }
    song.trackPeak[t] = peak;
    song.trackRms[t] = float(std::sqrt(sumSquares / double(songFrames)));
  }

  Reverb reverb = makeReverb(0.86f, 0.3f);
  // The scratch pair now collects the effect returns, so the last track must be cleared out.
  std::fill(trackLeft.begin(), trackLeft.end(), 0.0f);
  std::fill(trackRight.begin(), trackRight.end(), 0.0f);
  runReverb(reverb, reverbInput.data(), trackLeft.data(), trackRight.data(), songFrames);
  PingPongDelay echo = makePingPongDelay(0.75, 0.35f, 3000.0);
  runPingPongDelay(echo, echoInput.data(), trackLeft.data(), trackRight.data(), songFrames);
  double effectSquares = 0.0;
  for (size_t i = 0; i < songFrames; ++i) {
    song.left[i] += reverbReturn * trackLeft[i];
    song.right[i] += reverbReturn * trackRight[i];
    effectSquares += 0.5 * (double(trackLeft[i]) * trackLeft[i] + double(trackRight[i]) * trackRight[i]);
  }
  song.effectsRms = float(reverbReturn * std::sqrt(effectSquares / double(songFrames)));

  // Master: the fade, a gain that sets the loudness, a soft limiter on the
  // few peaks above the knee, and a final gain to the peak target. The
  // stems take the same gains so the tables match the mix.
  double busySquares = 0.0;
  size_t busyFrames = 0;
  for (size_t i = 0; i < songFrames; ++i) {
    const float fade = float(rampValue(score.masterLevel, double(i) / samplesPerBeat, 1.0));
    song.left[i] *= fade, song.right[i] *= fade;
    for (std::vector<float>& stem : song.stems) stem[i] *= fade;
    // Frame to show time, the inverse of streamBeat.
    const double t = double(i) / (16.0 * samplesPerBeat) - 0.25;
    // Only these three patterns set the loudness, so quiet passages do not push the gain up. They
    // are measured after the fade, which therefore counts.
    if ((t >= 14.0 && t < 15.0) || (t >= 21.0 && t < 23.0)) {
      busySquares += 0.5 * (double(song.left[i]) * song.left[i] + double(song.right[i]) * song.right[i]);
      ++busyFrames;
    }
  }
  // A measured rms of 0.1 would give a gain of 2.
  const float loudness = mixRmsTarget / float(std::sqrt(busySquares / double(busyFrames)));
  float peak = 0.0f;
  for (size_t i = 0; i < songFrames; ++i) {
    song.left[i] = limit(song.left[i] * loudness);
    song.right[i] = limit(song.right[i] * loudness);
    peak = std::max(peak, std::max(std::fabs(song.left[i]), std::fabs(song.right[i])));
  }
  // Taken after limiting, so the largest sample lands exactly on the target; a limited peak of 0.9
  // gives about 0.83.
  const float finalGain = peakTarget / peak;
  for (size_t i = 0; i < songFrames; ++i) song.left[i] *= finalGain, song.right[i] *= finalGain;
  for (std::vector<float>& stem : song.stems)
    for (float& x : stem) x *= loudness * finalGain;
  return song;
}
