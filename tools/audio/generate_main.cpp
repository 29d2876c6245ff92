// Renders the soundtrack and its envelope tables:
//   qiv_audio_generate <soundtrack.mp3> <envelope_tables.cpp> [--report]
// The output depends only on this program's sources: no clock, no seeds
// from outside, no floating-point shortcuts.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "envelope_writer.h"
#include "mixer.h"
#include "mp3_encoder.h"
#include "score.h"

namespace {
// Indexed by the same number as trackPeak and trackRms, so the order must match the Instrument
// enum. A missing entry would leave a null pointer for printf.
constexpr const char* instrumentNames[instrumentCount] = {
    "kick", "boom", "bass", "lead", "snare", "clap", "hat", "open hat",
    "shaker", "crash", "tom", "pad", "pluck", "stab", "riser"};

// Levels are RMS values in decibels, so 0.1 prints as -20.0 dB. The added 1e-12 keeps a silent
// track at -240 dB instead of minus infinity.
void printReport(const RenderedSong& song) {
  for (int t = 0; t < instrumentCount; ++t)
    std::printf("%-9s peak %7.3f  rms %7.4f  (%6.1f dB)\n", instrumentNames[t], song.trackPeak[t], song.trackRms[t],
                20.0 * std::log10(song.trackRms[t] + 1e-12));
  std::printf("effects   rms %7.4f  (%6.1f dB)\n", song.effectsRms, 20.0 * std::log10(song.effectsRms + 1e-12));
}
}  // namespace

// Exits with 2 for missing arguments and 1 when an output cannot be written.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <soundtrack.mp3> <envelope_tables.cpp> [--report]\n", argv[0]);
    return 2;
  }
  const Score score = composeSoundtrack();
  const RenderedSong song = renderSong(score);
  // The flag is recognised only as the third argument.
  if (argc > 3 && std::strcmp(argv[3], "--report") == 0) printReport(song);

  // The order here decides which stem becomes which numbered table: low, lead, percussion.
  const EnvelopeRows tables[3] = {computeEnvelope(song.stems[STEM_LOW]), computeEnvelope(song.stems[STEM_LEAD]),
                                  computeEnvelope(song.stems[STEM_PERCUSSION])};
  if (!writeEnvelopeTables(tables, argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  // Encoding comes last, so a failure here leaves the new tables already written.
  if (!encodeMp3(song.left, song.right, argv[1])) {
    std::fprintf(stderr, "cannot encode %s\n", argv[1]);
    return 1;
  }
  return 0;
}
