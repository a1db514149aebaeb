#pragma once
#include <string>

#include "frontend/TBackup.h"

// The folder that holds the saves: the game path "SAVE" in the data root (made as "Save"), or the
// player's own folder on disk that the program's entry sets, so that an installed game never
// writes into its data.
extern std::string gSaveFolder;

// The saved data kept in files under the save folder: one game file "game.dat" and one "<name>.sav"
// per player save, and beside the game file the players' control configurations, "controls.dat",
// written and read with it. Files are replaced whole, never rewritten in place.
class TBackupPC : public TBackup {
 public:
  // Files need no preparing: 1.
  int Init() override;
  int WriteGameSave() override;
  int ReadGameSave() override;
  int SetSaveMode() override { return 1; }
  int WritePlayerSave(const char* name) override;
  int SetLoadMode() override { return 1; }
  int LoadPlayerSave(const char* name) override;
  int SetDelMode() override { return 1; }
  int DeletePlayerSave(const char* name) override;
  int BuildPlayerSaveList(uint8_t flag) override;
  int IsPlayerSaveFree(const char* name) override;
  int MakeBackupName() override;

  // Fills a list record from the summary of the named save; 1, or 0 when it cannot be read.
  int LoadPlayerSaveInfo(const char* name, TPlayerSaveInfo* info);

 private:
  // The input manager's configurations to and from "controls.dat"; a missing file keeps the
  // defaults, a damaged one is logged and left out.
  int WriteControls();
  void ReadControls();
};
