/*
 * Generates the demo's clips in a VIDEOS folder. WriteDemoVideos describes the intro in a ClipSpec
 * and hands the clip writer two callbacks, PaintIntroLogo for pictures and PaintChord for sound.
 * Both compute their output from the absolute frame or sample number and keep no state between
 * calls. The menu clip and its sound track come from the bars writer instead.
 */
#include "demodata/DemoVideos.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "clipwriter/BarsClip.h"
#include "video/ClipWriter.h"

namespace demodata {
namespace {

constexpr int kIntroSeconds = 3;
constexpr int kSoundRate = 22050;

}  // namespace

void PaintIntroLogo(int index, uint8_t* rgba, int stride) {
  // Runs from 0 to 1 over 50 frames and stays at 1 after that. At frame 25 it is 0.5, giving an
  // outer radius of 60 and an inner one of 36.
  const double t = std::min(1.0, index / (2.0 * kIntroRate));
  const double outer = 20 + 80 * t, inner = outer * 0.6;
  for (int y = 0; y < kIntroHeight; ++y)
    for (int x = 0; x < kIntroWidth; ++x) {
      uint8_t* p = rgba + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
      const double d = std::hypot(x - kIntroWidth / 2.0, y - kIntroHeight / 2.0);
      const bool ring = d < outer && d > inner;
      p[0] = static_cast<uint8_t>(ring ? 60 + 150 * t : 10);
      p[1] = static_cast<uint8_t>(ring ? 20 + 40 * t : 10);
      p[2] = static_cast<uint8_t>(ring ? 10 + 20 * t : 40);
      p[3] = 255;
    }
}

namespace {

// A major chord that swells in and fades out.
void PaintChord(int64_t first, int16_t* samples, int frames) {
  // Must agree with the soundFrames set in WriteDemoVideos (66150), or the fade would not end with
  // the clip.
  const double total = double(kIntroSeconds) * kSoundRate;
  for (int i = 0; i < frames; ++i) {
    // Time counts from the start of the clip, not of this block, so the waves run on without a
    // jump between blocks.
    const double n = double(first + i), t = n / kSoundRate;
    // The smallest term wins: a rise over the first 11025 samples, full level, then a fall over
    // the last 17640.
    const double envelope = std::min({1.0, n / (0.5 * kSoundRate), (total - n) / (0.8 * kSoundRate)});
    double v = 0;
    for (double f : {261.6, 329.6, 392.0}) v += std::sin(2 * std::numbers::pi * f * t);
    // Three sines sum to at most 3, so the peak stays within 18000 and fits 16 bits.
    samples[i] = static_cast<int16_t>(6000 * std::max(0.0, envelope) * v);
  }
}

}  // namespace

bool WriteDemoVideos(const std::string& folder) {
  const std::filesystem::path videos = std::filesystem::path(folder) / "VIDEOS";
  std::error_code error;
  std::filesystem::create_directories(videos, error);
  if (error) return false;
  video::ClipSpec intro;
  intro.width = kIntroWidth;
  intro.height = kIntroHeight;
  intro.framesPerSecond = kIntroRate;
  intro.frames = kIntroSeconds * kIntroRate;
  intro.bitRate = 1000000;
  intro.soundRate = kSoundRate;
  intro.soundFrames = int64_t(kIntroSeconds) * kSoundRate;
  if (!video::WriteClip((videos / "logo0.wmv").string(), intro, PaintIntroLogo, PaintChord, nullptr)) return false;
  clipwriter::BarsSpec menu;
  menu.width = 320;
  menu.height = 180;
  menu.seconds = 4;
  menu.sound = false;
  clipwriter::BarsSpec track = menu;
  track.container = "wav";
  // The sound track is not attempted when the clip before it fails.
  return clipwriter::WriteBarsClip((videos / "menu.wmv").string(), menu) &&
         clipwriter::WriteBarsClip((videos / "menu.wav").string(), track);
}

}  // namespace demodata
