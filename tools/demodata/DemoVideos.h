#pragma once
#include <string>

namespace demodata {

// The demo game's cut-scenes below folder, generated: VIDEOS\logo0.wmv, the intro (a 320 x 240
// logo that grows out of the dark, with a chord of its own), and VIDEOS\menu.wmv, a wide clip of
// colour bars with its sound track beside it in VIDEOS\menu.wav. False when one cannot be written.
bool WriteDemoVideos(const std::string& folder);

}  // namespace demodata
