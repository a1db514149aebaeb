/*
 * Plays named groups of sounds and silences without blocking: the Add methods build the list,
 * PlaySoundGroup starts an entry, and UpdateSoundGroup then moves each playing, unpaused group on
 * by one step per call. A current iterator at entries.end() means that no entry is running, as in
 * the gap between passes. Sounds and instances are looked up by name at every use instead of being
 * held, so one that has gone meanwhile shows up as null.
 */
#include <iterator>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "sound/TSoundManager.h"

TSoundGroup* TSoundManager::FindGroup(const char* group) const {
  auto* node = group ? soundGroups.Find(NameHash64(group)) : nullptr;
  return node ? node->value : nullptr;
}

namespace {

// The group of that name, made when it does not exist yet.
TSoundGroup* GroupForAdding(TKeyedList<TSoundGroup*>& groups, const char* name) {
  if (auto* node = groups.Find(NameHash64(name))) return node->value;
  auto* group = new TSoundGroup;
  group->name = name;
  // HasCurrent compares this iterator with the end of the group's own list, so it must be set
  // before the first use. A copied group would still point into the old list.
  group->current = group->entries.end();
  group->gapClock.Start();
  group->silenceClock.Start();
  groups.InsertUnique(NameHash64(name), group);
  return group;
}

}  // namespace

int TSoundManager::AddSoundToGroup(const char* group, const char* sound, TEntity* entity, const char* instance,
                                   int32_t repeat) {
  const char* missing = !group ? "groupName" : !sound ? "soundName" : !instance ? "soundInst" : nullptr;
  if (missing) {
    DebugPrintf("SOUND ERROR in TSoundManager::AddSoundToGroup(): '%s' is NULL !", missing);
    return 0;
  }
  TSoundGroup* g = GroupForAdding(soundGroups, group);
  // Entries are only ever appended: the iterator to the current entry stays valid.
  g->entries.push_back(TSoundGroupEntry{sound, instance, entity, repeat, 0, 0});
  return 1;
}

int TSoundManager::AddWhiteSoundToGroup(const char* group, int32_t time) {
  if (!group) {
    DebugPrintf("SOUND ERROR in TSoundManager::AddWhiteSoundToGroup(): 'groupName' is NULL !");
    return 0;
  }
  if (time <= 0) {
    DebugPrintf("SOUND ERROR in TSoundManager::AddWhiteSoundToGroup(): 'time' must be greater than 0 !");
    return 0;
  }
  // The time comes in hundredths of a second and is kept in milliseconds: 250 becomes 2500.
  GroupForAdding(soundGroups, group)->entries.push_back(TSoundGroupEntry{"", "", nullptr, 1, 0, time * 10});
  return 1;
}

// One entry at random, never the one drawn last time (unless it is the only one).
std::list<TSoundGroupEntry>::iterator TSoundManager::RandomEntry(TSoundGroup& group) {
  const auto n = static_cast<int32_t>(group.entries.size());
  if (n == 0) return group.entries.end();
  if (n == 1) return group.entries.begin();
  // The early returns above keep the modulo from dividing by zero and the loop from running
  // forever on a single entry. Since lastRandom starts at 0, the first draw of a new group with
  // three entries gives index 1 or 2, and a group of two entries alternates.
  int32_t r = 0;
  do {
    r = static_cast<int32_t>(groupPicks.Next() % static_cast<uint32_t>(n));
  } while (r == group.lastRandom);
  group.lastRandom = r;
  return std::next(group.entries.begin(), r);
}

TSound* TSoundManager::StartEntry(TSoundGroupEntry& entry) {
  // Null is no error here: a group that begins with a silence also makes PlaySoundGroup return
  // null although it is playing.
  if (entry.IsSilence()) return nullptr;
  const int32_t loop = entry.repeat <= 0;
  if (entry.entity) return Play3DSound(entry.sound.c_str(), entry.instance.c_str(), entry.entity, nullptr, loop, -1);
  return Play2DSound(entry.sound.c_str(), entry.instance.c_str(), loop, -1);
}

TSound* TSoundManager::PlaySoundGroup(const char* name, int32_t passes, int32_t gap, int32_t random) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::PlaySoundGroup(): 'groupName' is NULL !");
    return nullptr;
  }
  if (soundOff) return nullptr;
  TSoundGroup* group = FindGroup(name);
  if (!group) {
    DebugPrintf("SOUND ERROR in TSoundManager::PlaySoundGroup(): Cannot find the group '%s' !", name);
    return nullptr;
  }
  // A paused group still counts as playing, so it is not restarted either.
  if (group->playing) return nullptr;
  group->passesWanted = passes;
  group->passesDone = 0;
  group->gapMs = gap * 10;
  group->random = random;
  group->current = random ? RandomEntry(*group) : group->entries.begin();
  if (!group->HasCurrent()) {
    DebugPrintf("SOUND WARNING in TSoundManager::PlaySoundGroup(): The group '%s' is empty !", name);
    return nullptr;
  }
  // The count may be left over from an earlier play of the group.
  group->current->playsDone = 0;
  if (group->current->IsSilence()) group->silenceClock.Start();
  TSound* sound = StartEntry(*group->current);
  group->playing = 1;
  group->paused = 0;
  group->inGap = 0;
  return sound;
}

// The library instance of a group's sound entry, or null (logged under the method's name).
TSoundInstance* TSoundManager::GroupInstance(const char* method, TSoundGroupEntry& entry) {
  TSound* sound = FindSound(entry.sound.c_str());
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): The sound '%s' must be loaded !", method, entry.sound.c_str());
    return nullptr;
  }
  TSoundInstance* instance = sound->FindInstance(entry.instance.c_str());
  if (!instance)
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): Cannot find the current sound instance in the map !", method);
  return instance;
}

// 1 when the group's current entry has ended, 0 while it plays, -1 when its sound is not loaded.
int TSoundManager::EntryFinished(TSoundGroup& group) {
  TSoundGroupEntry& entry = *group.current;
  if (entry.IsSilence()) return group.silenceClock.Elapsed() > entry.silenceMs ? 1 : 0;
  TSound* sound = FindSound(entry.sound.c_str());
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::UpdateSoundGroup(): The sound '%s' must be loaded !",
                entry.sound.c_str());
    return -1;
  }
  // Update removes the instances that have ended before it steps the groups.
  TSoundInstance* instance = sound->FindInstance(entry.instance.c_str());
  // An instance that is gone and one that is still listed but stopped both count as ended.
  return !instance || IsSoundInstStopped(instance) ? 1 : 0;
}

// One step of a playing group: see whether the current entry has ended, then repeat it, move to
// the next, or wait out the gap and begin another pass. With repeat 2, the first end makes
// playsDone 1 and the entry starts again; the second makes it 2 and the entry is left.
void TSoundManager::StepGroup(TSoundGroup& group) {
  bool finished = false;
  if (group.HasCurrent()) {
    const int state = EntryFinished(group);
    // A sound that is not loaded leaves the group as it is, to be tested again at the next step.
    if (state < 0) return;
    finished = state == 1;
    if (finished && group.current->repeat > 0) ++group.current->playsDone;
  }
  if (!finished && !group.inGap) return;
  // Remembered to tell a repeat from a change: the same entry started again keeps its playsDone,
  // another one begins at 0. An entry with repeat 0 or less is not left here; if its play ends, it
  // is started again. In random mode one entry makes a whole pass.
  const auto previous = group.current;
  // An entry that has played its count is left; one that has not plays again.
  if (!group.inGap && group.HasCurrent() && group.current->repeat > 0 &&
      group.current->playsDone >= group.current->repeat)
    group.current = group.random ? group.entries.end() : std::next(group.current);
  if (!group.HasCurrent()) {
    if (!group.inGap) {
      group.inGap = 1;
      group.gapClock.Start();
    }
    // The gap also runs after the last pass, so the group counts as playing until it is over.
    if (group.gapClock.Elapsed() <= group.gapMs) return;
    group.inGap = 0;
    if (group.passesWanted > 0) ++group.passesDone;
    // With passesWanted 2, the first gap ends with passesDone 1 and play goes on; the second ends
    // with 2 and the group stops. A negative value stops after the first gap, and 0 matches
    // neither test and goes on endlessly.
    if (group.passesWanted < 0 || (group.passesWanted > 0 && group.passesDone >= group.passesWanted)) {
      group.playing = 0;
      return;
    }
    // The list cannot be empty here: PlaySoundGroup refuses an empty group and entries are not
    // removed one by one.
    group.current = group.random ? RandomEntry(group) : group.entries.begin();
  }
  if (group.current != previous) group.current->playsDone = 0;
  if (group.current->IsSilence())
    group.silenceClock.Start();
  else
    StartEntry(*group.current);
}

int TSoundManager::UpdateSoundGroup() {
  for (auto* n = soundGroups.head; n; n = n->next)
    if (n->value->playing && !n->value->paused) StepGroup(*n->value);
  return 1;
}

// The named group for pause, continue and stop; null (logged under the method) when there is none.
TSoundGroup* TSoundManager::ControlledGroup(const char* method, const char* name) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): 'groupName' is NULL !", method);
    return nullptr;
  }
  TSoundGroup* group = FindGroup(name);
  if (!group) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): Cannot find the group '%s' !", method, name);
    return nullptr;
  }
  return group;
}

int TSoundManager::PauseSoundGroup(const char* name) {
  if (soundOff) return 1;
  TSoundGroup* group = ControlledGroup("PauseSoundGroup", name);
  if (!group || !group->playing) return 0;
  if (group->paused) return 1;
  // Between passes there is no entry to pause, so the call returns 0 and the gap runs on.
  if (!group->HasCurrent()) {
    DebugPrintf("SOUND ERROR in TSoundManager::PauseSoundGroup(): 'currentSoundIt' is NULL !");
    return 0;
  }
  if (group->current->IsSilence()) {
    group->silenceClock.Stop();
  } else {
    TSoundInstance* instance = GroupInstance("PauseSoundGroup", *group->current);
    if (!instance || !PauseSound(instance)) return 0;
  }
  // Set only once the library has paused the instance, so a failure leaves the group stepping as
  // before.
  group->paused = 1;
  return 1;
}

int TSoundManager::ContinueSoundGroup(const char* name) {
  TSoundGroup* group = ControlledGroup("ContinueSoundGroup", name);
  if (!group || !group->playing) return 0;
  if (!group->paused) return 1;
  if (!group->HasCurrent()) {
    DebugPrintf("SOUND ERROR in TSoundManager::ContinueSoundGroup(): 'currentSoundIt' is NULL !");
    return 0;
  }
  if (group->current->IsSilence()) {
    // Resume instead of Start, which would begin the silence anew.
    group->silenceClock.Resume();
  } else {
    TSoundInstance* instance = GroupInstance("ContinueSoundGroup", *group->current);
    if (!instance || !ContinueSound(instance)) return 0;
  }
  group->paused = 0;
  return 1;
}

int TSoundManager::StopSoundGroup(const char* name) {
  if (soundOff) return 1;
  TSoundGroup* group = ControlledGroup("StopSoundGroup", name);
  if (!group) return 0;
  if (!group->playing) return 1;
  if (!group->HasCurrent()) {
    DebugPrintf("SOUND ERROR in TSoundManager::StopSoundGroup(): 'currentSoundIt' is NULL !");
    return 0;
  }
  if (!group->current->IsSilence()) {
    TSoundInstance* instance = GroupInstance("StopSoundGroup", *group->current);
    if (!instance || !StopSound(instance)) return 0;
  }
  // The gap flag and the pass count are left alone, since PlaySoundGroup resets both.
  group->current = group->entries.end();
  group->playing = 0;
  group->paused = 0;
  return 1;
}

int TSoundManager::ClearSoundGroups() {
  // Deleting a group stops no sound: the instances belong to the sounds, which are cleared
  // separately.
  for (auto* n = soundGroups.head; n; n = n->next) delete n->value;
  soundGroups.Clear();
  return 1;
}

int TSoundManager::IsCommentatorSpeaking() {
  // This relies on Update removing the instances that have ended; without it a finished remark
  // would still count as speech.
  return lastCommentatorSound && !lastCommentatorSound->instances.empty() ? 1 : 0;
}
