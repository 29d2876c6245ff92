#pragma once
// MP3 encoding of the mix with LAME: 192 kbit/s constant bit rate, with the
// gapless-playback header so decoders drop the coder's delay and padding.
#include <vector>

bool encodeMp3(const std::vector<float>& left, const std::vector<float>& right, const char* path);
