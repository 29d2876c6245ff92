// Frame capture into BMP files.
#include "capture/capture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "gl/gl_api.h"

// ---- module state ---------------------------------------------------------
int captureFileCounter = 0;
static unsigned char* captureBuffer = nullptr;  // headers and pixels of one file, kept between frames
static std::size_t captureBufferSize = 0;

int bmpRowBytes(int width) { return (width * 3 + 3) & ~3; }

static void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
static void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

void writeBmpHeader(unsigned char* h, int width, int height) {
    std::uint32_t imageSize = static_cast<std::uint32_t>(bmpRowBytes(width)) * static_cast<std::uint32_t>(height);
    for (int i = 0; i < bmpHeaderSize; ++i) h[i] = 0;
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, bmpHeaderSize + imageSize);
    put32(h + 10, bmpHeaderSize);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));  // positive: rows bottom to top
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, imageSize);
}

void captureFrame() {
    int w = screenWidth, h = screenHeight;
    std::size_t size = bmpHeaderSize + static_cast<std::size_t>(bmpRowBytes(w)) * h;
    if (size != captureBufferSize) {
        // Zeroed once: GL never writes the row padding, which stays zero.
        std::free(captureBuffer);
        captureBuffer = static_cast<unsigned char*>(std::calloc(size, 1));
        captureBufferSize = size;
    }
    writeBmpHeader(captureBuffer, w, h);

    // GL gives the bottom row first, which is the file's order; reading as
    // blue-green-red gives the file's byte order without a swap.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, captureBuffer + bmpHeaderSize);

    char name[32];
    std::snprintf(name, sizeof name, "vrx%05i.bmp", captureFileCounter);
    std::FILE* f = std::fopen(name, "wb");
    if (f) {
        std::fwrite(captureBuffer, 1, size, f);
        std::fclose(f);
    }
    captureFileCounter += 1;
}
