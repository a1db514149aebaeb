// The countdown over a respawning pod in flag games: the seconds left, spoken from three on,
// then "go".
#include <algorithm>
#include <cstdio>

#include "core/GameState.h"
#include "frontend/TInterfaceGame.h"
#include "netgame/NetRaceState.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "script/ScriptFncSound.h"
#include "sound/TSoundManager.h"

namespace {

void Say(const char* voice) {
  if (gTSoundManager && !gTSoundManager->voicesOff) JoueSon2DNoInst(voice, 0, -1);
}

}  // namespace

int TInterfaceGame::StartRespawnChrono(TEntity* respawning) {
  if (!respawning) return 0;
  respawnPod = respawning;
  respawnClock.Start();
  respawnLast = 4;
  return 1;
}

// The countdown's end gives back the race's state that the network race start kept; outside
// network play none was kept, and the game state stays as it is.
int32_t TInterfaceGame::StepRespawn() {
  const auto* waiting = respawnPod && respawnPod->kind == kEntityPod ? static_cast<TEntityPod*>(respawnPod) : nullptr;
  if (!waiting || waiting->finished || !respawnEnabled) return -1;
  const int32_t seconds = gTrack ? gTrack->respawnTime : 0;
  const int32_t n = std::max(seconds - respawnClock.Elapsed() / 1000, 0);
  if (n != respawnLast) {
    static constexpr const char* kVoices[] = {"go", "one", "two", "three"};
    if (n <= 3) Say(kVoices[n]);
    respawnLast = n;
  }
  if (n > 0) return n;
  SetFadeText(403, 40, colours[kColourRespawn], 400, 600, 1000, -1, 330, 0);
  EndRespawn();
  return 0;
}

void TInterfaceGame::EndRespawn() {
  respawnPod = nullptr;
  if (gNetRaceState >= 2 && gNetRaceState <= 14) gGameState = gNetRaceState;
}

void TInterfaceGame::DisplayRespawn() {
  const int32_t n = StepRespawn();
  if (n <= 0 || !CanDraw("DisplayRespawn")) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d", n);
  gfx::V2d anchor{(clipBox[2] - TextWidth(number, 40)) / 2, AtY(330)};
  Show(number, 40, colours[kColourRespawn], &anchor);
}
