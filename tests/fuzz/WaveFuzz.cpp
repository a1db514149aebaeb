// A RIFF WAVE file on arbitrary bytes through the sound library's own reader callbacks: opened,
// read whole in pieces, seeked and closed; then streamed through the library's file form, as
// the game streams its music, the format's rate, sample size, channels and length cutting the
// stream's ring, for a few refills.
#include <algorithm>
#include <vector>

#include "FuzzSound.h"
#include "FuzzTarget.h"
#include "sound/WaveFiles.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/WaveFile.h"

// The formats the game plays, mono and stereo, 8 and 16 bits, at its rates, as plain sounds and
// as streams a little longer than their ring (whose data end within the first refills); and a
// stereo header at 0x40000000 Hz, whose bytes per second go beyond 32 bits.
std::vector<std::string> FuzzSeeds() {
  using namespace soundtest;
  const std::string pcm8(11025 + 700, '\x90');
  return {Wave(1, 22050, {0, 1000, -1000, 32767}),
          Wave(2, 44100, {1, 2, 3, 4}),
          Riff(Fmt(1, 1, 8000, 8) + Chunk("LIST", "info") + Chunk("data", "\x80\x81\x7f")),
          Riff(Fmt(1, 1, 11025, 8) + Chunk("data", pcm8)),
          Riff(Fmt(1, 2, 11025, 8) + Chunk("data", pcm8 + pcm8)),
          Wave(1, 11025, std::vector<int16_t>(11025 + 700, 3000)),
          Wave(2, 22050, std::vector<int16_t>(2 * (22050 + 700), -3000)),
          Riff(Fmt(1, 2, 0x40000000, 16) + Chunk("data", Samples({1, 2, 3, 4})))};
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
  // Half the inputs loop, as the game's music may.
  fuzz::PlayStream(
      [&](SoundManager& manager, const StreamCallbacks* callbacks, uint32_t flags, SoundStreamRecord** stream) {
        return manager.OpenStreamFileWithCallbacks(callbacks, path.c_str(), flags, stream);
      },
      size % 2 == 1);
  return 0;
}
