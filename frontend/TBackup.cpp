/*
 * Holds in memory what the game keeps between runs and exchanges it with the live game, leaving
 * storage to derived classes. GetOptionsFromGame copies the sound and video settings in and
 * ApplyOptionsToGame pushes them back, while the player's progress is reset, counted into
 * playerInfo and searched here. currentSave points into saveList, so clearing the list must also
 * drop that pointer.
 */
#include "frontend/TBackup.h"

#include <cstring>

#include "core/DebugLog.h"
#include "frontend/video/VideoPlayback.h"
#include "input/TInputPC.h"
#include "sound/TSoundManager.h"

TBackup* gTBackup = nullptr;

void SetBackupName(char (&field)[kBackupNameSize], const char* text) {
  std::memset(field, 0, sizeof field);
  // At most 63 bytes are copied, so the last zero from the memset stays as the terminator. The
  // text must not lie inside the field, which is already cleared by now; a null text leaves it
  // empty.
  if (text) std::memcpy(field, text, strnlen(text, kBackupNameSize - 1));
}

TBackup::TBackup() {
  std::memset(lastGame, 0, sizeof lastGame);
  std::memset(bestArcade, 0, sizeof bestArcade);
  std::memset(bestCatastrophe, 0, sizeof bestCatastrophe);
  std::memset(bestCareer, 0, sizeof bestCareer);
  voiceOn = gTSoundManager ? !gTSoundManager->voicesOff : 1;
  videoTextsOn = !gVideoTextDisabled;
  videosOn = !gVideoDisabled;
  ResetPlayerInfo();
  ResetPlayerGame();
}

TBackup::~TBackup() { ClearPlayerSaveList(); }

int TBackup::ResetPlayerInfo() {
  std::memset(&playerInfo, 0, sizeof playerInfo);
  return 1;
}

int TBackup::ResetPlayerGame() {
  std::memset(&controlConfig, 0, sizeof controlConfig);
  // Zeroing turns every unlock off and, through empty track names, frees the career and audience
  // records. Fields that start at another value must be set after it.
  std::memset(&game, 0, sizeof game);
  for (int32_t& state : game.trackState) state = -1;
  game.catastrophePreviousWin = 1;
  ResetCompetitorTab();
  return 1;
}

int TBackup::ResetPracticeResult() {
  std::memset(game.practice, 0, sizeof game.practice);
  return 1;
}

int TBackup::GetOptionsFromGame() {
  // Without a sound manager the stored volumes and voice choice stay as they were; the video
  // switches are read either way.
  if (gTSoundManager) {
    soundVolume = gTSoundManager->GetSoundVolume();
    musicVolume = gTSoundManager->GetMusicVolume();
    voiceOn = !gTSoundManager->voicesOff;
  }
  videosOn = !gVideoDisabled;
  videoTextsOn = !gVideoTextDisabled;
  return 1;
}

int TBackup::ApplyOptionsToGame() {
  // The result tells only whether the sound options were applied: the video switches are set even
  // when it is 0.
  int result = 0;
  if (gTSoundManager) {
    gTSoundManager->SetMusicVolume(musicVolume);
    gTSoundManager->SetSoundVolume(soundVolume);
    gTSoundManager->voicesOff = !voiceOn;
    result = 1;
  }
  gVideoDisabled = !videosOn;
  gVideoTextDisabled = !videoTextsOn;
  return result;
}

namespace {
// Any nonzero flag counts as one, so the stored value itself does not matter.
int32_t CountSet(const int32_t (&flags)[4]) {
  int32_t n = 0;
  for (int32_t f : flags) n += f != 0;
  return n;
}
}  // namespace

void ComputePlayerCounts(const TPlayerGame& game, TPlayerInfo& info) {
  // With two of the four pod flags set this gives 10; the counts can reach 12 pods and 7 modules
  // of a kind.
  info.podsAvailable = 8 + CountSet(game.podUnlocks);
  info.attackModulesAvailable = 3 + CountSet(game.attackUnlocks);
  info.defenceModulesAvailable = 3 + CountSet(game.defenceUnlocks);
  info.speedModulesAvailable = 3 + CountSet(game.speedUnlocks);
}

int TBackup::ComputePlayerInfo() {
  ComputePlayerCounts(game, playerInfo);
  return 1;
}

int TBackup::RestoreControlConfig() {
  if (gTInput) gTInput->LoadConfigFromBackup(&controlConfig);
  return 1;
}

int TBackup::ClearPlayerSaveList() {
  saveList.Clear();
  currentSave = nullptr;
  return 1;
}

int TBackup::GoToPlayerSaveAt(int32_t index) {
  // A refused index leaves currentSave on the entry it had.
  if (index < 0 || index >= saveList.count) return 0;
  currentSave = saveList.head;
  for (int32_t i = 0; i < index; ++i) currentSave = currentSave->next;
  return 1;
}

int TBackup::CanLoad() const {
  for (auto* n = saveList.head; n; n = n->next)
    if (n->value.notLoadable == 0) return 1;
  return 0;
}

const char* TBackup::FindPlayerSave() const {
  for (auto* n = saveList.head; n; n = n->next)
    if (std::strcmp(n->value.info.playerName, playerInfo.playerName) == 0) return n->value.saveName;
  return nullptr;
}

TTrackBest* TBackup::BestTable(int32_t mode, int* count) {
  switch (mode) {
    case 2: *count = kArcadeTracks; return bestArcade;
    case 3: *count = kCatastropheTracks; return bestCatastrophe;
    case 4: *count = kCareerTracks; return bestCareer;
    default: *count = 0; return nullptr;
  }
}
