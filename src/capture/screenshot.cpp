// Saving the live window's picture as a PNG file.
#include "capture/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <stb/stb_image_write.h>

#include "gl/read_back.h"

static constexpr int maxAttempts = 100;

void screenshotName(float t, int attempt, char* out, int size) {
    double shown = static_cast<double>(t) + 0.0;  // no "-0.000"
    if (attempt <= 1)
        std::snprintf(out, static_cast<size_t>(size), "qiv-t%.3f.png", shown);
    else
        std::snprintf(out, static_cast<size_t>(size), "qiv-t%.3f-%d.png", shown, attempt);
}

struct PngFile {
    std::FILE* file;
    int error;
};

static void writePngBytes(void* context, void* data, int size) {
    PngFile* out = static_cast<PngFile*>(context);
    if (out->error) return;
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), out->file) != static_cast<size_t>(size))
        out->error = errno ? errno : EIO;
}

// Creates the first free name of t ("x": never an existing file). Null with
// errno set when none can be created.
static std::FILE* createFreeFile(float t, char* name, int nameSize) {
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        screenshotName(t, attempt, name, nameSize);
        std::FILE* file = std::fopen(name, "wbx");
        if (file || errno != EEXIST) return file;
    }
    errno = EEXIST;
    return nullptr;
}

bool saveScreenshot(float t, int width, int height, char* message, int messageSize) {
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
    PngFile out = {createFreeFile(t, name, sizeof name), 0};
    if (!out.file) {
        std::snprintf(message, static_cast<size_t>(messageSize), "could not save %s: %s", name, std::strerror(errno));
        return false;
    }
    int ok = stbi_write_png_to_func(writePngBytes, &out, width, height, 3, flipped.data(), static_cast<int>(row));
    if (!ok && !out.error) out.error = ENOMEM;
    errno = 0;
    if (std::fclose(out.file) != 0 && !out.error) out.error = errno ? errno : EIO;
    if (out.error) {
        std::remove(name);  // a cut-off picture would pass for a whole one
        std::snprintf(message, static_cast<size_t>(messageSize), "could not save %s: %s", name,
                      std::strerror(out.error));
        return false;
    }
    std::snprintf(message, static_cast<size_t>(messageSize), "saved %s (%dx%d)", name, width, height);
    return true;
}
