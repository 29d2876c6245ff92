#pragma once
// The soak log of a long live run (scripts/soak). With --soak-log FILE,
// each time the looping soundtrack wraps, one line is
// appended to that file:
//   loop N wall S frames F fps X restart R drift D rss KB fds C glerrors E
// N counts wraps from 1; S is the loop's wall time in seconds; F the frames
// drawn in it; R how far (ms) the position after the wrap is from where the
// last reading before it, moved on at the clock's speed over the loop and
// less the stream's length, says it should be; D the music played in the
// loop less its wall time, in ms (the clock against wall time); KB the
// resident memory and C the open file descriptors at the wrap; E the GL
// errors of the loop. Without the option nothing is sampled.

// Opens the log (appending) when a path is given; nothing otherwise.
void startSoakLog(const char* path);
// Called once after every drawn frame of the live show.
void sampleSoakFrame();
