#include "game/GameMain.h"

#include <new>

#include "netgame/TNetworkManager.h"
#include "ai/AiServices.h"
#include "core/AppState.h"
#include "core/BfzFileFunctions.h"
#include "render/CosTable.h"
#include "core/DebugLog.h"
#include "core/DeleteGlobal.h"
#include "core/FileInterface.h"
#include "core/GameState.h"
#include "render/TRenderEngine.h"
#include "frontend/TBackupPC.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "game/ServiceHooks.h"
#include "gfx/FileFunctions.h"
#include "input/TInputPC.h"
#include "netgame/TNetworkManager.h"
#include "os/Window.h"
#include "os/Path.h"
#include "os/PlayerFolders.h"
#include "os/ProgramInstance.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"
#include "sfx/TSFXManager.h"
#include "sound/TSoundManager.h"

namespace {

// Without sound the game runs silent.
void CreateSoundManager() {
  gTSoundManager = new (std::nothrow) TSoundManager;
  if (gTSoundManager && !gTSoundManager->InitSoundManager()) DeleteGlobal(gTSoundManager);
}

}  // namespace

int CreateRenderEngine() {
  gTRenderEngine = new TRenderEngine;
  // The effects light a pod with one light from the start.
  gTSFX_PodLightCount = 1;
  return gTRenderEngine != nullptr;
}

int InitGame() {
  InstallServiceHooks();
  if (!MountArchives()) return 0;
  gFileInterface = gfx::GetFileFunctions();
  if (!(gTScriptManager = new (std::nothrow) TScriptManager)) return 0;
  if (!(gTPhyWorld = new (std::nothrow) TPhyWorld)) return 0;
  // The data root's save folder is made as "Save" (the game's paths find it whatever its case).
  // The player's own one is a path on disk, whose folders above it may be missing too.
  os::MakePrivateFolders(gSaveFolder == "SAVE" ? os::ResolvePath("Save") : gSaveFolder);
  if (!gTInput &&
      !(gTInput = new (std::nothrow) TInputPC(os::ProgramInstance(), gHWnd ? gHWnd->NativeHandle() : nullptr)))
    return 0;
  CreateSoundManager();
  if (TBackupPC* backup = new (std::nothrow) TBackupPC) TakeSaveObject(backup);
  if (!(gTSFXManager = new (std::nothrow) TSFXManager)) return 0;
  if (!(gTText = new (std::nothrow) TText)) return 0;
  InitCosTable();
  CheckServiceHooks();
  return 1;
}

void TakeSaveObject(TBackup* backup) {
  gTBackup = backup;
  if (gTBackup->Init() == -1) DeleteGlobal(gTBackup);
}

void ExitGame() {
  if (gTrack) {
    DeleteGlobal(gTInterfaceGame);
    if (gTSFXManager) gTSFXManager->DeleteAll();
    DeleteGlobal(gTEntityManager);
    DeleteGlobal(gTrack);
    ReleaseIa();
    DeleteGlobal(gTPhyWorld);
  }
  // The other stations of a network game learn at once that this one goes (a host's quit burst,
  // a client's leave), not after the network's silence limit.
  TNetworkManager::terminate();
  DeleteGlobal(gTBackup);
  DeleteGlobal(gTGameMode);
  DeleteGlobal(gTInterfaceMenu);
  DeleteGlobal(gTScriptManager);
  DeleteGlobal(gTPhyWorld);
  DeleteGlobal(gTInput);
  DeleteGlobal(gTSoundManager);
  DeleteGlobal(gTSFXManager);
  DeleteGlobal(gTText);
  DeleteGlobal(gTInterfaceGame);
  DeleteGlobal(gTRenderEngine);
  DebugPrintf("Fin d'exectution du jeu normal");
}
