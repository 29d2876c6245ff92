// Program entry, the main loop and shutdown.
#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/run_rules.h"
#include "app/settings_dialog.h"
#include "app/window.h"
#include "app/window_proc.h"
#include "capture/capture.h"
#include "capture/capture_lock.h"
#include "capture/capture_report.h"
#include "capture/capture_run.h"
#include "capture/frame_log.h"
#include "capture/storyboard.h"
#include "capture/video.h"
#include "core/error.h"
#include "core/file.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "gl/gl_errors.h"
#include "gl/shader.h"
#include "music/music.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "render/render_state.h"
#include "show/bench_floor.h"
#include "show/content.h"
#include "show/director.h"
#include "show/loading_bar.h"

static constexpr int pauseAfterBuildMs = 2000;

// ---- module state ---------------------------------------------------------
static char soundPath[4096];  // the soundtrack file the video muxes in

static int failCommandLine(const char* reason) {
    std::fprintf(stderr, "%s\n%s", reason, usageText().c_str());
    return 2;
}

// The video or storyboard of the command line: checked before anything is
// built, so a missing encoder or an unwritable file costs no rendering.
static bool prepareCaptureOutput() {
    char reason[1024];
    if (commandLine.videoPath) {
        videoPath = commandLine.videoPath;
        if (commandLine.crf >= 0) videoCrf = commandLine.crf;
        videoSoundPath = commandLine.noAudio ? nullptr : resolveDataPath(soundtrackPath, soundPath, sizeof soundPath);
        if (!checkVideoOutput(reason, sizeof reason)) {
            std::fprintf(stderr, "qiv: %s\n", reason);
            return false;
        }
    }
    if (commandLine.frameLogPath) {
        if (int error = openFrameLog(commandLine.frameLogPath)) {
            std::fprintf(stderr, "qiv: cannot write %s: %s\n", commandLine.frameLogPath, std::strerror(error));
            return false;
        }
    }
    if (commandLine.storyboardPath) {
        storyboardPath = commandLine.storyboardPath;
        if (!checkOutputFile(storyboardPath, reason, sizeof reason)) {
            std::fprintf(stderr, "qiv: %s\n", reason);
            return false;
        }
        // Nothing to watch or hear: no window and no sound unless asked for.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    return true;
}

// "qiv: --from 40: the show ends at 33.26": the time of the show's last
// frame, in two decimals unless they would round up to the time asked for.
static void sayShowEnds(const char* option, float asked, double end) {
    int decimals = end + 0.005 >= asked ? 4 : 2;
    std::fprintf(stderr, "qiv: %s %g: the show ends at %.*f\n", option, static_cast<double>(asked), decimals, end);
}

// "qiv: --to -0.3: the show starts at -0.25": the time of frame 0.
static void sayShowStarts(const char* option, float asked) {
    std::fprintf(stderr, "qiv: %s %g: the show starts at %.2f\n", option, static_cast<double>(asked),
                 static_cast<double>(captureFrameTime(0, soundtrackTempo)));
}

// The live show's start (--at) must be a moment of the show, from its
// first frame to its last: refused before anything is built otherwise.
static bool checkLiveStart() {
    if (!commandLine.hasAt) return true;
    if (commandLine.atTime < captureFrameTime(0, soundtrackTempo)) {
        sayShowStarts("--at", commandLine.atTime);
        return false;
    }
    double streamMs = soundtrackLengthMilliseconds(soundtrackPath);
    if (streamMs <= 0.0) return true;  // an unreadable soundtrack is reported later
    double end = captureFrameTime(lastShowFrame(streamMs, soundtrackTempo), soundtrackTempo);
    if (commandLine.atTime <= end) return true;
    sayShowEnds("--at", commandLine.atTime, end);
    return false;
}

// A capture range that holds no frame of the show, or a frame list that
// goes past its end, is refused before anything is built: "--from 40: the
// show ends at 33.26", status 2.
static bool checkCaptureRange() {
    if (captureSession.frameListCount > 0) {
        // "--frames 9000: the show ends at frame 6140"
        double streamMs = soundtrackLengthMilliseconds(soundtrackPath);
        int listedLast = captureSession.frameList[captureSession.frameListCount - 1];
        int last = lastShowFrame(streamMs, soundtrackTempo);
        if (streamMs <= 0.0 || listedLast <= last) return true;
        std::fprintf(stderr, "qiv: --frames %d: the show ends at frame %d\n", listedLast, last);
        return false;
    }
    if (!commandLine.hasFrom && !commandLine.hasTo) return true;
    if (commandLine.hasTo && captureSession.endFrame <= 0) {
        sayShowStarts("--to", commandLine.toTime);
        return false;
    }
    if (commandLine.hasFrom && commandLine.hasTo && captureSession.endFrame <= captureSession.firstFrame) {
        // Both times between the same two frames: "--from 5.001 --to 5.002
        // holds no frame: frame 962 is at 5.0009, frame 963 at 5.0064".
        int before = captureSession.firstFrame - 1;
        std::fprintf(stderr, "qiv: --from %g --to %g holds no frame: frame %d is at %.4f, frame %d at %.4f\n",
                     static_cast<double>(commandLine.fromTime), static_cast<double>(commandLine.toTime), before,
                     static_cast<double>(captureFrameTime(before, soundtrackTempo)), captureSession.firstFrame,
                     static_cast<double>(captureFrameTime(captureSession.firstFrame, soundtrackTempo)));
        return false;
    }
    double streamMs = soundtrackLengthMilliseconds(soundtrackPath);
    if (!commandLine.hasFrom || streamMs <= 0.0) return true;  // an unreadable soundtrack is reported later
    int last = lastShowFrame(streamMs, soundtrackTempo);
    if (captureSession.firstFrame <= last) return true;
    sayShowEnds("--from", commandLine.fromTime, captureFrameTime(last, soundtrackTempo));
    return false;
}

// The last frame this capture would write: the end of the range or of the
// show, whichever comes first.
static int lastFrameOfRange() {
    double streamMs = soundtrackLengthMilliseconds(soundtrackPath);
    int showEnd = streamMs > 0.0 ? lastShowFrame(streamMs, soundtrackTempo) : captureFrameAt(38.0f, soundtrackTempo);
    return captureSession.endFrame - 1 < showEnd ? captureSession.endFrame - 1 : showEnd;
}

// Each creation step of the content build, which takes seconds: a stop
// signal meanwhile ends the run there, the way a stop before the first
// frame ends it later.
static void buildStep() {
    loadingBarStep();
    if (stopSignals.load() == 0) return;
    if (runRules().saysWhereItStopped) reportCaptureInterrupted();
    closeShowWindow();
    shutdownPlatform();
    std::exit(runRules().stoppedStatus);
}

int runQiv(int argc, char** argv) {
    installStopSignals();  // before anything else, so that no stop is left to the default action
    char reason[1024];
    if (!parseCommandLine(argc, argv, &commandLine, reason, sizeof reason)) return failCommandLine(reason);
    if (commandLine.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("%s\nCopyright the qiv authors; MIT licence.\n", versionLine());
        return 0;
    }
    // A storyboard is made of a capture's frames, numbered from the start of
    // the music.
    captureMode = commandLine.captureMode || commandLine.storyboardPath;
    if (commandLine.hasFrom) captureSession.firstFrame = captureFrameAt(commandLine.fromTime, soundtrackTempo);
    if (commandLine.hasTo) captureSession.endFrame = captureFrameAt(commandLine.toTime, soundtrackTempo);
    if (commandLine.frameCount) setCaptureFrameList(commandLine.frames, commandLine.frameCount);
    captureSession.quiet = commandLine.quiet != 0;
    captureSession.discard = commandLine.discard != 0;
    audioQuiet = commandLine.quiet || !runRules().soundDeviceTold;
    streamEndEndsShow = runRules().streamEndEndsRun;
    if (captureMode && !checkCaptureRange()) return 2;
    if (!checkLiveStart()) return 2;
    if (!prepareCaptureOutput()) return 1;
    if (captureMode && !claimCaptureOutput(lastFrameOfRange(), reason, sizeof reason)) {
        std::fprintf(stderr, "qiv: %s\n", reason);
        return 1;
    }

    if (!initPlatformVideo()) {
        std::fprintf(stderr, "qiv: needs a display (%s).\n%s\n", platformVideoError(),
                     commandLine.listModes
                         ? "To list the sizes a capture can take without one: SDL_VIDEODRIVER=offscreen qiv --list-modes"
                         : "To render frames without one: SDL_VIDEODRIVER=offscreen qiv dw --run --windowed --size "
                           "1280x720");
        return 1;
    }
    // Where nothing is shown (the offscreen or dummy driver) nobody could
    // answer the dialog: the run starts as with --run, from the same choices
    // the dialog would preselect.
    if (!platformShowsWindows()) commandLine.run = 1;
    initSettingsDialog(&settingsDialog);
    if (commandLine.listModes) {
        printModeList(&settingsDialog);
        shutdownPlatform();
        return 0;
    }
    if (!applyCommandLinePresets(&commandLine, &settingsDialog, reason, sizeof reason)) {
        shutdownPlatform();
        return failCommandLine(reason);
    }
    if (commandLine.check) {  // everything a run refuses before building has passed
        shutdownPlatform();
        return 0;
    }

    glErrorReportWanted = commandLine.glErrors != 0;
    reliefReference = commandLine.reliefReference != 0;
    creationStepHook = buildStep;
    runStartup();
    buildShowContent();
    startBenchFloor(static_cast<BenchFloorKind>(commandLine.benchFloor));
    resetFrameState(&defaultClearColor);
    presentFrame();
    sleepMilliseconds(pauseAfterBuildMs);
    loadingFinished += 1;
    resetFrameState(&defaultClearColor);
    startMusic(soundtrackPath, soundtrackTempo, loopMusic);
    if (commandLine.hasAt) {
        seekPattern(commandLine.atTime + 0.25f);  // the clock runs 0.25 ahead of show time
        startColdFrame();                         // no jump from t = 0 on the first frame
    }
    const RunRules& rules = runRules();
    rules.begin();

    while (quitRequests.load() == 0) {
        PlatformEvent event;
        if (pollPlatformEvent(&event)) {
            if (event.type == EVENT_QUIT) quitRequests += 1;
            showWindowProc(event);
            continue;
        }
        rules.turn();
    }

    const int runStatus = rules.finish();
    stopMusic();
    // Asked to watch for GL errors, a run that met any fails.
    const int glErrors = glErrorReportWanted ? glErrorMessageCount() : 0;
    if (glErrors > 0) std::fprintf(stderr, "qiv: the GL reported %d error%s\n", glErrors, glErrors == 1 ? "" : "s");
    closeShowWindow();
    shutdownPlatform();
    return runStatus != 0 || glErrors > 0 ? 1 : 0;
}
