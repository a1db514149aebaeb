#include "game/ConfigIni.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/InputSettings.h"
#include "core/PlayerNotices.h"
#include "core/VideoSettings.h"
#include "os/Path.h"
#include "os/PlayerFolders.h"
#include "os/SaveFiles.h"

std::string gPlayerConfigIni;

namespace {
// The device and mode, then the video settings: every number config.ini holds, by its key, in the
// order the game writes them.
struct TConfigKey {
  const char* name;
  int32_t* value;
};

std::vector<TConfigKey> ConfigKeys() {
  std::vector<TConfigKey> keys = {{"DeviceSelected", &gDeviceSelected}, {"VideoModeSelected", &gVideoModeSelected}};
  for (const TVideoSettingKey& key : VideoSettingKeys()) keys.push_back({key.name, key.value});
  keys.push_back({"StickDeadZone", &gStickDeadZone});
  return keys;
}

int32_t* FindKey(const std::vector<TConfigKey>& keys, const std::string& token) {
  for (const TConfigKey& key : keys)
    if (token == key.name) return key.value;
  return nullptr;
}

void ResetSettings() {
  ResetVideoSettings();
  gStickDeadZone = kDefaultStickDeadZone;
}
}  // namespace

int ReadConfigIni() {
  ResetSettings();
  std::error_code ignored;
  const bool own = !gPlayerConfigIni.empty() && std::filesystem::is_regular_file(gPlayerConfigIni, ignored);
  std::ifstream in(own ? gPlayerConfigIni : os::ResolvePath(".\\config.ini"));
  if (!in) return 0;
  const std::vector<TConfigKey> keys = ConfigKeys();
  std::string token;
  int32_t number = 0;
  while (in >> token) {
    if (token[0] == '#') {
      in.ignore(1000, '\n');
    } else if (int32_t* value = FindKey(keys, token)) {
      // A number that cannot be read ends the file; what was read so far stands.
      if (!(in >> number)) break;
      *value = number;
    } else {
      // A word the reader does not know voids the whole file: the player would not know why his
      // saved mode is not used.
      DebugPrintf("ERROR in ReadConfigIni(): unknown word '%s' in config.ini, the default video mode is used",
                  token.c_str());
      ResetSettings();
      return 0;
    }
  }
  ClampVideoSettings();
  gStickDeadZone = std::clamp(gStickDeadZone, 0, kMaxStickDeadZone);
  return 1;
}

int WriteConfigIni() {
  if (gPlayerConfigIni.empty()) return 0;
  const std::filesystem::path path(gPlayerConfigIni);
  errno = 0;
  // A folder that cannot be made (a read-only home) is the cause told, not the file it leaves missing.
  const int folderError = os::MakePrivateFolders(path.parent_path()) ? 0 : errno;
  const std::string written = gPlayerConfigIni + ".tmp";
  errno = 0;
  bool made = false;
  {
    std::ofstream out(written, std::ios::trunc);
    made = out.is_open();
    out << "# The game's display settings, written by its VIDEO screen.\n"
           "# Display: 0 a window, 1 full screen on the desktop, 2 full screen in the mode ModeWidth x ModeHeight.\n"
           "# FrameCap 0 caps at the display's refresh rate; RenderScale is a percentage, 50 to 100.\n"
           "# StickDeadZone: how far a joystick's stick may rest off centre, in percent, 0 to 60.\n";
    for (const TConfigKey& key : ConfigKeys()) out << key.name << ' ' << *key.value << '\n';
    out.close();
    if (out && os::ReplaceFile(written, gPlayerConfigIni)) return 1;
  }
  const int error = folderError ? folderError : errno;
  DebugPrintf("ERROR in WriteConfigIni(): cannot write '%s'", gPlayerConfigIni.c_str());
  // Only a file this write made goes: whatever else stands in its way is not ours to remove.
  if (made) os::RemoveFile(written);
  // The settings stay in force for this run; the player is told that the next start will not have them.
  TellPlayer("the video settings could not be saved: cannot write '" + gPlayerConfigIni + "' (" +
             (error ? std::strerror(error) : "unknown error") + ")");
  return 0;
}
