#include "game/ConfigIni.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "os/Path.h"

std::string gPlayerConfigIni;

int ReadConfigIni() {
  std::error_code ignored;
  const bool own = !gPlayerConfigIni.empty() && std::filesystem::is_regular_file(gPlayerConfigIni, ignored);
  std::ifstream in(own ? gPlayerConfigIni : os::ResolvePath(".\\config.ini"));
  if (!in) return 0;
  std::string token;
  int32_t number = 0;
  while (in >> token) {
    if (token[0] == '#') {
      in.ignore(1000, '\n');
    } else if (token == "DeviceSelected" || token == "VideoModeSelected") {
      // A number that cannot be read ends the file; what was read so far stands.
      if (!(in >> number)) break;
      (token == "DeviceSelected" ? gDeviceSelected : gVideoModeSelected) = number;
    } else if (token == "RenderScale") {
      if (!(in >> number)) break;
      gRenderScale = std::clamp<int32_t>(number, kMinRenderScale, 100);
    } else {
      // A word the reader does not know voids the whole file: the player would not know why his
      // saved mode is not used.
      DebugPrintf("ERROR in ReadConfigIni(): unknown word '%s' in config.ini, the default video mode is used",
                  token.c_str());
      return 0;
    }
  }
  return 1;
}
