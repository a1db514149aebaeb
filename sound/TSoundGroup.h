#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "core/Timer.h"

class TEntity;

// One entry of a sound group: a 2D sound, a 3D sound on an entity, or a silence.
struct TSoundGroupEntry {
  std::string sound;     // empty for a silence
  std::string instance;  // empty for a silence
  TEntity* entity = nullptr;
  int32_t repeat = 1;  // above 0 plays in a row; 0 or less one endless looping play
  int32_t playsDone = 0;
  int32_t silenceMs = 0;  // a silence's length
  bool IsSilence() const { return sound.empty(); }
};

// A named list of entries played one after the other (or one random entry per pass), in passes
// with a gap between them.
struct TSoundGroup {
  std::string name;
  std::list<TSoundGroupEntry> entries;
  std::list<TSoundGroupEntry>::iterator current;  // entries.end() between passes
  int32_t passesWanted = 1;  // above 0 a count, 0 endless, below 0 one pass
  int32_t passesDone = 0;
  int32_t playing = 0, paused = 0, random = 0, inGap = 0;
  int32_t gapMs = 0;
  TStopwatch gapClock, silenceClock;
  int32_t lastRandom = 0;
  bool HasCurrent() const { return current != entries.end(); }
};
