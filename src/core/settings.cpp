// The settings chosen before the show starts.
#include "core/settings.h"

#include <cmath>

// ---- settings ---------------------------------------------------------------
int fullscreen = 1;
int loopMusic = 0;
int antiAlias = 0;
// Start values that agree with each other: 1.3333334 / (16/9) gives the 0.75 in
// pictureHeightFraction, so the pair is consistent even if setMonitorAspect is not called.
int displayModeIndex = 0;
float monitorAspect = 1.3333334f;
float pictureHeightFraction = 0.75f;
int screenWidth = 0;
int screenHeight = 0;
int windowWidth = 0;
int windowHeight = 0;
int aspectReferenceWidth = 0;
int aspectReferenceHeight = 0;

static constexpr float aspectTable[3] = {4.0f / 3.0f, 16.0f / 10.0f, 16.0f / 9.0f};

bool setMonitorAspect(int aspectIndex) {
    if (aspectIndex < 0 || aspectIndex > 2) return false;
    monitorAspect = aspectTable[aspectIndex];
    // The divisor is 16/9, so index 1 gives 1.6 / 1.7777778 = 0.9 and index 2 gives 1.
    pictureHeightFraction = static_cast<float>(static_cast<double>(monitorAspect) / 1.7777777777777777);
    return true;
}

int nearestAspectIndex(int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    // Distances are taken between logarithms, so being too wide or too narrow by the same factor
    // counts the same. A tie keeps the lower index because the comparison is strict.
    double ratio = static_cast<double>(width) / height;
    int nearest = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(std::log(ratio / aspectTable[k])) < std::fabs(std::log(ratio / aspectTable[nearest])))
            nearest = k;
    return nearest;
}
