#include "core/AppState.h"
#include "core/GameState.h"
#include "core/DebugLog.h"
#include "render/TRenderEngine.h"
#include "gfx/Camera.h"
#include "gfx/Frame.h"
#include "render/RenderPasses.h"
#include "sound/TSoundHooks.h"
#include "sound/TSoundManager.h"

namespace {

// The race camera in a race, the interface camera in the menus or when no race camera exists.
TCamera* CurrentCamera() {
  if (!gTRenderEngine) return nullptr;
  if (gGameState == 1 || !gTRenderEngine->raceCamera) return gTRenderEngine->interfaceCamera;
  return gTRenderEngine->raceCamera;
}

}  // namespace

// --- listener ----------------------------------------------------------------------------------

int TSoundManager::PlaceListener(gfx::Frame* frame, const char* method) {
  const gfx::Matrix& world = frame->GetLTM();
  // The kit's Y axis runs the other way round from the listener's orientation vectors.
  const float front[3] = {world.at.x, -world.at.y, world.at.z};
  const float top[3] = {world.up.x, -world.up.y, world.up.z};
  const float position[3] = {world.pos.x, world.pos.y, world.pos.z};
  const float still[3] = {0, 0, 0};
  ResetListener();
  if (!SetListenerOrientation(front, top) || !SetListenerPosition(position) || !SetListenerVelocity(still) ||
      !CommitListener()) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): %s", method, GetLastErrorText());
    return 0;
  }
  return 1;
}

int TSoundManager::SetCameraAsListener() {
  gfx::Camera* camera = KitCamera(CurrentCamera());
  gfx::Frame* frame = camera ? camera->GetFrame() : nullptr;
  if (!frame) DebugPrintf("SOUND ERROR in TSoundManager::SetCameraAsListener(): No camera !");
  listenerOnCamera = frame && PlaceListener(frame, "SetCameraAsListener");
  if (listenerOnCamera) listenerEntity = nullptr;
  return listenerOnCamera;
}

int TSoundManager::SetEntityAsListener(TEntity* entity) {
  if (!entity) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetEntityAsListener(): 'pentity' is NULL !");
    return 0;
  }
  gfx::Frame* frame = SoundEntityFrame(entity, nullptr);
  if (!frame) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetEntityAsListener(): The entity '%s' has no model !",
                SoundEntityName(entity));
    return 0;
  }
  if (!PlaceListener(frame, "SetEntityAsListener")) return 0;
  listenerEntity = entity;
  listenerOnCamera = 0;
  return 1;
}

// The listener is placed again on the camera of the moment, so that it follows the camera's
// moves and never outlives a camera that a race or a video-mode change replaced.
int TSoundManager::UpdateListener() {
  if (listenerOnCamera)
    SetCameraAsListener();
  else if (listenerEntity)
    SetEntityAsListener(listenerEntity);
  return 1;
}

int TSoundManager::Update3DSoundPos(TSoundInstance* instance) {
  if (!Place3DInstance(instance, "Update3DSoundPos")) return 0;
  if (!Apply3DParams(instance->index, &instance->params)) {
    if (GetLastError() != -1510 && GetLastError() != 0)
      DebugPrintf("SOUND ERROR in TSoundManager::Update3DSoundPos(): %s", GetLastErrorText());
    return 0;
  }
  return 1;
}

// --- the frame ---------------------------------------------------------------------------------

// A pod's engine rises from Min_freq at rest with its speed against its top speed.
int TSoundManager::ApplyEnginePitch(TSound* sound, TSoundInstance* instance) {
  float ratio = 0;
  if (!gSoundHooks.engineSpeedRatio || !gSoundHooks.engineSpeedRatio(instance->entity, &ratio)) {
    DebugPrintf("SOUND ERROR in TSoundManager::Update(): '%s' is not a pod !", SoundEntityName(instance->entity));
    return 0;
  }
  return UpdateSoundFreq(instance, sound->Min_freq + ratio * (sound->Max_freq - sound->Min_freq));
}

// Finished instances go; live 3D ones follow their entities, pods' engines their speed.
void TSoundManager::UpdateInstances(TSound* sound) {
  for (auto it = sound->instances.begin(); it != sound->instances.end();) {
    TSoundInstance& instance = *it;
    if (soundOff && !IsSoundInstStopped(&instance) && !StopNow(&instance))
      DebugPrintf("SOUND ERROR in TSoundManager::Update(): Fail stopping the sound instance '%s' !",
                  instance.name.c_str());
    if (IsSoundInstStopped(&instance)) {
      if (instance.index != -1) ReleaseInstance(instance.index);
      it = sound->instances.erase(it);
      continue;
    }
    ++it;
    if (soundOff || !instance.entity) continue;
    if (gSoundHooks.soundFollows && gSoundHooks.soundFollows(instance.entity)) Update3DSoundPos(&instance);
    if (sound->Min_freq > 0 && sound->Max_freq > 0) ApplyEnginePitch(sound, &instance);
  }
}

int TSoundManager::UpdateAnonymous() {
  int result = 1;
  for (auto it = anonymous.begin(); it != anonymous.end();) {
    if (it->paused || IsInstancePlaying(it->index)) {
      ++it;
    } else if (!GetInstance(it->index) || ReleaseInstance(it->index)) {
      it = anonymous.erase(it);
    } else {
      result = 0;
      ++it;
    }
  }
  return result;
}

int TSoundManager::Update() {
  UpdateListener();
  int result = UpdateMusics();
  for (auto* n = sounds.head; n; n = n->next) UpdateInstances(n->value);
  if (!UpdateAnonymous()) result = 0;
  UpdateSoundGroup();
  return result;
}

int TSoundManager::PauseAll() {
  int result = 1;
  for (auto* n = musics.head; n; n = n->next)
    if (!PauseStreamMusic(n->value->name.c_str())) result = 0;
  for (auto* n = sounds.head; n; n = n->next)
    for (TSoundInstance& instance : n->value->instances)
      if (!instance.paused && instance.index != -1 && IsInstancePlaying(instance.index) && !PauseSound(&instance))
        result = 0;
  for (AnonymousInstance& instance : anonymous) {
    if (instance.paused || !IsInstancePlaying(instance.index)) continue;
    if (!PauseInstance(instance.index)) {
      DebugPrintf("SOUND ERROR in TSoundManager::Update(): Cannot pause the instance '%d' !", instance.index);
      result = 0;
      continue;
    }
    instance.paused = 1;
  }
  return result;
}

int TSoundManager::ContinueAll() {
  int result = 1;
  for (auto* n = musics.head; n; n = n->next)
    if (!ContinueStreamMusic(n->value->name.c_str())) result = 0;
  for (auto* n = sounds.head; n; n = n->next)
    for (TSoundInstance& instance : n->value->instances)
      if (instance.paused && !ContinueSound(&instance)) result = 0;
  for (AnonymousInstance& instance : anonymous) {
    if (!instance.paused) continue;
    if (!ContinueInstance(instance.index)) {
      DebugPrintf("SOUND ERROR in TSoundManager::Update(): Cannot continue the instance '%d' !", instance.index);
      result = 0;
      continue;
    }
    instance.paused = 0;
  }
  return result;
}
