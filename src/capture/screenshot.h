#pragma once
// Pictures of the live show (F12): the window's finished frame written as a
// PNG file in the working directory, named after the show time it shows.

// "qiv-t12.345-f02307.png" for show time 12.345, whose capture frame is
// 2307; attempt n > 1 gives "qiv-t12.345-f02307-n.png" (the names tried
// when the first is taken).
void screenshotName(float t, int frame, int attempt, char* out, int size);

// Reads the window's back buffer (width x height, the picture as finished,
// before anything is drawn over it) and writes it as PNG under the run's
// temporary name (capture/capture_lock.h), renamed onto the first free name
// for show time t and capture frame `frame` when whole: an earlier picture
// is never overwritten. Puts the one-line message ("saved
// qiv-t12.345-f02307.png (1280x720)" or why it could not be written) into
// `message` and returns whether it was saved.
bool saveScreenshot(float t, int frame, int width, int height, char* message, int messageSize);
