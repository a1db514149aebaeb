#include "race/TGameMode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ai/AiServices.h"
#include "ai/PathRecording.h"
#include "ai/PodProgress.h"
#include "core/DebugLog.h"
#include "core/DeleteGlobal.h"
#include "core/GameState.h"
#include "render/FrameHelpers.h"
#include "core/TIniFile.h"
#include "render/TRenderEngine.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "netgame/NetPlayers.h"
#include "netgame/NetRaceState.h"
#include "netgame/NetWait.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "gfx/Frame.h"
#include "race/TPodModule.h"
#include "race/PodScriptCalls.h"
#include "race/TNetRaceLink.h"
#include "race/TRaceLink.h"
#include "script/EntityNames.h"
#include "script/ScriptFncPodCreation.h"
#include "script/ScriptFncSFX.h"
#include "script/ScriptFncSound.h"
#include "script/TScriptManager.h"
#include "script/TScriptObject.h"
#include "sfx/TCamera.h"
#include "sound/TSoundManager.h"

TGameMode* gTGameMode = nullptr;
char gPlayer1Name[32] = "Player1";

const char* ModeScriptClass(int8_t code) {
  static const char* const kClasses[] = {"Arcade", "Catastrophe", "Carriere", "Practice", "Garage"};
  if (code < 2) return nullptr;
  return code <= 6 ? kClasses[code - 2] : "Network";
}

namespace {
uint32_t gNextGameModeSerial = 0;
}  // namespace

TGameMode::TGameMode(int8_t code) : modeCode(code), serial(++gNextGameModeSerial) {
  InitTimer();
  countdownClock.Start();
  CreateModeScript();
}

TGameMode::~TGameMode() {
  if (TScriptObject* script = LiveModeScript()) script->End();
  std::free(trackName);
}

TScriptObject* TGameMode::LiveModeScript() const {
  return gTScriptManager && gTScriptManager->Owns(modeScript) ? modeScript : nullptr;
}

void TGameMode::CreateModeScript() {
  const char* scriptClass = ModeScriptClass(modeCode);
  if (scriptClass && gTScriptManager) modeScript = gTScriptManager->CreateScriptObject(scriptClass, nullptr);
}

void TGameMode::CallScriptInit() {
  if (TScriptObject* script = LiveModeScript()) script->Init();
}

void TGameMode::SetTrackName(const char* name) {
  std::free(trackName);
  trackName = name ? strdup(name) : nullptr;
}

namespace {

bool CountdownWanted() {
  TIniFile ini;
  return ini.Load("Game.ini") && ini.GetNumber("CompteARebourd") != 0;
}

// The race camera is moved to where the track's models are placed.
void PlaceRaceCamera() {
  if (gTRenderEngine && gTRenderEngine->raceCamera)
    FrameSetPosition(gTRenderEngine->raceCamera->GetFrame(), gTRenderEngine->trackOrigin);
}

// The mode's letter in its placement file's name: Arcade, Catastrophe, Career, Practice, Garage;
// in a network game the network mode's letter and the game type's.
std::string PlacementSuffix(int8_t code) {
  static const char* const kSuffixes[] = {"A", "L", "C", "P", "G"};
  if (!TNetworkManager::isInitialized()) return code >= 2 && code <= 6 ? kSuffixes[code - 2] : "";
  static const char* const kModes[] = {"A", "C"};
  std::string suffix;
  if (gNetGameMode >= 1 && gNetGameMode <= 2) suffix += kModes[gNetGameMode - 1];
  return suffix + NetGameTypeLetter();
}

void LoadPlacementFile(const char* track, int8_t code) {
  // A new race: the local player has not finished it.
  if (TNetworkManager::isInitialized()) gNetRaceCompleted = 0;
  char name[512];
  std::snprintf(name, sizeof name, "%s\\%smgr%s", track, track, PlacementSuffix(code).c_str());
  if (!gTEntityManager->LoadObj(name)) DebugPrintf("Pb dans LoadObj(%s)", name);
}

// In a network game one pod per player: the local player's, driven here, and the others',
// driven by their stations; the menus' competitors are not raced.
void CreateNetworkPods() {
  if (!TNetworkManager::isInitialized() || !gTInterfaceMenu) return;
  gNetMissileKeys.clear();
  gNetMissileKey = 0;
  const uint32_t players = NetPlayersInGame();
  for (int32_t i = 1; i <= kNetMaxPlayers; ++i) {
    if (!(players >> (i - 1) & 1)) continue;
    char name[16];
    NetPodName(i, name);
    if (i == gNetLocalPlayer) {
      CreatePodPlayer(name, "vul.dff", "vul", 9 - i, "Module01", "Module02", "Module03");
      std::snprintf(gPlayer1Name, sizeof gPlayer1Name, "%s", name);
      gTEntityManager->player1 = gTEntityManager->GetPod(name);
    } else {
      CreatePodNetwork(i, name);
      if (TEntity* pod = gTEntityManager->GetPod(name)) {
        if (pod->phyObject) pod->phyObject->StartNetworkControl(0);
        pod->remote = 1;
      }
    }
    DebugPrintf("player %s created", name);
  }
  gTInterfaceMenu->ClearPlayerSetups();
}

// The competitors the menus recorded become the race's pods, in the list's order.
void CreateCompetitors() {
  if (!gTInterfaceMenu) return;
  for (auto* n = gTInterfaceMenu->players.head; n; n = n->next) {
    const TPlayerSetup& p = *n->value;
    const bool local = p.flags & (kEntityPlayer1 | kEntityPlayerLocal2);
    if (!local || (p.flags & kEntityComputer)) {
      CreatePodIa(p.name, p.model, p.script, p.gridPosition, p.module1, p.module2, p.module3, p.behaviour1,
                  p.behaviour2, p.aiDriving);
    } else {
      CreatePodPlayer(p.name, p.model, p.script, p.gridPosition, p.module1, p.module2, p.module3);
      continue;
    }
    if (!local) continue;
    // A local player's pod that the computer drives: still the player's pod, followed by the
    // in-game display.
    TEntity* pod = gTEntityManager->GetPod(p.name);
    if (!pod) continue;
    pod->flags |= kEntityPlayer1;
    gTEntityManager->player1 = gTEntityManager->GetPod(gPlayer1Name);
    gTEntityManager->playerLocal2 = gTEntityManager->GetPod("PlayerLocal2");
    if (gTInterfaceGame) gTInterfaceGame->pod = pod;
    AttacheModule1(p.name, p.module1);
    AttacheModule2(p.name, p.module2);
    AttacheModule3(p.name, p.module3);
    AttacheComportement(p.name, p.behaviour1, p.behaviour2);
    SetIaDeplacement(p.name, p.aiDriving);
    PlacePodGrille(p.name, p.gridPosition);
  }
}

// The pod's modules run their Init scripts, with the pod as CURRENT; CURRENT stays on the pod.
void InitPodModules(TEntityPod* pod) {
  gTEntityManager->current = pod;
  for (TPodModule* module : pod->modules) {
    gCurrentModule = module;
    if (module) module->CallScriptInit();
  }
}

// The scripts may delete pods (making one again, say).
void InitModuleScripts() {
  ForEachLive(gTEntityManager->pods, [](TEntity& pod) { InitPodModules(static_cast<TEntityPod*>(&pod)); });
}

// The pod's two respawn effects, with the pod as CURRENT: the first shows while it is crashed,
// the second after the respawn, until it ends. The first effect's script may make pods and so
// move CURRENT, or delete the pod (making it again, say): the new pod has its own turn.
void LoadSpawnEffects(TEntity* pod) {
  gTEntityManager->current = pod;
  loadSFX("CURRENT", (pod->name + "spawn").c_str(), "sfx_spawn");
  if (pod->deleted) return;
  gTEntityManager->current = pod;
  loadSFX("CURRENT", (pod->name + "spawn2").c_str(), "sfx_spawn2");
}

// The effects' scripts may delete pods.
void LoadSpawnEffects() {
  ForEachLive(gTEntityManager->pods, [](TEntity& pod) { LoadSpawnEffects(&pod); });
  gTEntityManager->current = nullptr;
}

// Every entity with a frame starts the race knowing its nearest path node.
void FindNearestPathNodes() {
  for (auto* n = gTEntityManager->entities.head; n; n = n->next) {
    TEntity* entity = n->value;
    gfx::Frame* frame = GetEntityFrame(entity, nullptr);
    if (frame) FindEntityPathNode(entity, frame->GetLTM().pos);
  }
}

// Two pods on one grid place are reported (both ways round); then the pods are numbered by their
// progress, without rank messages.
void CheckGridAndRank() {
  TRankingList ranking;
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) {
    auto* pod = static_cast<TEntityPod*>(n->value);
    for (auto* m = gTEntityManager->pods.head; m; m = m->next) {
      auto* other = static_cast<TEntityPod*>(m->value);
      if (other == pod || other->rank != pod->rank) continue;
      char text[256];
      std::snprintf(text, sizeof text, "erreur Position Grille %s pos %d déja occupé par %s", other->name.c_str(),
                    pod->rank, pod->name.c_str());
      DebugErrorWithName("Erreur Position Grille ", text);
    }
    gTEntityManager->AddPodToRanking(pod, ranking);
  }
  gTEntityManager->ComputeRanks(ranking, 0);
}

void StartEngineSounds() {
  for (auto* n = gTEntityManager->pods.head; n; n = n->next) StartEngineSound(n->value);
}

}  // namespace

void ReleasePod(TEntityPod* pod) {
  if (gTrack && gTrack->HasPathNetwork()) UpdatePodIa(pod);
  pod->pathOffset = pod->pathSide == 1 ? -pod->pathDistance : pod->pathDistance;
  pod->pathSecond = 0;
  pod->StartChronos();
}

namespace {

void ReleasePods() {
  if (!gTEntityManager) return;
  // The path's lap and checkpoint messages run the pods' scripts.
  ForEachLive(gTEntityManager->pods, [](TEntity& pod) { ReleasePod(static_cast<TEntityPod*>(&pod)); });
  // A network race that went on the host before it went here (a track loaded late) is timed from
  // the host's "go", as the others time theirs: the results rank race times of one race.
  if (const int32_t late = TNetworkManager::isInitialized() ? NetSinceHostWent() : 0) {
    DebugPrintf("the race went %d ms ago on the host", late);
    ForEachLive(gTEntityManager->pods, [late](TEntity& pod) { static_cast<TEntityPod&>(pod).BackdateRaceClocks(late); });
  }
}

// Every station has loaded its race: from now on their readiness is asked again at "go".
void WaitForStations() {
  // The stations may wait many seconds for one still loading: their loading screen stays shown.
  NetWaitShowing(ShowLoadingScreenAgain);
  TNetworkManager::readyToPlay(1);
  NetWaitShowing(nullptr);
  std::lock_guard lock(gNetTablesLock);
  for (int32_t i = 1; i <= kNetMaxPlayers; ++i)
    if (NetPlayerInGame(i)) gNetPlayers[i - 1].status = 1;
}

void LoadPathNetwork(const char* track) {
  char name[512];
  std::snprintf(name, sizeof name, "%s\\%sche", track, track);
  if (!LoadPath(name)) DebugPrintf("Pb dans LoadPath(%s)", name);
  StartPathRecording();
  LoadDeplacementIni();
}

// A race whose track cannot load is never torn down: what its start made goes now, and the game
// goes back to the menus it came from (the first set when it started straight into the race)
// instead of trying again every frame behind the loading screen. A station of a network game quits
// that race as a player who quits does: the others hear it stop and end it, and its attributes take
// it back to the room, where the host no longer counts it as racing.
void BackToMenus() {
  if (TNetworkManager::isInitialized()) {
    TNetworkManager::stopRace();
    EndNetworkRace();
  }
  DeleteGlobal(gTEntityManager);
  DeleteGlobal(gTInterfaceGame);  // with the in-game set it loaded into the menus
  gGameState = 1;
  if (gTInterfaceMenu) {
    const char* set = gTInterfaceMenu->currentInterface;
    gTInterfaceMenu->SetInterface(set[0] ? set : "menu_intro");
  }
}

}  // namespace

// Before the race start has loaded the race's sounds there is no engine sound to play: the start
// gives it to the pods made until then.
void StartEngineSound(TEntity* pod) {
  if (gTSoundManager && gTSoundManager->FindSound("PodEngine"))
    gTSoundManager->Play3DSound("PodEngine", pod->name.c_str(), pod, nullptr, 1, -1);
}

void JoinRace(TEntityPod* pod) {
  if (!gTGameMode || !gTEntityManager || pod->deleted) return;
  const uint8_t walked = gTGameMode->startStep;
  TRaceCurrentScope scope(pod);
  // A script of the pod's may delete it (making it again, say): the new pod has its own turn.
  if (walked >= kStartModules) InitPodModules(pod);
  if (pod->deleted) return;
  gTEntityManager->current = pod;
  if (walked >= kStartScripts) pod->CallScriptInit();
  if (pod->deleted) return;
  if (walked >= kStartEffects) LoadSpawnEffects(pod);
  if (gTGameMode && gTGameMode->countdownStep >= 4) ReleasePod(pod);
}

int TGameMode::StartTrack() {
  const char* track = trackName ? trackName : "";
  if (gTSoundManager) gTSoundManager->ClearAll();
  if (gTInterfaceMenu && gTInterfaceMenu->restorePending) {
    gTInterfaceMenu->restorePending = 0;
    gGameTop.StopAndRestart(gTInterfaceMenu->restoreWidth, gTInterfaceMenu->restoreHeight,
                            gTInterfaceMenu->restoreDepth, 0);
  }
  DrawLoadingScreen(0);
  if (gTInterfaceMenu) gTInterfaceMenu->raceStatCount[0] = gTInterfaceMenu->raceStatCount[1] = 0;
  countdownActive = CountdownWanted();
  countdownStep = 0;
  startStep = kStartNone;
  DrawLoadingScreen(20);

  if (!gTInterfaceGame) {
    gTInterfaceGame = new TInterfaceGame;
    gTInterfaceGame->LoadBPTextures();
  }
  if (!gTPhyWorld) gTPhyWorld = new TPhyWorld;
  gTEntityManager = new TEntityManager;
  InstallRaceLink();
  InstallNetRaceLink();
  auto* loaded = new TTrack(track);
  if (!loaded->IsLoaded()) {
    DebugPrintf("Pb dans TTrack(%s)", track);
    delete loaded;
    BackToMenus();
    return 0;
  }
  gTrack = loaded;
  if (!gTInterfaceGame->CreateRatMarker()) return 0;
  DrawLoadingScreen(30);

  LoadPlacementFile(track, modeCode);
  LoadPathNetwork(track);
  PlaceRaceCamera();
  if (gTInterfaceMenu) gTInterfaceMenu->interfaceState = 3;
  DrawLoadingScreen(40);
  CreateNetworkPods();
  CreateCompetitors();

  DrawLoadingScreen(60);
  gTrack->CallScriptInit();
  if (gTSoundManager) {
    gTSoundManager->SetCameraAsListener();
    if (!gTSoundManager->LoadInternalSounds())
      DebugPrintf("ERROR in TGameMode::StartTrack(): Cannot load the internal sounds !");
  }
  DrawLoadingScreen(70);
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  if (camera) camera->CreateCameraEffects();
  startStep = kStartModules;
  InitModuleScripts();
  DrawLoadingScreen(80);
  gTrack->CreateMissilePools();
  startStep = kStartScripts;
  gTEntityManager->InitScripts();
  startStep = kStartEffects;
  LoadSpawnEffects();
  DrawLoadingScreen(90);
  FindNearestPathNodes();
  if (camera) camera->SetTarget(gTEntityManager->player1);
  gTrack->FindCheckpoints();
  gTrack->FindZones();
  gTrack->ResetPodStats();

  // The loading time is no frame.
  gFrameStopwatch.Start();
  CheckGridAndRank();
  gTPhyWorld->AdvanceTime(0.01f);
  gTPhyWorld->Simulate();
  gTEntityManager->Update(0.01f);
  StartEngineSounds();
  if (TNetworkManager::isInitialized()) gSkipNextFlip = 1;
  if (camera) camera->Update();
  if (gTRenderEngine) gGameTop.RenderRace();
  if (TNetworkManager::isInitialized()) WaitForStations();

  countdownClock.Start();
  DebugPrintf("%s", "");
  DebugPrintf(" ________________________________________________________________");
  DebugPrintf("|    THE  RACE BEGINS                                            |");
  DebugPrintf("|________________________________________________________________|");
  DebugPrintf("%s", "");
  DrawLoadingScreen(100);
  return 1;
}

namespace {
// The countdown's rows, highest first: past `after` ms the step becomes `step` once.
struct TCountdownRow {
  int32_t after;
  uint8_t step;
  int32_t text;
  float fadeOut;
  const char* voice;
};
constexpr TCountdownRow kCountdown[] = {
    {3500, 4, 403, 1000, "go"},
    {2500, 3, 400, 0, "one"},
    {1500, 2, 401, 0, "two"},
    {500, 1, 402, 0, "three"},
};
}  // namespace

void TGameMode::Update() {
  if (countdownActive && gTrack && gTInterfaceGame) {
    const int32_t t = countdownClock.Elapsed();
    for (const TCountdownRow& row : kCountdown) {
      if (t <= row.after || countdownStep >= row.step) continue;
      countdownStep = row.step;
      gTInterfaceGame->SetFadeText(row.text, 40, gTInterfaceGame->countdownFont, 400, 600, row.fadeOut, -1, 330, 0);
      if (gTSoundManager && !gTSoundManager->voicesOff) JoueSon2DNoInst(row.voice, 0, -1);
      if (row.step == 4) {
        // "go": the pods leave the grid.
        countdownActive = 0;
        // A network race goes on the host's "go": the pods leave, and their clocks start, after it.
        TNetworkManager::readyToPlay(0);
        ReleasePods();
        const uint32_t self = serial;
        gTrack->NotifyRaceEvent(2, TRaceEventRecord{nullptr, 0});
        // A track script may answer by starting another game mode, which deletes this one.
        if (!gTGameMode || gTGameMode->serial != self) return;
      }
      break;
    }
  }
  if (TScriptObject* script = LiveModeScript()) script->Update();
}
