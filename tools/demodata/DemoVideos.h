#pragma once
#include <cstdint>
#include <string>

namespace demodata {

// The intro's picture at frame `index` (of 25 a second): a ring in the pod's red that grows out of a
// dark blue ground over two seconds, then holds. RGBA pixels, rows `stride` bytes apart.
constexpr int kIntroWidth = 320, kIntroHeight = 240, kIntroRate = 25;
void PaintIntroLogo(int index, uint8_t* rgba, int stride);

// The demo game's cut-scenes below folder, generated: VIDEOS\logo0.wmv, the intro (a 320 x 240
// logo that grows out of the dark, with a chord of its own), and VIDEOS\menu.wmv, a wide clip of
// colour bars with its sound track beside it in VIDEOS\menu.wav. False when one cannot be written.
bool WriteDemoVideos(const std::string& folder);

}  // namespace demodata
