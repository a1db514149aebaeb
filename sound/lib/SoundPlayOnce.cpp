#include <new>

#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

namespace {

// Runs on the buffer's watcher thread once the sound has played: freeing the sound frees the
// buffer, whose watcher lets itself go rather than wait for its own end.
void FreeOnceCallback(SoundManager* manager, SoundInstanceRecord* buffer, int32_t) {
  SoundRecord* sound = buffer->owner;
  if (!sound) return;
  manager->FreeSound(sound);
  delete sound;
}

}  // namespace

// Plays the loaded sound on a private buffer with one point at its end; the sound goes with a
// failure.
int32_t SoundManager::PlayOnce(SoundRecord* sound) {
  SoundInstanceRecord* buffer = GetFreeBuffer(sound, kRequest2D | kRequestPrivate);
  NotifyPosition end{kNotifyPercent, 100, FreeOnceCallback, nullptr, 0};
  if (!buffer || !SetNotificationPositions(buffer, 1, &end)) {
    const int32_t code = GetLastError(), detail = GetLastErrorDetail();
    FreeSound(sound);
    delete sound;
    SetLastError(code, detail);
    return 0;
  }
  PlayBuffer(buffer, 0, 0);
  return 1;
}

int32_t SoundManager::PlaySoundOnceUser(const char* path, SoundInfoCallback info, SoundReadCallback read,
                                        SoundCloseCallback close, void* user) {
  SetLastError(0, 0);
  const int32_t missing = !path ? 1 : !info ? 2 : !read ? 3 : !close ? 4 : 0;
  if (missing) {
    SetLastError(-1360, missing);
    return 0;
  }
  auto* sound = new (std::nothrow) SoundRecord;
  if (!sound) return 0;
  if (!LoadSoundUser(path, sound, info, read, close, user, 0)) {
    delete sound;
    return 0;
  }
  return PlayOnce(sound);
}

int32_t SoundManager::PlaySoundOnceFile(const char* path) {
  SetLastError(0, 0);
  if (!path) {
    SetLastError(-1360, 1);
    return 0;
  }
  auto* sound = new (std::nothrow) SoundRecord;
  if (!sound) return 0;
  if (!LoadSoundFile(path, sound, 0)) {
    delete sound;
    return 0;
  }
  return PlayOnce(sound);
}
