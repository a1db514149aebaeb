// The save files on arbitrary bytes: the game file, a player save and a player save's summary
// are decoded into a save object holding the game's own values. A refused file must leave every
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
}

// Writes what was decoded and decodes that into a fresh save object: it must be taken in and
// write the same bytes again.
template <class Encode, class Decode>
void CheckWrittenBackLoads(const TBackup& decoded, Encode encode, Decode decode) {
  const std::string written = encode(decoded);
  TBackupPC again;
  const char* why = nullptr;
  if (!decode(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, &why)) std::abort();
  if (encode(again) != written) std::abort();
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  TBackupPC backup;
  Fill(backup);
  return {EncodeGameFile(backup), EncodePlayerSave(backup)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* why = nullptr;
  {
    TBackupPC backup;
    Fill(backup);
    const std::string before = EncodeGameFile(backup);
    if (DecodeGameFile(data, size, backup, &why)) {
      CheckWrittenBackLoads(backup, EncodeGameFile, DecodeGameFile);
    } else if (!why || EncodeGameFile(backup) != before) {
      std::abort();
    }
  }
  {
    TBackupPC backup;
    Fill(backup);
    const std::string before = EncodePlayerSave(backup);
    if (DecodePlayerSave(data, size, backup, &why)) {
      CheckWrittenBackLoads(backup, EncodePlayerSave, DecodePlayerSave);
    } else if (!why || EncodePlayerSave(backup) != before) {
      std::abort();
    }
  }
  TPlayerSaveInfo info{};
  DecodePlayerSaveSummary(data, size, info, &why);
  if (memchr(info.info.playerName, 0, sizeof info.info.playerName) == nullptr) std::abort();
  return 0;
}
