#pragma once
// The three envelope tables of the soundtrack: per 40 ms of the stream, the
// energy of four bands of the spectrum of each analysed stem, written as a
// C++ source that defines envelopeTable1..3.
#include "mixer.h"

constexpr int envelopeRows = 6140;
constexpr size_t envelopeHopFrames = 1764;  // 40 ms at 44.1 kHz

using EnvelopeRows = std::vector<float>;  // envelopeRows x 4, row-major

// Band energies of one stem, each column scaled to a mean of 0.5; rows where
// the stem is silent are exactly zero.
EnvelopeRows computeEnvelope(const std::vector<float>& stem);
bool writeEnvelopeTables(const EnvelopeRows (&tables)[3], const char* path);
