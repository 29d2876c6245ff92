// The BMP format of the frame files.
#include "capture/bmp_file.h"

#include <cstdint>
#include <cstring>

// Works out the size of a 24-bit BMP file and writes its header, with the row length, padded up to
// the alignment, as the base of both. With the format's 4-byte alignment, a width of 5 gives 15
// bytes, padded to 16.
int bmpRowBytes(int width) { return (width * 3 + bmpRowAlignment - 1) & ~(bmpRowAlignment - 1); }

unsigned long bmpFileSize(int width, int height) {
    return bmpHeaderSize + static_cast<unsigned long>(bmpRowBytes(width)) * static_cast<unsigned long>(height);
}

// Low byte first, as BMP requires, whatever the byte order of the machine.
static void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
static void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The buffer must hold bmpHeaderSize bytes. Fields not written below stay 0, which for the
// compression field means plain RGB.
void writeBmpHeader(unsigned char* h, int width, int height) {
    std::uint32_t imageSize = static_cast<std::uint32_t>(bmpRowBytes(width)) * static_cast<std::uint32_t>(height);
    std::memset(h, 0, bmpHeaderSize);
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
