// The demo race through the frame step with every script of the race (pods, modules, bonuses,
// missiles, triggers, objects, the track and the mode) acting at random points drawn from a
// seeded sequence (tests/fixtures/race-fuzz.lua), while the player's keys are held. After each
// frame every list of the entity manager and every holder of entities names only entities of the
// race; at the end every pod drives off the grid. The sanitizer build reports any freed entity,
// module, event or frame that the race reaches.
//
// SV_RACE_FUZZ_SEEDS=<first>[-<last>] runs those seeds in place of the fixed ones,
// SV_RACE_FUZZ_FRAMES the number of random frames (scripts/race-fuzz.sh runs many seeds).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "demodata/DemoPlacement.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "input/TInputPC.h"
#include "phys/Body.h"
#include "physics/TPhyMissile.h"
#include "placementwriter/PlacementWriter.h"
#include "race/EntitySnapshot.h"
#include "race/TEntityBonus.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TEventAlternateCollision.h"
#include "race/TEventFallingObjects.h"
#include "race/TEventForceField.h"
#include "race/TEventJump.h"
#include "race/TEventJumper.h"
#include "race/TEventPichnette.h"
#include "race/TEventRotativeObject.h"
#include "race/TEventTranslation.h"
#include "race/TPodModule.h"
#include "script/EntityNames.h"
#include "sfx/TCamera.h"

namespace {

using gametest::DemoFile;
using gametest::EvalNumber;
using gametest::RunLua;

// Seeds 1 and 2 left pods carried by a jumper that a script deleted stuck in its motion.
const std::vector<uint32_t> kFixedSeeds = {1, 2, 6, 9};

std::vector<uint32_t> Seeds() {
  const char* range = std::getenv("SV_RACE_FUZZ_SEEDS");
  if (!range || !*range) return kFixedSeeds;
  char* end = nullptr;
  const uint32_t first = static_cast<uint32_t>(std::strtoul(range, &end, 10));
  const uint32_t last = *end == '-' ? static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10)) : first;
  std::vector<uint32_t> seeds;
  for (uint32_t seed = first; seed <= last && seed >= first; ++seed) seeds.push_back(seed);
  return seeds;
}

int RandomFrames() {
  const char* frames = std::getenv("SV_RACE_FUZZ_FRAMES");
  return frames && *frames ? std::atoi(frames) : 300;
}

std::string FixtureText() {
  std::ifstream in(SV_RACE_FUZZ_LUA, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A class script whose every method acts at random after the given methods.
std::string FuzzedClass(const std::string& name, const std::string& methods = "") {
  return name + " = {}\n" + methods + "FuzzClass(" + name + ")\n";
}

// The placed bonuses, one of each kind whose missiles and malus carriers the track then makes:
// life (2), noturn (5), mines (8), steal (9) and blind (16), up the start straight in the lanes of
// the grid, back two seconds after each pick-up.
const struct {
  const char* name;
  int32_t subtype;
  const char* model;
  std::array<float, 3> position;
} kBonuses[] = {
    {"fz_life", 2, "life", {-4, -4, 50}},  {"fz_noturn", 5, "noturn", {4, -4, 50}},
    {"fz_mines", 8, "mines", {-4, -4, 75}}, {"fz_steal", 9, "steal", {4, -4, 75}},
    {"fz_blind", 16, "blind", {0, -4, 100}},
};
const char* const kMissileTypes[] = {"MineMissile", "StealMissile", "NoTurnMissile", "BlindMissile"};

// The kinds of script calls that ran.
const char kReached[] =
    "(function() local t = '' for _, m in ipairs({'Init', 'Update', 'Take', 'Fnc1', 'Fnc2', 'Fnc3', 'ReInit', "
    "'KillSfx', 'Clock', 'Notify', 'lap', 'death'}) do if FuzzReached[m] then t = t .. ' ' .. m end end return t "
    "end)()";

class RaceFuzz : public gametest::DemoRace, public testing::WithParamInterface<uint32_t> {
 protected:
  void AddFilesFromDemoData() override {
    namespace fs = std::filesystem;
    const fs::path root = dir.Path();
    fs::create_directories(root / "BONUS");
    for (const auto& bonus : kBonuses)
      fs::copy_file(root / "OBJETS3D/Demo/rock.dff", root / "BONUS" / (std::string(bonus.model) + ".dff"),
                    fs::copy_options::overwrite_existing);
    for (const char* type : kMissileTypes)
      for (const char* ext : {".dff", ".COL", ".INI"})
        fs::copy_file(root / "MISSILES" / (std::string("Rocket") + ext), root / "MISSILES" / (std::string(type) + ext),
                      fs::copy_options::overwrite_existing);
    std::vector<placementwriter::PlacementRecord> records = demodata::DemoPlacementRecords();
    for (const auto& bonus : kBonuses) {
      placementwriter::PlacementRecord r = placementwriter::PlacementRecord::Bonus(bonus.name, bonus.subtype,
                                                                                   bonus.position);
      // Lifted to the grid's height along at, as the start positions are.
      r.up = {0, 0, -1};
      r.at = {0, 1, 0};
      r.respawnMode = kRespawnFixedDelay;
      r.respawnValues[0] = 2000;
      records.push_back(r);
    }
    std::ofstream(root / "CIRCUITS/Demo/DemomgrA.MGR", std::ios::binary) << placementwriter::PlacementFile(records);
  }

  // The race with every script class of it acting at random from the seed on.
  void StartFuzzedRace(uint32_t seed) {
    std::vector<std::pair<std::string, std::string>> files = {
        {"SCRIPTS\\Global.lua",
         DemoFile("SCRIPTS/Global.lua") + "FuzzState = " + std::to_string(seed % 2147483646 + 1) + "\n" +
             FixtureText()},
        // The race never ends: no lap count is reached, and the mode's own end is left out.
        {"SCRIPTS\\Arcade.lua", DemoFile("SCRIPTS/Arcade.lua") + "function Arcade.Update(self) end\nFuzzClass(Arcade)\n"},
        {"CIRCUITS\\Demo\\Demolua.lua",
         DemoFile("CIRCUITS/Demo/Demolua.lua") +
             "local init = Demolua.Init\nfunction Demolua.Init(self) init(self) SetNbLap(1000) end\nFuzzClass(Demolua)\n"},
        {"CIRCUITS\\GlobalTracks.lua", DemoFile("CIRCUITS/GlobalTracks.lua") + "FuzzClass(GlobalTracks)\n"},
        {"PODS\\vul\\vul.lua", FuzzedClass("vul")},
    };
    for (const char* module : {"Module01", "Module02", "Module03"})
      files.emplace_back(std::string("PODS\\MODULES\\") + module + ".lua",
                         DemoFile(std::string("PODS/MODULES/") + module + ".lua") + "FuzzClass(" + module + ")\n");
    for (const auto& bonus : kBonuses)
      files.emplace_back(std::string("BONUS\\") + bonus.model + ".lua", FuzzedClass(bonus.model));
    for (const char* carrier : {"noturn_Effect", "blind_Effect"})
      files.emplace_back(std::string("BONUS\\") + carrier + ".lua", FuzzedClass(carrier));
    for (const char* type : {"Rocket", "MineMissile", "StealMissile", "NoTurnMissile", "BlindMissile"})
      files.emplace_back(std::string("MISSILES\\") + type + ".lua", FuzzedClass(type));
    for (const char* placed : {"check_1", "check_2", "check_3", "check_4", "wind_zone", "jump_zone", "rock_trigger",
                               "slider_rail", "rock", "mill", "slider", "gate", "check_post"})
      files.emplace_back(std::string("SCRIPTS\\Demo\\") + placed + ".lua", FuzzedClass(placed));
    StartDemoRace(files);
  }

  // Every list of the race's entity manager, and everything else that holds entities of the race,
  // names only entities of the race.
  static void ExpectOnlyLiveEntities(const std::string& when) {
    SCOPED_TRACE(when);
    TEntityManager& manager = *gTEntityManager;
    std::set<const TEntity*> live;
    for (auto* n = manager.entities.head; n; n = n->next) live.insert(n->value);
    auto expectLive = [&](const TEntity* entity, const std::string& holder) {
      if (entity && !live.count(entity)) ADD_FAILURE() << holder << " holds an entity that is not in the race";
    };
    const struct {
      const char* name;
      const TKeyedList<TEntity*>& list;
      int kinds[2];
    } lists[] = {{"pods", manager.pods, {kEntityPod, kEntityPod}},
                 {"objects", manager.objects, {kEntityObject, kEntityInterface}},
                 {"triggers", manager.triggers, {kEntityTrigger, kEntityTrigger}},
                 {"bonuses", manager.bonuses, {kEntityBonus, kEntityBonus}},
                 {"missiles", manager.missiles, {kEntityMissile, kEntityMissile}}};
    for (const auto& list : lists)
      for (auto* n = list.list.head; n; n = n->next) {
        expectLive(n->value, list.name);
        if (n->value->kind != list.kinds[0] && n->value->kind != list.kinds[1])
          ADD_FAILURE() << n->value->name << " of kind " << int(n->value->kind) << " in the " << list.name;
      }
    for (const TEntity* special : {manager.current, manager.player1, manager.playerLocal2, manager.bonusUser})
      expectLive(special, "the manager's special entities");
    const std::vector<TEvent*> events = RegisteredEvents();
    for (auto* n = manager.entities.head; n; n = n->next) {
      const TEntity& e = *n->value;
      if (e.deleted || e.manager != &manager) ADD_FAILURE() << e.name << " is listed but deleted";
      expectLive(e.lastEntityHit, e.name + "'s last entity hit");
      expectLive(e.lastAttacker, e.name + "'s last attacker");
      if (e.event && std::find(events.begin(), events.end(), e.event) == events.end())
        ADD_FAILURE() << e.name << " holds an event that is not registered";
      if (e.kind == kEntityPod) {
        const auto& pod = static_cast<const TEntityPod&>(e);
        for (int32_t i = 0; i <= pod.bonusStockIndex; ++i) expectLive(pod.bonusStock[i], e.name + "'s bonus stock");
        for (int32_t i = 0; i < pod.usedBonusCount; ++i) expectLive(pod.usedBonuses[i].bonus, e.name + "'s used bonus");
        expectLive(pod.malus.bonus, e.name + "'s malus");
        for (const TPodModule* module : pod.modules)
          if (module && module->pod != &pod) ADD_FAILURE() << e.name << "'s module belongs to another pod";
      }
      if (e.kind == kEntityMissile)
        if (const TPhyMissile* body = static_cast<const TEntityMissile&>(e).GetPhyMissile()) {
          expectLive(body->owner, e.name + "'s owner");
          expectLive(body->target, e.name + "'s target");
          for (const auto& hit : body->atomicHits) expectLive(hit.entity, e.name + "'s atomics to hit");
        }
    }
    if (gCurrentModule) expectLive(gCurrentModule->pod, "the current module");
    expectLive(gTrack->background, "the track's background");
    for (auto* n = gTrack->checkpoints.head; n; n = n->next) expectLive(n->value, "the track's checkpoints");
    for (const TList<TEntity*>* zones : {&gTrack->finishTriggers, &gTrack->smokeZones, &gTrack->mineZones})
      for (auto* n = zones->head; n; n = n->next) expectLive(n->value, "the track's zones");
    for (auto* pool = gTrack->missilePools.head; pool; pool = pool->next)
      for (auto* n = pool->value->head; n; n = n->next) expectLive(n->value, "the track's missile pools");
    if (gTInterfaceGame)
      for (const TEntity* held : {gTInterfaceGame->pod, gTInterfaceGame->respawnPod, gTInterfaceGame->flagHolder,
                                  gTInterfaceGame->previousPod})
        expectLive(held, "the in-game display");
    if (const TCamera* camera = gTRenderEngine->raceCamera)
      for (const TEntity* held : {camera->target, camera->scriptedFrom, camera->scriptedLookAt})
        expectLive(held, "the race camera");
    for (auto* n = gSelectedEntities.head; n; n = n->next) expectLive(n->value, "the selection");
    if (gTText)
      for (const TList<TTextRecord>* queue : {&gTText->queue, &gTText->popupQueue})
        for (auto* n = queue->head; n; n = n->next) expectLive(n->value.entity, "the texts");
    for (const TEvent* event : events) {
      const std::string holder = "the event " + event->name;
      expectLive(event->owner, holder);
      std::vector<const TEntity*> held;
      if (auto* e = dynamic_cast<const TEventAlternateCollision*>(event)) {
        held.insert(held.end(), e->entities.begin(), e->entities.end());
        held.insert(held.end(), e->twins.begin(), e->twins.end());
      } else if (auto* e = dynamic_cast<const TEventForceField*>(event)) {
        held.insert(held.end(), e->entities.begin(), e->entities.end());
      } else if (auto* e = dynamic_cast<const TEventJump*>(event)) {
        held = {e->restartTrigger, e->restartTriggerIA};
        held.insert(held.end(), e->pods.begin(), e->pods.end());
      } else if (auto* e = dynamic_cast<const TEventJumper*>(event)) {
        for (const auto& c : e->carried) held.push_back(c.entity);
      } else if (auto* e = dynamic_cast<const TEventFallingObjects*>(event)) {
        held = {e->objectTemplate, e->markerTemplate};
        for (const auto& r : e->records) held.insert(held.end(), {r.object, r.marker});
      } else if (auto* e = dynamic_cast<const TEventPichnette*>(event)) {
        for (const auto& r : e->records) held.insert(held.end(), {r.entity, r.reference});
      } else if (auto* e = dynamic_cast<const TEventRotativeObject*>(event)) {
        for (const auto& o : e->objects) held.push_back(o.entity);
      } else if (auto* e = dynamic_cast<const TEventTranslation*>(event)) {
        for (const auto& o : e->objects) held.push_back(o.entity);
      }
      for (const TEntity* entity : held) expectLive(entity, holder);
    }
  }

  // Every pod alive, whole, with the demo's properties and full of life, out of every track event
  // and every link, its modules blocked (no rocket fired), on the start straight, facing up it:
  // four abreast in rows behind the grid's first place, the player's pod, which only goes
  // straight on, in front, all at rest.
  void LineUpThePods() {
    // Deleted at the frame's end, with the copies and twins they made; the missiles and mines
    // that are about would knock pods off the road.
    RunLua("for _, event in ipairs(FuzzEvents) do DeleteEvent(event) end");
    for (TEntity* missile : Snapshot(gTEntityManager->missiles)) gTEntityManager->DeleteEntity(missile->name.c_str());
    Frames(1);
    // Linked by a script under another entity, a pod would steer by its frame's place there, and
    // an object linked under a pod would be carried into it.
    for (auto* n = gTEntityManager->entities.head; n; n = n->next)
      if (gfx::Frame* frame = n->value->clump ? n->value->clump->GetFrame() : nullptr) frame->RemoveFromParent();
    std::vector<TEntity*> pods;
    for (auto* n = gTEntityManager->pods.head; n; n = n->next)
      pods.insert(n->value == gTEntityManager->player1 ? pods.begin() : pods.end(), n->value);
    const gfx::Matrix first = *gTrack->startPositions.Find(TNameKey::From(1))->value;
    for (size_t i = 0; i < pods.size(); ++i) {
      TEntity* pod = pods[i];
      const std::string name = "'" + pod->name + "'";
      RunLua("LoadPodProperties(" + name + ", 'PODS\\\\Pod.ini') NotifyToEntity(" + name + ", 35, -1) ResurectEntity(" +
             name + ", 1, 0) ShowEntity(" + name + ") BonusCancel(" + name + ") SetInvcmd(" + name + ", 0) SetBlkmod(" +
             name + ", 1)");
      ASSERT_NE(pod->phyObject, nullptr) << pod->name;
      gfx::Matrix m = first;
      m.pos = first.pos + gfx::V3d{-2.0f + 4.0f * static_cast<float>(i % 4), 0, -8.0f * static_cast<float>(i / 4)};
      pod->phyObject->SetMatrix(m);
      for (phys::Body* body : pod->phyObject->parts) {
        body->SetLinearVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
      }
    }
  }
};

TEST_P(RaceFuzz, TheRaceRunsOnOverWhatItsScriptsDo) {
  const uint32_t seed = GetParam();
  SCOPED_TRACE("seed " + std::to_string(seed));
  StartFuzzedRace(seed);
  if (HasFatalFailure()) return;
  Go();
  const int8_t racing = gGameState;
  // Accelerate and the module's trigger held; the bonus key and the module keys now and then.
  for (int32_t control : {6, 9, 29, 30, 31, 32, 33}) {
    gTInput->controls[control].primary.reset();
    gTInput->controls[control].secondary.reset();
  }
  std::mt19937 random(seed);
  for (int frame = 0, frames = RandomFrames(); frame < frames; ++frame) {
    gTInput->controls[6].value = 255;
    gTInput->controls[9].value = random() % 2 ? 255 : 0;
    gTInput->controls[33].value = random() % 8 == 0 ? 255 : 0;
    for (int32_t control = 29; control <= 32; ++control) gTInput->controls[control].value = 0;
    if (random() % 16 == 0) gTInput->controls[29 + random() % 4].value = 255;
    // A pod that has passed every checkpoint: its next frame in the start area counts a lap.
    if (random() % 8 == 0 && gTEntityManager->pods.count > 0) {
      auto* n = gTEntityManager->pods.head;
      for (uint32_t skip = random() % gTEntityManager->pods.count; skip > 0; --skip) n = n->next;
      static_cast<TEntityPod*>(n->value)->nextCheckpoint = static_cast<int16_t>(gTrack->checkpoints.count + 1);
    }
    Frames(1);
    ASSERT_NE(gTEntityManager, nullptr);
    ExpectOnlyLiveEntities("after frame " + std::to_string(frame));
    if (HasFailure()) return;
  }
  for (int32_t control : {6, 9, 33}) gTInput->controls[control].value = 0;
  EXPECT_EQ(gGameState, racing) << "the race runs";
  EXPECT_GT(EvalNumber("FuzzActions"), 20) << "the scripts acted";
  std::cout << "seed " << seed << ": " << EvalNumber("FuzzActions") << " actions, " << gTEntityManager->pods.count
            << " pods, scripts reached:" << gametest::EvalText(kReached) << "\n";

  // Every pod drives: the computer pods by themselves, the player's on its accelerate key.
  RunLua("FuzzOn = 0");
  LineUpThePods();
  // A pod in the middle of a crash is put back by its respawn, not by its controls.
  std::vector<std::pair<std::string, gfx::V3d>> starts;
  for (auto* n = gTEntityManager->pods.head; n; n = n->next)
    if (static_cast<const TEntityPod*>(n->value)->crashStage == kCrashRacing)
      starts.emplace_back(n->value->name, Position(n->value));
  gTInput->controls[6].value = 255;
  Frames(150);
  gTInput->controls[6].value = 0;
  for (const auto& [name, start] : starts) {
    const TEntity* pod = gTEntityManager->GetPod(name.c_str());
    ASSERT_NE(pod, nullptr) << name;
    EXPECT_GT(gfx::Length(Position(pod) - start), 30.0f) << name << " drives";
  }
  ExpectOnlyLiveEntities("after the drive");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RaceFuzz, testing::ValuesIn(Seeds()),
                         [](const testing::TestParamInfo<uint32_t>& info) { return "seed" + std::to_string(info.param); });

}  // namespace
