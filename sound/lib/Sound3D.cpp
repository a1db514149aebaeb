#include "audio/Device.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

bool SoundManager::Check3DMode() {
  if (!CheckOpen()) return false;
  if (!(openFlags_ & kOpen3D)) {
    SetLastError(-1320, 0);
    return false;
  }
  return true;
}

// --- parameter records -------------------------------------------------------------------------

int32_t SoundManager::Init3DParams(Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return 0;
  if (!params) {
    SetLastError(-1360, 1);
    return 0;
  }
  *params = Sound3DParams{};
  params->size = kSound3DParamsSize;
  params->params.coneOrientation = {0, 0, 0};  // no cone: heard alike from every side
  return 1;
}

Sound3DParams* SoundManager::Editable3DParams(Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return nullptr;
  if (!Is3DParams(params)) {
    SetLastError(-1360, 1);
    return nullptr;
  }
  return params;
}

int32_t SoundManager::Set3DPositionVector(Sound3DParams* params, const float* vector) {
  if (!Editable3DParams(params)) return 0;
  params->params.position = {vector[0], vector[1], vector[2]};
  return 1;
}

int32_t SoundManager::Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside) {
  if (!Editable3DParams(params)) return 0;
  params->params.insideConeAngle = inside;
  params->params.outsideConeAngle = outside;
  return 1;
}

int32_t SoundManager::Set3DConeOrientation(Sound3DParams* params, const float* vector) {
  if (!Editable3DParams(params)) return 0;
  params->params.coneOrientation = {vector[0], vector[1], vector[2]};
  return 1;
}

int32_t SoundManager::Set3DConeOutsideVolume(Sound3DParams* params, int32_t volume) {
  if (!Editable3DParams(params)) return 0;
  params->params.coneOutsideVolume = volume;
  return 1;
}

int32_t SoundManager::Set3DMinDistance(Sound3DParams* params, float distance) {
  if (!Editable3DParams(params)) return 0;
  params->params.minDistance = distance;
  return 1;
}

int32_t SoundManager::Set3DMaxDistance(Sound3DParams* params, float distance) {
  if (!Editable3DParams(params)) return 0;
  params->params.maxDistance = distance;
  return 1;
}

int32_t SoundManager::Set3DMode(Sound3DParams* params, uint32_t mode) {
  if (!Editable3DParams(params)) return 0;
  params->params.mode = mode;
  return 1;
}

// --- applying them -----------------------------------------------------------------------------

int32_t SoundManager::Apply3DParamsToBuffer(SoundInstanceRecord* buffer, const Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return 0;
  // Only a buffer made with its 3D part can take a position.
  if (!HasBuffer(buffer) || !buffer->buffer3D) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return 0;
  }
  buffer->params3D = *params;
  buffer->buffer3D->SetAllParameters(params->params);
  return 1;
}

int32_t SoundManager::Apply3DParams(int32_t index, const Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return 0;
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (index < 0 || index >= GetInstanceCount()) {
    SetLastError(-1360, 1);
    return 0;
  }
  SoundInstanceRecord* record = GetInstance(index);
  if (!record || !IsBuffer3D(record)) return 0;
  if (!CheckInstanceAvailable(index, &record)) return 0;
  return Apply3DParamsToBuffer(record, params);
}

// --- playing -----------------------------------------------------------------------------------

int32_t SoundManager::StartSound3D(SoundRecord* sound, const Sound3DParams* params, uint32_t flags) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return 0;
  }
  if (!Check3DMode()) return 0;
  DebugTrace("Playing 3D sound %s", sound->name);
  SoundInstanceRecord* buffer = GetFreeBuffer(sound, kRequest3D);
  if (!buffer || !Apply3DParamsToBuffer(buffer, params) || !CommitListener() || !PlayBuffer(buffer, flags, 0))
    return 0;
  lastInstance_ = GetInstanceIndex(buffer);
  DebugTrace("Playing DS 3D sound buffer at %p. Sound instance=%d", static_cast<void*>(buffer->buffer.get()),
             lastInstance_);
  return 1;
}

int32_t SoundManager::PlaySound3D(SoundRecord* sound, const Sound3DParams* params, uint32_t flags,
                                  int32_t* instance) {
  SetLastError(0, 0);
  if (!CheckOpen()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!instance) {
    SetLastError(-1360, 4);
    return 0;
  }
  *instance = 0;
  if (!StartSound3D(sound, params, flags | kInstanceReserved | kInstanceInUse)) return 0;
  *instance = lastInstance_;
  return 1;
}
