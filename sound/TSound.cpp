/*
 * Ties a sound's life to its library record: destroying the object stops the buffers and frees the
 * record through the manager, which must therefore still exist.
 */
#include "sound/TSound.h"

#include <cstring>

#include "core/DebugLog.h"
#include "sound/TSoundManager.h"

TSound::TSound(TSoundManager* manager, const char* name) : manager(manager), name(name) {}

TSound::~TSound() {
  if (record.size == 0) return;  // never loaded
  manager->SoundManager::StopSound(&record);
  if (!manager->FreeSound(&record))
    DebugPrintf("ERROR in TSound::~TSound(): %s", manager->GetLastErrorText());
}

TSoundInstance* TSound::FindInstance(const char* instance) {
  for (TSoundInstance& i : instances)
    if (i.name == instance) return &i;
  return nullptr;
}
