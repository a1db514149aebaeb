#pragma once

class TEntity;
namespace gfx {
class Frame;
}

// What the sound manager asks of the game world, which sits above it and installs its answers
// at start-up (InstallSoundRaceLink). Sounds hold entities only as handles to pass back here.
struct TSoundHooks {
  // The entity's name, which names its sound instances.
  const char* (*entityName)(const TEntity* entity) = nullptr;
  // The frame a sound on the entity follows: at its named atomic, else its own; null when none.
  gfx::Frame* (*entityFrame)(TEntity* entity, const char* atomic) = nullptr;
  // The entity whose script runs ("CURRENT"), or null.
  TEntity* (*currentEntity)() = nullptr;
  // False when the entity's sounds stay where they started (a bonus taken).
  bool (*soundFollows)(const TEntity* entity) = nullptr;
  // A pod's speed against its top speed (0 without a top speed); false when it is no pod.
  bool (*engineSpeedRatio)(const TEntity* entity, float* ratio) = nullptr;
  // The track the race runs on, for its music volume; null outside a race.
  const char* (*trackName)() = nullptr;
};
extern TSoundHooks gSoundHooks;

// The hooks' answers, or none ("" and null) where the game installed no hook.
const char* SoundEntityName(const TEntity* entity);
gfx::Frame* SoundEntityFrame(TEntity* entity, const char* atomic);
