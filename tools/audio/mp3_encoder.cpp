/*
 * Encodes the whole mix into memory, patches the info header into its first frame, and only then
 * writes a temporary file that is renamed to the target path. A failure at any step returns false,
 * and the target is not replaced by a partial file. Both channels must have the same length, as
 * the left one sets the count.
 */
#include "mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <string>

bool encodeMp3(const std::vector<float>& left, const std::vector<float>& right, const char* path) {
  lame_global_flags* lame = lame_init();
  if (!lame) return false;
  lame_set_in_samplerate(lame, 44100);
  lame_set_out_samplerate(lame, 44100);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, 192);
  lame_set_quality(lame, 5);
  // Without a tag in front, the info frame sits at byte 0, where it is overwritten below.
  lame_set_write_id3tag_automatic(lame, 0);
  lame_set_bWriteVbrTag(lame, 1);  // the info frame carries delay and padding
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }

  std::vector<unsigned char> mp3;
  constexpr int chunk = 1152 * 16;
  // LAME's worst case for one call: 18432 samples need 23040 + 7200 = 30240 bytes.
  std::vector<unsigned char> buffer(size_t(1.25 * chunk) + 7200);
  bool ok = true;
  for (size_t at = 0; ok && at < left.size(); at += chunk) {
    const int count = int(std::min<size_t>(chunk, left.size() - at));
    const int bytes = lame_encode_buffer_ieee_float(lame, left.data() + at, right.data() + at, count, buffer.data(),
                                                    int(buffer.size()));
    if (bytes < 0) ok = false;
    else mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  const int tail = ok ? lame_encode_flush(lame, buffer.data(), int(buffer.size())) : -1;
  if (tail < 0) ok = false;
  else mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);

  // LAME left an empty first frame for the info header; fill it in now.
  if (ok) {
    unsigned char tag[2880];
    // Has to follow the flush, when the totals are known, and precede lame_close.
    const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tagBytes == 0 || tagBytes > sizeof tag || tagBytes > mp3.size()) ok = false;
    else std::copy(tag, tag + tagBytes, mp3.begin());
  }
  lame_close(lame);
  if (!ok) return false;

  const std::string temporary = std::string(path) + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  ok = std::fwrite(mp3.data(), 1, mp3.size(), file) == mp3.size();
  // Closes even after a short write, and counts an error that appears only when buffered data goes
  // out.
  ok = std::fclose(file) == 0 && ok;
  return ok && std::rename(temporary.c_str(), path) == 0;
}
