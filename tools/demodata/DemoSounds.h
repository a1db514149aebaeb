#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace demodata {

// A whole APC file (header and codes) for 16-bit PCM, interleaved left-right in stereo.
std::string ApcFile(const std::vector<int16_t>& pcm, int32_t rate, bool stereo);

// The demo game's sounds below folder, synthesized: the race's internal sounds in SONS\ (engine
// hum loop with its pitch range in PodEngine.ini, slide, impacts, module switches, jingles,
// timer, default.ini) and the voices in VOICES\ (countdown beeps "three", "two", "one", "go" and
// short commentator chirps), as 22050 Hz mono APC files. False when one cannot be written.
bool WriteDemoSounds(const std::string& folder);

}  // namespace demodata
