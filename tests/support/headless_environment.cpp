// Every test program runs headless (headless.h), unless the caller's
// environment already names other drivers. Set before main, so before any
// SDL call.
#include <cstdlib>
#include <initializer_list>

#include "headless.h"

namespace {
const bool headlessEnvironmentSet = [] {
    for (const EnvironmentSetting& s : {headlessVideo, headlessAudio}) setenv(s.name, s.value, 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();
}  // namespace
