#pragma once
// Frame capture: in capture mode each finished frame is read back from the
// window's back buffer and written as an uncompressed 24-bit BMP file,
// "vrx%05i.bmp" in the working directory, numbered from 0.

constexpr int bmpHeaderSize = 54;

extern int captureFileCounter;  // number of the next file

// Row length in the file: 3 bytes per pixel rounded up to a multiple of 4.
int bmpRowBytes(int width);
// Writes the 14-byte file header and the 40-byte info header of a
// width x height picture into header[0, 54).
void writeBmpHeader(unsigned char* header, int width, int height);

// Reads the screenWidth x screenHeight window picture and writes the next
// file.
void captureFrame();
