// An APC sound file on arbitrary bytes through the game's reader callbacks: its header read, its
// codes decoded to PCM in pieces, rewound and closed.
#include <algorithm>
#include <vector>

#include "FuzzTarget.h"
#include "demodata/DemoSounds.h"
#include "sound/ReadWav.h"

std::vector<std::string> FuzzSeeds() {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 64; ++i) ramp.push_back(int16_t(i * 500 - 16000));
  return {demodata::ApcFile(ramp, 22050, false), demodata::ApcFile(ramp, 44100, true)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput(data, size, "fuzz.apc");
  ReadWavState state;
  int32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  if (!ReadWavInfo(path.c_str(), &bytes, &rate, &bits, &channels, &state)) return 0;
  std::vector<uint8_t> pcm(1024);
  for (int32_t left = bytes; left > 0; left -= int32_t(pcm.size()))
    if (!ReadWavDatas(pcm.data(), std::min<int32_t>(left, int32_t(pcm.size())), &state)) break;
  ReadWavSeek(0, 1, &state);
  ReadWavDatas(pcm.data(), 4, &state);
  ReadWavClose(&state);
  return 0;
}
