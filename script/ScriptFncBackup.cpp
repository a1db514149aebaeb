// Script functions of the saved data: options, best values, the player and his game, the
// competitors and the player saves.
#include <cstdio>
#include <cstring>

#include "core/DebugLog.h"
#include "frontend/DurationText.h"
#include "frontend/TBackup.h"
#include "script/ScriptBinding.h"

namespace {

// A script flag: its low byte, and only 1 counts as true.
int32_t FlagIsOne(int32_t value) { return static_cast<uint8_t>(value) == 1; }

// One buffer serves every formatted result here: GetTrackBestValue and GetFreeSave both return it.
// The next such call overwrites the text, so a caller must use or copy the first result before
// asking for a second.
char gBackupText[64];

// The format must consume exactly one int, because value is the only argument passed on. snprintf
// cuts longer text to the buffer's 64 bytes, terminator included.
const char* FormattedText(const char* format, int32_t value) {
  std::snprintf(gBackupText, sizeof gBackupText, format, static_cast<int>(value));
  return gBackupText;
}

// Screen formats of 16:9 are not offered: the answers of a 4:3 game.
int8_t SetMode16_9(int32_t) { return 0; }
int8_t IsMode16_9() { return 0; }

// Returns the backup's own field, not a copy, so a later change of the last game shows through the
// same pointer.
const char* GetLastGameName() { return gTBackup ? gTBackup->lastGame : nullptr; }
int8_t ResetLastGameName() {
  // 0 tells the script that nothing was reset because there is no backup; 1 that the name was
  // replaced.
  if (!gTBackup) return 0;
  SetBackupName(gTBackup->lastGame, "");
  return 1;
}
// -1 stands for a missing backup; otherwise the result of the read is passed on unchanged, and
// SaveGameData does the same for the write.
int32_t LoadGameData() { return gTBackup ? gTBackup->ReadGameSave() : -1; }
int32_t SaveGameData() { return gTBackup ? gTBackup->WriteGameSave() : -1; }

// The slot of a track's best record, or null with the reader's message.
const TTrackBestSlot* BestSlot(const char* fn, int32_t slot, int32_t mode, const char* track) {
  // A missing backup gives null without a message; the messages below are kept for wrong
  // arguments.
  if (!gTBackup) return nullptr;
  if (!track || !*track) {
    DebugPrintf("SCRIPT BACKUP ERROR in %s(): 'trackName' is NULL or empty !", fn);
    return nullptr;
  }
  // BestTable hands back the mode's table and writes its length to count, which bounds the search
  // below.
  int count = 0;
  const TTrackBest* table = gTBackup->BestTable(mode, &count);
  if (!table) {
    DebugPrintf("SCRIPT BACKUP ERROR in %s(): Cannot find the mode '%d' !", fn, mode);
    return nullptr;
  }
  // The track is searched before the slot is checked, so a wrong slot is reported only for a track
  // that exists in the mode's table. Names must match exactly, case included.
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(table[i].trackName, track) != 0) continue;
    // The pointer leads into the backup's table, so readers see the stored record itself.
    if (slot >= 0 && slot < kBestSlots) return &table[i].slots[slot];
    DebugPrintf("SCRIPT BACKUP ERROR in %s(): Unknown best values type '%d' for the track '%s' of the mode '%d'!", fn,
                slot, track, mode);
    return nullptr;
  }
  // A track that is not in the table gives null without a message, unlike an unknown mode or slot.
  return nullptr;
}

// Null covers every failure of BestSlot; the function name is passed along so that the message
// names the script call and not the helper.
const char* GetTrackBestName(int32_t slot, int32_t mode, const char* track) {
  const TTrackBestSlot* s = BestSlot("GetTrackBestName", slot, mode, track);
  return s ? s->playerName : nullptr;
}

// The slot decides both which record is read and how its number is written, so a new kind of slot
// needs a look at the branches below. Plain counts fall through to the last line.
const char* GetTrackBestValue(int32_t slot, int32_t mode, const char* track) {
  const TTrackBestSlot* s = BestSlot("GetTrackBestValue", slot, mode, track);
  if (!s) return nullptr;
  // Lap and race times are stored as numbers but shown as durations. Both branches write to the
  // shared buffer, so the text lasts only until the next formatted result.
  if (slot == kBestLap || slot == kBestRaceTime) {
    FormatDuration(gBackupText, sizeof gBackupText, static_cast<uint32_t>(s->value));
    return gBackupText;
  }
  // The doubled percent sign prints a single one: an audience of 85 gives "85 %", while another
  // slot with 85 gives "85".
  return FormattedText(slot == kBestAudience ? "%d %%" : "%d", s->value);
}

// Scripts work in percent, the backup in a ratio held between 0 and 1. A percent of 40 is stored
// as about 0.4, 150 as 1 and -20 as 0; the out-of-range values still return 1.
int8_t SetClippingRatio(int32_t percent) {
  if (!gTBackup) return 0;
  const float ratio = static_cast<float>(percent) * 0.01f;
  gTBackup->clippingRatio = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
  return 1;
}
// The cast drops any fraction, so a stored ratio of 0.505 reads as 50. Without a backup the answer
// is also 50, which a script cannot tell from a real setting.
int32_t GetClippingRatio() { return gTBackup ? static_cast<int32_t>(gTBackup->clippingRatio * 100.0f) : 50; }

int8_t SetPlayerName(const char* name) {
  // The name is tested before the backup, so a null name is reported even when there is no backup
  // to write to.
  if (!name) {
    DebugPrintf("SCRIPT BACKUP ERROR in SetPlayerName(): 'playerName' is NULL !");
    return 0;
  }
  if (!gTBackup) return 0;
  SetBackupName(gTBackup->playerInfo.playerName, name);
  return 1;
}
const char* GetPlayerName() { return gTBackup ? gTBackup->playerInfo.playerName : nullptr; }

// Shared guard of the practice functions: level indexes game.practice, so it must pass here before
// any access.
bool LevelKnown(const char* fn, int32_t level) {
  if (level >= 0 && level < kPracticeLevels) return true;
  DebugPrintf("SCRIPT BACKUP ERROR in %s: Unknown practice level '%d' !", fn, level);
  return false;
}
// Each practice level holds three track results, indexed 0 to 2. Another track would also need a
// change in UpdatePracticeResults, which combines exactly these three.
bool PracticeTrackKnown(const char* fn, int32_t track) {
  if (track >= 0 && track < 3) return true;
  DebugPrintf("SCRIPT BACKUP ERROR in %s(): Unknown track type '%d' !", fn, track);
  return false;
}

// Stores one track's result and derives the level's state from all three, so levelDone should not
// be set apart from this function.
int8_t UpdatePracticeResults(int32_t level, int32_t track, int32_t flag) {
  if (!gTBackup || !LevelKnown("UpdatePracticeResults", level) || !PracticeTrackKnown("UpdatePracticeResults", track))
    return 0;
  // Both indexes have been checked by now; moving this line above the guards would index the
  // arrays with raw script values.
  TPracticeLevel& l = gTBackup->game.practice[level];
  // Only the low byte of the flag counts: 1 and 257 store 1, while 0, 2 and 256 store 0.
  l.trackResults[track] = FlagIsOne(flag);
  // Recomputed on each call, so it can also go back to 0. With results 1, 1, 0, setting track 2
  // gives 1; clearing track 0 afterwards gives 0 again.
  l.levelDone = l.trackResults[0] && l.trackResults[1] && l.trackResults[2];
  return 1;
}
// 0 means either that the track is not passed or that the request was refused; only the debug
// message tells a bad level or track apart.
int8_t GetPracticeTrackResult(int32_t level, int32_t track) {
  if (!gTBackup || !LevelKnown("GetPracticeTrackResult", level) || !PracticeTrackKnown("GetPracticeTrackResult", track))
    return 0;
  return gTBackup->game.practice[level].trackResults[track] != 0;
}
// Reads the state that UpdatePracticeResults derived and does not combine the three tracks again.
int8_t GetPracticeDifficultyResult(int32_t level) {
  if (!gTBackup || !LevelKnown("GetPracticeDifficultyResult", level)) return 0;
  return gTBackup->game.practice[level].levelDone != 0;
}
int8_t ResetPracticeResult() { return gTBackup ? gTBackup->ResetPracticeResult() : 0; }

// The modes with saved state are 2, 3 and 4. They are stored from entry 0 on, which is why each
// access subtracts 2: mode 3 uses entry 1.
bool ModeKnown(int32_t mode) { return mode >= 2 && mode <= 4; }

// The value is stored as given, with no range check; only the mode is tested, because it becomes
// an array index.
int8_t SetTrackState(int32_t mode, int32_t value) {
  if (!gTBackup) return 0;
  if (!ModeKnown(mode)) {
    DebugPrintf("SCRIPT BACKUP ERROR in SetTrackState: Cannot set track state for the mode '%d' !", mode);
    return 0;
  }
  gTBackup->game.trackState[mode - 2] = value;
  return 1;
}
// -1 reports a missing backup or an unknown mode. Since SetTrackState accepts any value, a stored
// -1 would look the same.
int32_t GetTrackState(int32_t mode) {
  if (!gTBackup) return -1;
  if (!ModeKnown(mode)) {
    DebugPrintf("SCRIPT BACKUP ERROR in GetTrackState: Cannot get track state for the mode '%d' !", mode);
    return -1;
  }
  return gTBackup->game.trackState[mode - 2];
}
int8_t SetModeAvailable(int32_t mode, int32_t value) {
  if (!gTBackup) return 0;
  if (!ModeKnown(mode)) {
    DebugPrintf("SCRIPT BACKUP ERROR in SetModeAvailable: Cannot set the mode '%d' as available !", mode);
    return 0;
  }
  // The whole integer is compared here, not just its low byte: 257 stores 0, although FlagIsOne
  // would take it as true.
  gTBackup->game.modeAvailable[mode - 2] = value == 1;
  return 1;
}
// The mode is tested before the array is read, and the order of the && terms keeps it so. An
// unknown mode gives 0 without a message, unlike in SetModeAvailable.
int8_t IsModeAvailable(int32_t mode) {
  return gTBackup && ModeKnown(mode) && gTBackup->game.modeAvailable[mode - 2] != 0;
}

// Sets the count outright, so a script that wants to add a loss reads GetCataNbLose first and
// writes back the sum.
int8_t SetCataNbLose(int32_t n) {
  if (!gTBackup) return 0;
  gTBackup->game.catastropheLosses = n;
  return 1;
}
int32_t GetCataNbLose() { return gTBackup ? gTBackup->game.catastropheLosses : -1; }
// The flag goes through FlagIsOne, so a value such as 2 is stored as 0.
int8_t SetCataPreviousWin(int32_t flag) {
  if (!gTBackup) return 0;
  gTBackup->game.catastrophePreviousWin = FlagIsOne(flag);
  return 1;
}
int8_t GetCataPreviousWin() { return gTBackup && gTBackup->game.catastrophePreviousWin != 0; }
// Looks for the first entry with exactly this track name. A null name returns 0, whereas a missing
// backup or an unknown track returns -1.
int32_t GetCataTrackBestAudimat(const char* track) {
  if (!track) {
    DebugPrintf("SCRIPT BACKUP ERROR in GetCataTrackBestAudimat: 'trackName' is NULL !");
    return 0;
  }
  if (!gTBackup) return -1;
  for (const TCatastropheAudience& a : gTBackup->game.catastropheAudience)
    if (std::strcmp(a.trackName, track) == 0) return a.bestAudience;
  DebugPrintf("SCRIPT BACKUP ERROR in GetCataTrackBestAudimat: Cannot find the track '%s' !", track);
  return -1;
}
// The player's data lives in two parts, playerInfo and game, each with its own reset; dropping one
// call would leave half of the former player in place.
int8_t ClearCurrentPlayerGame() {
  if (!gTBackup) return 0;
  gTBackup->ResetPlayerInfo();
  gTBackup->ResetPlayerGame();
  return 1;
}
// The value goes to the backup unchanged, while GetCSFlag reduces what it reads to 0 or 1, so a
// script cannot read back a value such as 5. The mode pair below works alike.
int8_t SetCSFlag(int32_t v) {
  if (!gTBackup) return 0;
  gTBackup->SetCSFlag(v);
  return 1;
}
int8_t GetCSFlag() { return gTBackup && gTBackup->GetCSFlag() != 0; }
int8_t SetCSMode(int32_t v) {
  if (!gTBackup) return 0;
  gTBackup->SetCSMode(v);
  return 1;
}
int8_t GetCSMode() { return gTBackup && gTBackup->GetCSMode() != 0; }

// The player info's four counts.
template <int32_t TPlayerInfo::*Count>
int8_t SetCount(int32_t v) {
  // The field is a template argument, so each use below becomes a plain function on one member.
  // Negative counts are stored as they come.
  if (!gTBackup) return 0;
  gTBackup->playerInfo.*Count = v;
  return 1;
}
// The reading half of SetCount; -1 means that there is no backup.
template <int32_t TPlayerInfo::*Count>
int32_t GetCount() {
  return gTBackup ? gTBackup->playerInfo.*Count : -1;
}
int8_t SetPlayerPodNum(int32_t v) { return SetCount<&TPlayerInfo::podsAvailable>(v); }
int32_t GetPlayerPodNum() { return GetCount<&TPlayerInfo::podsAvailable>(); }
int8_t SetPlayerAttModNum(int32_t v) { return SetCount<&TPlayerInfo::attackModulesAvailable>(v); }
int32_t GetPlayerAttModNum() { return GetCount<&TPlayerInfo::attackModulesAvailable>(); }
// The "Vit" functions work on the speed modules, here and in the custom pod names and the save
// readers below.
int8_t SetPlayerVitModNum(int32_t v) { return SetCount<&TPlayerInfo::speedModulesAvailable>(v); }
int32_t GetPlayerVitModNum() { return GetCount<&TPlayerInfo::speedModulesAvailable>(); }
int8_t SetPlayerDefModNum(int32_t v) { return SetCount<&TPlayerInfo::defenceModulesAvailable>(v); }
int32_t GetPlayerDefModNum() { return GetCount<&TPlayerInfo::defenceModulesAvailable>(); }

// The custom pod's four names; `message` names the refused missing text (none for some).
int8_t SetCustom(char (TPlayerGame::*field)[kBackupNameSize], const char* name, const char* message) {
  if (!name) {
    // The text is passed through "%s" and not as the format, so a percent sign in it would be
    // printed literally.
    if (message) DebugPrintf("%s", message);
    return 0;
  }
  if (!gTBackup) return 0;
  // The member pointer picks which of the game's name fields is written; all of them share the
  // size kBackupNameSize, which the parameter type enforces.
  SetBackupName(gTBackup->game.*field, name);
  return 1;
}
// Returns the field inside the backup, so the text changes with the next SetCustom on the same
// field.
const char* GetCustom(char (TPlayerGame::*field)[kBackupNameSize]) {
  return gTBackup ? gTBackup->game.*field : nullptr;
}
int8_t SetCustumPod(const char* n) {
  return SetCustom(&TPlayerGame::customPod, n, "SCRIPT BACKUP ERROR in SetCustumPod(): 'podName' is NULL !");
}
const char* GetCustumPod() { return GetCustom(&TPlayerGame::customPod); }
int8_t SetCustumAttMod(const char* n) {
  return SetCustom(&TPlayerGame::customAttack, n, "SCRIPT BACKUP ERROR in SetCustumAttMod(): 'modName' is NULL !");
}
const char* GetCustumAttMod() { return GetCustom(&TPlayerGame::customAttack); }
// The null message makes this the one setter of the four that refuses a missing name silently.
int8_t SetCustumDefMod(const char* n) { return SetCustom(&TPlayerGame::customDefence, n, nullptr); }
const char* GetCustumDefMod() { return GetCustom(&TPlayerGame::customDefence); }
int8_t SetCustumVitMod(const char* n) {
  return SetCustom(&TPlayerGame::customSpeed, n, "SCRIPT BACKUP ERROR in SetCustumVitMod(): 'modName' is NULL !");
}
const char* GetCustumVitMod() { return GetCustom(&TPlayerGame::customSpeed); }

// One flag of a group of unlocks; `message` is the bad index's text (null: none).
int32_t* Unlock(int32_t (TPlayerGame::*group)[4], int32_t index, const char* message) {
  // Each group has four flags, indexes 0 to 3. A valid index without a backup gives null with no
  // message, since the index is not at fault.
  if (index >= 0 && index < 4) return gTBackup ? &(gTBackup->game.*group)[index] : nullptr;
  // Here message is itself the format and must take two integers, the index and the highest
  // allowed one. Index 4 is reported as '4' out of range [0, 3].
  if (message) DebugPrintf(message, index, 3);
  return nullptr;
}
// Works for all four groups: Unlock finds the flag or null, and only the low byte of the script's
// value decides what is written. Any flag other than 1 locks the item again.
int8_t SetUnlock(int32_t (TPlayerGame::*group)[4], int32_t index, int32_t flag, const char* message) {
  int32_t* f = Unlock(group, index, message);
  if (!f) return 0;
  *f = FlagIsOne(flag);
  return 1;
}
// 0 covers a locked item, a bad index and a missing backup, so scripts can test the result
// directly.
int8_t IsUnlocked(int32_t (TPlayerGame::*group)[4], int32_t index, const char* message) {
  const int32_t* f = Unlock(group, index, message);
  return f && *f != 0;
}
int8_t ActivePodBonus(int32_t i, int32_t flag) {
  return SetUnlock(&TPlayerGame::podUnlocks, i, flag,
                   "SCRIPT BACKUP ERROR in ActivePodBonus(): Pod bonus index '%d' is out of range [0, %d] !");
}
int8_t IsPodBonusActive(int32_t i) {
  return IsUnlocked(&TPlayerGame::podUnlocks, i,
                    "SCRIPT BACKUP ERROR in IsPodBonusActive(): Pod bonus index '%d' is out of range [0, %d] !");
}
int8_t ActiveAttModuleBonus(int32_t i, int32_t flag) {
  return SetUnlock(&TPlayerGame::attackUnlocks, i, flag,
                   "SCRIPT BACKUP ERROR in ActiveAttModuleBonus(): Attack module bonus index '%d' is out of range [0, "
                   "%d] !");
}
int8_t IsAttModuleBonusActive(int32_t i) {
  return IsUnlocked(&TPlayerGame::attackUnlocks, i,
                    "SCRIPT BACKUP ERROR in IsAttModuleBonusActive(): Attack module bonus index '%d' is out of range [0, "
                    "%d] !");
}
int8_t ActiveDefModuleBonus(int32_t i, int32_t flag) {
  return SetUnlock(&TPlayerGame::defenceUnlocks, i, flag,
                   "SCRIPT BACKUP ERROR in ActiveDefModuleBonus(): Defense module bonus index '%d' is out of range [0, "
                   "%d] !");
}
int8_t IsDefModuleBonusActive(int32_t i) {
  return IsUnlocked(&TPlayerGame::defenceUnlocks, i,
                    "SCRIPT BACKUP ERROR in IsDefModuleBonusActive(): Defense module bonus index '%d' is out of range "
                    "[0, %d] !");
}
int8_t ActiveSpeedModuleBonus(int32_t i, int32_t flag) {
  return SetUnlock(&TPlayerGame::speedUnlocks, i, flag,
                   "SCRIPT BACKUP ERROR in ActiveSpeedModuleBonus(): Speed module bonus index '%d' is out of range [0, "
                   "%d] !");
}
// With a null message, a bad index simply reads as locked and leaves nothing in the log.
int8_t IsSpeedModuleBonusActive(int32_t i) { return IsUnlocked(&TPlayerGame::speedUnlocks, i, nullptr); }

// A fixed count, available even when there is no backup.
int32_t GetCompetitorNum() { return kCompetitors; }
int8_t ResetCompetitorTab() { return gTBackup ? gTBackup->ResetCompetitorTab() : 0; }
// The name is handed on without a test here, as in AddPointTo; only the backup's presence is
// checked.
int8_t ResetPodScore(const char* name) { return gTBackup ? gTBackup->ResetPodScore(name) : 0; }
int8_t AddPointTo(const char* name, int32_t points) { return gTBackup ? gTBackup->AddPointToPod(name, points) : 0; }
int8_t SortCompetitor() { return gTBackup ? gTBackup->SortCompetitor() : 0; }
const char* GetPodNameAtRank(int32_t rank) { return gTBackup ? gTBackup->GetPodNameAtRank(rank) : nullptr; }
// Without a backup the score is 0, the same as a real score of 0; GetPodNameAtRank returns null in
// that case and so tells them apart.
int32_t GetPodScoreAtRank(int32_t rank) { return gTBackup ? gTBackup->GetPodScoreAtRank(rank) : 0; }
int32_t GetPodOldScoreAtRank(int32_t rank) { return gTBackup ? gTBackup->GetPodOldScoreAtRank(rank) : 0; }

// The three mode switches pass the backup's answer through an int8_t, so only results from -128 to
// 127 keep their value. -1 is also the answer without a backup.
int8_t SetSaveMode() { return gTBackup ? static_cast<int8_t>(gTBackup->SetSaveMode()) : -1; }
int8_t SetLoadMode() { return gTBackup ? static_cast<int8_t>(gTBackup->SetLoadMode()) : -1; }
int8_t SetDelMode() { return gTBackup ? static_cast<int8_t>(gTBackup->SetDelMode()) : -1; }

// A storage operation on a named save; a missing name is refused with the caller's message.
template <int (TBackup::*Operation)(const char*)>
int32_t OnSave(const char* fn, const char* name) {
  // Tested before the backup, so a missing name is logged in either case and never reaches the
  // storage operation.
  if (!name) {
    DebugPrintf("SCRIPT BACKUP ERROR in %s(): 'filename' is NULL !", fn);
    return -1;
  }
  // The operation is a template argument, which lets save, load and delete share the same checks;
  // its own result is returned unchanged.
  return gTBackup ? (gTBackup->*Operation)(name) : -1;
}
int32_t SavePlayerGame(const char* name) { return OnSave<&TBackup::WritePlayerSave>("SavePlayerGame", name); }
int32_t LoadPlayerGame(const char* name) { return OnSave<&TBackup::LoadPlayerSave>("LoadPlayerGame", name); }
int32_t DelPlayerGame(const char* name) { return OnSave<&TBackup::DeletePlayerSave>("DelPlayerGame", name); }
// Only an answer of exactly 1 counts as free, so any other result of the check reads as not free.
// A null name gives 0 without a message.
int8_t IsPlayerGameFree(const char* name) { return name && gTBackup && gTBackup->IsPlayerSaveFree(name) == 1; }
int32_t MakeBackupName() { return gTBackup ? gTBackup->MakeBackupName() : -1; }
// Gives the number of MakeBackupName as text, so 7 becomes "7". It asks the backup anew on each
// call and returns the shared buffer, which the next formatted value replaces.
const char* GetFreeSave() { return gTBackup ? FormattedText("%d", gTBackup->MakeBackupName()) : nullptr; }
int32_t BuildPlayerSaveList(int32_t flag) {
  // The flag is reduced to 0 or 1 before it is narrowed, so the backup sees no other value.
  return gTBackup ? gTBackup->BuildPlayerSaveList(static_cast<uint8_t>(FlagIsOne(flag))) : -1;
}
int8_t GoToPlayerSaveAt(int32_t index) { return gTBackup && gTBackup->GoToPlayerSaveAt(index); }

// Common source of the PSI readers: the save that currentSave points to, or null when none is
// selected. The pointer leads into the list entry itself, so take it afresh for each read instead
// of keeping it.
const TPlayerSaveInfo* Saved() { return gTBackup && gTBackup->currentSave ? &gTBackup->currentSave->value : nullptr; }
const char* GetPlayerNamePSI() { return Saved() ? Saved()->info.playerName : nullptr; }
// -1 means that no save is selected; the name readers return null for the same case.
int32_t GetPodNumPSI() { return Saved() ? Saved()->info.podsAvailable : -1; }
int32_t GetAttModNumPSI() { return Saved() ? Saved()->info.attackModulesAvailable : -1; }
int32_t GetVitModNumPSI() { return Saved() ? Saved()->info.speedModulesAvailable : -1; }
int32_t GetDefModNumPSI() { return Saved() ? Saved()->info.defenceModulesAvailable : -1; }
const char* GetPlayerSaveNamePSI() { return Saved() ? Saved()->saveName : nullptr; }
int8_t CanLoad() { return gTBackup && gTBackup->CanLoad(); }
const char* FindPlayerSave() { return gTBackup ? gTBackup->FindPlayerSave() : nullptr; }

// Memory-card operations of other machines: a PC has no card.
int32_t CreateSVSave() { return -1; }
// The argument is ignored, and null tells the script that there is no text to show.
const char* ReplaceByFreeSpaceNeeded(const char*) { return nullptr; }
int8_t SomethingHasGhanged() { return 0; }
int32_t FormatMemoryCard() { return -1; }

}  // namespace

// The bodies above have internal linkage, so this list is their only way out to the scripts: a new
// function needs a line here as well as a body. Shared helpers such as BestSlot, SetCustom and
// OnSave are left out because scripts do not call them directly.
void AttachScriptFncBackup() {
  SV_ATTACH_SCRIPT_BODY(SetMode16_9);
  SV_ATTACH_SCRIPT_BODY(IsMode16_9);
  SV_ATTACH_SCRIPT_BODY(GetLastGameName);
  SV_ATTACH_SCRIPT_BODY(ResetLastGameName);
  SV_ATTACH_SCRIPT_BODY(LoadGameData);
  SV_ATTACH_SCRIPT_BODY(SaveGameData);
  SV_ATTACH_SCRIPT_BODY(GetTrackBestName);
  SV_ATTACH_SCRIPT_BODY(GetTrackBestValue);
  SV_ATTACH_SCRIPT_BODY(SetClippingRatio);
  SV_ATTACH_SCRIPT_BODY(GetClippingRatio);
  SV_ATTACH_SCRIPT_BODY(SetPlayerName);
  SV_ATTACH_SCRIPT_BODY(GetPlayerName);
  SV_ATTACH_SCRIPT_BODY(UpdatePracticeResults);
  SV_ATTACH_SCRIPT_BODY(GetPracticeTrackResult);
  SV_ATTACH_SCRIPT_BODY(GetPracticeDifficultyResult);
  SV_ATTACH_SCRIPT_BODY(ResetPracticeResult);
  SV_ATTACH_SCRIPT_BODY(SetTrackState);
  SV_ATTACH_SCRIPT_BODY(GetTrackState);
  SV_ATTACH_SCRIPT_BODY(SetModeAvailable);
  SV_ATTACH_SCRIPT_BODY(IsModeAvailable);
  SV_ATTACH_SCRIPT_BODY(SetCataNbLose);
  SV_ATTACH_SCRIPT_BODY(GetCataNbLose);
  SV_ATTACH_SCRIPT_BODY(SetCataPreviousWin);
  SV_ATTACH_SCRIPT_BODY(GetCataPreviousWin);
  SV_ATTACH_SCRIPT_BODY(GetCataTrackBestAudimat);
  SV_ATTACH_SCRIPT_BODY(ClearCurrentPlayerGame);
  SV_ATTACH_SCRIPT_BODY(SetCSFlag);
  SV_ATTACH_SCRIPT_BODY(GetCSFlag);
  SV_ATTACH_SCRIPT_BODY(SetCSMode);
  SV_ATTACH_SCRIPT_BODY(GetCSMode);
  SV_ATTACH_SCRIPT_BODY(SetPlayerPodNum);
  SV_ATTACH_SCRIPT_BODY(GetPlayerPodNum);
  SV_ATTACH_SCRIPT_BODY(SetPlayerAttModNum);
  SV_ATTACH_SCRIPT_BODY(GetPlayerAttModNum);
  SV_ATTACH_SCRIPT_BODY(SetPlayerVitModNum);
  SV_ATTACH_SCRIPT_BODY(GetPlayerVitModNum);
  SV_ATTACH_SCRIPT_BODY(SetPlayerDefModNum);
  SV_ATTACH_SCRIPT_BODY(GetPlayerDefModNum);
  SV_ATTACH_SCRIPT_BODY(SetCustumPod);
  SV_ATTACH_SCRIPT_BODY(GetCustumPod);
  SV_ATTACH_SCRIPT_BODY(SetCustumAttMod);
  SV_ATTACH_SCRIPT_BODY(GetCustumAttMod);
  SV_ATTACH_SCRIPT_BODY(SetCustumDefMod);
  SV_ATTACH_SCRIPT_BODY(GetCustumDefMod);
  SV_ATTACH_SCRIPT_BODY(SetCustumVitMod);
  SV_ATTACH_SCRIPT_BODY(GetCustumVitMod);
  SV_ATTACH_SCRIPT_BODY(ActivePodBonus);
  SV_ATTACH_SCRIPT_BODY(IsPodBonusActive);
  SV_ATTACH_SCRIPT_BODY(ActiveAttModuleBonus);
  SV_ATTACH_SCRIPT_BODY(IsAttModuleBonusActive);
  SV_ATTACH_SCRIPT_BODY(ActiveDefModuleBonus);
  SV_ATTACH_SCRIPT_BODY(IsDefModuleBonusActive);
  SV_ATTACH_SCRIPT_BODY(ActiveSpeedModuleBonus);
  SV_ATTACH_SCRIPT_BODY(IsSpeedModuleBonusActive);
  SV_ATTACH_SCRIPT_BODY(GetCompetitorNum);
  SV_ATTACH_SCRIPT_BODY(ResetCompetitorTab);
  SV_ATTACH_SCRIPT_BODY(ResetPodScore);
  SV_ATTACH_SCRIPT_BODY(AddPointTo);
  SV_ATTACH_SCRIPT_BODY(SortCompetitor);
  SV_ATTACH_SCRIPT_BODY(GetPodNameAtRank);
  SV_ATTACH_SCRIPT_BODY(GetPodScoreAtRank);
  SV_ATTACH_SCRIPT_BODY(GetPodOldScoreAtRank);
  SV_ATTACH_SCRIPT_BODY(SetSaveMode);
  SV_ATTACH_SCRIPT_BODY(SetLoadMode);
  SV_ATTACH_SCRIPT_BODY(SetDelMode);
  SV_ATTACH_SCRIPT_BODY(SavePlayerGame);
  SV_ATTACH_SCRIPT_BODY(LoadPlayerGame);
  SV_ATTACH_SCRIPT_BODY(DelPlayerGame);
  SV_ATTACH_SCRIPT_BODY(IsPlayerGameFree);
  SV_ATTACH_SCRIPT_BODY(MakeBackupName);
  SV_ATTACH_SCRIPT_BODY(GetFreeSave);
  SV_ATTACH_SCRIPT_BODY(BuildPlayerSaveList);
  SV_ATTACH_SCRIPT_BODY(GoToPlayerSaveAt);
  SV_ATTACH_SCRIPT_BODY(GetPlayerNamePSI);
  SV_ATTACH_SCRIPT_BODY(GetPodNumPSI);
  SV_ATTACH_SCRIPT_BODY(GetAttModNumPSI);
  SV_ATTACH_SCRIPT_BODY(GetVitModNumPSI);
  SV_ATTACH_SCRIPT_BODY(GetDefModNumPSI);
  SV_ATTACH_SCRIPT_BODY(GetPlayerSaveNamePSI);
  SV_ATTACH_SCRIPT_BODY(CanLoad);
  SV_ATTACH_SCRIPT_BODY(FindPlayerSave);
  SV_ATTACH_SCRIPT_BODY(CreateSVSave);
  SV_ATTACH_SCRIPT_BODY(ReplaceByFreeSpaceNeeded);
  SV_ATTACH_SCRIPT_BODY(SomethingHasGhanged);
  SV_ATTACH_SCRIPT_BODY(FormatMemoryCard);
}
