// The generated soundtrack as the player sees it: decoded with libmpg123
// (gapless, as the player decodes it) and measured.
#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double rate = 44100.0;
constexpr double patternSeconds = 16.0 * 60.0 / 131.0;

struct DecodedSong {
  long sampleRate = 0;
  int channels = 0;
  std::vector<float> mono;
  double peak = 0.0;
  bool ok = false;
};

DecodedSong decodeSoundtrack() {
  DecodedSong song;
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return song;
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(handle, "data/soundtrack.mp3") != MPG123_OK) {
    mpg123_delete(handle);
    return song;
  }
  int encoding = 0;
  mpg123_getformat(handle, &song.sampleRate, &song.channels, &encoding);
  std::vector<float> buffer(16384);
  size_t bytes = 0;
  int result = MPG123_OK;
  while (result == MPG123_OK) {
    result = mpg123_read(handle, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size() * sizeof(float),
                         &bytes);
    const size_t count = bytes / sizeof(float);
    for (size_t i = 0; i + size_t(song.channels) <= count; i += size_t(song.channels)) {
      double sum = 0.0;
      for (int c = 0; c < song.channels; ++c) {
        sum += buffer[i + size_t(c)];
        song.peak = std::max(song.peak, double(std::fabs(buffer[i + size_t(c)])));
      }
      song.mono.push_back(float(sum / song.channels));
    }
  }
  song.ok = result == MPG123_DONE;
  mpg123_close(handle);
  mpg123_delete(handle);
  return song;
}

const DecodedSong& soundtrack() {
  static const DecodedSong song = decodeSoundtrack();
  return song;
}

// Onset strength at 100 frames per second: the rise of the log energy.
std::vector<double> onsetStrength(const std::vector<float>& mono) {
  const size_t hop = 441, frame = 1024;
  std::vector<double> logEnergy;
  for (size_t start = 0; start + frame <= mono.size(); start += hop) {
    double sum = 1e-10;
    for (size_t i = start; i < start + frame; ++i) sum += double(mono[i]) * mono[i];
    logEnergy.push_back(std::log(sum));
  }
  std::vector<double> onset(logEnergy.size(), 0.0);
  for (size_t n = 1; n < logEnergy.size(); ++n) onset[n] = std::max(0.0, logEnergy[n] - logEnergy[n - 1]);
  double mean = 0.0;
  for (double v : onset) mean += v;
  mean /= double(onset.size());
  for (double& v : onset) v -= mean;
  return onset;
}

// Tempo from the autocorrelation of the onset strength: the best beat lag
// between 90 and 180 bpm, refined over eight beats with fractional lags.
double measureTempo(const std::vector<float>& mono) {
  const std::vector<double> onset = onsetStrength(mono);
  const int maxLag = 8 * 67 + 2;
  std::vector<double> correlation(maxLag + 1, 0.0);
  for (int lag = 1; lag <= maxLag; ++lag)
    for (size_t n = size_t(lag); n < onset.size(); ++n) correlation[size_t(lag)] += onset[n] * onset[n - size_t(lag)];
  auto at = [&](double lag) {
    const int i = int(lag);
    const double f = lag - i;
    return (1.0 - f) * correlation[size_t(i)] + f * correlation[size_t(i) + 1];
  };
  int coarse = 33;
  for (int lag = 33; lag <= 67; ++lag)
    if (correlation[size_t(lag)] > correlation[size_t(coarse)]) coarse = lag;
  double best = coarse, bestScore = -1e300;
  for (double lag = coarse - 1.0; lag <= coarse + 1.0; lag += 0.002) {
    double score = 0.0;
    for (int k = 1; k <= 8; ++k) score += at(k * lag);
    if (score > bestScore) bestScore = score, best = lag;
  }
  return 60.0 / (best * 0.01);
}

// Where, within 30 ms of the expected moment, the 64-sample energy jumps most.
double onsetOffsetMs(const std::vector<float>& mono, double streamSeconds) {
  const size_t hop = 64;
  const long expected = long(streamSeconds * rate / double(hop));
  auto energy = [&](long f) {
    double sum = 1e-12;
    for (size_t i = size_t(f) * hop; i < size_t(f + 1) * hop; ++i) sum += double(mono[i]) * mono[i];
    return sum;
  };
  long best = expected;
  double bestRise = 0.0;
  for (long f = expected - 20; f <= expected + 20; ++f) {
    const double rise = energy(f) / energy(f - 1);
    if (rise > bestRise) bestRise = rise, best = f;
  }
  return (double(best) - streamSeconds * rate / double(hop)) * double(hop) / rate * 1000.0;
}
}  // namespace

TEST(AudioSoundtrack, DecodesToTheSongsLengthAndFormatWithHeadroom) {
  const DecodedSong& song = soundtrack();
  ASSERT_TRUE(song.ok) << "data/soundtrack.mp3 does not decode";
  EXPECT_EQ(song.sampleRate, 44100);
  EXPECT_EQ(song.channels, 2);
  EXPECT_NEAR(double(song.mono.size()) / rate, 245.6, 0.05);
  EXPECT_LT(song.peak, std::pow(10.0, -1.0 / 20.0)) << "peak must stay below -1 dBFS";
  EXPECT_GT(song.peak, std::pow(10.0, -6.0 / 20.0)) << "the song should not be needlessly quiet";
}

TEST(AudioSoundtrack, BeatIs131Bpm) {
  const DecodedSong& song = soundtrack();
  ASSERT_TRUE(song.ok);
  EXPECT_NEAR(measureTempo(song.mono), 131.0, 0.3);
}

TEST(AudioSoundtrack, HitsLandOnTheShowTimesAfterDecoding) {
  // Hits after silence, so the onset is unambiguous: the drop, the first
  // flash after the break at 12.875 and the pickup flash before the late
  // groove. A show time t sounds at (t + 0.25) patterns into the stream;
  // an encoder delay left in the decoded stream would shift them by ~25 ms.
  const DecodedSong& song = soundtrack();
  ASSERT_TRUE(song.ok);
  for (double showTime : {4.4375, 13.0, 20.96875}) {
    const double offset = onsetOffsetMs(song.mono, (showTime + 0.25) * patternSeconds);
    EXPECT_LT(std::fabs(offset), 4.0) << "hit at show time " << showTime << " is " << offset << " ms off";
  }
}
