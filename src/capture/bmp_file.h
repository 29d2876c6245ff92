#pragma once
// The frame files' format: an uncompressed 24-bit BMP, a 14-byte file
// header and a 40-byte info header, then the rows bottom to top, each in
// blue-green-red order and padded to a multiple of 4 bytes (so that GL's
// read-back of the window, with a pack alignment of 4 and GL_BGR, is the
// file's pixel data as it is).

constexpr int bmpHeaderSize = 54;
constexpr int bmpRowAlignment = 4;

// Row length in the file: 3 bytes per pixel rounded up to a multiple of 4.
int bmpRowBytes(int width);
// The whole file's size for a width x height picture.
unsigned long bmpFileSize(int width, int height);
// Writes the 14-byte file header and the 40-byte info header of a
// width x height picture into header[0, 54).
void writeBmpHeader(unsigned char* header, int width, int height);
