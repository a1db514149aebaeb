#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "sound/lib/SoundTypes.h"

class TEntity;
class TSoundManager;

// One named playing instance of a sound: 2D without entity, 3D on an entity (at one of its
// atomics when the name is not empty).
struct TSoundInstance {
  std::string name;
  int32_t index = -1;  // the library's instance, -1 before the first play
  TEntity* entity = nullptr;
  std::string atomic;
  Sound3DParams params;
  int32_t paused = 0;
};

// A loaded sound with its settings (from its settings file) and its named instances.
class TSound {
 public:
  TSound(TSoundManager* manager, const char* name);
  // Stops every buffer of the sound and frees it in the library.
  ~TSound();
  TSound(const TSound&) = delete;
  TSound& operator=(const TSound&) = delete;

  // The instance of that exact name, or null.
  TSoundInstance* FindInstance(const char* instance);

  TSoundManager* manager;
  std::string name;
  SoundRecord record;
  std::list<TSoundInstance> instances;
  float Volume = 100;  // 0 to 100
  float Min_distance = 1, Max_distance = 100;
  float In_cone = 360, Out_cone = 360;  // degrees
  float Outside_volume = 0;             // 0 to 100
  float Min_freq = -1, Max_freq = -1;   // Hz; -1 unset
};
