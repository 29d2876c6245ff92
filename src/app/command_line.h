#pragma once
// The command line: "dw" as the first argument selects capture mode; the
// options after it preset the settings dialog for unattended runs.
#include <span>
#include <string>

#include "capture/capture.h"

// What the command line asks for; a default-constructed record is an empty
// command line.
struct CommandLine {
    int captureMode = 0;       // first argument exactly "dw"
    int modeIndex = -1;        // --mode N; -1 when not given
    int width = 0, height = 0; // --size WxH; 0 when not given
    int aspectIndex = -1;      // --aspect; -1 when not given
    int fullscreen = -1;       // --windowed 0, --fullscreen 1; -1 when not given
    int loop = 0;              // --loop
    int antiAlias = 0;         // --aa
    int run = 0;               // --run: skip the dialog as if Run were pressed
    int help = 0;              // --help or -h
    int version = 0;           // --version
    int listModes = 0;         // --list-modes
    int check = 0;             // --check: refuse what a run would refuse, then exit before building
    // Capture ranges and live start, in show time (patterns).
    int hasFrom = 0, hasTo = 0, hasAt = 0;
    float fromTime = 0.0f;     // --from T: first captured frame at or after T
    float toTime = 0.0f;       // --to T: no frame at or after T is captured
    float atTime = 0.0f;       // --at T: the live show starts at T
    int quiet = 0;             // --quiet: no capture progress line
    int discard = 0;           // --discard: render and read back, write no files
    // Video export (with dw) and the storyboard (a mode of its own).
    const char* videoPath = nullptr;       // --video FILE: one mp4 instead of BMP files
    int crf = -1;                          // --crf N: the encoder's quality, 0 (lossless) to 51; -1 when not given
    int noAudio = 0;                       // --no-audio: the video without the soundtrack
    const char* storyboardPath = nullptr;  // --storyboard FILE: one labelled PNG of every scene
    // Single frames (with dw): --frames N,N,... captures only these frame numbers.
    int frameCount = 0;
    int frames[maxCaptureFrameList] = {};
    // Benchmarking (with dw): the floor drawn and the frame timing log.
    int benchFloor = 0;                  // --bench-floor KIND: a BenchFloorKind; 0 when not given
    const char* frameLogPath = nullptr;  // --frame-log FILE
    // The live show's render scale and shader watch.
    float scale = -1.0f;  // --scale S (0.25 to 1), 0 for --scale auto; -1 when not given
    int watch = 0;        // --watch: rebuild a shader program when its files change
    const char* scaleLogPath = nullptr;  // --scale-log FILE: the live show's scale and rate every second
    const char* soakLogPath = nullptr;   // --soak-log FILE: a line per loop of the live show
    // A value reader's own reason for refusing a value (naming the bad
    // part), used instead of the option's refusal when not empty.
    char refusal[160] = "";
    // Checks of the picture and of the GL.
    int reliefReference = 0;  // --relief-reference: the relief programs' converged search
    int glErrors = 0;         // --gl-errors: the driver's GL error messages on stderr, status 1 if any
};

extern CommandLine commandLine;

// ---- the list of options -----------------------------------------------
// One entry per option drives the parser, --help, the manual page and the
// shell completion (tools/docs writes the last two at build time), so an
// option added here appears everywhere at once.

// The headings options are listed under, in this order.
enum OptionSection {
    SECTION_SHOW,         // the dialog's presets and the live show
    SECTION_CAPTURE,      // qiv dw
    SECTION_VIDEO,        // qiv dw --video
    SECTION_STORYBOARD,   // qiv --storyboard
    SECTION_BENCHMARK,    // timing the show, checking its picture and its GL
    SECTION_INFORMATION,  // print something and exit
    SECTION_COUNT
};
extern const char* const optionSectionHeadings[SECTION_COUNT];

enum OptionFlags {
    OPT_FIRST_ONLY = 1,  // only as the first argument (dw)
};

// The kinds of run a command line makes. Each option names the runs it
// belongs to, and is refused in any other ("qiv: --crf is for a video (qiv
// dw --video), not for a capture to frame files (qiv dw)").
enum RunKind : unsigned {
    RUN_LIVE = 1,         // the dialog and the live show
    RUN_FRAMES = 2,       // qiv dw: a range of frames to BMP files
    RUN_LISTED = 4,       // qiv dw --frames: listed frames to BMP files
    RUN_VIDEO = 8,        // qiv dw --video
    RUN_STORYBOARD = 16,  // qiv --storyboard
};
constexpr unsigned RUN_CAPTURE = RUN_FRAMES | RUN_LISTED | RUN_VIDEO;  // qiv dw, whatever it writes
constexpr unsigned RUN_ANY = RUN_LIVE | RUN_CAPTURE | RUN_STORYBOARD;
// The run a command line makes: dw a capture (a video with --video, else
// listed frames with --frames, else frame files); without dw, --storyboard
// a storyboard; anything else the live show.
RunKind runKindOf(const CommandLine& line);
// The runs of `runs` named for a message: "a capture (qiv dw) or a
// storyboard (qiv --storyboard)".
std::string runsNamed(unsigned runs);

struct CommandLineOption {
    const char* name = nullptr;   // "--size", or "dw"
    const char* alias = nullptr;  // another spelling ("-h"); null when none
    const char* value = nullptr;  // the value's placeholder ("WxH"); null for a switch
    OptionSection section = SECTION_SHOW;
    unsigned runs = RUN_ANY;      // the runs it belongs to (RunKind bits)
    int flags = 0;                // OPT_*
    const char* help = nullptr;   // one paragraph: --help wraps it, the manual page fills it
    // Records the option (and its value) in line; false refuses the value.
    bool (*apply)(CommandLine* line, const char* value) = nullptr;
    const char* refusal = nullptr;     // with "qiv: " before it, the reason for a missing or refused value
    const char* completion = nullptr;  // what the shell offers for the value: words ("4:3 16:10 16:9"),
                                       // "<file>" or "<file:png>"; null for nothing
    const char* choice = nullptr;      // what it chooses, when another option chooses it too ("the mode"):
                                       // options of one choice exclude each other
};

extern const std::span<const CommandLineOption> commandLineOptions;

// The forms of the command, for the usage lines and the manual's synopsis.
struct CommandForm {
    const char* synopsis;  // after "qiv "
    const char* help;
};
extern const std::span<const CommandForm> commandForms;

// The keys of the running show, for --help and the manual page.
struct ShowKey {
    const char* keys;
    const char* effect;
};
extern const std::span<const ShowKey> showKeys;

// "qiv 1.0.0", with the commit when built from a checkout: "qiv 1.0.0 (git 0123abcd4567)".
const char* versionLine();

// The entry named (or aliased) arg; null when none.
const CommandLineOption* findCommandLineOption(const char* arg);

// The usage lines printed after a refused command line.
std::string usageText();
// The whole --help text: the version, the usage, every option under its
// heading, the keys; wrapped to fit width columns.
std::string helpText(int width = 79);

// Parses argv into `out`. Returns false with a one-line reason in `error`
// (of errorSize bytes) for an unknown option, a malformed value, an option
// with a value given twice ("--from is given twice": which one would count
// is no guess to leave to the reader), two options that make the same
// choice (--size and --mode), "dw" anywhere but first, an option that does
// not belong to the run the command line makes (the first one given), or a
// --to not after --from. A switch given twice means what it means once.
// --storyboard runs unattended: it implies --run, a window unless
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
