#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "frontend/TBackup.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

namespace {

// The first record holding the name, else the first free one met before it; `fresh` tells that
// a free record was met first, so the whole record is to be written.
template <class Record>
Record* FindRecord(Record* records, int count, const char* name, bool* fresh) {
  Record* firstFree = nullptr;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(records[i].trackName, name) == 0) {
      *fresh = firstFree != nullptr;
      return &records[i];
    }
    if (!firstFree && records[i].trackName[0] == '\0') firstFree = &records[i];
  }
  *fresh = true;
  return firstFree;
}

bool Better(int slot, int32_t value, int32_t held) {
  switch (slot) {
    case kBestLap:
    case kBestRaceTime: return static_cast<uint32_t>(value) < static_cast<uint32_t>(held);
    case kBestKills:
    case kBestAudience: return value > held;
    default: return value < held;
  }
}

// The record of a race alone is the track's name followed by " ALONE".
std::string TrackBestRecordName(const char* track, bool alone) {
  return alone ? std::string(track) + " ALONE" : std::string(track);
}

}  // namespace

int TBackup::UpdateTrackBest() {
  if (!gTGameMode) {
    DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): 'gTGameMode' is NULL !");
    return 0;
  }
  if (!gTrack) {
    DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): 'gTrack' is NULL !");
    return 0;
  }
  // The race was built on the mode's track name; a race alone keeps its bests apart from the
  // races against opponents of the same mode.
  const bool alone = gTrack->podCount <= 1;
  const std::string trackName = TrackBestRecordName(gTGameMode->trackName ? gTGameMode->trackName : "", alone);
  const char* track = trackName.c_str();
  auto* pod = gTEntityManager ? dynamic_cast<TEntityPod*>(gTEntityManager->player1) : nullptr;
  if (!pod) {
    DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): Cannot find the pod player 1 to initialize the best values "
                "for the track '%s' !", track);
    return 0;
  }
  // A race quit or lost before its finish is no race run: it keeps nothing.
  if (!pod->finished) {
    DebugPrintf("TBackup::UpdateTrackBest(): the race on the track '%s' was not finished: no best values kept", track);
    return 1;
  }
  int count = 0;
  TTrackBest* table = BestTable(gTGameMode->modeCode, &count);
  if (!table) {
    DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): No best values for the mode '%d' !", gTGameMode->modeCode);
    return 0;
  }
  int result = 1;
  const int32_t values[kBestSlots] = {static_cast<int32_t>(pod->stats.bestLapTime),
                                      static_cast<int32_t>(pod->stats.raceTime),
                                      static_cast<int32_t>(pod->stats.kills), pod->stats.rating, pod->rank};
  // A pod that never completed a lap has no lap time: its counter would read as an unbeatable
  // time. A race alone is first of one: no rank.
  const bool known[kBestSlots] = {pod->stats.bestLapSet != 0, true, true, true, !alone};
  bool fresh = false;
  if (TTrackBest* record = FindRecord(table, count, track, &fresh)) {
    if (fresh) SetBackupName(record->trackName, track);
    for (int slot = 0; slot < kBestSlots; ++slot) {
      TTrackBestSlot& s = record->slots[slot];
      if (!known[slot]) continue;
      // A time slot nobody holds yet is free, whatever a fresh record left in it.
      const bool free = fresh || ((slot == kBestLap || slot == kBestRaceTime) && s.playerName[0] == '\0');
      if (!free && !Better(slot, values[slot], s.value)) continue;
      SetBackupName(s.playerName, playerInfo.playerName);
      s.value = values[slot];
    }
  } else {
    DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): Cannot update the best values for the track '%s' (bad track "
                "number for this mode) !", track);
    result = 0;
  }
  if (gTGameMode->modeCode == 3) {
    if (TCatastropheAudience* a = FindRecord(game.catastropheAudience, kCatastropheTracks, track, &fresh)) {
      if (fresh) SetBackupName(a->trackName, track);
      if (fresh || pod->stats.rating > a->bestAudience) a->bestAudience = pod->stats.rating;
    } else {
      DebugPrintf("BACKUP ERROR in TBackup::UpdateTrackBest(): Cannot update the player best audimat for the track '%s' "
                  "(TRACK_CATA_NUM=%d) !", track, kCatastropheTracks);
      result = 0;
    }
  }
  return result;
}
