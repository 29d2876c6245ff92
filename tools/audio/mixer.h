#pragma once
// Renders the score into the final stereo mix and the three analysed
// stems (mono, at the same scale and timing as the mix).
#include <vector>

#include "score.h"

struct RenderedSong {
  std::vector<float> left, right;            // the mix, peak normalised
  std::vector<float> stems[STEM_OTHER];      // kick and bass, lead, percussion
  float trackPeak[instrumentCount] = {};     // per-track peak and rms as mixed (before the
                                             // master gain), for balancing
  float trackRms[instrumentCount] = {};
  float effectsRms = 0;                      // reverb and shared echo returns
};

RenderedSong renderSong(const Score& score);
