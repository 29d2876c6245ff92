// Every test program runs headless: SDL's offscreen video (Mesa's software
// rasteriser through EGL) and its dummy audio driver, unless the caller's
// environment already names others. Set before main, so before any SDL call.
#include <cstdlib>

namespace {
const bool headlessEnvironmentSet = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();
}  // namespace
