#include "game/ConfigIni.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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
      if (value == &gRenderScale) gVideoSettings.renderScaleChosen = 1;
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

namespace {

std::string ConfigText() {
  std::ostringstream out;
  out << "# The game's display settings, written by its VIDEO screen.\n"
         "# Display: 0 a window, 1 full screen on the desktop, 2 full screen in the mode ModeWidth x ModeHeight.\n"
         "# FrameCap 0 caps at the display's refresh rate, -1 is no cap; RenderScale is a percentage, 50 to 100;\n"
         "# without it the next race times its frames and chooses one.\n"
         "# StickDeadZone: how far a joystick's stick may rest off centre, in percent, 0 to 60.\n";
  for (const TConfigKey& key : ConfigKeys())
    if (key.value != &gRenderScale || gVideoSettings.renderScaleChosen) out << key.name << ' ' << *key.value << '\n';
  return out.str();
}

// Writes the text beside the file and renames it over the file; what went wrong, empty when it was
// written.
std::string WriteConfigFile(const std::string& file, const std::string& text) {
  errno = 0;
  // A folder that cannot be made (a read-only home) is the cause told, not the file it leaves missing.
  const int folderError = os::MakePrivateFolders(std::filesystem::path(file).parent_path()) ? 0 : errno;
  const std::string written = file + ".tmp";
  errno = 0;
  bool made = false;
  {
    std::ofstream out(written, std::ios::trunc);
    made = out.is_open();
    out << text;
    out.close();
    if (out && os::ReplaceFile(written, file)) return {};
  }
  const int error = folderError ? folderError : errno;
  // Only a file this write made goes: whatever else stands in its way is not ours to remove.
  if (made) os::RemoveFile(written);
  return "cannot write '" + file + "' (" + (error ? std::strerror(error) : "unknown error") + ")";
}

// The settings stay in force for this run; the player is told that the next start will not have them.
void TellNotSaved(const std::string& failure) {
  DebugPrintf("ERROR in WriteConfigIni(): %s", failure.c_str());
  TellPlayer("the video settings could not be saved: " + failure);
}

// Writes config.ini on a thread of its own, the latest settings last. The file and its folder are
// flushed to disk, which may take a disk's while, and F11 or a window's new size comes in the middle
// of a race.
class TConfigWriter {
 public:
  ~TConfigWriter() { Finish(); }

  void Write(std::string file, std::string text) {
    std::lock_guard lock(mutex_);
    pending_ = {std::move(file), std::move(text)};
    if (running_) return;
    if (thread_.joinable()) thread_.join();  // done: it only has to end
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }

  void Finish() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_; });
    lock.unlock();
    if (thread_.joinable()) thread_.join();
  }

  std::vector<std::string> TakeFailures() {
    if (!failed_.exchange(false)) return {};
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (pending_) {
      const auto [file, text] = std::move(*pending_);
      pending_.reset();
      lock.unlock();
      std::string failure = WriteConfigFile(file, text);
      lock.lock();
      if (!failure.empty()) {
        failures_.push_back(std::move(failure));
        failed_ = true;
      }
    }
    running_ = false;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  std::optional<std::pair<std::string, std::string>> pending_;
  std::vector<std::string> failures_;
  std::atomic<bool> failed_{false};
  bool running_ = false;
  std::thread thread_;
};

TConfigWriter& Writer() {
  static TConfigWriter writer;
  return writer;
}

}  // namespace

int WriteConfigIni() {
  if (gPlayerConfigIni.empty()) return 0;
  // A write still under way would put older settings over these.
  FinishConfigIniWrites();
  const std::string failure = WriteConfigFile(gPlayerConfigIni, ConfigText());
  if (failure.empty()) return 1;
  TellNotSaved(failure);
  return 0;
}

void WriteConfigIniSoon() {
  if (!gPlayerConfigIni.empty()) Writer().Write(gPlayerConfigIni, ConfigText());
}

void TellConfigIniFailures() {
  for (const std::string& failure : Writer().TakeFailures()) TellNotSaved(failure);
}

void FinishConfigIniWrites() {
  Writer().Finish();
  TellConfigIniFailures();
}
