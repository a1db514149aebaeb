// The save files on arbitrary bytes: the game file, a player save and a player save's summary
// are decoded into a save object holding the game's own values, the control configurations' file
// into a list of records. A refused file must leave every
// field as it was; what a file taken in writes back must load again, to the same bytes.
#include <cstdlib>
#include <cstring>

#include "FuzzTarget.h"
#include "frontend/SaveFileLayout.h"
#include "frontend/TBackupPC.h"

namespace {

// A save object with values in every part the files hold.
void Fill(TBackup& backup) {
  SetBackupName(backup.lastGame, "2");
  backup.soundVolume = 35;
  backup.clippingRatio = 0.5f;
  SetBackupName(backup.bestArcade[1].trackName, "Ring");
  backup.bestArcade[1].slots[kBestLap].value = 61000;
  SetBackupName(backup.playerInfo.playerName, "Ann");
  backup.game.podUnlocks[2] = 1;
  backup.ComputePlayerInfo();
}

// Decodes the input into a filled save object. Refused, nothing may have changed; taken in,
// what it writes back must load into a fresh save object and write the same bytes again.
template <class Encode, class Decode>
void CheckDecoder(const uint8_t* data, size_t size, Encode encode, Decode decode) {
  TBackupPC backup;
  Fill(backup);
  const std::string before = encode(backup);
  const char* why = nullptr;
  if (!decode(data, size, backup, &why)) {
    if (!why || encode(backup) != before) std::abort();
    return;
  }
  const std::string written = encode(backup);
  TBackupPC again;
  if (!decode(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, &why)) std::abort();
  if (encode(again) != written) std::abort();
}

}  // namespace

// The same for the control configurations' file, decoded over a list of one record.
void CheckControls(const uint8_t* data, size_t size) {
  TBackupControlConfig record{};
  record.actions[3] = -3;
  std::vector<TBackupControlConfig> records = {record};
  const std::string before = EncodeControlsFile(records);
  const char* why = nullptr;
  if (!DecodeControlsFile(data, size, records, &why)) {
    if (!why || EncodeControlsFile(records) != before) std::abort();
    return;
  }
  const std::string written = EncodeControlsFile(records);
  std::vector<TBackupControlConfig> again;
  if (!DecodeControlsFile(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, &why)) std::abort();
  if (EncodeControlsFile(again) != written) std::abort();
}

std::vector<std::string> FuzzSeeds() {
  TBackupPC backup;
  Fill(backup);
  TBackupControlConfig record{};
  record.actions[7] = -7;
  return {EncodeGameFile(backup), EncodePlayerSave(backup), EncodeControlsFile({record, record})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckDecoder(data, size, EncodeGameFile, DecodeGameFile);
  CheckDecoder(data, size, EncodePlayerSave, DecodePlayerSave);
  CheckControls(data, size);
  TPlayerSaveInfo info{};
  const char* why = nullptr;
  DecodePlayerSaveSummary(data, size, info, &why);
  if (memchr(info.info.playerName, 0, sizeof info.info.playerName) == nullptr) std::abort();
  return 0;
}
