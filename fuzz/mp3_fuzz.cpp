// Fuzz target: the soundtrack reader. Each input is loaded as the stream
// (decoded whole, no device), a spectrum is read at its end and the stream
// is released again.
#include <cstdint>
#include <cstring>

#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    char reason[256];
    if (loadAudioStream(data, static_cast<int>(size), false, reason, sizeof reason)) {
        float spectrum[spectrumBins];
        readAudioSpectrumAt(audioStreamFrames(), spectrum);
        seekAudioMilliseconds(1000);
    } else if (std::strlen(reason) == 0) {
        __builtin_trap();  // a refusal always gives its reason
    }
    closeAudioStream();
    return 0;
}
