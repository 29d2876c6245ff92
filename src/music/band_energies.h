#pragma once
// Live band energies from the spectrum of what is playing, and sampling of the
// precomputed envelope tables at a song position.
#include <span>

#include "music/envelope_tables.h"

// Bass (bins 0-15), low middle (16-63), high middle (64-127), treble
// (128-511). Updated once per frame by analyseSpectrum; main thread only.
extern float bandEnergies[4];

void clearBandEnergies();

// Sums a 512-bin spectrum into the four bands, in ascending bin order with
// the running sum kept in float.
void sumSpectrumBands(std::span<const float, 512> spectrum, float bands[4]);

// Reads the player's spectrum and updates bandEnergies.
void analyseSpectrum();
// The same from the music that ends at stream position `ms`, whatever is
// playing: capture mode analyses the moment of the frame it draws.
void analyseSpectrumAt(double ms);

// Column `column` (0-3) of `table` at song position t (patterns at `bpm`),
// interpolated linearly between 40 ms rows; positions before the song give
// row 0, positions past it the last row.
float sampleEnvelope(const EnvelopeTable& table, float t, int column);
