#pragma once
// Claims on a capture's output, so that two runs never write the same files.
// A run that writes frame files (or a video) records what it writes in a
// lock file ".qiv-capture-<pid>.lock" in its output folder and holds it
// with flock for as long as it lives; a run killed outright leaves a file
// that nobody holds, which the next claim in that folder removes. Frames are
// written under a temporary name of the run's own (".qiv-capture-<pid>.frame")
// and renamed into place when whole, so no reader ever sees half a frame.

// Claims frames [first, last] of `folder` for this run. When a running
// capture writes any of them there, refuses with "another capture is
// writing frames N to M here (pid P)" (its range and pid) in `reason`.
// Ranges that do not overlap are claimed side by side. A folder where no
// lock file can be made is not claimed (writing the frames reports it).
bool claimCaptureFrames(const char* folder, int first, int last, char* reason, int reasonSize);

// Claims the file at `path` (a video) the same way: refused with "another
// capture is writing NAME here (pid P)" while a running capture writes it.
bool claimCaptureFile(const char* path, char* reason, int reasonSize);

// Removes this run's lock file and temporary frame; also done at exit.
void releaseCaptureClaim();

// The temporary name a frame is written under before it is renamed into
// place: in the working directory, unique to this process.
const char* captureTemporaryFrameName();
