// An APC sound file on arbitrary bytes through the game's reader callbacks: its header read, its
// codes decoded to PCM in pieces, rewound and closed; then streamed as the game streams its music,
// the header's rate, channels and length cutting the stream's ring, for a few refills.
#include <algorithm>
#include <vector>

#include "FuzzSound.h"
#include "FuzzTarget.h"
#include "demodata/DemoSounds.h"
#include "sound/ReadWav.h"
#include "sound/lib/SoundManager.h"

namespace {

// A piece of PCM of that many frames per channel.
std::vector<int16_t> Ramp(size_t frames, bool stereo) {
  std::vector<int16_t> pcm(frames * (stereo ? 2 : 1));
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(int(i % 64) * 500 - 16000);
  return pcm;
}

}  // namespace

// The rates the game plays, mono and stereo, as plain sounds and as streams a little longer than
// their ring (whose data end within the first refills); and a stereo header at 0x40000000 Hz,
// whose bytes per second go beyond 32 bits.
std::vector<std::string> FuzzSeeds() {
  return {demodata::ApcFile(Ramp(64, false), 22050, false),
          demodata::ApcFile(Ramp(64, true), 44100, true),
          demodata::ApcFile(Ramp(11025 + 2000, false), 11025, false),
          demodata::ApcFile(Ramp(22050 + 2000, false), 22050, false),
          demodata::ApcFile(Ramp(11025 + 1000, true), 11025, true),
          demodata::ApcFile(Ramp(64, true), 0x40000000, true)};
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
  // Half the inputs loop, as the game's music may.
  fuzz::PlayStream(
      [&](SoundManager& manager, const StreamCallbacks* callbacks, uint32_t flags, SoundStreamRecord** stream) {
        return manager.OpenStreamWithCallbacks(callbacks, path.c_str(), flags, stream, ReadWavInfo, ReadWavDatas,
                                               ReadWavSeek, ReadWavClose, &state);
      },
      size % 2 == 1);
  return 0;
}
