#pragma once
// PNG pictures: the storyboard's sheet and F12's saved pictures.
#include <vector>

// A picture of width x height pixels of 3 bytes (red, green, blue), rows top
// first and `rowBytes` apart, as the bytes of a PNG file; empty when it
// cannot be encoded (out of memory).
std::vector<unsigned char> encodePng(const unsigned char* rgb, int width, int height, int rowBytes);
