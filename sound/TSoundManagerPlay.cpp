#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "core/TIniFile.h"
#include "gfx/Frame.h"
#include "sound/TSoundHooks.h"
#include "sound/TSoundManager.h"

namespace {

// Frequencies the library plays; a stretch needing another is not applied.
constexpr int64_t kLowestFrequency = 100, kHighestFrequency = 100000;

// Play flags: the stored play parameters, looping when asked.
uint32_t PlayFlags(int32_t loop) { return loop ? kPlayLooping | kPlayStoredParameters : kPlayStoredParameters; }

}  // namespace

// Finds or makes the sound's instance of that name. A found instance that still plays is left
// alone (*playing set); a paused one is refused (null); a stopped one gives its library index
// back and is played again.
TSoundInstance* TSoundManager::PrepareInstance(TSound* sound, const char* method, const char* name, TEntity* entity,
                                               bool* playing) {
  *playing = false;
  TSoundInstance* instance = sound->FindInstance(name);
  if (!instance) {
    sound->instances.push_back(TSoundInstance{name, -1, entity, {}, {}, 0});
    return &sound->instances.back();
  }
  if (instance->index == -1) return instance;
  if (instance->paused) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): The instance '%s' of the sound '%s' is paused !", method, name,
                sound->name.c_str());
    return nullptr;
  }
  if (IsInstancePlaying(instance->index)) {
    *playing = true;
    return instance;
  }
  ReleaseInstance(instance->index);
  instance->index = -1;
  return instance;
}

void TSoundManager::ApplyPlayParameters(const TSound& sound) {
  const int32_t volume = static_cast<int32_t>(sound.Volume) * soundVolume / 100;
  const int32_t frequency =
      sound.Min_freq > 0 && sound.Max_freq > 0 ? IniInt(sound.Min_freq) : 0;  // 0: recorded rate
  SetPlayParameters(0, volume, frequency, 0);
}

// Plays the instance at the frequency that makes it last `duration` hundredths of a second.
void TSoundManager::Stretch(const char* method, int32_t index, int32_t duration) {
  SoundBufferInfo info;
  if (!GetInstanceInfo(index, &info)) {
    DebugPrintf("SOUND WARNING in TSoundManager::%s(): %s", method, GetLastErrorText());
    return;
  }
  const int64_t rate = info.format.samplesPerSec;
  const int64_t perSecond = int64_t{info.format.bitsPerSample} * info.format.channels * rate;
  const int64_t length = perSecond > 0 ? int64_t{info.caps.bufferBytes} * 800 / perSecond : 0;
  // A duration of 0 would need an endless frequency.
  const int64_t frequency = duration > 0 ? length * rate / duration : 0;
  if (frequency < kLowestFrequency || frequency > kHighestFrequency) {
    DebugPrintf("SOUND WARNING in TSoundManager::%s(): Can't scale to new time !", method);
    return;
  }
  if (!SetInstanceFrequency(index, static_cast<int32_t>(frequency)))
    DebugPrintf("SOUND WARNING in TSoundManager::%s(): %s", method, GetLastErrorText());
}

TSound* TSoundManager::Play2DSound(const char* name, const char* instanceName, int32_t loop, int32_t duration) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play2DSound(): 'soundName' is NULL !");
    return nullptr;
  }
  if (soundOff) return nullptr;
  TSound* sound = FindSound(name);
  if (!sound) {
    DebugPrintf("SOUND ERROR in Play2DSound(): The sound '%s' must be loaded !", name);
    return nullptr;
  }
  TSoundInstance* instance = nullptr;
  if (instanceName) {
    if (TSoundInstance* found = sound->FindInstance(instanceName); found && found->index != -1 && found->entity) {
      DebugPrintf("SOUND ERROR in TSoundManager::Play2DSound(): The instance '%s' of the sound '%s' was found as a 3D "
                  "sound instance !",
                  instanceName, name);
      return nullptr;
    }
    bool playing = false;
    instance = PrepareInstance(sound, "Play2DSound", instanceName, nullptr, &playing);
    if (!instance) return nullptr;
    if (playing) return sound;
  }
  ApplyPlayParameters(*sound);
  int32_t index = -1;
  if (!PlaySound2D(&sound->record, PlayFlags(loop), &index)) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play2DSound(): %s", GetLastErrorText());
    if (instance) sound->instances.remove_if([instance](const TSoundInstance& i) { return &i == instance; });
    return nullptr;
  }
  if (duration >= 0) Stretch("Play2DSound", index, duration);
  if (!instance) {
    anonymous.push_back({index, 0});
    return nullptr;
  }
  instance->index = index;
  return sound;
}

TSound* TSoundManager::Play3DSound(const char* name, const char* instanceName, TEntity* entity, const char* atomic,
                                   int32_t loop, int32_t duration) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): 'soundName' is NULL !");
    return nullptr;
  }
  if (!entity) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): 'pentity' is NULL !");
    return nullptr;
  }
  if (soundOff) return nullptr;
  TSound* sound = FindSound(name);
  if (!sound) {
    DebugPrintf("SOUND ERROR in Play3DSound(): The sound '%s' must be loaded !", name);
    return nullptr;
  }
  const char* key = instanceName ? instanceName : SoundEntityName(entity);
  if (TSoundInstance* found = sound->FindInstance(key); found && found->index != -1 && !found->entity) {
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): The instance '%s' of the sound '%s' is not a 3D sound "
                "instance !",
                key, name);
    return nullptr;
  }
  bool playing = false;
  TSoundInstance* instance = PrepareInstance(sound, "Play3DSound", key, entity, &playing);
  if (!instance) return nullptr;
  instance->entity = entity;
  if (playing) return sound;
  instance->atomic = atomic ? atomic : "";
  Sound3DParams& params = instance->params;
  const bool placed = Init3DParams(&params) && Set3DMode(&params, audio::kMode3DNormal) &&
                      Set3DMinDistance(&params, sound->Min_distance) &&
                      Set3DMaxDistance(&params, sound->Max_distance) &&
                      Set3DConeAngles(&params, static_cast<uint32_t>(std::max(0, IniInt(sound->In_cone))),
                                      static_cast<uint32_t>(std::max(0, IniInt(sound->Out_cone)))) &&
                      Set3DConeOutsideVolume(&params, IniInt(sound->Outside_volume)) &&
                      Place3DInstance(instance, "Play3DSound");
  ApplyPlayParameters(*sound);
  int32_t index = -1;
  if (!placed || !PlaySound3D(&sound->record, &params, PlayFlags(loop), &index)) {
    if (!placed && GetLastError() == 0) SetLastError(-1360, 2);
    DebugPrintf("SOUND ERROR in TSoundManager::Play3DSound(): %s", GetLastErrorText());
    sound->instances.remove_if([instance](const TSoundInstance& i) { return &i == instance; });
    return nullptr;
  }
  if (duration >= 0) Stretch("Play3DSound", index, duration);
  instance->index = index;
  return sound;
}

// The instance's position and cone (along the frame's down axis) from its entity's frame.
int TSoundManager::Place3DInstance(TSoundInstance* instance, const char* method) {
  gfx::Frame* frame = SoundEntityFrame(instance->entity, instance->atomic.empty() ? nullptr : instance->atomic.c_str());
  if (!frame) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): The entity '%s' has no frame !", method,
                SoundEntityName(instance->entity));
    return 0;
  }
  const gfx::Matrix& world = frame->GetLTM();
  const float position[3] = {world.pos.x, world.pos.y, world.pos.z};
  const float down[3] = {-world.up.x, -world.up.y, -world.up.z};
  return Set3DPositionVector(&instance->params, position) && Set3DConeOrientation(&instance->params, down);
}

TSoundInstance* TSoundManager::GetSoundInst(const char* name, const char* instanceName) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::GetSoundInst(): 'soundName' is NULL !");
    return nullptr;
  }
  TSound* sound = FindSound(name);
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::GetSoundInst(): The sound '%s' must be loaded !", name);
    return nullptr;
  }
  if (!instanceName) return nullptr;
  if (std::strcmp(instanceName, "CURRENT") == 0) {
    if (TEntity* current = gSoundHooks.currentEntity ? gSoundHooks.currentEntity() : nullptr)
      return sound->FindInstance(SoundEntityName(current));
    DebugPrintf("SOUND ERROR in TSoundManager::GetSoundInst(): Cannot find the current entity !");
  }
  return sound->FindInstance(instanceName);
}

// --- instance control --------------------------------------------------------------------------

int TSoundManager::StopSound(TSoundInstance* instance) {
  if (!instance) {
    DebugPrintf("SOUND ERROR in TSoundManager::StopSound(): 'instance' is NULL !");
    return 0;
  }
  if (soundOff) return 1;
  return StopNow(instance);
}

int TSoundManager::StopNow(TSoundInstance* instance) {
  if (instance->index == -1) return 0;
  if (!instance->paused && !IsInstancePlaying(instance->index)) return 1;
  if (!StopInstance(instance->index)) {
    DebugPrintf("SOUND ERROR in TSoundManager::StopSound(): %s", GetLastErrorText());
    return 0;
  }
  instance->paused = 0;
  return 1;
}

int TSoundManager::PauseSound(TSoundInstance* instance) {
  if (!instance) {
    DebugPrintf("SOUND ERROR in TSoundManager::PauseSound(): 'instance' is NULL !");
    return 0;
  }
  if (instance->index == -1) return 0;
  if (instance->paused) return 1;
  if (!IsInstancePlaying(instance->index)) {
    DebugPrintf("SOUND ERROR in TSoundManager::PauseSound(): The instance '%s' is not playing !",
                instance->name.c_str());
    return 0;
  }
  if (!PauseInstance(instance->index)) {
    DebugPrintf("SOUND ERROR in TSoundManager::PauseSound(): %s", GetLastErrorText());
    return 0;
  }
  instance->paused = 1;
  return 1;
}

int TSoundManager::ContinueSound(TSoundInstance* instance) {
  if (!instance) {
    DebugPrintf("SOUND ERROR in TSoundManager::ContinueSound(): 'instance' is NULL !");
    return 0;
  }
  if (soundOff) return 1;
  if (instance->index == -1) return 0;
  if (!instance->paused) return IsInstancePlaying(instance->index) ? 1 : 0;
  if (!ContinueInstance(instance->index)) {
    DebugPrintf("SOUND ERROR in TSoundManager::ContinueSound(): %s", GetLastErrorText());
    return 0;
  }
  instance->paused = 0;
  return 1;
}

int TSoundManager::IsSoundInstStopped(TSoundInstance* instance) {
  if (!instance) {
    DebugPrintf("SOUND ERROR in TSoundManager::IsSoundInstStopped(): 'instance' is NULL !");
    return 1;
  }
  return instance->index == -1 || (!instance->paused && !IsInstancePlaying(instance->index)) ? 1 : 0;
}

int TSoundManager::UpdateSoundFreq(TSoundInstance* instance, float frequency) {
  if (!instance) {
    DebugPrintf("SOUND ERROR in TSoundManager::UpdateSoundFreq(): 'inst' is NULL !");
    return 0;
  }
  if (!SetInstanceFrequency(instance->index, IniInt(frequency))) {
    DebugPrintf("SOUND WARNING in TSoundManager::UpdateSoundFreq(): %s\nCannot adjust the frequency of the sound "
                "instance '%s' to '%f' !",
                GetLastErrorText(), instance->name.c_str(), static_cast<double>(frequency));
    return 0;
  }
  return 1;
}
