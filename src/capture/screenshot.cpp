// Saving the live window's picture as a PNG file.
#include "capture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/capture_lock.h"
#include "capture/png_file.h"
#include "gl/read_back.h"

// Bounds the search in createFreeFile: the plain name, then the suffixes -2 to -100.
static constexpr int maxAttempts = 100;

void screenshotName(float t, int frame, int attempt, char* out, int size) {
    double shown = static_cast<double>(t) + 0.0;  // no "-0.000"
    if (attempt <= 1)
        std::snprintf(out, static_cast<size_t>(size), "qiv-t%.3f-f%05d.png", shown, frame);
    else
        std::snprintf(out, static_cast<size_t>(size), "qiv-t%.3f-f%05d-%d.png", shown, frame, attempt);
}

// Writes the picture under the first free name of t and frame: an earlier
// picture is never overwritten. 0, or the errno of the failure (EEXIST: no
// name free).
static int writeUnderFreeName(float t, int frame, const std::vector<unsigned char>& png, char* name, int nameSize) {
    int error = EEXIST;
    for (int attempt = 1; attempt <= maxAttempts && error == EEXIST; ++attempt) {
        screenshotName(t, frame, attempt, name, nameSize);
        error = writeCaptureFile("png", name, png.data(), png.size(), false);
    }
    return error;
}

bool saveScreenshot(float t, int frame, int width, int height, char* message, int messageSize) {
    size_t row = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
    std::vector<unsigned char> flipped(pixels.size());
    // The window's picture, whatever is bound; the read-back puts back what
    // it changes, so what is drawn next (the overlay and its "saved" notice)
    // goes where it went before.
    readBackBuffer(width, height, GL_RGB, 1, pixels.data());
    for (int y = 0; y < height; ++y)  // GL gives the bottom row first
        std::memcpy(&flipped[row * static_cast<size_t>(y)], &pixels[row * static_cast<size_t>(height - 1 - y)], row);

    char name[64];
    const std::vector<unsigned char> png = encodePng(flipped.data(), width, height, static_cast<int>(row));
    int error = png.empty() ? ENOMEM : writeUnderFreeName(t, frame, png, name, sizeof name);
    if (png.empty()) screenshotName(t, frame, 1, name, sizeof name);
    if (error) {
        std::snprintf(message, static_cast<size_t>(messageSize), "could not save %s: %s", name, std::strerror(error));
        return false;
    }
    std::snprintf(message, static_cast<size_t>(messageSize), "saved %s (%dx%d)", name, width, height);
    return true;
}
