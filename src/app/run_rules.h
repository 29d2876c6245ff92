#pragma once
// What differs between the live show and a capture (qiv dw, with --video or
// not, and the storyboard), side by side in one table: every place that
// treats the two differently reads its rule here. captureMode itself only
// picks the table (and, before the build, lets a capture check its range
// and claim its output).
#include "app/player_keys.h"

struct RunRules {
    // The run: its start once the content is built and the music plays; one
    // turn of the main loop without an event (the live frame, scaled to the
    // window, the overlay and the buffer swap; or the next captured frame,
    // or the held window while a capture is paused); its end after the main
    // loop, which gives the run's status (a capture whose files are missing,
    // or that stopped before the end of its range, fails).
    void (*begin)();
    void (*turn)();
    int (*finish)();
    // The end of the stream ends the run (music). A capture's frame count
    // decides where it ends, so its last file is the same whatever the sound
    // device did.
    bool streamEndEndsRun;
    // A sound device that cannot be opened is said (a capture takes its time
    // from its frame numbers, and a video its sound from the file).
    bool soundDeviceTold;
    // In full screen the dialog's aspect line follows the desktop, which the
    // picture fills (a capture's frames are the mode's own shape).
    bool dialogAspectOfDesktop;
    // The player actions the keys carry out (a bit per PlayerActionKind).
    // A capture keeps quit, pause and the overlay: seeking, the window, the
    // sound or the programs would change frames that take their time from
    // their numbers.
    unsigned actions;
    // Pause holds the run (no frame drawn or written until pressed again)
    // instead of freezing the show clock.
    bool pauseHolds;
    // The overlay: its seek bar (and a click on it, and what the pointer
    // hovers over), and the player's state (the render scale, the playback
    // speed, the loop) on its first line with the lines of keys under it.
    bool seekBar;
    bool overlayShowsPlayer;
    // A run stopped before its end (a stop signal, the window closed, even
    // while it builds) says where it stopped and ends with this status.
    bool saysWhereItStopped;
    int stoppedStatus;
};

extern const RunRules liveRunRules;
extern const RunRules captureRunRules;
// This run's rules (by captureMode).
const RunRules& runRules();

constexpr unsigned actionBit(PlayerActionKind kind) { return 1u << kind; }
