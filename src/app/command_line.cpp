// Parsing the command line and presetting the dialog from it.
#include "app/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings_dialog.h"

// ---- module state ---------------------------------------------------------
CommandLine commandLine = {0, -1, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, nullptr, -1, 0, nullptr, -1.0f, 0};

// A whole decimal number of at most 5 digits, nothing else.
static bool parseCount(const char* text, int* value) {
    int length = static_cast<int>(std::strlen(text));
    if (length == 0 || length > 5) return false;
    for (int i = 0; i < length; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    *value = std::atoi(text);
    return true;
}

static bool parseSize(const char* text, int* width, int* height) {
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    char left[16];
    size_t leftLength = static_cast<size_t>(x - text);
    if (leftLength >= sizeof left) return false;
    std::memcpy(left, text, leftLength);
    left[leftLength] = 0;
    return parseCount(left, width) && parseCount(x + 1, height) && *width > 0 && *height > 0;
}

// A show time in patterns: a plain decimal number, at most 1000.
static bool parseShowTime(const char* text, float* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (*end != 0 || !(v >= -1000.0 && v <= 1000.0)) return false;
    *value = static_cast<float>(v);
    return true;
}

// A render scale: "auto" (0) or a plain decimal number from 0.25 to 1.
static bool parseScale(const char* text, float* value) {
    if (!text || !*text) return false;
    if (std::strcmp(text, "auto") == 0) {
        *value = 0.0f;
        return true;
    }
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (*end != 0 || !(v >= 0.25 && v <= 1.0)) return false;
    *value = static_cast<float>(v);
    return true;
}

// Checks the options that belong to one mode only.
static bool checkModeOptions(const CommandLine* out, char* error, int errorSize) {
    if (out->watch && (out->captureMode || out->storyboardPath)) {
        std::snprintf(error, errorSize, "qiv: --watch is for the live show");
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
    *out = CommandLine{0, -1, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, nullptr, -1, 0, nullptr, -1.0f, 0};
    int i = 1;
    if (argc > 1 && std::strcmp(argv[1], "dw") == 0) {
        out->captureMode = 1;
        i = 2;
    }
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--size") == 0) {
            if (!value || !parseSize(value, &out->width, &out->height)) {
                std::snprintf(error, errorSize, "qiv: --size needs WxH, for example 1280x720");
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--mode") == 0) {
            if (!value || !parseCount(value, &out->modeIndex)) {
                std::snprintf(error, errorSize, "qiv: --mode needs a mode number (see --list-modes)");
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--aspect") == 0) {
            out->aspectIndex = -1;
            for (int k = 0; k < 3 && value; ++k)
                if (std::strcmp(value, aspectLineTexts[k]) == 0) out->aspectIndex = k;
            if (out->aspectIndex < 0) {
                std::snprintf(error, errorSize, "qiv: --aspect needs 4:3, 16:10 or 16:9");
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--windowed") == 0) {
            out->fullscreen = 0;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            out->fullscreen = 1;
        } else if (std::strcmp(arg, "--loop") == 0) {
            out->loop = 1;
        } else if (std::strcmp(arg, "--aa") == 0) {
            out->antiAlias = 1;
        } else if (std::strcmp(arg, "--run") == 0) {
            out->run = 1;
        } else if (std::strcmp(arg, "--help") == 0) {
            out->help = 1;
        } else if (std::strcmp(arg, "--from") == 0 || std::strcmp(arg, "--to") == 0 || std::strcmp(arg, "--at") == 0) {
            float time = 0.0f;
            if (!parseShowTime(value, &time)) {
                std::snprintf(error, errorSize, "qiv: %s needs a show time in patterns, for example 13.25", arg);
                return false;
            }
            if (arg[2] == 'f') out->hasFrom = 1, out->fromTime = time;
            if (arg[2] == 't') out->hasTo = 1, out->toTime = time;
            if (arg[2] == 'a') out->hasAt = 1, out->atTime = time;
            ++i;
        } else if (std::strcmp(arg, "--scale") == 0) {
            if (!parseScale(value, &out->scale)) {
                std::snprintf(error, errorSize, "qiv: --scale needs a factor from 0.25 to 1, or auto");
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--watch") == 0) {
            out->watch = 1;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            out->quiet = 1;
        } else if (std::strcmp(arg, "--discard") == 0) {
            out->discard = 1;
        } else if (std::strcmp(arg, "--video") == 0 || std::strcmp(arg, "--storyboard") == 0) {
            bool video = arg[2] == 'v';
            if (!value || !*value) {
                std::snprintf(error, errorSize, "qiv: %s needs a file name, for example %s", arg,
                              video ? "show.mp4" : "storyboard.png");
                return false;
            }
            (video ? out->videoPath : out->storyboardPath) = value;
            ++i;
        } else if (std::strcmp(arg, "--crf") == 0) {
            if (!value || !parseCount(value, &out->crf) || out->crf > 51) {
                std::snprintf(error, errorSize, "qiv: --crf needs a quality from 0 (lossless) to 51");
                return false;
            }
            ++i;
        } else if (std::strcmp(arg, "--no-audio") == 0) {
            out->noAudio = 1;
        } else if (std::strcmp(arg, "--list-modes") == 0) {
            out->listModes = 1;
        } else if (std::strcmp(arg, "dw") == 0) {
            std::snprintf(error, errorSize, "qiv: dw must come first, before every option");
            return false;
        } else if (looksLikeDw(arg)) {
            std::snprintf(error, errorSize, "qiv: unknown option '%.64s' (capture mode is exactly dw, given first)",
                          arg);
            return false;
        } else {
            std::snprintf(error, errorSize, "qiv: unknown option '%.64s'", arg);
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
    if (line->aspectIndex >= 0) dialog->selectedAspect = line->aspectIndex;
    if (line->loop > 0) dialog->loopChecked = 1;
    if (line->antiAlias > 0) dialog->antiAliasChecked = 1;
    return true;
}

void printModeList(const SettingsDialog* dialog) {
    for (int k = 0; k < dialog->modeCount; ++k)
        std::printf("%3d  %s%s\n", k, dialog->modes[k].text, dialog->modes[k].windowedOnly ? "  (windowed only)" : "");
}
