#pragma once
// Sound of each instrument: renders every note of one track of the score
// into a stereo buffer of songFrames samples (added to what is there).
#include "score.h"

void renderTrack(Instrument instrument, const Score& score, float* left, float* right);
