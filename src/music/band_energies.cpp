// Band energies and envelope sampling.
#include "music/band_energies.h"

#include <cmath>

#include "music/music.h"
#include "platform/audio.h"

// ---- module state -------------------------------------------------------------
float bandEnergies[4] = {0.0f, 0.0f, 0.0f, 0.0f};

struct BandRange {
    int first;
    int last;  // inclusive
};
// The ranges must stay inside the 512 bins. Bands are sums, not averages, over 16, 48, 64 and 384
// bins, so their scales differ.
static constexpr BandRange bandRanges[4] = {{0, 15}, {16, 63}, {64, 127}, {128, 511}};
static_assert(spectrumBins == 512);

static constexpr double envelopeStepMs = 40.0;

void clearBandEnergies() {
    for (float& band : bandEnergies) band = 0.0f;
}

void sumSpectrumBands(std::span<const float, 512> spectrum, float bands[4]) {
    for (int b = 0; b < 4; b++) {
        float sum = 0.0f;
        for (int i = bandRanges[b].first; i <= bandRanges[b].last; i++) sum += spectrum[i];
        bands[b] = sum;
    }
}

void analyseSpectrum() {
    float spectrum[spectrumBins];
    readAudioSpectrum(spectrum);
    sumSpectrumBands(spectrum, bandEnergies);
}

void analyseSpectrumAt(double ms) {
    float spectrum[spectrumBins];
    // Converts milliseconds to the nearest sample frame: 1000 ms gives audioRate.
    readAudioSpectrumAt(static_cast<std::int64_t>(std::llround(ms * audioRate / 1000.0)), spectrum);
    sumSpectrumBands(spectrum, bandEnergies);
}

float sampleEnvelope(const EnvelopeTable& table, float t, int column) {
    // Patterns to beats to milliseconds to rows: at 120 bpm, t = 1 is 8000 ms, row 200.
    double x = t * 16.0 / bpm * 60000.0 / envelopeStepMs;
    // Keep the row index representable: beyond the table both rows clamp
    // anyway, and converting an out-of-range double to int is undefined.
    if (std::isnan(x)) x = 0.0;
    // NaN has to be replaced before this, since fmin would return the other operand and select the
    // last row.
    x = std::fmax(-2.0, std::fmin(x, static_cast<double>(envelopeRowCount) + 1.0));
    // fmod keeps the sign, so x = -0.5 gives f = -0.5; both rows then clamp to 0 and the weights
    // 1.5 and -0.5 still add up to row 0's value.
    float f = static_cast<float>(std::fmod(x, 1.0));
    int i = static_cast<int>(std::floor(x));
    int last = envelopeRowCount - 1;
    // At x = 6139.5 both indices become 6139, so the end holds the last row.
    int i0 = i < 0 ? 0 : (i > last ? last : i);
    int i1 = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);
    return (1.0f - f) * table[i0][column] + f * table[i1][column];
}
