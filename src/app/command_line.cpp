// Parsing the command line and presetting the dialog from it.
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings_dialog.h"

// ---- module state ---------------------------------------------------------
CommandLine commandLine;

// ---- the runs options belong to ----------------------------------------------

struct RunName {
    // Bits of RunKind this name stands for; a group entry such as RUN_CAPTURE has several, and its
    // name is used only when all of them are wanted.
    unsigned runs;
    const char* name;
};
// Whole groups first, so that a capture of any kind is named once.
static constexpr RunName runNames[] = {
    {RUN_LIVE, "the live show"},
    {RUN_CAPTURE, "a capture (qiv dw)"},
    {RUN_FRAMES, "a capture to frame files (qiv dw)"},
    {RUN_LISTED, "a capture of listed frames (qiv dw --frames)"},
    {RUN_VIDEO, "a video (qiv dw --video)"},
    {RUN_STORYBOARD, "a storyboard (qiv --storyboard)"},
};

// Capture mode is tested first, so with dw a storyboard path does not change the kind, and a video
// path outranks a frame list. The result is a single bit, or checkOptionRuns could not test it
// against an option's mask.
RunKind runKindOf(const CommandLine& line) {
    if (line.captureMode) return line.videoPath ? RUN_VIDEO : line.frameCount ? RUN_LISTED : RUN_FRAMES;
    return line.storyboardPath ? RUN_STORYBOARD : RUN_LIVE;
}

// Takes names greedily from the table and strikes off the bits each one covers. RUN_ANY (31) gives
// the live show (1, leaving 30), a capture (14, leaving 16) and a storyboard. RUN_FRAMES |
// RUN_VIDEO (10) lacks the listed bit, so the group is passed over and the two are named singly.
std::string runsNamed(unsigned runs) {
    std::string named;
    for (const RunName& r : runNames) {
        if ((runs & r.runs) != r.runs) continue;
        runs &= ~r.runs;
        named += (named.empty() ? "" : " or ") + std::string(r.name);
    }
    return named;
}

// The first option given that does not belong to the run the line makes,
// and two options that make one choice.
static bool checkOptionRuns(const CommandLine* out, const std::vector<const CommandLineOption*>& given, char* error,
                            int errorSize) {
    // The kind depends on the whole line, so this runs after the last argument is parsed; an
    // option may then stand before the one that makes it valid.
    const RunKind kind = runKindOf(*out);
    for (const CommandLineOption* o : given) {
        if (o->runs & kind) continue;
        std::snprintf(error, errorSize, "qiv: %s is for %s, not for %s", o->name, runsNamed(o->runs).c_str(),
                      runsNamed(kind).c_str());
        return false;
    }
    // Entries are compared by address, so a switch given twice does not clash with itself; choices
    // are compared by their text.
    for (const CommandLineOption* o : given)
        for (const CommandLineOption* p : given)
            if (o != p && o->choice && p->choice && std::strcmp(o->choice, p->choice) == 0) {
                std::snprintf(error, errorSize, "qiv: %s and %s both choose %s; give one of them", o->name, p->name,
                              o->choice);
                return false;
            }
    return true;
}

// "DW", "dw ", "-dw", "--dw" and the like: the capture switch mistyped.
static bool looksLikeDw(const char* arg) {
    while (*arg == '-') ++arg;
    // The tests run left to right and stop at the first mismatch, so an argument of one letter or
    // none is not read past its terminating zero.
    return std::tolower(static_cast<unsigned char>(arg[0])) == 'd' &&
           std::tolower(static_cast<unsigned char>(arg[1])) == 'w' &&
           std::strspn(arg + 2, " \t") == std::strlen(arg + 2);
}

// Resets the record, then applies options as they come: after a refusal, out may hold those that
// preceded it.
bool parseCommandLine(int argc, char** argv, CommandLine* out, char* error, int errorSize) {
    *out = CommandLine{};
    std::vector<const CommandLineOption*> given;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const CommandLineOption* option = findCommandLineOption(arg);
        if (!option) {
            if (looksLikeDw(arg))
                std::snprintf(error, errorSize, "qiv: unknown option '%.64s' (capture mode is exactly dw, given first)",
                              arg);
            else
                std::snprintf(error, errorSize, "qiv: unknown option '%.64s'", arg);
            return false;
        }
        if ((option->flags & OPT_FIRST_ONLY) && i != 1) {
            std::snprintf(error, errorSize, "qiv: %s must come first, before every option", option->name);
            return false;
        }
        // An alias finds the same table entry as the full name, so mixing the two spellings still
        // counts as twice. Switches take no value and pass.
        if (option->value && std::find(given.begin(), given.end(), option) != given.end()) {
            std::snprintf(error, errorSize, "qiv: %s is given twice", option->name);
            return false;
        }
        given.push_back(option);
        const char* value = nullptr;
        // The next argument is taken as the value whatever it looks like, even another option's
        // name. At the end of the line value stays null and apply is not called.
        if (option->value && i + 1 < argc) value = argv[++i];
        if ((option->value && !value) || !option->apply(out, value)) {
            std::snprintf(error, errorSize, "qiv: %s", value && out->refusal[0] ? out->refusal : option->refusal);
            return false;
        }
    }
    if (!checkOptionRuns(out, given, error, errorSize)) return false;
    // Written as a negation so that equal times are refused, and a NaN too.
    if (out->hasFrom && out->hasTo && !(out->toTime > out->fromTime)) {
        std::snprintf(error, errorSize, "qiv: --to must come after --from");
        return false;
    }
    // Fills in only what is still at its "not given" value. The size then goes through
    // applyCommandLinePresets like one from --size and must match a shown mode.
    if (out->storyboardPath) {
        out->run = 1;
        if (out->fullscreen < 0) out->fullscreen = 0;
        if (out->width == 0 && out->modeIndex < 0) out->width = 640, out->height = 360;
    }
    return true;
}

// The distinct sizes of the shown lines (windowed-only ones or not), in list
// order, as "640x360, 1280x720".
static std::string listedSizes(const SettingsDialog* dialog, bool windowedOnly) {
    std::string sizes;
    for (int k = 0; k < dialog->modeCount; ++k) {
        const DialogModeLine& m = dialog->modes[k];
        if (!modeLineShown(dialog, k) || m.windowedOnly != windowedOnly) continue;
        std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
        // Both sides are wrapped in separators so that only whole entries match: bare, "280x720"
        // would be found inside "1280x720" and dropped.
        if ((", " + sizes + ", ").find(", " + size + ", ") != std::string::npos) continue;
        sizes += (sizes.empty() ? "" : ", ") + size;
    }
    return sizes;
}

// Always returns false, so the caller can return its result directly.
static bool refuseSize(const CommandLine* line, const SettingsDialog* dialog, char* error, int errorSize) {
    std::string text = "qiv: no listed display mode is " + std::to_string(line->width) + "x" +
                       std::to_string(line->height) + (dialog->fullscreenChecked ? " for full screen" : "");
    std::string own = listedSizes(dialog, false), added = listedSizes(dialog, true);
    if (dialog->fullscreenChecked) {
        // Visibility is asked of a copy with full screen off, which leaves the caller's dialog as
        // it was.
        SettingsDialog windowed = *dialog;
        windowed.fullscreenChecked = 0;
        std::string more = listedSizes(&windowed, true);
        text += "\nfull-screen sizes: " + (own.empty() ? std::string("none") : own);
        if (!more.empty()) text += "\nwith --windowed also: " + more;
    } else {
        std::string all = own + (own.empty() || added.empty() ? "" : ", ") + added;
        text += "\nsizes listed: " + (all.empty() ? std::string("none") : all);
    }
    std::snprintf(error, errorSize, "%s", text.c_str());
    return false;
}

// A refusal can leave the dialog partly preset, since the full-screen choice is stored before the
// mode is checked.
bool applyCommandLinePresets(const CommandLine* line, SettingsDialog* dialog, char* error, int errorSize) {
    if (line->fullscreen >= 0) setDialogFullscreen(dialog, line->fullscreen);
    if (line->width > 0) {
        int found = -1;
        // Stops at the first match, so of several shown lines with one size the lowest index is
        // selected.
        for (int k = 0; k < dialog->modeCount && found < 0; ++k)
            if (modeLineShown(dialog, k) && dialog->modes[k].width == line->width &&
                dialog->modes[k].height == line->height)
                found = k;
        if (found < 0) return refuseSize(line, dialog, error, errorSize);
        dialog->selectedMode = found;
    } else if (line->modeIndex >= 0) {
        // The range is checked before modeLineShown is given the index.
        if (line->modeIndex >= dialog->modeCount) {
            std::snprintf(error, errorSize, "qiv: no display mode %d (the list has %d, numbered from 0)",
                          line->modeIndex, dialog->modeCount);
            return false;
        }
        if (!modeLineShown(dialog, line->modeIndex)) {
            std::snprintf(error, errorSize, "qiv: display mode %d is for windowed runs only (add --windowed)",
                          line->modeIndex);
            return false;
        }
        dialog->selectedMode = line->modeIndex;
    }
    // Catches a preselected mode that full screen does not show when neither --size nor --mode was
    // given; without --run the dialog is still there to choose in.
    if (line->run && !modeLineShown(dialog, dialog->selectedMode)) {
        std::snprintf(error, errorSize, "qiv: the display offers no mode for full screen; add --windowed");
        return false;
    }
    followDialogAspect(dialog);  // the mode may have changed; --aspect always wins
    if (line->aspectIndex >= 0) dialog->selectedAspect = line->aspectIndex, dialog->aspectChosen = 1;
    // These presets only tick a box; without the switch the dialog keeps its own state.
    if (line->loop > 0) dialog->loopChecked = 1;
    if (line->antiAlias > 0) dialog->antiAliasChecked = 1;
    return true;
}

void printModeList(const SettingsDialog* dialog) {
    // Lists hidden lines as well, so that each printed number is the index --mode expects.
    for (int k = 0; k < dialog->modeCount; ++k)
        std::printf("%3d  %s%s\n", k, dialog->modes[k].text, dialog->modes[k].windowedOnly ? "  (windowed only)" : "");
}
