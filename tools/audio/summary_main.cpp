// Listening aid for the soundtrack: decodes the mp3 the way the player does
// (libmpg123, gapless) and prints, per section of the show, loudness, low and
// high band levels, and where the onsets of the intended hits really are.
//   qiv_audio_summary data/soundtrack.mp3
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr double rate = 44100.0;
constexpr double patternSeconds = 16.0 * 60.0 / 131.0;

// Section starts in show time; the song and the picture change here.
constexpr double sectionStarts[] = {
    -0.25, 0, 0.5, 1, 2, 3, 4, 4.3125, 4.4375, 5, 6, 6.5, 7, 8, 8.5, 9, 10, 11, 12, 12.875,
    13, 13.5, 14, 14.5, 15, 15.5, 16, 16.5, 17, 17.5, 18, 19, 19.5, 20, 20.84375, 21, 23.5,
    24.5, 25.5, 26, 27, 28.5, 30, 31.25, 32.25, 33.25};
// Moments that should start with a hit: accents, the drop, cuts and flashes.
constexpr double hitTimes[] = {
    0.5, 4.3125, 4.4375, 5, 6, 7, 9, 10, 11, 12, 13, 13.4375, 13.5, 14, 14.5, 15, 15.5, 16,
    16.5, 16.9375, 17, 17.1875, 17.4375, 17.5, 19, 20.96875, 21, 26, 27};

double streamSeconds(double showTime) { return (showTime + 0.25) * patternSeconds; }
double decibels(double x) { return 20.0 * std::log10(std::max(x, 1e-9)); }

// Tempo from the autocorrelation of the onset strength (rise of the log
// energy at 100 frames a second): the best beat lag between 90 and 180 bpm,
// refined over eight beats with fractional lags.
double measureTempo(const std::vector<float>& mono) {
  const size_t hop = 441, frame = 1024;
  std::vector<double> onset;
  double previous = 0.0;
  for (size_t start = 0; start + frame <= mono.size(); start += hop) {
    double sum = 1e-10;
    for (size_t i = start; i < start + frame; ++i) sum += double(mono[i]) * mono[i];
    const double current = std::log(sum);
    onset.push_back(onset.empty() ? 0.0 : std::max(0.0, current - previous));
    previous = current;
  }
  double mean = 0.0;
  for (double v : onset) mean += v;
  mean /= double(onset.size());
  for (double& v : onset) v -= mean;
  const int maxLag = 8 * 67 + 2;
  std::vector<double> correlation(maxLag + 1, 0.0);
  for (int lag = 1; lag <= maxLag; ++lag)
    for (size_t n = size_t(lag); n < onset.size(); ++n) correlation[size_t(lag)] += onset[n] * onset[n - size_t(lag)];
  int coarse = 33;
  for (int lag = 33; lag <= 67; ++lag)
    if (correlation[size_t(lag)] > correlation[size_t(coarse)]) coarse = lag;
  double best = coarse, bestScore = -1e300;
  for (double lag = coarse - 1.0; lag <= coarse + 1.0; lag += 0.002) {
    double score = 0.0;
    for (int k = 1; k <= 8; ++k) {
      const double x = k * lag;
      const int i = int(x);
      score += (1.0 - (x - i)) * correlation[size_t(i)] + (x - i) * correlation[size_t(i) + 1];
    }
    if (score > bestScore) bestScore = score, best = lag;
  }
  return 60.0 / (best * 0.01);
}

bool decode(const char* path, std::vector<float>& mono, double& peak, long& rateOut, int& channelsOut) {
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (!handle) return false;
  mpg123_format_none(handle);
  mpg123_format(handle, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(handle, path) != MPG123_OK) return false;
  int encoding = 0;
  mpg123_getformat(handle, &rateOut, &channelsOut, &encoding);
  std::vector<float> buffer(8192);
  size_t got = 0;
  peak = 0.0;
  for (;;) {
    const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(buffer.data()),
                                   buffer.size() * sizeof(float), &got);
    const size_t count = got / sizeof(float);
    for (size_t i = 0; i + size_t(channelsOut) <= count; i += size_t(channelsOut)) {
      double sum = 0.0;
      for (int c = 0; c < channelsOut; ++c) {
        sum += buffer[i + size_t(c)];
        peak = std::max(peak, double(std::fabs(buffer[i + size_t(c)])));
      }
      mono.push_back(float(sum / channelsOut));
    }
    if (result != MPG123_OK) break;
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <soundtrack.mp3>\n", argv[0]);
    return 2;
  }
  std::vector<float> mono;
  double peak = 0.0;
  long sampleRate = 0;
  int channels = 0;
  if (!decode(argv[1], mono, peak, sampleRate, channels)) {
    std::fprintf(stderr, "cannot decode %s\n", argv[1]);
    return 1;
  }
  std::printf("%ld Hz, %d channels, %.4f s, peak %.2f dBFS\n", sampleRate, channels,
              double(mono.size()) / rate, decibels(peak));

  // Low band: two one-pole low passes at 150 Hz; high band: above 5 kHz.
  std::vector<float> low(mono.size()), high(mono.size());
  const double a = 1.0 - std::exp(-2.0 * M_PI * 150.0 / rate), b = 1.0 - std::exp(-2.0 * M_PI * 5000.0 / rate);
  double l1 = 0, l2 = 0, h1 = 0;
  for (size_t i = 0; i < mono.size(); ++i) {
    l1 += a * (mono[i] - l1);
    l2 += a * (l1 - l2);
    h1 += b * (mono[i] - h1);
    low[i] = float(l2);
    high[i] = float(mono[i] - h1);
  }
  std::printf("\n   section (show time)      rms dB   low dB  high dB\n");
  const int sections = int(sizeof sectionStarts / sizeof sectionStarts[0]);
  for (int s = 0; s < sections; ++s) {
    const double from = sectionStarts[s];
    const double to = s + 1 < sections ? sectionStarts[s + 1] : 33.3;
    const size_t i0 = size_t(streamSeconds(from) * rate);
    const size_t i1 = std::min(mono.size(), size_t(streamSeconds(to) * rate));
    double sm = 0, sl = 0, sh = 0;
    for (size_t i = i0; i < i1; ++i) sm += mono[i] * mono[i], sl += low[i] * low[i], sh += high[i] * high[i];
    const double n = double(std::max<size_t>(1, i1 - i0));
    std::printf("  %8.4f .. %8.4f   %7.1f  %7.1f  %7.1f\n", from, to, decibels(std::sqrt(sm / n)),
                decibels(std::sqrt(sl / n)), decibels(std::sqrt(sh / n)));
  }

  std::printf("\ntempo %.2f bpm (onset autocorrelation)\n", measureTempo(mono));

  // Onsets: the largest rise of the 1.45 ms energy envelope within 30 ms of
  // each intended hit, and how much louder the 30 ms after it are than the
  // 30 ms before.
  std::printf("\n   hit (show time)   onset offset ms   jump dB\n");
  const size_t hop = 64;
  std::vector<double> energy(mono.size() / hop);
  for (size_t f = 0; f < energy.size(); ++f) {
    double sum = 0;
    for (size_t i = f * hop; i < (f + 1) * hop; ++i) sum += mono[i] * mono[i];
    energy[f] = sum / double(hop) + 1e-12;
  }
  for (double t : hitTimes) {
    const double expected = streamSeconds(t) * rate / double(hop);
    long best = long(expected);
    double bestRise = -1e9;
    for (long f = long(expected) - 20; f <= long(expected) + 20; ++f) {
      const double rise = 10.0 * std::log10(energy[size_t(f)] / energy[size_t(f - 1)]);
      if (rise > bestRise) bestRise = rise, best = f;
    }
    double before = 0, after = 0;
    for (long f = best - 20; f < best; ++f) before += energy[size_t(f)];
    for (long f = best; f < best + 20; ++f) after += energy[size_t(f)];
    std::printf("  %10.5f        %+7.1f        %+6.1f\n", t, (double(best) - expected) * hop / rate * 1000.0,
                10.0 * std::log10(after / before));
  }
  return 0;
}
