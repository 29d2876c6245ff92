#pragma once
// Three envelope tables computed from the soundtrack by tools/ at build time
// and compiled in: row i describes the song at i x 40 ms, four band values
// per row, all non-negative.

constexpr int envelopeRowCount = 6140;
using EnvelopeTable = float[envelopeRowCount][4];

extern const EnvelopeTable envelopeTable1;  // kick and bass
extern const EnvelopeTable envelopeTable2;  // lead
extern const EnvelopeTable envelopeTable3;  // percussion
