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

// Checks the options that belong to one mode only.
static bool checkModeOptions(const CommandLine* out, char* error, int errorSize) {
    if ((out->watch || out->scaleLogPath || out->soakLogPath) && (out->captureMode || out->storyboardPath)) {
        const char* option = out->watch ? "--watch" : out->scaleLogPath ? "--scale-log" : "--soak-log";
        std::snprintf(error, errorSize, "qiv: %s is for the live show", option);
        return false;
    }
    if (out->storyboardPath && out->captureMode) {
        std::snprintf(error, errorSize, "qiv: --storyboard makes its own frames; give it without dw");
        return false;
    }
    if (out->storyboardPath && (out->hasFrom || out->hasTo || out->hasAt || out->discard)) {
        std::snprintf(error, errorSize,
                      "qiv: --storyboard shows the whole show; --from, --to, --at and --discard do not go with it");
        return false;
    }
    if (!out->captureMode && (out->videoPath || out->crf >= 0 || out->noAudio)) {
        std::snprintf(error, errorSize, "qiv: --video, --crf and --no-audio are for capture (qiv dw ...)");
        return false;
    }
    if (!out->videoPath && (out->crf >= 0 || out->noAudio)) {
        std::snprintf(error, errorSize, "qiv: --crf and --no-audio go with --video");
        return false;
    }
    if (out->videoPath && out->discard) {
        std::snprintf(error, errorSize, "qiv: --discard writes nothing; it does not go with --video");
        return false;
    }
    if (!out->captureMode && !out->storyboardPath && (out->hasFrom || out->hasTo || out->quiet || out->discard)) {
        std::snprintf(error, errorSize, "qiv: --from, --to, --quiet and --discard are for capture (qiv dw ...)");
        return false;
    }
    if (out->frameCount && !out->captureMode) {
        std::snprintf(error, errorSize, "qiv: --frames is for capture (qiv dw ...)");
        return false;
    }
    if (out->frameCount && (out->hasFrom || out->hasTo || out->videoPath)) {
        std::snprintf(error, errorSize, "qiv: --frames writes the frames it lists; --from, --to and --video do not go with it");
        return false;
    }
    if (!out->captureMode && (out->benchFloor || out->frameLogPath)) {
        std::snprintf(error, errorSize, "qiv: --bench-floor and --frame-log are for capture (qiv dw ...)");
        return false;
    }
    if (out->captureMode && out->hasAt) {
        std::snprintf(error, errorSize, "qiv: --at is for the live show; a capture takes --from");
        return false;
    }
    if (out->hasFrom && out->hasTo && !(out->toTime > out->fromTime)) {
        std::snprintf(error, errorSize, "qiv: --to must come after --from");
        return false;
    }
    return true;
}

// "DW", "dw ", "-dw", "--dw" and the like: the capture switch mistyped.
static bool looksLikeDw(const char* arg) {
    while (*arg == '-') ++arg;
    return std::tolower(static_cast<unsigned char>(arg[0])) == 'd' &&
           std::tolower(static_cast<unsigned char>(arg[1])) == 'w' &&
           std::strspn(arg + 2, " \t") == std::strlen(arg + 2);
}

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
        if (option->value && std::find(given.begin(), given.end(), option) != given.end()) {
            std::snprintf(error, errorSize, "qiv: %s is given twice", option->name);
            return false;
        }
        given.push_back(option);
        const char* value = nullptr;
        if (option->value && i + 1 < argc) value = argv[++i];
        if ((option->value && !value) || !option->apply(out, value)) {
            std::snprintf(error, errorSize, "qiv: %s", value && out->refusal[0] ? out->refusal : option->refusal);
            return false;
        }
    }
    if (out->width > 0 && out->modeIndex >= 0) {
        std::snprintf(error, errorSize, "qiv: --size and --mode both choose the mode; give one of them");
        return false;
    }
    if (!checkModeOptions(out, error, errorSize)) return false;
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
        if ((", " + sizes + ", ").find(", " + size + ", ") != std::string::npos) continue;
        sizes += (sizes.empty() ? "" : ", ") + size;
    }
    return sizes;
}

static bool refuseSize(const CommandLine* line, const SettingsDialog* dialog, char* error, int errorSize) {
    std::string text = "qiv: no listed display mode is " + std::to_string(line->width) + "x" +
                       std::to_string(line->height) + (dialog->fullscreenChecked ? " for full screen" : "");
    std::string own = listedSizes(dialog, false), added = listedSizes(dialog, true);
    if (dialog->fullscreenChecked) {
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

bool applyCommandLinePresets(const CommandLine* line, SettingsDialog* dialog, char* error, int errorSize) {
    if (line->fullscreen >= 0) setDialogFullscreen(dialog, line->fullscreen);
    if (line->width > 0) {
        int found = -1;
        for (int k = 0; k < dialog->modeCount && found < 0; ++k)
            if (modeLineShown(dialog, k) && dialog->modes[k].width == line->width &&
                dialog->modes[k].height == line->height)
                found = k;
        if (found < 0) return refuseSize(line, dialog, error, errorSize);
        dialog->selectedMode = found;
    } else if (line->modeIndex >= 0) {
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
    if (line->run && !modeLineShown(dialog, dialog->selectedMode)) {
        std::snprintf(error, errorSize, "qiv: the display offers no mode for full screen; add --windowed");
        return false;
    }
    followDialogAspect(dialog);  // the mode may have changed; --aspect always wins
    if (line->aspectIndex >= 0) dialog->selectedAspect = line->aspectIndex, dialog->aspectChosen = 1;
    if (line->loop > 0) dialog->loopChecked = 1;
    if (line->antiAlias > 0) dialog->antiAliasChecked = 1;
    return true;
}

void printModeList(const SettingsDialog* dialog) {
    for (int k = 0; k < dialog->modeCount; ++k)
        std::printf("%3d  %s%s\n", k, dialog->modes[k].text, dialog->modes[k].windowedOnly ? "  (windowed only)" : "");
}
