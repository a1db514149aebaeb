/*
 * Builds the program's global subsystems at start and tears them down at exit, all through shared
 * global pointers. CreateRenderEngine and InitGame fill the pointers; ExitGame deletes through
 * DeleteGlobal, which leaves each one null.
 */
#include "app/GameMain.h"

#include <filesystem>

#include "app/AppState.h"
#include "app/BfzFileFunctions.h"
#include "app/DebugLog.h"
#include "app/FileInterface.h"
#include "app/TRenderEngine.h"
#include "frontend/TInterfaceMenu.h"
#include "gfx/FileFunctions.h"
#include "input/TInputPC.h"
#include "os/Window.h"
#include "os/Path.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"

namespace {
template <typename T>
void DeleteGlobal(T*& global) {
  delete global;
  global = nullptr;
}
}  // namespace

int CreateRenderEngine() {
  gTRenderEngine = new TRenderEngine;
  return gTRenderEngine != nullptr;
}

int InitGame() {
  // Mounting comes first, so a failure returns 0 before any of the objects below exist.
  if (!MountArchives()) return 0;
  gFileInterface = gfx::GetFileFunctions();
  gTScriptManager = new TScriptManager;
  gTPhyWorld = new TPhyWorld;
  std::error_code ignored;
  // The error code overload keeps a failed creation from throwing.
  std::filesystem::create_directory(os::ResolvePath("Save"), ignored);
  if (!gTInput) gTInput = new TInputPC(nullptr, gHWnd ? gHWnd->NativeHandle() : nullptr);
  return 1;
}

void ExitGame() {
  if (gTrack) {
    DeleteGlobal(gTEntityManager);
    DeleteGlobal(gTrack);
    // The reset to null makes the second deletion of the physics world below a no-op.
    DeleteGlobal(gTPhyWorld);
  }
  DeleteGlobal(gTInterfaceMenu);
  DeleteGlobal(gTScriptManager);
  DeleteGlobal(gTPhyWorld);
  DeleteGlobal(gTInput);
  DeleteGlobal(gTRenderEngine);
  DebugPrintf("Fin d'exectution du jeu normal");
}
