#pragma once
// A finished picture kept aside: a copy of the window's back buffer, shown
// again later without drawing its frame (a capture held by its pause key,
// a frame stepped to in the live show).

// Copies the width x height picture at the bottom left of the back buffer,
// before anything is drawn over it.
void holdWindowPicture(int width, int height);
// Whether a picture of that size is held.
bool holdsPicture(int width, int height);
// Draws the held picture into the window (its size as held) and leaves the
// window bound; nothing when none is held.
void showHeldPicture();
