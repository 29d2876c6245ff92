#pragma once
// Reading the window's finished picture back from its back buffer: the one
// read-back of the captured frames, the video's and storyboard's pictures
// and F12's saved picture.
#include "gl/gl_api.h"

// Reads width x height pixels of the window's back buffer from its bottom
// left corner, bottom row first, in `format` (GL_RGB, GL_BGR) as unsigned
// bytes, each row padded to a multiple of `alignment` (1, 2, 4 or 8) bytes,
// into `out`. Whatever framebuffer is bound, whatever the read buffer and the
// pack alignment are: all three are as they were afterwards.
void readBackBuffer(int width, int height, GLenum format, int alignment, void* out);
