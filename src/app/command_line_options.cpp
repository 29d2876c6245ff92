// The list of options, the forms of the command and the keys, and the help
// text made from them.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/command_line.h"
#include "app/settings_dialog.h"
#include "app/version.h"
#include "show/bench_floor.h"

// ---- value readers -----------------------------------------------------------
// A whole decimal number of at most 5 digits, nothing else.
static bool parseCount(const char* text, int* value) {
    // Accepts one to five digits and writes *value only when it returns true. Leading zeros pass,
    // so "007" gives 7, while a sign, a blank or a point anywhere is refused.
    int length = static_cast<int>(std::strlen(text));
    // Five digits cap the result at 99999, so the std::atoi below cannot overflow an int. An empty
    // text must be caught here because the digit loop would let it through.
    if (length == 0 || length > 5) return false;
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    *value = std::atoi(text);
    return true;
}

// Splits at the first 'x' and hands both halves to parseCount: "1280x720" gives 1280 and 720. In
// "1280x720x2" the right half is "720x2", which parseCount refuses. A missing half such as "x720"
// fails as an empty number. *width may already be written when the height is refused.
static bool parseSize(const char* text, int* width, int* height) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    char left[16];
    size_t leftLength = static_cast<size_t>(x - text);
    // The left half needs one byte of the buffer for its terminator, so at most 15 characters are
    // copied. parseCount then applies its own, tighter limit of five.
    if (leftLength >= sizeof left) return false;
    std::memcpy(left, text, leftLength);
    left[leftLength] = 0;
    // The order matters: the two values are compared with zero only after both parses have
    // succeeded and written them. Zero is a valid count but no valid size, so "0x720" is refused
    // here.
    return parseCount(left, width) && parseCount(x + 1, height) && *width > 0 && *height > 0;
}

// A plain decimal number: an optional sign, digits with at most one point
// among them, nothing else (no exponent, no hexadecimal "0x10", no "inf").
static bool parseDecimal(const char* text, double* value) {
    // Steps over at most one sign. On an empty text the comparison sees the terminator and adds
    // nothing, so the scan ends at once with no digits.
    const char* p = text + (*text == '-' || *text == '+');
    // The test points++ == 0 lets the first point through and fails on the second, so "1.2.3" is
    // refused there.
    int digits = 0, points = 0;
    for (const char* c = p; *c; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.' && points++ == 0)
            continue;
        else
            return false;
    }
    // Without a digit the text is empty, a bare sign or a bare point. "5." and ".5" both pass,
    // since one digit on either side is enough. The conversion afterwards starts from text, not p,
    // to keep the sign.
    if (digits == 0) return false;
    *value = std::strtod(text, nullptr);
    return true;
}

// A show time in patterns: a plain decimal number, at most 1000.
static bool parseShowTime(const char* text, float* value) {
    double v = 0.0;
    // A very long run of digits can pass parseDecimal and convert to infinity, and the range test
    // refuses that too. The limit holds on both sides, from -1000 to 1000, and *value stays
    // untouched on a refusal.
    if (!parseDecimal(text, &v) || !(v >= -1000.0 && v <= 1000.0)) return false;
    *value = static_cast<float>(v);
    return true;
}

// A list of frame numbers, "110,1200,3005": whole numbers separated by
// single commas, at most maxCaptureFrameList of them. A refused list names
// its first bad entry in line->refusal.
static bool parseFrameList(CommandLine* line, const char* text) {
    // The messages below build on this text, which spells the limit out as a literal.
    static constexpr const char* example = "at most 64 frame numbers, for example 110,1200,3005";
    // Starting from zero makes a repeated --frames replace the earlier list instead of adding to
    // it. After a refusal the count covers the entries read before the bad one.
    line->frameCount = 0;
    // Each turn handles one entry, from p to the next comma or the end. For "110,1200,3005" p
    // stands at offsets 0, 4 and 9, and the third turn finds no comma and returns true. The
    // numbers keep the order they were typed in, repeats included.
    for (const char* p = text;;) {
        const char* comma = std::strchr(p, ',');
        size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        // This must come before the parse, which writes to frames[frameCount]: with 64 entries
        // stored, that index would lie past the end of the list. The 65th entry is refused
        // whatever it contains, even when it is only the empty one after a trailing comma.
        if (line->frameCount == maxCaptureFrameList) {
            std::snprintf(line->refusal, sizeof line->refusal, "--frames needs %s: the list has more", example);
            return false;
        }
        // parseCount needs a terminated string, and an entry inside the list ends at a comma, so
        // it is copied out. An entry of eight characters or more is not copied and is refused by
        // the length test below.
        char number[8] = "";
        if (length < sizeof number) {
            std::memcpy(number, p, length);
            number[length] = 0;
        }
        // The length test comes first so that an oversized entry is never judged by the empty
        // buffer. Entries of six or seven digits fit the buffer but fail in parseCount, which
        // stops at five.
        if (length >= sizeof number || !parseCount(number, &line->frames[line->frameCount])) {
            // An empty entry has no text to quote, so it is named by its position, counted from 1:
            // "110,,3005" reports entry 2. Any other bad entry is quoted, cut to 24 characters;
            // the precision in the format also stops the print at the entry's end, where no
            // terminator stands.
            if (length == 0)
                std::snprintf(line->refusal, sizeof line->refusal, "--frames needs %s: entry %d is empty", example,
                              line->frameCount + 1);
            else
                std::snprintf(line->refusal, sizeof line->refusal, "--frames needs %s: '%.*s' is not a frame number",
                              example, static_cast<int>(std::min<size_t>(length, 24)), p);
            return false;
        }
        line->frameCount += 1;
        if (!comma) return true;
        // After a trailing comma p points at the terminator, so the next turn sees an entry of
        // length 0: "110," is refused with entry 2 empty.
        p = comma + 1;
    }
}
// A new limit also means rewriting the literal 64 in parseFrameList's example and in the help and
// refusal of the --frames entry.
static_assert(maxCaptureFrameList == 64, "the refusal of --frames names the limit");
// A render scale: "auto" (0) or a plain decimal number from 0.25 to 1.
static bool parseScale(const char* text, float* value) {
    // Zero can stand for auto because the smallest number accepted below is 0.25. startLiveFrames
    // reads the field the same way: 0 turns the auto scale on, a positive value is a fixed scale,
    // and a negative one leaves the choice to the renderer.
    if (std::strcmp(text, "auto") == 0) {
        *value = 0.0f;
        return true;
    }
    double v = 0.0;
    // Both ends are included, so "0.25" and "1" pass and "1.01" does not.
    if (!parseDecimal(text, &v) || !(v >= 0.25 && v <= 1.0)) return false;
    *value = static_cast<float>(v);
    return true;
}

// A file name ending in ".png" (any case): the storyboard writes PNG data.
static bool pngFileName(const char* text) {
    size_t length = std::strlen(text);
    // The length is tested first because the comparison starts four characters before the end,
    // which in a shorter text would lie before its beginning. Asking for more than four also
    // refuses a bare ".png"; "a.PNG" passes.
    return length > 4 && strcasecmp(text + length - 4, ".png") == 0;
}

static bool parseAspect(const char* text, int* index) {
    *index = -1;
    // Texts are compared whole, so a partial "16:1" matches nothing. With no match *index stays at
    // -1, which overwrites an aspect read earlier.
    for (int k = 0; k < 3; ++k)
        if (std::strcmp(text, aspectLineTexts[k]) == 0) *index = k;
    return *index >= 0;
}

// The kinds of --bench-floor; one more floor is one more line.
struct BenchFloorName {
    const char* name;
    BenchFloorKind kind;
};
// The --bench-floor entry of optionTable repeats these names in its value, help, refusal and
// completion texts, which have to follow a change here.
static constexpr BenchFloorName benchFloorNames[] = {
    {"all", BENCH_FLOOR_ALL},
    {"alternate", BENCH_FLOOR_ALTERNATE},
    {"flat-relief", BENCH_FLOOR_FLAT_RELIEF},
};

static bool parseBenchFloor(const char* text, int* kind) {
    for (const BenchFloorName& f : benchFloorNames)
        if (std::strcmp(text, f.name) == 0) *kind = f.kind;
    return *kind != BENCH_FLOOR_NONE;
}

// A switch that sets one field.
template <int CommandLine::*field, int to>
static bool setField(CommandLine* line, const char*) {
    // The field and the number are template arguments, so every switch gets a plain function of
    // the same signature as the readers that take a value; the text argument is ignored.
    // --windowed and --fullscreen write 0 and 1 to one field, so the one applied later decides.
    line->*field = to;
    return true;
}

// A show time that sets a time and its has-flag.
template <float CommandLine::*time, int CommandLine::*given>
static bool setShowTime(CommandLine* line, const char* value) {
    // The flag is needed because 0 is a valid show time: "--from 0" could not be told from no
    // --from by the time alone. It is set before the text is read, so it is also set when the time
    // is refused.
    line->*given = 1;
    return parseShowTime(value, &(line->*time));
}

// ---- the list ------------------------------------------------------------------
const char* const optionSectionHeadings[SECTION_COUNT] = {
    "The dialog and the live show",
    "Capture (qiv dw)",
    "Video (qiv dw --video)",
    "Storyboard",
    "Benchmarking and checks",
    "Information",
};

// The designated initialisers must keep the order in which CommandLineOption declares its members.
// Entries that leave out .runs rely on its default, which the checks below require to be non-zero.
// The readers for file names store the argument's pointer without copying the text, so the
// argument must outlive the CommandLine; those that test the first character refuse an empty name.
static constexpr CommandLineOption optionTable[] = {
    // The dialog and the live show.
    {.name = "--size", .value = "WxH", .section = SECTION_SHOW,
     .help = "preselect the first listed display mode of that size",
     .apply = [](CommandLine* l, const char* v) { return parseSize(v, &l->width, &l->height); },
     .refusal = "--size needs WxH, for example 1280x720", .completion = "640x360 1280x720 1920x1080",
     .choice = "the mode"},
    {.name = "--mode", .value = "N", .section = SECTION_SHOW,
     .help = "preselect display mode N of the list, numbered from 0 as --list-modes shows it",
     .apply = [](CommandLine* l, const char* v) { return parseCount(v, &l->modeIndex); },
     .refusal = "--mode needs a mode number (see --list-modes)", .choice = "the mode"},
    {.name = "--aspect", .value = "4:3|16:10|16:9", .section = SECTION_SHOW,
     .help = "the monitor aspect; by default the nearest to the frame (capture), the window, or the "
             "desktop (full screen)",
     .apply = [](CommandLine* l, const char* v) { return parseAspect(v, &l->aspectIndex); },
     .refusal = "--aspect needs 4:3, 16:10 or 16:9", .completion = "4:3 16:10 16:9"},
    {.name = "--windowed", .section = SECTION_SHOW, .help = "run in a window",
     .apply = setField<&CommandLine::fullscreen, 0>},
    {.name = "--fullscreen", .section = SECTION_SHOW,
     .help = "switch the display to the chosen mode (the default)",
     .apply = setField<&CommandLine::fullscreen, 1>},
    {.name = "--loop", .section = SECTION_SHOW, .help = "loop the soundtrack",
     .apply = setField<&CommandLine::loop, 1>},
    {.name = "--aa", .section = SECTION_SHOW,
     .help = "anti-aliasing, live and in captures: the scenes drawn with 4 samples a pixel, each shaded, so edges "
             "and surfaces are smoothed (3 to 9 times slower on a software rasteriser)",
     .apply = setField<&CommandLine::antiAlias, 1>},
    {.name = "--run", .section = SECTION_SHOW,
     .help = "start at once with these choices, without the dialog (always so on the offscreen or dummy video "
             "driver, where nobody could answer it)",
     .apply = setField<&CommandLine::run, 1>},
    {.name = "--at", .value = "T", .section = SECTION_SHOW, .runs = RUN_LIVE,
     .help = "start the live show at show time T (in patterns: the show runs from -0.25, where the music starts, "
             "to 33.26; its first scene fades in from 0)",
     .apply = setShowTime<&CommandLine::atTime, &CommandLine::hasAt>,
     .refusal = "--at needs a show time in patterns, for example 13.25"},
    {.name = "--scale", .value = "S|auto", .section = SECTION_SHOW,
     .help = "draw the live show at S (0.25 to 1) times the window's size and scale the picture up; auto picks S "
             "every half second, as sharp as a cost model measured per scene says holds 24 frames per second (the "
             "default on a software rasteriser, 1 otherwise); captures always draw at their full size",
     .apply = [](CommandLine* l, const char* v) { return parseScale(v, &l->scale); },
     .refusal = "--scale needs a factor from 0.25 to 1, or auto", .completion = "auto 0.5 0.75 1"},
    {.name = "--watch", .section = SECTION_SHOW, .runs = RUN_LIVE,
     .help = "rebuild a shader program of the live show when one of its files in data/glsl changes; a program "
             "that fails keeps the previous build running and shows its log",
     .apply = setField<&CommandLine::watch, 1>},

    // Capture.
    {.name = "dw", .section = SECTION_CAPTURE, .runs = RUN_CAPTURE, .flags = OPT_FIRST_ONLY,
     .help = "render every frame at 25 frames per second of music time to vrxNNNNN.bmp files in the working "
             "directory (exactly dw, and only as the first argument)",
     .apply = setField<&CommandLine::captureMode, 1>},
    {.name = "--from", .value = "T", .section = SECTION_CAPTURE, .runs = RUN_FRAMES | RUN_VIDEO,
     .help = "capture from show time T (in patterns: from -0.25, frame 0, where the music starts, to 33.26, "
             "frame 6140; the first 46 frames, before 0, are black)",
     .apply = setShowTime<&CommandLine::fromTime, &CommandLine::hasFrom>,
     .refusal = "--from needs a show time in patterns, for example 13.25"},
    {.name = "--to", .value = "T", .section = SECTION_CAPTURE, .runs = RUN_FRAMES | RUN_VIDEO,
     .help = "stop before show time T",
     .apply = setShowTime<&CommandLine::toTime, &CommandLine::hasTo>,
     .refusal = "--to needs a show time in patterns, for example 13.25"},
    {.name = "--frames", .value = "N,N,...", .section = SECTION_CAPTURE, .runs = RUN_LISTED,
     .help = "capture only the frames numbered in the list (at most 64, any order), running the frames between "
             "them without drawing",
     .apply = parseFrameList,
     .refusal = "--frames needs at most 64 frame numbers, for example 110,1200,3005"},
    {.name = "--quiet", .section = SECTION_CAPTURE, .runs = RUN_CAPTURE | RUN_STORYBOARD,
     .help = "no progress line (for --storyboard too)",
     .apply = setField<&CommandLine::quiet, 1>},
    {.name = "--discard", .section = SECTION_CAPTURE, .runs = RUN_FRAMES | RUN_LISTED,
     .help = "render and read back every frame, write no files",
     .apply = setField<&CommandLine::discard, 1>},

    // Video.
    {.name = "--video", .value = "FILE", .section = SECTION_VIDEO, .runs = RUN_VIDEO,
     .help = "write one H.264 video with the soundtrack to FILE instead of BMP files (needs the ffmpeg program)",
     .apply = [](CommandLine* l, const char* v) { return *(l->videoPath = v) != 0; },
     .refusal = "--video needs a file name, for example show.mp4", .completion = "<file:mp4>"},
    {.name = "--crf", .value = "N", .section = SECTION_VIDEO, .runs = RUN_VIDEO,
     .help = "the video's quality from 0 (lossless) to 51; 18 by default (0 writes H.264's High 4:4:4 "
             "Predictive profile, which many browsers and players cannot decode)",
     .apply = [](CommandLine* l, const char* v) { return parseCount(v, &l->crf) && l->crf <= 51; },
     .refusal = "--crf needs a quality from 0 (lossless) to 51"},
    {.name = "--no-audio", .section = SECTION_VIDEO, .runs = RUN_VIDEO, .help = "the picture only",
     .apply = setField<&CommandLine::noAudio, 1>},

    // Storyboard.
    {.name = "--storyboard", .value = "FILE", .section = SECTION_STORYBOARD, .runs = RUN_STORYBOARD,
     .help = "render one frame of every scene window (the middle one, unless a frame near it shows clearly more) "
             "and write them as one labelled PNG picture to FILE (a name ending in .png) "
             "(frames of 640x360 unless --size or --mode says), with no window and no sound",
     .apply = [](CommandLine* l, const char* v) { return pngFileName(l->storyboardPath = v); },
     .refusal = "--storyboard needs a file name ending in .png (it writes a PNG picture), for example storyboard.png",
     .completion = "<file:png>"},

    // Benchmarking.
    {.name = "--bench-floor", .value = "all|alternate|flat-relief", .section = SECTION_BENCHMARK,
     .runs = RUN_CAPTURE,
     .help = "draw every captured frame as the benchmark's floor, each program reduced to one texture read "
             "(all), or only the odd-numbered frames, so that one run times both (alternate); flat-relief "
             "alternates with frames whose relief programs shade without searching the height map",
     .apply = [](CommandLine* l, const char* v) { return parseBenchFloor(v, &l->benchFloor); },
     .refusal = "--bench-floor needs all, alternate or flat-relief", .completion = "all alternate flat-relief"},
    {.name = "--frame-log", .value = "FILE", .section = SECTION_BENCHMARK, .runs = RUN_CAPTURE,
     .help = "append one line of timings per drawn frame to FILE (scripts/bench-show reads it)",
     .apply = [](CommandLine* l, const char* v) { return *(l->frameLogPath = v) != 0; },
     .refusal = "--frame-log needs a file name, for example frames.log", .completion = "<file>"},
    {.name = "--scale-log", .value = "FILE", .section = SECTION_BENCHMARK, .runs = RUN_LIVE,
     .help = "write a line to FILE every second of the live show: the show time, the render scale and the frames "
             "per second",
     .apply = [](CommandLine* l, const char* v) { return *(l->scaleLogPath = v) != 0; },
     .refusal = "--scale-log needs a file name, for example scale.log", .completion = "<file>"},
    {.name = "--soak-log", .value = "FILE", .section = SECTION_BENCHMARK, .runs = RUN_LIVE,
     .help = "append a line to FILE each time the looping live show wraps: the loop's frames and rate, where the "
             "restart lands, resident memory, open descriptors and GL errors (scripts/soak reads it)",
     .apply = [](CommandLine* l, const char* v) { return *(l->soakLogPath = v) != 0; },
     .refusal = "--soak-log needs a file name, for example soak.log", .completion = "<file>"},

    {.name = "--relief-reference", .section = SECTION_BENCHMARK,
     .help = "build the relief programs with their converged search (256 layers and 8 bisections in every "
             "pixel): the picture the shipped search is measured against; slow",
     .apply = setField<&CommandLine::reliefReference, 1>},
    {.name = "--gl-errors", .section = SECTION_BENCHMARK,
     .help = "print every error the GL driver reports through its debug output (GL_KHR_debug or "
             "GL_ARB_debug_output) on stderr, and end with status 1 when there was any",
     .apply = setField<&CommandLine::glErrors, 1>},

    // Information.
    {.name = "--list-modes", .section = SECTION_INFORMATION,
     .help = "print the display modes and exit, each numbered as --mode takes it, then as the dialog lists it "
             "(display, size, colour depth, refresh rate); without a display, SDL_VIDEODRIVER=offscreen lists the "
             "sizes a capture can take",
     .apply = setField<&CommandLine::listModes, 1>},
    {.name = "--check", .section = SECTION_INFORMATION,
     .help = "check the command line as a run would (the options, the range, the display mode, the output file "
             "and the encoder), then exit without building or rendering anything: status 0 when the run would "
             "start",
     .apply = setField<&CommandLine::check, 1>},
    {.name = "--help", .alias = "-h", .section = SECTION_INFORMATION, .help = "print the options and keys and exit",
     .apply = setField<&CommandLine::help, 1>},
    {.name = "--version", .section = SECTION_INFORMATION, .help = "print the version and exit",
     .apply = setField<&CommandLine::version, 1>},
};

// ---- checks of the list ----------------------------------------------------------
static constexpr bool sameText(const char* a, const char* b) {
    // Null equals nothing, not even another null. Without that rule, two options with no alias
    // would count as duplicates in optionsWellFormed. The string_view comparison works at compile
    // time, where std::strcmp need not.
    return a && b && std::string_view(a) == std::string_view(b);
}

// Runs only in the compiler: an entry that breaks a rule stops the build through the static_assert
// below. That message lists the rules but not the entry at fault.
static consteval bool optionsWellFormed() {
    for (const CommandLineOption& o : optionTable) {
        if (!o.name || !o.help) return false;
#ifndef QIV_SANITIZED
        // (Under UndefinedBehaviorSanitizer a template function's address is
        // no constant, so a sanitized build leaves this one to its first use.)
        if (!o.apply) return false;
#endif
        // Options start with a dash, the capture switch does not.
        if ((o.name[0] == '-') == ((o.flags & OPT_FIRST_ONLY) != 0)) return false;
        // An option with a value says why it refuses one.
        if ((o.value != nullptr) != (o.refusal != nullptr)) return false;
        // A completion proposes values, so it makes no sense on a switch.
        if (o.completion && !o.value) return false;
        // An option must apply to at least one kind of run, and may set no bit outside RUN_ANY.
        if (o.runs == 0 || (o.runs & ~RUN_ANY) != 0) return false;
        // Every pair is met in both orders, so testing o's name against p's alias also covers the
        // reverse case. An option called "-h" would clash with the alias of --help this way.
        for (const CommandLineOption& p : optionTable)
            if (&o != &p && (sameText(o.name, p.name) || sameText(o.name, p.alias) || sameText(o.alias, p.alias)))
                return false;
    }
    return true;
}
static_assert(optionsWellFormed(),
              "every option needs a unique name, help, a reader and its runs; a value needs a refusal");

// Listed in heading order, so --help and the manual keep the list's order.
static consteval bool optionsInSectionOrder() {
    // Neighbours may share a section but the number may never fall, so each section forms one
    // unbroken block. The loop starts at 1 because the first entry has no predecessor.
    for (std::size_t k = 1; k < std::size(optionTable); ++k)
        if (optionTable[k].section < optionTable[k - 1].section) return false;
    return true;
}
static_assert(optionsInSectionOrder(), "list the options heading by heading");

// A view of the static table, not a copy. The entries last as long as the program, so the pointers
// that findCommandLineOption returns stay valid.
const std::span<const CommandLineOption> commandLineOptions = optionTable;

// ---- forms and keys --------------------------------------------------------------
static constexpr CommandForm formTable[] = {
    {"[OPTION]...", "the settings dialog, then the show"},
    {"dw [OPTION]...", "every frame to numbered BMP files, or to a video with --video"},
    {"--storyboard FILE.png [OPTION]...", "one labelled picture of every scene"},
};
const std::span<const CommandForm> commandForms = formTable;

// The length of a label decides its layout in helpText. With two leading blanks, "Pause, Space"
// takes 14 columns and its text starts beside it at column 24; "Ctrl+Left, Ctrl+Right" takes 23,
// which leaves too little room, so its text starts on the next line.
static constexpr ShowKey keyTable[] = {
    {"Esc, q", "quit"},
    {"Pause, Space", "freeze the clock on the current moment; press again to go on (a capture in a window is "
                     "held: no frame is drawn or written until pressed again)"},
    {"Page Up, Page Down, Up, Down",
     "to the previous / next pattern boundary of the music; while frozen, step a quarter row back / forward "
     "(nothing in a capture)"},
    {"Left, Right",
     "to the previous / next bar (a quarter pattern) boundary of the music; while frozen, step a row back / "
     "forward (nothing in a capture)"},
    {"Ctrl+Left, Ctrl+Right",
     "to the start of the previous / next scene window (as on the seek bar; nothing in a capture)"},
    {", .", "one capture frame back / on, paused there: exactly the frame qiv dw writes of that moment (the "
            "history of the particle scenes is run from the start without drawing, which takes a moment late "
            "in the show; nothing in a capture)"},
    {"l", "A-B loop: set A at the moment, then B (picture and music loop between them), then clear; with "
          "Shift at the nearest bar (nothing in a capture)"},
    {"[, ]", "playback speed down / up by 10 %, the clock and the music with it (resampled, so its pitch "
             "follows; nothing in a capture)"},
    {"{, }", "halve / double the playback speed (Shift+[ and Shift+]; 0.25x to 4x)"},
    {"Backspace", "back to the normal speed"},
    {"Home", "back to the start"},
    {"f, F11, Alt+Enter", "full screen at the desktop's size, or back to the window"},
    {"m", "mute or unmute"},
    {"9, 0", "volume down / up in steps of 10 % (- and + too); the picture and the clock do not change"},
    {"F12, s", "save the picture as shown, at the window's size, as qiv-t<show time>-f<frame>.png in the working "
               "directory (never over an earlier one)"},
    {"F5", "rebuild every shader program from data/glsl"},
    {"F1", "show or hide the time overlay: show time, the capture frame of the moment, the music's pattern and "
           "row (its pattern k starts at show time k - 0.25, where Page Up and Page Down go), the scene on "
           "screen, frames per second, the render scale, the speed and the A-B loop, the keys, and a seek bar "
           "with the scene windows and the loop marked (the pointer over it names the scene and the time; a "
           "click seeks there, a right click to the start of the scene window); never drawn into captures or "
           "saved pictures"},
};
const std::span<const ShowKey> showKeys = keyTable;

// ---- lookup and help text ----------------------------------------------------------
const CommandLineOption* findCommandLineOption(const char* arg) {
    // The whole argument must match, case included: "-h" and "--help" find the same entry, while
    // "--size=640x360" finds none. A null argument also gives nullptr, by sameText's rule.
    for (const CommandLineOption& o : optionTable)
        if (sameText(arg, o.name) || sameText(arg, o.alias)) return &o;
    return nullptr;
}

const char* versionLine() {
    // Built on the first call and kept, so the returned pointer stays valid and belongs to this
    // function, not the caller. The part in parentheses appears only when qivCommit has text.
    static std::string line =
        std::string("qiv ") + qivVersion + (qivCommit[0] ? std::string(" (git ") + qivCommit + ")" : "");
    return line.c_str();
}

// Appends label, then text filled from column `indent` to `width`; the text
// starts on the label's line when the label leaves room for it.
static void appendEntry(std::string& out, const std::string& label, const char* text, int indent, int width) {
    out += label;
    int column = static_cast<int>(label.size());
    // At least two blanks must separate label and text. With indent 24, "  --loop" (8 columns)
    // keeps its text on the same line, while "  --aspect 4:3|16:10|16:9" (25 columns) pushes it to
    // the next.
    if (column + 2 > indent) {
        out += '\n';
        column = 0;
    }
    bool lineStart = true;
    for (const char* word = text; *word;) {
        int length = static_cast<int>(std::strcspn(word, " "));
        // The 1 counts the blank before the word. At column 70 with width 80, a word of 9 letters
        // ends exactly at 80 and stays, one of 10 wraps. The first word of a line is exempt, so a
        // word wider than the space goes out whole, past the margin.
        if (!lineStart && column + 1 + length > width) {
            out += '\n';
            column = 0;
            lineStart = true;
        }
        if (lineStart) {
            // column is the label's length on the first line and 0 after a break. Labels too long
            // for the indent were already moved to their own line, so the difference cannot be
            // negative: "  --loop" gets 16 blanks.
            out.append(static_cast<size_t>(indent - column), ' ');
            column = indent;
        } else {
            out += ' ';
            ++column;
        }
        out.append(word, static_cast<size_t>(length));
        column += length;
        lineStart = false;
        // The blanks after the word are skipped and one is written back only if the next word
        // stays on this line, so runs of blanks collapse and no line of text ends in one.
        word += length;
        while (*word == ' ') ++word;
    }
    // Every entry ends its own line, even with an empty text, so callers can append entries one
    // after another.
    out += '\n';
}

// The short text: the forms without their explanations and without wrapping, then a pointer to the
// full help.
std::string usageText() {
    std::string out;
    for (const CommandForm& f : formTable) {
        // Comparing addresses picks out the first form. The others begin with seven blanks, the
        // length of "usage: ", so that "qiv" lines up below it.
        out += (&f == formTable ? "usage: qiv " : "       qiv ");
        out += f.synopsis;
        out += '\n';
    }
    out += "Run 'qiv --help' for the options and keys.\n";
    return out;
}

std::string helpText(int width) {
    // Options and keys share this text column; the forms above them pass their own, 42, because
    // their labels are longer.
    constexpr int indent = 24;
    std::string out = std::string(versionLine()) + ": a real-time audiovisual show\n\n";
    // "usage: qiv [OPTION]..." takes 22 columns and is padded with 20 blanks. The storyboard form
    // takes 44, so its explanation moves to the line below.
    for (const CommandForm& f : formTable)
        appendEntry(out, std::string(&f == formTable ? "usage: qiv " : "       qiv ") + f.synopsis, f.help, 42, width);
    // Walks the whole table once per section, so headings follow the numbering of the sections and
    // options keep their table order within each.
    for (int section = 0; section < SECTION_COUNT; ++section) {
        bool headed = false;
        for (const CommandLineOption& o : optionTable) {
            if (o.section != section) continue;
            // The heading waits for the first option of its section, so an empty section prints
            // nothing. A new section needs its text at the same position in optionSectionHeadings;
            // an array filled short would leave a null pointer to be appended here.
            if (!headed) out += std::string("\n") + optionSectionHeadings[section] + ":\n";
            headed = true;
            // The alias comes first, as in "  -h, --help", and a value name follows the option, as
            // in "  --size WxH". Both labels take 12 columns, leaving 12 blanks before the text.
            std::string label = std::string("  ") + (o.alias ? std::string(o.alias) + ", " : "") + o.name;
            if (o.value) label += std::string(" ") + o.value;
            appendEntry(out, label, o.help, indent, width);
        }
    }
    out += "\nKeys while the show runs:\n";
    for (const ShowKey& k : keyTable) appendEntry(out, std::string("  ") + k.keys, k.effect, indent, width);
    return out;
}
