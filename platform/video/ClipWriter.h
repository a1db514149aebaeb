#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Writes small clips of generated pictures and sound through FFmpeg's encoders, for tests and the
// demo data: by default an ASF container with Windows Media video and sound, as the game's
// ".wmv" cut-scenes are.
namespace video {

struct ClipSpec {
  int width = 0, height = 0;  // 0: no picture
  int framesPerSecond = 25;
  int frames = 0;
  int64_t bitRate = 4000000;
  int soundRate = 0;  // 0: no sound
  int soundChannels = 1;
  int64_t soundFrames = 0;
  const char* container = "asf";  // FFmpeg's names of the muxer and the encoders
  const char* videoCodec = "wmv2";
  const char* audioCodec = "wmav2";
};

// Fills picture `index`: RGBA rows from the top, `stride` bytes apart.
using PaintPicture = std::function<void(int index, uint8_t* rgba, int stride)>;
// Fills `frames` interleaved 16-bit frames of the sound, from frame `first` on.
using PaintSound = std::function<void(int64_t first, int16_t* samples, int frames)>;

// False, with the reason, when an encoder or the container is missing or the file cannot be written.
bool WriteClip(const std::string& path, const ClipSpec& spec, const PaintPicture& picture, const PaintSound& sound,
               std::string* error);

}  // namespace video
