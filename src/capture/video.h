#pragma once
// Video export: instead of BMP files, the captured frames go to the ffmpeg
// program, started as a child process with an argument vector (never through
// a shell: the output name comes from the user) and fed raw pictures on a
// pipe. It writes one H.264 video, yuv420p at 25 frames per second, with the
// soundtrack muxed in from the first frame's position: frame n is n x 40 ms
// of the soundtrack, so picture and sound line up whatever range is encoded.
//
// The encoder writes the run's temporary file beside the video's path
// (capture/capture_lock.h), which is renamed onto the path only when the
// encoder ended well and the file is a playable mp4 (checked after every
// run); otherwise it is removed and an earlier file at the path stays as it
// was. An interrupted run (Ctrl+C, SIGTERM, SIGHUP, closing the window) ends
// the encoder's input, and the encoder finishes a playable file of the
// frames so far, whose sound is then cut at the last frame, and which takes
// the path where no file is (an interrupted run never replaces one). The
// encoder runs in its own process group, so a Ctrl+C at the terminal
// reaches only this program, and dies with it; one that stops taking
// pictures after a stop was asked, or a second stop signal while it
// finishes, ends it.

// ---- the video of a capture (set from the command line) -------------------
extern const char* videoPath;       // --video FILE; null: BMP files
extern int videoCrf;                // x264 quality: 0 lossless .. 51; 18 by default
extern const char* videoSoundPath;  // the soundtrack to mux in; null for the picture only

// Before anything is rendered: the encoder program can be found and the
// output can be written. False with a one-line reason ("--video needs
// ffmpeg: apt-get install ffmpeg", "cannot write F: reason").
bool checkVideoOutput(char* reason, int reasonSize);

// Sends one picture of width x height pixels, 3 bytes each in blue-green-red
// order, rows packed and bottom row first (as GL reads them; the rows are
// turned over in place). The first call starts the encoder. Returns false,
// after one message, once the encoder cannot take more.
bool writeVideoFrame(unsigned char* pixels, int width, int height, int frame);

// Ends the input and waits for the encoder. False, after one message, when
// it failed or when no frame was encoded at all.
bool finishVideo();

// The size of the video so far, for the progress line.
long long videoBytesWritten();
// Pictures the encoder has taken.
int videoFramesEncoded();
