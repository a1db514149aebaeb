// Script functions of the flag games: whether the flag lies on the ground and who holds it. Off
// the network's FLAG and FOX games nobody ever holds it and it lies nowhere.
#include <cstdint>

#include "frontend/TInterfaceGame.h"
#include "netgame/TNetworkManager.h"
#include "race/TEntity.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int32_t kNetGameFlag = 3, kNetGameFox = 4;

bool FlagGame() {
  return TNetworkManager::isInitialized() && (gNetGameType == kNetGameFlag || gNetGameType == kNetGameFox);
}

int8_t IsFlagOnGround() { return FlagGame() && gNetFlagHolder <= 0 ? 1 : 0; }

// The display keeps the holder's entity, looked up again whenever the network names another.
const char* GetPodWithFlag() {
  if (!FlagGame() || gNetFlagHolder <= 0 || !gTInterfaceGame) return nullptr;
  const TEntity* holder = gTInterfaceGame->flagHolder;
  return holder && holder->kind == kEntityPod ? holder->name.c_str() : nullptr;
}

}  // namespace

void AttachScriptFncFlagGames() {
  SV_ATTACH_SCRIPT_BODY(IsFlagOnGround);
  SV_ATTACH_SCRIPT_BODY(GetPodWithFlag);
}
