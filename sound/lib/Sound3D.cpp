/*
 * Fills 3D parameter records owned by the caller and applies them to sound buffers. The Init calls
 * write a record's defaults and size, and the setters change that record alone; a buffer learns of
 * it only through an Apply call. Applying by index, sound or stream leads to
 * Apply3DParamsToBuffer, which computes software 3D or passes the parameters to the buffer's 3D
 * part. StartSound3D does this on a free buffer before playing it, and PlaySound3D builds on that
 * to return the instance index.
 */
#include "audio/Device.h"
#include "sound/lib/SoundBuffers.h"
#include "sound/lib/SoundManager.h"
#include "sound/lib/SoundRecords.h"

// The library must be open before its flags mean anything, hence the order. Opened without
// kOpen3D, it reports -1320.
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
  // Written after the reset, which would otherwise overwrite it.
  params->size = kSound3DParamsSize;
  params->params.coneOrientation = {0, 0, 0};  // no cone: heard alike from every side
  return 1;
}

// Differs from Init3DParams in its non-zero orientation, which is what turns the cone on; both
// angles start at 0 for Set3DConeAngles to fill.
int32_t SoundManager::Init3DParamsCone(Sound3DParams* params) {
  if (!Init3DParams(params)) return 0;
  params->params.insideConeAngle = 0;
  params->params.outsideConeAngle = 0;
  params->params.coneOrientation = {1, 0, 0};
  return 1;
}

// The common gate of the setters: it clears the last error, then returns the same pointer, or null
// after recording an error. In the -1360 reports the second number is the position of the bad
// argument, here 1.
Sound3DParams* SoundManager::Editable3DParams(Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return nullptr;
  if (!Is3DParams(params)) {
    SetLastError(-1360, 1);
    return nullptr;
  }
  return params;
}

// The three-float setters pack their values and call the vector form, so checks and conversion
// exist once.
int32_t SoundManager::Set3DPosition(Sound3DParams* params, float x, float y, float z) {
  const float vector[3] = {x, y, z};
  return Set3DPositionVector(params, vector);
}

int32_t SoundManager::Set3DPositionVector(Sound3DParams* params, const float* vector) {
  // The order matters: a bad record is reported before a missing vector, and the vector is tested
  // before ConvertVector reads it. The other vector setters follow the same pattern.
  if (!Editable3DParams(params) || MissingVector(vector, 2)) return 0;
  params->params.position = ConvertVector(vector);
  return 1;
}

int32_t SoundManager::Set3DVelocity(Sound3DParams* params, float x, float y, float z) {
  const float vector[3] = {x, y, z};
  return Set3DVelocityVector(params, vector);
}

int32_t SoundManager::Set3DVelocityVector(Sound3DParams* params, const float* vector) {
  if (!Editable3DParams(params) || MissingVector(vector, 2)) return 0;
  params->params.velocity = ConvertVector(vector);
  return 1;
}

int32_t SoundManager::Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside) {
  if (!Editable3DParams(params)) return 0;
  params->params.insideConeAngle = inside;
  params->params.outsideConeAngle = outside;
  return 1;
}

int32_t SoundManager::Set3DConeOrientationXYZ(Sound3DParams* params, float x, float y, float z) {
  const float vector[3] = {x, y, z};
  return Set3DConeOrientation(params, vector);
}

int32_t SoundManager::Set3DConeOrientation(Sound3DParams* params, const float* vector) {
  if (!Editable3DParams(params) || MissingVector(vector, 2)) return 0;
  params->params.coneOrientation = ConvertVector(vector);
  return 1;
}

int32_t SoundManager::Set3DConeOutsideVolume(Sound3DParams* params, int32_t volume) {
  if (!Editable3DParams(params)) return 0;
  params->params.coneOutsideVolume = volume;
  return 1;
}

// Converts from a scale of 0 to 100 and writes the same field as Set3DConeOutsideVolume, so the
// later of the two calls wins.
int32_t SoundManager::Set3DConeOutsideVolumePercent(Sound3DParams* params, int32_t percent) {
  if (!Editable3DParams(params)) return 0;
  params->params.coneOutsideVolume = VolumeToDecibels(0, 100, percent);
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
  // Only a buffer made with its 3D part, or for software 3D, can take a position.
  if (!HasBuffer(buffer) || !(SoftwareMode() ? (buffer->flags & kInstanceSoftware3D) : buffer->buffer3D != nullptr)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return 0;
  }
  // The buffer keeps its own copy, so later edits to the caller's record have no effect until it
  // is applied again. ComputeSoftware3D is given only the buffer and therefore needs the copy in
  // place first.
  buffer->params3D = *params;
  if (SoftwareMode()) {
    ComputeSoftware3D(buffer);
    return 1;
  }
  // Reached only when buffer3D is present, because the check above demands it outside software
  // mode.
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
  // Valid indexes run from 0 to the instance count less one.
  if (index < 0 || index >= GetInstanceCount()) {
    SetLastError(-1360, 1);
    return 0;
  }
  SoundInstanceRecord* record = GetInstance(index);
  // An instance that is missing or not 3D ends the call with 0, without an error set at this
  // point.
  if (!record || !IsBuffer3D(record)) return 0;
  // The record goes in by address, so the parameters are applied to whatever it points to after
  // this call.
  if (!CheckInstanceAvailable(index, &record)) return 0;
  return Apply3DParamsToBuffer(record, params);
}

int32_t SoundManager::Apply3DParamsToSound(SoundRecord* sound, const Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return 0;
  if (!IsSound(sound)) {
    SetLastError(-1360, 1);
    return 0;
  }
  if (!Is3DParams(params)) {
    SetLastError(-1360, 2);
    return 0;
  }
  // Buffers that are not 3D are passed over: the callback yields false for them without trying to
  // apply anything.
  return ForEachBuffer(*this, sound, [this, params](SoundInstanceRecord* r) {
    return IsBuffer3D(r) && Apply3DParamsToBuffer(r, params);
  });
}

// A stream that plays as a plain sound places that sound's buffers.
int32_t SoundManager::Apply3DParamsToStream(SoundStreamRecord* stream, const Sound3DParams* params) {
  SetLastError(0, 0);
  if (!Check3DMode()) return 0;
  if (!stream || stream->size != kSoundStreamRecordSize) {
    SetLastError(-1360, 1);
    return 0;
  }
  // The parameters are not checked here because both targets do so and report them as argument 2
  // as well.
  return stream->sound ? Apply3DParamsToSound(stream->sound, params) : Apply3DParamsToBuffer(stream->instance, params);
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
  // Software 3D plays on a 2D buffer whose computed volume and pan the play keeps.
  const bool software = SoftwareMode();
  // Software mode must ask for kRequestSoftware3D, since Apply3DParamsToBuffer accepts only
  // buffers that carry the software 3D flag there.
  SoundInstanceRecord* buffer = GetFreeBuffer(sound, software ? kRequest2D | kRequestSoftware3D : kRequest3D);
  // The chain stops at the first failure. Parameters and listener are set before PlayBuffer, so
  // the sound does not start from an old position.
  if (!buffer || !Apply3DParamsToBuffer(buffer, params) || !CommitListener() ||
      !PlayBuffer(buffer, flags, software ? 0x3 : 0))
    return 0;
  // Set only once the play has succeeded; PlaySound3D reads its result from here.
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
  // Checked before starting, so that no sound plays whose index could not be handed back.
  if (!instance) {
    SetLastError(-1360, 4);
    return 0;
  }
  *instance = 0;
  // The index is 0 after a failed start, but Apply3DParams also takes 0 as an index, so callers
  // must go by the return value. The parameters are checked inside StartSound3D.
  if (!StartSound3D(sound, params, flags | kInstanceReserved | kInstanceInUse)) return 0;
  *instance = lastInstance_;
  return 1;
}
