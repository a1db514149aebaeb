// Script functions that create the race's pods and equip them. In a race (the menu interface in
// its race state) they act on the race's entities; in the menus they record the competitors'
// choices, from which the race start later creates the pods through the same functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "ai/TPodAI.h"
#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "core/PlainName.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceMenu.h"
#include "physics/TPhyObject.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TGameMode.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "render/TRenderEngine.h"
#include "script/EntityNames.h"
#include "script/ScriptFncPods.h"
#include "script/ScriptBinding.h"
#include "script/ScriptFncPodCreation.h"
#include "sfx/TCamera.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"

namespace {

bool InRace() { return gTInterfaceMenu && gTInterfaceMenu->interfaceState == 3; }

TPlayerSetup* FindRecord(const char* name) {
  if (!gTInterfaceMenu || !name) return nullptr;
  auto* node = gTInterfaceMenu->players.Find(NameHash64(name));
  return node ? node->value : nullptr;
}

void CopyText(char (&field)[64], const char* text) { std::snprintf(field, sizeof field, "%s", text ? text : ""); }

// A new pod of that name in the race, replacing an entity of the same name; the manager's player
// references are looked up again afterwards.
TEntityPod* CreateRacePod(const char* name, const char* model, const char* params, uint16_t flags) {
  if (!gTEntityManager || !name) return nullptr;
  TEntity* old = gTEntityManager->GetEntity(name);
  // The in-game display, its respawn countdown and the race camera follow the new pod in place
  // of the one it replaces.
  const bool shown = old && gTInterfaceGame && gTInterfaceGame->pod == old;
  const bool respawning = old && gTInterfaceGame && gTInterfaceGame->respawnPod == old;
  TCamera* camera = gTRenderEngine ? gTRenderEngine->raceCamera : nullptr;
  const bool followed = old && camera && camera->target == old;
  // The countdown passes to the new pod: the old one's deletion would end it.
  if (respawning) gTInterfaceGame->respawnPod = nullptr;
  if (old) gTEntityManager->DeleteEntity(name);
  TEntity* entity = gTEntityManager->CreateEntity(kEntityPod, name, model, params, flags);
  if (shown) gTInterfaceGame->pod = entity;
  if (respawning) gTInterfaceGame->respawnPod = entity;
  if (followed && entity) camera->SetTarget(entity);
  gTEntityManager->player1 = gTEntityManager->GetPod(gPlayer1Name);
  gTEntityManager->playerLocal2 = gTEntityManager->GetPod("PlayerLocal2");
  if (!entity || entity->kind != kEntityPod) return nullptr;
  StartEngineSound(entity);
  return static_cast<TEntityPod*>(entity);
}

int8_t AttacheModule(int slot, const char* podName, const char* moduleName) {
  if (!gTInterfaceMenu) return 0;
  if (InRace()) {
    TEntityPod* pod = PodNamed(podName);
    if (!pod) return 0;
    pod->ReplaceModule(slot, new TPodModule(moduleName ? moduleName : "", pod));
    return 1;
  }
  TPlayerSetup* record = FindRecord(podName);
  if (!record) return 0;
  char(&field)[64] = slot == 0 ? record->module1 : slot == 1 ? record->module2 : record->module3;
  CopyText(field, moduleName);
  return 1;
}

// A new brain for the pod from the property file and the two behaviour files. A file that is
// missing, damaged or not named by a plain file name leaves its part of the brain empty, with a
// log line naming it: the pod still drives its path, only without those decisions.
int8_t BuildBrain(TEntityPod* pod, const char* behaviour1, const char* behaviour2) {
  static const char kProperties[] = "IA\\script.txt";
  const std::string action = std::string("IA\\") + behaviour1 + ".txt";
  const std::string module = std::string("IA\\") + behaviour2 + ".txt";
  // A name that is not plain is never read: an empty path reads as a missing file.
  const char* actionPath = IsPlainName(behaviour1) ? action.c_str() : "";
  const char* modulePath = IsPlainName(behaviour2) ? module.c_str() : "";
  auto* brain = new (std::nothrow) TPodAI(0, kProperties, actionPath, modulePath);
  if (!brain) {
    DebugPrintf("Impossible de créer le comportement %s , %s , %s", kProperties, action.c_str(), module.c_str());
    return 0;
  }
  const char* files[3] = {kProperties, action.c_str(), module.c_str()};
  for (int i = 0; i < 3; ++i)
    if (!brain->FilesRead()[i])
      DebugPrintf("ERROR in AttacheComportement(): Cannot read the behaviour file '%s' of the pod '%s' !", files[i],
                  pod->name.c_str());
  delete pod->brain;
  pod->brain = brain;
  return 1;
}

}  // namespace

int8_t AttacheModule1(const char* pod, const char* module) { return AttacheModule(0, pod, module); }
int8_t AttacheModule2(const char* pod, const char* module) { return AttacheModule(1, pod, module); }
int8_t AttacheModule3(const char* pod, const char* module) { return AttacheModule(2, pod, module); }

int8_t PlacePodGrille(const char* podName, int32_t grid) {
  if (!gTInterfaceMenu) return 0;
  if (!InRace()) {
    TPlayerSetup* record = FindRecord(podName);
    if (!record) return 0;
    record->gridPosition = static_cast<uint8_t>(grid);
    return 1;
  }
  TEntityPod* pod = PodNamed(podName);
  if (!pod) return 0;
  pod->rank = static_cast<uint8_t>(grid);
  const gfx::Matrix* start = gTrack ? gTrack->GetStartPosition(grid) : nullptr;
  gfx::Matrix place;
  if (start) {
    place = *start;
  } else {
    char text[160];
    std::snprintf(text, sizeof text, "Impossible de placer %s sur start numéro %d!!! ", podName, grid);
    DebugErrorWithName("Pb dans fichier MGR", text);
    if (!pod->clump || !pod->clump->GetFrame()) return 1;
    place = pod->clump->GetFrame()->GetMatrix();
  }
  if (pod->phyObject) pod->phyObject->SetMatrix(place);
  pod->SyncFrameFromPhysics();
  return 1;
}

int8_t AttacheComportement(const char* podName, const char* behaviour1, const char* behaviour2) {
  if (!gTInterfaceMenu || !behaviour1 || !*behaviour1) return 0;
  if (InRace()) {
    TEntityPod* pod = PodNamed(podName);
    if (!pod) return 0;
    return BuildBrain(pod, behaviour1, behaviour2 ? behaviour2 : "");
  }
  TPlayerSetup* record = FindRecord(podName);
  if (!record) return 0;
  CopyText(record->behaviour1, behaviour1);
  CopyText(record->behaviour2, behaviour2);
  return 1;
}

int8_t SetIaDeplacement(const char* podName, int32_t value) {
  if (InRace()) {
    TEntityPod* pod = PodNamed(podName);
    if (!pod) return 0;
    pod->aiDriving = static_cast<float>(value);
    return 1;
  }
  TPlayerSetup* record = FindRecord(podName);
  if (!record) return 0;
  record->aiDriving = static_cast<int16_t>(value);
  return 1;
}

namespace {

void AttachModules(const char* name, const char* module1, const char* module2, const char* module3) {
  AttacheModule1(name, module1);
  AttacheModule2(name, module2);
  AttacheModule3(name, module3);
}

}  // namespace

namespace {

// A player's pod as its station configured it: the design's texts where they are plain names,
// the given defaults otherwise, and the grid place the host dealt.
struct TNetPodSetup {
  const char* model;
  const char* params;
  const char* modules[3];
  int32_t grid;
};

TNetPodSetup NetPodSetup(int32_t player, TNetPodSetup setup) {
  if (!TNetworkManager::getPodDesign(player)) return setup;
  const char** fields[5] = {&setup.model, &setup.params, &setup.modules[0], &setup.modules[1], &setup.modules[2]};
  for (int i = 0; i < 5; ++i)
    if (gNetPodDesign.fields[i][0] && IsPlainName(gNetPodDesign.fields[i])) *fields[i] = gNetPodDesign.fields[i];
  if (gNetPodDesign.startPos > 0) setup.grid = gNetPodDesign.startPos;
  return setup;
}

}  // namespace

void CreatePodNetwork(int32_t player, const char* name) {
  if (!TNetworkManager::isInitialized() || !name || !InRace()) return;
  if (player < 1 || player > kNetMaxPlayers) return;
  const TNetPodSetup setup =
      NetPodSetup(player, {"vul.dff", "vul", {"Module01", "Module02", "Module03"}, 9 - player});
  TEntityPod* pod = CreateRacePod(name, setup.model, setup.params, kEntityNetwork);
  if (!pod) return;
  AttachModules(name, setup.modules[0], setup.modules[1], setup.modules[2]);
  PlacePodGrille(name, setup.grid);
  JoinRace(pod);
}

void CreatePodPlayer(const char* name, const char* model, const char* params, int32_t grid, const char* module1,
                     const char* module2, const char* module3) {
  if (!gTInterfaceMenu || !name) return;
  if (InRace()) {
    if (TNetworkManager::isInitialized()) {
      const TNetPodSetup setup = NetPodSetup(gNetLocalPlayer, {model, params, {module1, module2, module3}, grid});
      model = setup.model;
      params = setup.params;
      module1 = setup.modules[0];
      module2 = setup.modules[1];
      module3 = setup.modules[2];
      grid = setup.grid;
    }
    const bool second = std::strcmp(name, "PlayerLocal2") == 0;
    TEntityPod* pod = CreateRacePod(name, model, params, second ? kEntityPlayerLocal2 : kEntityPlayer1);
    if (!pod) return;
    if (!second && gTInterfaceGame) gTInterfaceGame->pod = pod;
    AttachModules(name, module1, module2, module3);
    PlacePodGrille(name, grid);
    JoinRace(pod);
    return;
  }
  // The first competitor is the local player. Its record is keyed by its name, so a new name
  // takes the record to the new key.
  auto* first = gTInterfaceMenu->players.head;
  if (!first) return;
  TPlayerSetup* record = first->value;
  CopyText(record->name, name);
  CopyText(record->model, model);
  CopyText(record->script, params);
  first->key = TNameKey::From(NameHash64(name));
  PlacePodGrille(name, grid);
  AttachModules(name, module1, module2, module3);
  // In a network game the host deals every station's pod at the race start: it gets this one now.
  if (TNetworkManager::isInitialized()) {
    TNetworkManager::sendPodDesign(model, params, module1, module2, module3);
    if (gNetSessionHandler) gNetSessionHandler->sendUpdateNotice();
  }
}

void CreatePodIa(const char* name, const char* model, const char* params, int32_t grid, const char* module1,
                 const char* module2, const char* module3, const char* behaviour1, const char* behaviour2,
                 int32_t driving) {
  if (!gTInterfaceMenu || !name) return;
  TEntityPod* pod = nullptr;
  if (InRace()) {
    pod = CreateRacePod(name, model, params, kEntityComputer);
    if (!pod) return;
    AttachModules(name, module1, module2, module3);
    AttacheComportement(name, behaviour1, behaviour2);
    PlacePodGrille(name, grid);
  } else {
    TPlayerSetup* record = FindRecord(name);
    if (!record) {
      record = static_cast<TPlayerSetup*>(std::calloc(1, sizeof(TPlayerSetup)));
      if (!record) return;
      record->flags = kEntityComputer;
      if (!gTInterfaceMenu->players.InsertUnique(NameHash64(name), record)) {
        std::free(record);
        return;
      }
    }
    CopyText(record->name, name);
    CopyText(record->model, model);
    CopyText(record->script, params);
    CopyText(record->behaviour1, behaviour1);
    CopyText(record->behaviour2, behaviour2);
    PlacePodGrille(name, grid);
    AttachModules(name, module1, module2, module3);
    AttacheComportement(name, behaviour1, behaviour2);
  }
  SetIaDeplacement(name, driving);
  if (pod) JoinRace(pod);
}

// The message to the named entity, or to every selected one for "SELECTED".
void NotifyToEntity(const char* name, int32_t id, int32_t value) {
  if (!name) return;
  if (std::strcmp(name, "SELECTED") == 0) {
    for (TEntity* entity : Snapshot(gSelectedEntities)) entity->notify(id, value, 0);
  } else if (TEntity* entity = GetEntityByName(name)) {
    entity->notify(id, value, 0);
  }
}

void AttachScriptFncPodCreation() {
  SV_ATTACH_SCRIPT_BODY(NotifyToEntity);
  SV_ATTACH_SCRIPT_BODY(CreatePodPlayer);
  SV_ATTACH_SCRIPT_BODY(CreatePodIa);
  SV_ATTACH_SCRIPT_BODY(CreatePodNetwork);
  SV_ATTACH_SCRIPT_BODY(PlacePodGrille);
  SV_ATTACH_SCRIPT_BODY(AttacheModule1);
  SV_ATTACH_SCRIPT_BODY(AttacheModule2);
  SV_ATTACH_SCRIPT_BODY(AttacheModule3);
  SV_ATTACH_SCRIPT_BODY(AttacheComportement);
  SV_ATTACH_SCRIPT_BODY(SetIaDeplacement);
}
