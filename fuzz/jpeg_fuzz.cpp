// Fuzz target: the picture reader. Each input is written to a file and read
// as the show reads its pictures: loadJpeg alone, then createTexture with it
// as both the colour and the alpha picture (the texture is deleted again).
// Fatal errors return here (the error override), as their messages are
// recorded instead of shown, so the paths after them run too. A picture the
// reader takes is at most maxPictureSide (4096) a side, and every one of
// them is made into a texture.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resources/texture.h"
#include "test_support.h"

// ---- module state ---------------------------------------------------------
static char inputPath[64];
static bool haveGl = false;

static void removeInput() { std::remove(inputPath); }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::snprintf(inputPath, sizeof inputPath, "/tmp/qiv-fuzz-jpeg-%d.jpg", static_cast<int>(getpid()));
    std::atexit(removeInput);
    haveGl = openTestGl(64, 64);
    if (!haveGl) std::fprintf(stderr, "fuzz_jpeg: no GL context; createTexture is left out\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    captureMessages();  // clears the record of the previous input
    std::FILE* f = std::fopen(inputPath, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    int width = -1, height = -1;
    unsigned char* pixels = loadJpeg(inputPath, &width, &height);
    if (pixels) {
        // Touch the first and last byte the reader promises.
        volatile unsigned char edge = pixels[0];
        edge = pixels[static_cast<std::size_t>(width) * height * 3 - 1];
        (void)edge;
    }
    std::free(pixels);
    if (haveGl) {
        Texture* t = createTexture(inputPath, inputPath, RF_NO_MIPMAP);
        if (t) {
            glDeleteTextures(1, &t->glName);
            std::free(t);
        }
    }
    return 0;
}
