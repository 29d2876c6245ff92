#pragma once
// The command line: "dw" as the first argument selects capture mode; the
// options after it preset the settings dialog for unattended runs.

struct CommandLine {
    int captureMode;   // first argument exactly "dw"
    int modeIndex;     // --mode N; -1 when not given
    int width, height; // --size WxH; 0 when not given
    int aspectIndex;   // --aspect; -1 when not given
    int fullscreen;    // --windowed 0, --fullscreen 1; -1 when not given
    int loop;          // --loop
    int antiAlias;     // --aa
    int run;           // --run: skip the dialog as if Run were pressed
    int help;          // --help
    int listModes;     // --list-modes
    // Capture ranges and live start, in show time (patterns).
    int hasFrom, hasTo, hasAt;
    float fromTime;    // --from T: first captured frame at or after T
    float toTime;      // --to T: no frame at or after T is captured
    float atTime;      // --at T: the live show starts at T
    int quiet;         // --quiet: no capture progress line
    int discard;       // --discard: render and read back, write no files
    // Video export (with dw) and the storyboard (a mode of its own).
    const char* videoPath;       // --video FILE: one mp4 instead of BMP files; null when not given
    int crf;                     // --crf N: the encoder's quality, 0 (lossless) to 51; -1 when not given
    int noAudio;                 // --no-audio: the video without the soundtrack
    const char* storyboardPath;  // --storyboard FILE: one labelled PNG of every scene; null when not given
    // The live show's render scale and shader watch.
    float scale = -1.0f;  // --scale S (0.25 to 1), 0 for --scale auto; -1 when not given
    int watch = 0;        // --watch: rebuild a shader program when its files change
};

extern CommandLine commandLine;

constexpr const char* commandLineUsage =
    "usage: qiv [dw] [--size WxH | --mode N] [--aspect 4:3|16:10|16:9]\n"
    "           [--windowed | --fullscreen] [--loop] [--aa] [--run] [--list-modes] [--help]\n"
    "           [--from T] [--to T] [--quiet] [--discard]   (capture, with dw)\n"
    "           [--video FILE.mp4] [--crf N] [--no-audio]   (capture, with dw)\n"
    "           [--at T] [--scale S|auto] [--watch]         (live show)\n"
    "       qiv --storyboard FILE.png [--size WxH] [--quiet]\n"
    "  dw            render every frame at 25 frames per second to vrxNNNNN.bmp files\n"
    "                (exactly dw, and only as the first argument)\n"
    "  --size WxH    preselect the first listed display mode of that size\n"
    "  --mode N      preselect display mode N of the list, numbered from 0 as --list-modes shows it\n"
    "  --aspect A    preselect the monitor aspect\n"
    "  --windowed    run in a window; --fullscreen switches the display (default)\n"
    "  --loop        loop the soundtrack\n"
    "  --aa          4-sample anti-aliasing\n"
    "  --run         start at once with these choices, without the dialog\n"
    "  --list-modes  print the numbered display-mode list and exit\n"
    "  --from T      with dw: capture from show time T (in patterns, 0 to 33.25)\n"
    "  --to T        with dw: stop before show time T\n"
    "  --quiet       with dw: no progress line\n"
    "  --discard     with dw: render and read back every frame, write no files\n"
    "  --video F     with dw: write one H.264 video with the soundtrack to F instead of\n"
    "                BMP files (needs the ffmpeg program)\n"
    "  --crf N       with --video: quality from 0 (lossless) to 51; 18 by default\n"
    "  --no-audio    with --video: the picture only\n"
    "  --storyboard F\n"
    "                render one frame from the middle of every scene and write them as one\n"
    "                labelled PNG picture to F (frames of 640x360 unless --size says)\n"
    "  --at T        start the live show at show time T\n"
    "  --scale S     draw the live show at S (0.25 to 1) times the window's size and scale the\n"
    "                picture up; auto picks S to hold 24 frames per second (the default on a\n"
    "                software rasteriser, 1 otherwise); captures always draw at full size\n"
    "  --watch       rebuild a shader program when one of its files in data/glsl changes\n"
    "keys while the show runs:\n"
    "  Esc, q        quit\n"
    "  Pause, Space  freeze the picture on the current moment; again to go on\n"
    "  Page Up/Down, Up/Down\n"
    "                one pattern back / forward; while frozen, a quarter row\n"
    "  Left/Right    one bar (a quarter pattern) back / forward; while frozen, one row\n"
    "  Home          back to the start\n"
    "  f, F11, Alt+Enter\n"
    "                full screen at the desktop's size, or back to the window\n"
    "  m             mute or unmute; 9 / 0 (or - / +): volume down / up\n"
    "  F12, s        save the picture as qiv-t<show time>.png in the working directory\n"
    "  F5            rebuild every shader program from data/glsl\n"
    "  F1            the time overlay, its key lines and the seek bar (click it to seek)\n";

// Parses argv into `out`. Returns false with a one-line reason in `error`
// (of errorSize bytes) for an unknown option, a malformed value, --size
// together with --mode, "dw" anywhere but first, or an option of another
// mode. --storyboard runs unattended: it implies --run, a window unless
// --fullscreen is given, and 640x360 unless --size or --mode is.
bool parseCommandLine(int argc, char** argv, CommandLine* out, char* error, int errorSize);

// Applies the presets to an initialised dialog: --windowed or --fullscreen
// first, as they decide which lines are shown, then the mode. Returns false
// with a reason when --size or --mode names no line shown for that choice
// (the reason then lists the sizes there are).
bool applyCommandLinePresets(const CommandLine* line, struct SettingsDialog* dialog, char* error, int errorSize);

// Writes the dialog's mode list, one numbered line per mode as --mode takes
// it, marking the sizes offered for windowed runs only.
void printModeList(const struct SettingsDialog* dialog);
