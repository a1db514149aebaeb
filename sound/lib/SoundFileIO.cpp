/*
 * Chooses how a sound file's bytes are reached: the game's file functions for a plain path, or the
 * registered procedure whose code the path carries. Registrations and the current archive are
 * process-wide and share one lock. Only pointers are kept, so the caller must keep each
 * SoundFileIO alive while it is installed.
 */
#include "sound/lib/SoundFileIO.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/FileInterface.h"

namespace {

// The code has no terminating zero, hence memcmp and memcpy on four bytes.
struct Installed {
  char code[4];
  const SoundFileIO* io;
  int count;
};

std::mutex gLock;  // guards the procedures and the archive setting
std::vector<Installed> gProcedures;
CBigFile* gArchive = nullptr;

const SoundFileIO kFileFunctions = {
    [](const char* path, CBigFile*) -> void* { return gFileInterface->open(path, "rb"); },
    [](void* buffer, size_t bytes, void* handle) { return gFileInterface->read(buffer, 1, bytes, handle); },
    [](void* handle, long offset, int whence) { return gFileInterface->seek(handle, offset, whence); },
    [](void* handle) { return gFileInterface->tell(handle); },
    [](void* handle) { return GetFileLength(handle); },
    [](void* handle) { gFileInterface->close(handle); },
};

// The code of "name.CODE+ext": the four characters between the name's last dot and a '+'.
bool NamedCode(const char* path, char code[4]) {
  const char* plus = std::strrchr(path, '+');
  // In "door.OBFM+wav" the '+' is at 9, the dot five before it at 4, and the code fills 5 to 8.
  if (!plus || plus - path < 5 || plus[-5] != '.') return false;
  // Rejects a match that spans folders, such as "x.ab/c+d".
  for (const char* c = plus - 4; c < plus; ++c)
    if (*c == '\\' || *c == '/') return false;
  std::memcpy(code, plus - 4, 4);
  return true;
}

}  // namespace

const SoundFileIO* SoundFileIOFor(const char* path) {
  char code[4];
  if (!NamedCode(path, code)) return &kFileFunctions;
  std::lock_guard lock(gLock);
  for (const Installed& entry : gProcedures)
    if (std::memcmp(entry.code, code, 4) == 0) return entry.io;
  return nullptr;
}

bool InstallSoundIOProc(const char* code, const SoundFileIO* io) {
  if (!code || std::strlen(code) != 4 || !io) return false;
  std::lock_guard lock(gLock);
  for (Installed& entry : gProcedures) {
    if (std::memcmp(entry.code, code, 4) != 0) continue;
    // A code keeps its first procedure; only the same one may be installed again, raising the
    // count.
    if (entry.io != io) return false;
    ++entry.count;
    return true;
  }
  Installed entry{{}, io, 1};
  std::memcpy(entry.code, code, 4);
  gProcedures.push_back(entry);
  return true;
}

bool RemoveSoundIOProc(const char* code) {
  if (!code || std::strlen(code) != 4) return false;
  std::lock_guard lock(gLock);
  for (auto it = gProcedures.begin(); it != gProcedures.end(); ++it) {
    if (std::memcmp(it->code, code, 4) != 0) continue;
    // Returning at once matters, as erase invalidates the iterator.
    if (--it->count == 0) gProcedures.erase(it);
    return true;
  }
  return false;
}

CBigFile* CurrentSoundArchive() {
  std::lock_guard lock(gLock);
  return gArchive;
}

void SetSoundArchive(CBigFile* archive) {
  std::lock_guard lock(gLock);
  gArchive = archive;
}
