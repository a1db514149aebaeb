#include "race/TNetRaceLink.h"

#include <cstdio>

#include "core/DebugLog.h"
#include "core/FrameTime.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "input/TInputPC.h"
#include "netgame/NetMembership.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceHooks.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyWorld.h"
#include "race/PodScriptCalls.h"
#include "race/TEntityManager.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "script/EntityNames.h"
#include "script/ScriptFncMissiles.h"
#include "script/ScriptFncPodState.h"
#include "script/ScriptGlobalVariables.h"

uint64_t gNetMissileKey = 0;
std::map<uint64_t, uint64_t> gNetMissileKeys;

uint64_t NetMissileKey(uint64_t missileKey, int32_t shooter) {
  const char suffix[3] = {'P', static_cast<char>(shooter + 48), 0};
  return NameHash64(missileKey, suffix);
}

void RegisterNetMissile(uint64_t localKey) {
  if (!gNetMissileKey) return;
  gNetMissileKeys[gNetMissileKey] = localKey;
  gNetMissileKey = 0;
}

namespace {

uint64_t Join(int32_t low, int32_t high) {
  return static_cast<uint64_t>(static_cast<uint32_t>(low)) | static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
}

// The pod of a player on this station: its own "Player%d", the others' "POD_NET%d".
TEntityPod* PlayerPod(int32_t player) {
  if (!gTEntityManager || !ValidNetPlayer(player)) return nullptr;
  char name[16];
  NetPodName(player, name);
  TEntity* entity = gTEntityManager->GetPod(name);
  return entity && entity->kind == kEntityPod ? static_cast<TEntityPod*>(entity) : nullptr;
}

TEntityPod* RemotePod(int32_t player) { return player == gNetLocalPlayer ? nullptr : PlayerPod(player); }

TEntityMissile* Missile(uint64_t key) {
  TEntity* entity = gTEntityManager ? gTEntityManager->GetMissileByKey(HashLow(key), HashHigh(key)) : nullptr;
  return entity && entity->kind == kEntityMissile ? static_cast<TEntityMissile*>(entity) : nullptr;
}

bool Exploding(TEntityMissile* missile) {
  TPhyMissile* body = missile->GetPhyMissile();
  return !body || body->state == kMissileEnding;
}

// The next missile the pod's script starts takes the network key of the shooter's missile.
void ExpectMissile(uint64_t key, int32_t shooter, bool bonus) {
  if (!key) return;
  if (const TEntityMissile* missile = Missile(key))
    DebugPrintf(bonus ? "Bonus Missile %s starté chez le client" : "Missile %s starté chez le client",
                missile->name.c_str());
  else
    DebugPrintf(bonus ? "Bonus Missile id:%d n'existe pas chez le client" : "Missile id:%d n'existe pas chez le client",
                static_cast<int32_t>(HashLow(key)));
  gNetMissileKey = NetMissileKey(key, shooter);
}

void MissileEnded(const TGameEvent& e) {
  const auto found = gNetMissileKeys.find(NetMissileKey(Join(e.values[0], e.values[1]), e.player));
  if (found == gNetMissileKeys.end()) return;
  TEntityMissile* missile = Missile(found->second);
  if (!missile) return;
  const uint64_t code = Join(e.values[2], e.values[3]);
  if (code != 0) {
    const int32_t target = static_cast<int32_t>(code & 15);
    const auto damage = static_cast<int32_t>(code >> 4);
    TEntityPod* pod = PlayerPod(target);
    if (pod) {
      std::lock_guard lock(gNetTablesLock);
      const bool sameTeam = gNetPlayers[target - 1].team == gNetPlayers[e.player - 1].team;
      if (gNetHasCurrentGame && gNetCurrentGame.friendlyFire && sameTeam) pod = nullptr;
    }
    if (pod) {
      DebugPrintf("FF activated but players are ennemies");
      missile->lastEntityHit = pod;
      if (TEntityPod* shooter = RemotePod(e.player)) {
        TPodModule* module = shooter->activeModule >= 0 && shooter->activeModule < kModuleSlotCount
                                 ? shooter->modules[shooter->activeModule]
                                 : nullptr;
        if (module) module->shotValue = damage;
      }
      TEntity* saved = pod->lastEntityHit;
      pod->lastEntityHit = missile->GetPhyMissile() ? missile->GetPhyMissile()->owner : nullptr;
      pod->notify(kMsgLastAttacker, 0, 0);
      pod->lastEntityHit = saved;
      pod->notify(kMsgShot, damage, 0);
      DebugPrintf("missile %s hit entity %s", missile->name.c_str(), pod->name.c_str());
    }
  } else {
    DebugPrintf("missile %s explosed in space", missile->name.c_str());
  }
  TPhyMissile* body = missile->GetPhyMissile();
  if (!body) return;
  body->IsFinished();
  if (body->state != kMissileEnding) body->ChangeState(kMissileEnding);
}

void BonusTaken(const TGameEvent& e) {
  if (!gNetHasCurrentGame || !gNetCurrentGame.bonus || !gTEntityManager) return;
  TEntity* bonus = gTEntityManager->GetBonusByKey(static_cast<uint32_t>(e.values[2]), static_cast<uint32_t>(e.values[3]));
  TEntityPod* taker = PlayerPod(e.player);
  if (!bonus || !taker) return;
  DebugPrintf("Player %d took bonus %s", e.player, bonus->name.c_str());
  gSelectedEntities.Clear();
  AddSelectedEntity(taker);
  if (IsLiveScript(bonus->scriptObject)) {
    TRaceCurrentScope scope(bonus);
    bonus->scriptObject->Take();
  }
}

}  // namespace

void ApplyNetEvent(const TGameEvent& e) {
  if (!ValidNetPlayer(e.player)) return;
  const int32_t c = e.values[2];
  switch (e.kind) {
    case kGameEventDead: {
      DebugPrintf("NetPlayer %d is dead.", e.player);
      {
        std::lock_guard lock(gNetTablesLock);
        gNetPlayers[e.player - 1].out = 1;
      }
      char name[16];
      std::snprintf(name, sizeof name, "POD_NET%d", e.player);
      if (gTrack) gTrack->NotifyRaceEvent(1, TRaceEventRecord{name, 0});
      // Its copy dies here too: unseen, in nobody's way and moved by no state until its respawn
      // ("+") revives it; a player who quit the race never respawns, and leaves it for good.
      if (TEntityPod* pod = RemotePod(e.player)) KillEntityRespawn(pod->name.c_str(), 1);
      return;
    }
    case kGameEventModuleChange:
      DebugPrintf("Player %d : change_module.", e.player);
      if (c < 0 || c >= kModuleSlotCount) return;
      if (TEntityPod* pod = RemotePod(e.player)) pod->ChangeModule(c);
      return;
    case kGameEventModuleStart:
      DebugPrintf("POD_NET%d : active_module.", e.player);
      if (TEntityPod* pod = RemotePod(e.player); pod && pod->moduleState == kModuleReady) pod->TriggerModule();
      return;
    case kGameEventBonusTaken:
      BonusTaken(e);
      return;
    case kGameEventBonusUsed: {
      if (!gNetHasCurrentGame || !gNetCurrentGame.bonus) return;
      TEntityPod* pod = RemotePod(e.player);
      if (!pod) return;
      ExpectMissile(Join(c, e.values[3]), e.player, true);
      pod->UseBonus();
      gNetMissileKey = 0;  // a use that started no missile leaves no key for the next
      return;
    }
    case kGameEventModuleFired: {
      DebugPrintf("POD_NET%d : active_module part2.", e.player);
      TEntityPod* pod = RemotePod(e.player);
      if (!pod) return;
      pod->moduleState = kModuleDelayed;
      ExpectMissile(Join(c, e.values[3]), e.player, false);
      pod->Update();
      gNetMissileKey = 0;
      return;
    }
    case kGameEventGetFlag: {
      // The flag taken by script names the taker first; the collision listener's exchange names
      // it in the second word.
      const int32_t holder = e.values[0] ? e.values[0] : e.values[1];
      DebugPrintf("Station %d : GETFLAG packet received with value %d", e.player, holder);
      if (!ValidNetPlayer(holder)) return;
      if (holder == gNetLocalPlayer) {
        gNetHasFlag = 1;
        if (gNetFlagStopwatch.stopped) gNetFlagStopwatch.Resume();
        gNetFlagProtection = 1.0f;
        DebugPrintf("I've got the flag");
      } else {
        DebugPrintf("Player %d got the flag", holder);
      }
      gNetFlagHolder = holder;
      return;
    }
    case kGameEventDamageLevel:
      DebugPrintf("Player %d has damages level %d.", e.player, c);
      if (TEntityPod* pod = RemotePod(e.player)) pod->receivedDamageState = c;
      return;
    case kGameEventMissileEnded:
      MissileEnded(e);
      return;
    case kGameEventMineLaid: {
      TEntityPod* pod = RemotePod(e.player);
      if (!pod || e.values[0] < 0) return;
      // The copy of the mine takes the network key of the other station's mine.
      gNetMissileKey = NetMissileKey(Join(c, e.values[3]), e.player);
      LaunchMine(pod, static_cast<float>(e.values[0]) * 0.001f);
      gNetMissileKey = 0;
      return;
    }
    default:
      DebugPrintf("Unknwon event received from player %d.", e.player);
      return;
  }
}

namespace {

bool RaceLoaded() { return gTEntityManager != nullptr; }

// Every station still in the race has stopped racing: the track's race event 4.
void RaceStopped() {
  if (gTrack) gTrack->NotifyRaceEvent(4, TRaceEventRecord{nullptr, 0});
}

bool LocalPodState(float state[10]) {
  TEntity* pod = gTEntityManager ? gTEntityManager->GetPod(gNetLocalPodName) : nullptr;
  return pod && pod->phyObject && pod->phyObject->GetNetworkState(state);
}

void ForEachMissileState(void (*send)(uint64_t, const float*)) {
  for (auto* n = gLaunchedMissiles.head; n; n = n->next) {
    const uint64_t key = static_cast<uint64_t>(n->key.low) | static_cast<uint64_t>(n->key.high) << 32;
    TEntityMissile* missile = Missile(key);
    if (!missile || Exploding(missile)) continue;
    float state[10];
    if (missile->GetPhyMissile()->GetNetworkState(state)) send(key, state);
  }
}

void ApplyMotion(uint8_t player, uint64_t missileKey, const float state[10], float /*delay*/, float age) {
  TEntity* entity = nullptr;
  if (missileKey) {
    const auto found = gNetMissileKeys.find(NetMissileKey(missileKey, player));
    TEntityMissile* missile = found != gNetMissileKeys.end() ? Missile(found->second) : nullptr;
    if (!missile || Exploding(missile)) return;
    entity = missile;
  } else {
    entity = RemotePod(player);
  }
  if (!entity || entity->dead || !entity->phyObject) return;
  // The controller carries the state on with its velocity from the physics time at which the
  // sender had it: this frame's step reaches the game's clock of now, and the state is age older.
  // Taken as of the last step instead, a copy ran behind its owner by as long as its states had
  // waited for the frame, the more so the longer the frames.
  float timed[11];
  for (int i = 0; i < 10; ++i) timed[i] = state[i];
  timed[10] = gTPhyWorld ? gTPhyWorld->GetTime() + gFrameTime - age : 0;
  entity->phyObject->ApplyNetworkState(timed);
}

// A player whose station is gone: its pod, which nothing moves any more, would stand in the road
// where it was last heard of. It leaves the race: unseen, no longer in anybody's way, out of the
// ranking and of the count of pods that the display shows beside the rank.
void PlayerLost(uint8_t player) {
  TEntityPod* pod = RemotePod(player);
  if (!pod || pod->leftRace) return;
  DebugPrintf("NetPlayer %d left the race.", player);
  pod->SetVisible(0);
  if (pod->phyObject) pod->phyObject->EnableCollisions(0);
  pod->leftRace = 1;
  if (gTrack && gTrack->podCount > 0) --gTrack->podCount;
}

// The host left during the race: the race ends here, and the player goes back to the lobby's
// menu, told why. The network goes first: ending the game kills the local pod, which would
// leave the race over but never ended, and with the host gone no results can be shared.
void ServerDropped() {
  SetGlobalVariable("NetGameEnd", gNetMembership.EndCode());
  TNetworkManager::terminateGame();
  TNetworkManager::terminate();
  if (gTrack) gTrack->EndRace();
  SetGlobalVariable("ServerDropped", 1);
  if (gTInterfaceMenu) gTInterfaceMenu->SetInterface("Menu_Multi");
}

// This station's race start ran out before the deal gave it its number: the others race without
// it, so it does not race. Its race ends as lost and the player is back in the game's room, where
// the host's next race start reaches it.
void RaceNotStarted() {
  if (gTrack) gTrack->EndRace();
  if (gTInterfaceMenu) gTInterfaceMenu->SetInterface("Menu_MultiRoom");
}

int32_t ModeState() { return gTGameMode ? gTGameMode->state : 0; }

// A name or chat line being typed as the race starts is ended, without telling the menu's scripts.
void StopTextGrab() {
  if (gTInput && gTInput->textGrab) gTInput->StopTextGrab(kTextGrabCancelled, 0);
}

// The race's chat lines go with it.
void ResetChat() {
  if (gTInput) gTInput->ResetChat();
}

}  // namespace

void InstallNetRaceLink() {
  gNetRaceHooks.raceLoaded = RaceLoaded;
  gNetRaceHooks.applyEvent = ApplyNetEvent;
  gNetRaceHooks.localPodState = LocalPodState;
  gNetRaceHooks.forEachMissileState = ForEachMissileState;
  gNetRaceHooks.applyMotion = ApplyMotion;
  gNetRaceHooks.playerLost = PlayerLost;
  gNetRaceHooks.raceStopped = RaceStopped;
  gNetRaceHooks.serverDropped = ServerDropped;
  gNetRaceHooks.raceNotStarted = RaceNotStarted;
  gNetRaceHooks.modeState = ModeState;
  gNetRaceHooks.stopTextGrab = StopTextGrab;
  gNetRaceHooks.resetChat = ResetChat;
}

void EndNetworkRace() {
  TNetworkManager::endGame();
  TEntity* player = gTEntityManager ? gTEntityManager->player1 : nullptr;
  const auto* pod = player && player->kind == kEntityPod ? static_cast<const TEntityPod*>(player) : nullptr;
  TNetworkManager::sendLocalResults(pod ? static_cast<int32_t>(pod->stats.raceTime) : 0);
  DebugPrintf("All results received");
  // The network race raced the stations' pods, not the menus' player: the next race from the
  // menus has it again, under its own name.
  std::snprintf(gPlayer1Name, sizeof gPlayer1Name, "Player1");
  if (gTInterfaceMenu) gTInterfaceMenu->AddDefaultPlayer(kRestoredPlayerAiDriving);
}
