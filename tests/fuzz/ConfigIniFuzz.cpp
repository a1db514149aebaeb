// The display settings file (config.ini, read from the current folder) on arbitrary bytes: words,
// numbers and comments of any length end in a device and mode index or in the default mode.
#include <fstream>
#include <iterator>

#include "FuzzTarget.h"
#include "core/AppState.h"
#include "game/ConfigIni.h"

std::vector<std::string> FuzzSeeds() {
  std::ifstream in(SV_SOURCE_DIR "/data/demo/config.ini", std::ios::binary);
  return {std::string(std::istreambuf_iterator<char>(in), {}), "# DeviceSelected 3\nVideoModeSelected 2\n",
          "DeviceSelected 0 VideoModeSelected 5 Fullscreen 1\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size, "config.ini");
  gDeviceSelected = gVideoModeSelected = 0;
  ReadConfigIni();
  return 0;
}
