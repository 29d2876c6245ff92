#pragma once
// The title picture of the settings dialog: 320 x 100 pixels, 24-bit RGB,
// top row first. Made by tools/ at build time and compiled in.

constexpr int titlePictureWidth = 320;
constexpr int titlePictureHeight = 100;
extern const unsigned char titlePicture[titlePictureHeight][titlePictureWidth][3];
