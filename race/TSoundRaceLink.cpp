#include "race/TSoundRaceLink.h"

#include "physics/TPhyPod.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "sound/TSoundHooks.h"

namespace {

const char* EntityName(const TEntity* entity) { return entity->name.c_str(); }

TEntity* CurrentEntity() { return GetEntityByName("CURRENT"); }

// A bonus's sound stays where the bonus was taken.
bool SoundFollows(const TEntity* entity) { return entity->kind != kEntityBonus; }

bool EngineSpeedRatio(const TEntity* entity, float* ratio) {
  auto* pod = entity->kind == kEntityPod ? dynamic_cast<const TEntityPod*>(entity) : nullptr;
  if (!pod) return false;
  TPhyPod* body = pod->GetPhyPod();
  const float topSpeed = body ? body->working.VitesseMax : 0;
  // Without a top speed there is no scale: the engine stays at its lowest pitch.
  *ratio = topSpeed > 0 ? body->GetSpeed() / topSpeed : 0;
  return true;
}

// The loaded track is the one the game mode raced on.
const char* LoadedTrackName() { return gTrack && gTGameMode ? gTGameMode->trackName : nullptr; }

}  // namespace

void InstallSoundRaceLink() {
  gSoundHooks.entityName = EntityName;
  gSoundHooks.entityFrame = GetEntityFrame;
  gSoundHooks.currentEntity = CurrentEntity;
  gSoundHooks.soundFollows = SoundFollows;
  gSoundHooks.engineSpeedRatio = EngineSpeedRatio;
  gSoundHooks.trackName = LoadedTrackName;
}
