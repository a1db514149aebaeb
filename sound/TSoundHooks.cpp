/*
 * Holds the one table of hooks and gives callers neutral answers while a hook is not installed.
 */
#include "sound/TSoundHooks.h"

TSoundHooks gSoundHooks;

const char* SoundEntityName(const TEntity* entity) {
  return gSoundHooks.entityName ? gSoundHooks.entityName(entity) : "";
}

gfx::Frame* SoundEntityFrame(TEntity* entity, const char* atomic) {
  return gSoundHooks.entityFrame ? gSoundHooks.entityFrame(entity, atomic) : nullptr;
}
