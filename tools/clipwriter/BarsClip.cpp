/*
 * Makes a clip whose time can be read back from its picture or sound. WriteBarsClip describes the
 * streams and passes two callbacks that work out each picture and sample from its position alone.
 * They use BarColour and ToneFrequency, which SecondOfColour and SecondOfTone invert; both repeat
 * after eight seconds.
 */
#include "clipwriter/BarsClip.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "video/ClipWriter.h"

namespace clipwriter {
namespace {

constexpr Rgb kPalette[8] = {{230, 30, 30},  {30, 230, 30},  {30, 30, 230},  {230, 230, 30},
                             {230, 30, 230}, {30, 230, 230}, {230, 230, 230}, {30, 30, 30}};

int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

void Fill(uint8_t* rgba, int stride, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint8_t* p = rgba + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
      p[3] = 255;
    }
}

}  // namespace

Rgb BarColour(int second, int bar) { return kPalette[(second + bar) % 8]; }

int SecondOfColour(Rgb colour) {
  // Starting at 150 makes that the exclusive limit: {200, 60, 60} is 90 from the first colour and
  // gives 0, while {130, 130, 130} is 300 from all eight and gives -1.
  int best = -1, bestDistance = 150;
  for (int s = 0; s < 8; ++s)
    if (const int d = Distance(colour, BarColour(s, 0)); d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  return best;
}

double ToneFrequency(int second) { return 400.0 + 100.0 * (second % 8); }

// Repeats the 400 and 100 of ToneFrequency, so change them together. The result is not clamped:
// 549 Hz gives 1, 300 Hz gives -1.
int SecondOfTone(double frequency) { return static_cast<int>(std::lround((frequency - 400.0) / 100.0)); }

bool WriteBarsClip(const std::string& path, const BarsSpec& spec, std::string* error) {
  video::ClipSpec clip;
  clip.container = spec.container;
  const bool soundOnly = std::string(spec.container) == "wav";
  if (soundOnly) clip.audioCodec = "pcm_s16le";
  if (!soundOnly) {
    clip.width = spec.width;
    clip.height = spec.height;
    clip.framesPerSecond = spec.framesPerSecond;
    clip.frames = static_cast<int>(std::lround(spec.seconds * spec.framesPerSecond));
  }
  if (spec.sound || soundOnly) {
    clip.soundRate = spec.soundRate;
    clip.soundChannels = 1;
    clip.soundFrames = std::llround(spec.seconds * spec.soundRate);
  }
  const int fps = spec.framesPerSecond;
  auto picture = [&](int index, uint8_t* rgba, int stride) {
    const int w = spec.width, h = spec.height, barsHeight = h * 3 / 4;
    // Neighbouring bars share an edge computed the same way, so rounding leaves no gap: width 162
    // gives edges 0, 40, 81, 121 and 162.
    for (int bar = 0; bar < 4; ++bar) Fill(rgba, stride, w * bar / 4, 0, w * (bar + 1) / 4, barsHeight, BarColour(index / fps, bar));
    for (int bit = 0; bit < 8; ++bit) {
      // Picture 5 is 00000101, so blocks 5 and 7 are white.
      const bool on = (index >> (7 - bit)) & 1;
      Fill(rgba, stride, w * bit / 8, barsHeight, w * (bit + 1) / 8, h, on ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    }
  };
  // Each second's tone starts on a rising edge of its own, so a second tells from its neighbours.
  auto sound = [&](int64_t first, int16_t* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
      const int64_t n = first + i;
      const int second = static_cast<int>(n / spec.soundRate);
      // Time restarts at zero each second: at rate 22050, sample 22050 has second 1 and t 0.
      const double t = double(n - int64_t(second) * spec.soundRate) / spec.soundRate;
      samples[i] = static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * ToneFrequency(second) * t));
    }
  };
  return video::WriteClip(path, clip, picture, sound, error);
}

}  // namespace clipwriter
