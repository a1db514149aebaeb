#include "frontend/TBackupPC.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/PlayerNotices.h"
#include "core/PlainName.h"
#include "frontend/SaveFileLayout.h"
#include "input/TInputPC.h"
#include "os/Path.h"
#include "os/PlayerFolders.h"
#include "os/SaveFiles.h"

namespace {

std::string GameFilePath() { return gSaveFolder + "\\game.dat"; }

std::string ControlsFilePath() { return gSaveFolder + "\\controls.dat"; }

std::string PlayerSavePath(const char* name) { return gSaveFolder + "\\" + name + ".sav"; }

// Outcome of reading or writing a whole file through the file functions.
enum class TFileStep { kDone, kOpenFailed, kCloseFailed, kBadContent };

// Writes the bytes beside the file and puts them in its place once all are on disk, so that the
// old file stays whole until the new one is. A write that fails is told to the player, `what` and
// then which file and why: the game goes on without it.
TFileStep WriteWhole(const std::string& path, const std::string& bytes, const char* what) {
  const std::string written = path + ".tmp";
  TFileStep step = TFileStep::kOpenFailed;
  errno = 0;
  void* file = gFileInterface->open(written.c_str(), "wb");
  // The save folder is made at start-up; one that is gone, or that could not be made, is made again
  // here, and what stops that is the cause the player is told (a read-only or full home), not the
  // missing folder.
  if (!file && errno == ENOENT) {
    const std::string folder = os::ResolvePath(gSaveFolder);
    if (os::MakePrivateFolders(folder.empty() ? "." : folder)) {
      errno = 0;
      file = gFileInterface->open(written.c_str(), "wb");
    }
  }
  if (file) {
    const bool complete = gFileInterface->write(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = gFileInterface->close(file) == 0;
    if (closed && complete && os::ReplaceFile(written, path)) return TFileStep::kDone;
    step = TFileStep::kCloseFailed;
  }
  const int error = errno;
  if (step == TFileStep::kCloseFailed) os::RemoveFile(written);
  TellPlayer(std::string(what) + ": cannot write '" + os::ResolvePath(path) + "' (" +
             (error ? std::strerror(error) : "the file functions refused it") + ")");
  return step;
}

// Reads a file of at most `maximum` bytes into `bytes`; a longer file is bad content.
TFileStep ReadUpTo(const std::string& path, size_t maximum, std::vector<uint8_t>& bytes, const char** why) {
  void* file = gFileInterface->open(path.c_str(), "rb");
  if (!file) return TFileStep::kOpenFailed;
  const uint32_t length = GetFileLength(file);
  bytes.assign(std::min<size_t>(length, maximum), 0);
  const size_t got = bytes.empty() ? 0 : gFileInterface->read(bytes.data(), 1, bytes.size(), file);
  if (gFileInterface->close(file) != 0) return TFileStep::kCloseFailed;
  if (length > maximum) {
    *why = "the file is too long";
    return TFileStep::kBadContent;
  }
  if (got != length) {
    *why = "the file is too short";
    return TFileStep::kBadContent;
  }
  return TFileStep::kDone;
}

// Reads a file of an expected size into `bytes`; a file of another size is bad content.
TFileStep ReadWhole(const std::string& path, size_t expected, std::vector<uint8_t>& bytes, const char** why) {
  const TFileStep step = ReadUpTo(path, expected, bytes, why);
  if (step == TFileStep::kDone && bytes.size() != expected) {
    *why = "the file is too short";
    return TFileStep::kBadContent;
  }
  return step;
}

// A file whose bytes are none the game writes is moved beside itself, to the first free name of
// "<file>.damaged", "<file>.damaged-2", ..., so that it is neither read again nor written over, and
// the player is told, `what` first: whatever it held stays theirs to look at or mend.
void SetAside(const std::string& path, const char* what, const char* why) {
  std::string aside = path + ".damaged";
  bool moved = false;
  for (int n = 2; n <= 100 && !(moved = os::RenameToFreeName(path, aside)) && errno == EEXIST; ++n)
    aside = path + ".damaged-" + std::to_string(n);
  const int error = errno;
  std::string told = std::string(what) + " '" + os::ResolvePath(path) + "' is damaged (" + why + ")";
  told += moved ? ": set aside as '" + os::ResolvePath(aside) + "'"
                : ": it could not be set aside (" + std::string(std::strerror(error)) + ")";
  TellPlayer(told);
}

bool NameUsable(const char* name, const char* method) {
  if (!name) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::%s(): 'fileName' is NULL !", method);
    return false;
  }
  if (!IsPlainName(name) || std::strlen(name) >= kBackupNameSize) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::%s(): '%s' is not a save name !", method, name);
    return false;
  }
  return true;
}

// Base names of the player saves in the folder: each file name up to its first '.'.
std::vector<std::string> PlayerSaveBaseNames() {
  std::vector<std::string> names;
  for (const std::string& file : os::ListFolderFiles(gSaveFolder, ".sav"))
    names.push_back(file.substr(0, file.find('.')));
  return names;
}

}  // namespace

std::string gSaveFolder = "SAVE";

int TBackupPC::Init() { return 1; }

int TBackupPC::WriteGameSave() {
  GetOptionsFromGame();
  const std::string path = GameFilePath();
  switch (WriteWhole(path, EncodeGameFile(*this), "the options and best times could not be saved")) {
    case TFileStep::kDone: return WriteControls();
    case TFileStep::kOpenFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::WriteGameSave(): Cannot open the file '%s' in write mode !",
                  path.c_str());
      return -1;
    default:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::WriteGameSave(): Cannot close the file '%s' !", path.c_str());
      return -1;
  }
}

int TBackupPC::WriteControls() {
  if (!gTInput) return 1;
  const std::string path = ControlsFilePath();
  const std::string bytes = EncodeControlsFile(gTInput->SavedConfigs());
  if (WriteWhole(path, bytes, "the controls could not be saved") == TFileStep::kDone) return 1;
  DebugPrintf("BACKUP_PC ERROR in TBackupPC::WriteControls(): Cannot write the file '%s' !", path.c_str());
  return -1;
}

void TBackupPC::ReadControls() {
  if (!gTInput) return;
  const std::string path = ControlsFilePath();
  std::vector<uint8_t> bytes;
  const char* why = nullptr;
  switch (ReadUpTo(path, kMaxControlsFileSize, bytes, &why)) {
    case TFileStep::kOpenFailed: return;  // nothing changed yet: the defaults
    case TFileStep::kCloseFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::ReadControls(): Cannot close the file '%s' !", path.c_str());
      return;
    default: break;
  }
  std::vector<TBackupControlConfig> records;
  if (!why && DecodeControlsFile(bytes.data(), bytes.size(), records, &why)) {
    gTInput->RestoreConfigs(records);
    return;
  }
  DebugPrintf("BACKUP_PC ERROR in TBackupPC::ReadControls(): The file '%s' is damaged (%s) !", path.c_str(), why);
  SetAside(path, "the controls file", why);
}

int TBackupPC::ReadGameSave() {
  ReadControls();
  std::vector<uint8_t> bytes;
  const char* why = nullptr;
  const std::string path = GameFilePath();
  switch (ReadWhole(path, kGameFileSize, bytes, &why)) {
    case TFileStep::kOpenFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::ReadGameSave(): Cannot open the file '%s' in read mode !",
                  path.c_str());
      return -5;
    case TFileStep::kCloseFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::ReadGameSave(): Cannot close the file '%s' !", path.c_str());
      return -1;
    default: break;
  }
  if (!why && DecodeGameFile(bytes.data(), bytes.size(), *this, &why)) {
    ApplyOptionsToGame();
    return 1;
  }
  DebugPrintf("BACKUP_PC ERROR in TBackupPC::ReadGameSave(): The file '%s' is damaged (%s) !", path.c_str(), why);
  SetAside(path, "the options and best times file", why);
  return -1;
}

int TBackupPC::WritePlayerSave(const char* name) {
  if (!NameUsable(name, "WritePlayerSave")) return -1;
  ComputePlayerInfo();
  const std::string path = PlayerSavePath(name);
  switch (WriteWhole(path, EncodePlayerSave(*this), "the profile could not be saved")) {
    case TFileStep::kDone: break;
    case TFileStep::kOpenFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::WritePlayerSave(): Cannot open the file '%s' in write mode !",
                  path.c_str());
      return -1;
    default:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::WritePlayerSave(): Cannot close the file '%s' !", path.c_str());
      return -1;
  }
  SetBackupName(lastGame, name);
  return WriteGameSave();
}

int TBackupPC::LoadPlayerSave(const char* name) {
  if (!NameUsable(name, "LoadPlayerSave")) return -1;
  const std::string path = PlayerSavePath(name);
  std::vector<uint8_t> bytes;
  const char* why = nullptr;
  switch (ReadWhole(path, kPlayerSaveSize, bytes, &why)) {
    case TFileStep::kOpenFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSave(): Cannot open the file '%s' in read mode !",
                  path.c_str());
      return -1;
    case TFileStep::kCloseFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSave(): Cannot close the file '%s' !", path.c_str());
      return -1;
    default: break;
  }
  if (why || !DecodePlayerSave(bytes.data(), bytes.size(), *this, &why)) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSave(): The file '%s' is damaged (%s) !", path.c_str(), why);
    SetAside(path, "the profile", why);
    return -1;
  }
  SetBackupName(lastGame, name);
  RestoreControlConfig();
  return 1;
}

int TBackupPC::DeletePlayerSave(const char* name) {
  if (!NameUsable(name, "DeletePlayerSave")) return -1;
  return os::RemoveFile(PlayerSavePath(name)) ? 1 : -1;
}

int TBackupPC::IsPlayerSaveFree(const char* name) {
  if (!NameUsable(name, "IsPlayerSaveFree")) return 0;
  return os::FileExists(PlayerSavePath(name)) ? 0 : 1;
}

int TBackupPC::LoadPlayerSaveInfo(const char* name, TPlayerSaveInfo* info) {
  if (!name) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSaveInfo(): 'fileName' is NULL !");
    return 0;
  }
  if (!info) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSaveInfo(): 'backupInfo' is NULL !");
    return 0;
  }
  const std::string path = PlayerSavePath(name);
  std::vector<uint8_t> bytes;
  const char* why = nullptr;
  switch (ReadWhole(path, kPlayerSaveSize, bytes, &why)) {
    case TFileStep::kOpenFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSaveInfo(): Cannot open the file '%s' in read mode !",
                  path.c_str());
      return 0;
    case TFileStep::kCloseFailed:
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSaveInfo(): Cannot close the file '%s' !", path.c_str());
      return 0;
    default: break;
  }
  if (why || !DecodePlayerSaveSummary(bytes.data(), bytes.size(), *info, &why)) {
    DebugPrintf("BACKUP_PC ERROR in TBackupPC::LoadPlayerSaveInfo(): The file '%s' is damaged (%s) !", path.c_str(),
                why);
    SetAside(path, "the profile", why);
    return 0;
  }
  SetBackupName(info->saveName, name);
  return 1;
}

int TBackupPC::BuildPlayerSaveList(uint8_t) {
  ClearPlayerSaveList();
  for (const std::string& base : PlayerSaveBaseNames()) {
    // A base name that a save name cannot hold would name another save.
    if (base.size() >= kBackupNameSize) continue;
    TPlayerSaveInfo info{};
    if (!LoadPlayerSaveInfo(base.c_str(), &info)) continue;
    if (!saveList.Append(info)) {
      DebugPrintf("BACKUP_PC ERROR in TBackupPC::BuildPlayerSaveList(): Cannot allocate memory for a new player backup "
                  "info !");
      break;
    }
  }
  currentSave = saveList.head;
  return saveList.count;
}

int TBackupPC::MakeBackupName() {
  long long highest = 0;
  for (const std::string& base : PlayerSaveBaseNames()) {
    const char* digits = base.c_str();
    if (*digits < '0' || *digits > '9') continue;
    highest = std::max(highest, std::min(std::strtoll(digits, nullptr, 10), static_cast<long long>(INT32_MAX - 1)));
  }
  return static_cast<int>(highest + 1);
}
