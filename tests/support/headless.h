#pragma once
// The drivers of every headless run, in this process (tests, benchmarks)
// and in the program runs they start: SDL's offscreen video (Mesa's
// software rasteriser through EGL) and its dummy audio driver.
struct EnvironmentSetting {
    const char* name;
    const char* value;
};
inline constexpr EnvironmentSetting headlessVideo = {"SDL_VIDEODRIVER", "offscreen"};
inline constexpr EnvironmentSetting headlessAudio = {"SDL_AUDIODRIVER", "dummy"};
