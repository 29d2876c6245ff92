#pragma once
// The show window's message handling: closing it ends the show; the keys
// quit, freeze, step, seek and restart the show clock.
#include "platform/platform.h"

void showWindowProc(const PlatformEvent& event);
