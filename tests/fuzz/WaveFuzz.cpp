// A RIFF WAVE file on arbitrary bytes through the sound library's own reader callbacks: opened,
// read whole in pieces, seeked and closed.
#include <algorithm>
#include <vector>

#include "FuzzTarget.h"
#include "sound/WaveFiles.h"
#include "sound/lib/WaveFile.h"

std::vector<std::string> FuzzSeeds() {
  using namespace soundtest;
  return {Wave(1, 22050, {0, 1000, -1000, 32767}), Wave(2, 44100, {1, 2, 3, 4}),
          Riff(Fmt(1, 1, 8000, 8) + Chunk("LIST", "info") + Chunk("data", "\x80\x81\x7f"))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput(data, size, "fuzz.wav");
  WaveFileState state;
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  if (!WaveFileOpen(path.c_str(), &bytes, &rate, &bits, &channels, &state)) return 0;
  std::vector<uint8_t> piece(512);
  for (int32_t left = bytes; left > 0; left -= int32_t(piece.size()))
    if (!WaveFileRead(piece.data(), std::min<int32_t>(left, int32_t(piece.size())), &state)) break;
  WaveFileSeek(0, 1, &state);
  WaveFileRead(piece.data(), 4, &state);
  WaveFileSeek(-4, 4, &state);
  WaveFileClose(&state);
  return 0;
}
