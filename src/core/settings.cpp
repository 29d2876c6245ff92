// The settings chosen before the show starts.
#include "core/settings.h"

#include <cmath>

// ---- settings ---------------------------------------------------------------
int fullscreen = 1;
int loopMusic = 0;
int antiAlias = 0;
int displayModeIndex = 0;
float monitorAspect = 1.3333334f;
float pictureHeightFraction = 0.75f;
int screenWidth = 0;
int screenHeight = 0;
FrameSizes frameSizes;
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

Viewport letterboxViewport(int width, int height, float heightFraction) {
    double f = heightFraction;
    return Viewport{0, static_cast<int>((1.0 - f) * height * 0.5), width, static_cast<int>(height * f)};
}

Viewport pictureViewport(int width, int height) {
    if (aspectReferenceWidth <= 0 || aspectReferenceHeight <= 0 || width <= 0 || height <= 0)
        return letterboxViewport(width, height, pictureHeightFraction);
    // How much wider this frame is than the reference, in width:height; 1
    // exactly when it has the reference's shape, which keeps the letterbox
    // of the opened window (and of captures) to the pixel.
    double wider = (static_cast<double>(width) * aspectReferenceHeight) /
                   (static_cast<double>(height) * aspectReferenceWidth);
    if (wider == 1.0) return letterboxViewport(width, height, pictureHeightFraction);
    double fy = static_cast<double>(pictureHeightFraction) * wider;  // the picture's height over the frame's
    if (fy <= 1.0) {
        int h = static_cast<int>(std::lround(height * fy));
        return Viewport{0, (height - h) / 2, width, h};
    }
    int w = static_cast<int>(std::lround(width / fy));
    return Viewport{(width - w) / 2, 0, w, height};
}

Viewport framePicture() { return pictureViewport(frameSizes.render.width, frameSizes.render.height); }
