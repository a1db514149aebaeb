#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/GameState.h"
#include "frontend/TInterfaceMenu.h"
#include "race/TGameMode.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncGameFlow.h"

namespace {

void QuitGame() { gQuitRequested = 1; }

// The new mode is published before its script's Init runs: that Init may start the race. The
// computer opponents are the ones its Init records: those an earlier mode recorded are not raced.
void StartMode(int8_t code) {
  if (gTInterfaceMenu) gTInterfaceMenu->ClearComputerSetups();
  delete gTGameMode;
  gTGameMode = new TGameMode(code);
  gTGameMode->CallScriptInit();
}

void StartModeCatastrophe() { StartMode(3); }
void StartModeCarriere() { StartMode(4); }
void StartModePractice() { StartMode(5); }
void StartModeGarage() { StartMode(6); }
void StartModeNetASOLO() { StartMode(7); }
void StartModeNetATEAM() { StartMode(8); }
void StartModeNetAFLAG() { StartMode(9); }
void StartModeNetAFOX() { StartMode(10); }
void StartModeNetCSOLO() { StartMode(11); }
void StartModeNetCTEAM() { StartMode(12); }
void StartModeNetCFLAG() { StartMode(13); }
void StartModeNetCFOX() { StartMode(14); }

// The race starts on the next frame, in the current mode; the race start clears the menu set
// then (this may be a script of one of its entities).
void StartRace(const char* track) {
  if (!gTGameMode) {
    DebugPrintf("SCRIPT ERROR in StartRace(%s): no game mode !", track);
    return;
  }
  gGameState = gTGameMode->modeCode;
  gTGameMode->SetTrackName(track);
}

int32_t GetEtat() { return gTGameMode ? gTGameMode->state : 0; }

void SetEtat(int32_t value) {
  if (gTGameMode) gTGameMode->state = static_cast<int16_t>(value);
}

void IncrementeEtat() {
  if (gTGameMode) ++gTGameMode->state;
}

}  // namespace

void StartModeArcade() { StartMode(2); }

void AttachScriptFncGameFlow() {
  SV_ATTACH_SCRIPT_BODY(QuitGame);
  SV_ATTACH_SCRIPT_BODY(StartModeArcade);
  SV_ATTACH_SCRIPT_BODY(StartModeCatastrophe);
  SV_ATTACH_SCRIPT_BODY(StartModeCarriere);
  SV_ATTACH_SCRIPT_BODY(StartModePractice);
  SV_ATTACH_SCRIPT_BODY(StartModeGarage);
  SV_ATTACH_SCRIPT_BODY(StartModeNetASOLO);
  SV_ATTACH_SCRIPT_BODY(StartModeNetATEAM);
  SV_ATTACH_SCRIPT_BODY(StartModeNetAFLAG);
  SV_ATTACH_SCRIPT_BODY(StartModeNetAFOX);
  SV_ATTACH_SCRIPT_BODY(StartModeNetCSOLO);
  SV_ATTACH_SCRIPT_BODY(StartModeNetCTEAM);
  SV_ATTACH_SCRIPT_BODY(StartModeNetCFLAG);
  SV_ATTACH_SCRIPT_BODY(StartModeNetCFOX);
  SV_ATTACH_SCRIPT_BODY(StartRace);
  SV_ATTACH_SCRIPT_BODY(GetEtat);
  SV_ATTACH_SCRIPT_BODY(SetEtat);
  SV_ATTACH_SCRIPT_BODY(IncrementeEtat);
}
