#pragma once
// The show window's message handling: closing it ends the show; the keys
// quit, freeze, step, seek and restart the show clock, and (live only)
// switch full screen, the sound's volume, save pictures and rebuild the
// shader programs; a click on the overlay's seek bar seeks. A capture keeps
// only quit, pause (which holds it) and the overlay.
#include "app/player_keys.h"
#include "platform/platform.h"

// ---- module state ---------------------------------------------------------
extern LoopMarks loopMarks;  // the A-B loop's marks (l), in clock patterns

void showWindowProc(const PlatformEvent& event);
// Carries out one action of the key model.
void applyPlayerAction(const PlayerAction& action);
