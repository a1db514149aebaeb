// Entities that a script deletes in the middle of the frame while the game's own code still holds
// them, through the frame step of the demo race: a bonus used by its key, a pod killed by a
// collision, a bonus picked up, a contact between pods and a missile's flight each run a script
// that makes an entity again or deletes one, and the frame goes on without reaching a freed
// entity (the sanitizer build reports any such read). Module scripts that replace their own
// module, a lap counted at "go", the menus' progress bars over the race's entities, and a popup
// whose entity its scripts link with the race's pods and send a pod to, likewise.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "phys/Body.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntityBonus.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "support/LogCapture.h"

namespace {

using gametest::DemoFile;
using gametest::EvalNumber;
using gametest::RunLua;

// Makes the named pod again as a computer pod, and counts it.
const char kRemake[] =
    "function Remake(name)\n"
    "  remade = (remade or 0) + 1\n"
    "  CreatePodIa(name, 'vul.dff', 'vul', 7, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)\n"
    "end\n";

class FrameDeletions : public gametest::DemoRace {
 protected:
  static TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetPod(name)); }
  static int Remade() { return static_cast<int>(EvalNumber("remade or 0")); }

  static gfx::Matrix MatrixOf(const TEntity* entity) {
    gfx::Matrix m;
    entity->phyObject->GetMatrix(&m);
    return m;
  }
  // Puts the entity's body there, moving at the velocity.
  static void Throw(TEntity* entity, gfx::V3d at, gfx::V3d velocity) {
    gfx::Matrix m = MatrixOf(entity);
    m.pos = at;
    entity->phyObject->SetMatrix(m);
    entity->phyObject->parts.front()->SetLinearVelocity({velocity.x, velocity.y, velocity.z});
  }
  // Puts the entity's model across the path ahead of the missile, so that the missile's next
  // sweep enters the bounding sphere of the model's atomic half a unit along it.
  static void PlaceAhead(TEntity* entity, gfx::V3d from, gfx::V3d direction) {
    const gfx::Sphere sphere = entity->clump->Atomics()[0]->GetBoundingSphere();
    gfx::Matrix m = gfx::IdentityMatrix();
    m.pos = from + direction * (sphere.radius + 0.5f) - sphere.center;
    entity->clump->GetFrame()->Transform(m, gfx::CombineOp::Replace);
  }
};

TEST_F(FrameDeletions, TheFrameGoesOnOverEntitiesThatItsScriptsDelete) {
  // The attack module fills the race's pool of rockets. Every pod's script makes it again when it
  // touches something while named by remakeOnContact; a death makes the dead pod again while
  // remakeDead is set (once: the death's data come before each track script's Notify, the track's
  // and the global one's); a post's death deletes the gate's event, whose twin it made.
  StartDemoRace(
      {{"PODS\\MODULES\\Module01.lua", DemoFile("PODS/MODULES/Module01.lua")},
       {"SCRIPTS\\Global.lua", DemoFile("SCRIPTS/Global.lua") + kRemake +
                                   "function InitEntityMort(name)\n"
                                   "  if remakeDead and remakeDead ~= name then remakeDead = name Remake(name) end\n"
                                   "end\n"},
       {"PODS\\vul\\vul.lua",
        "vul = {}\n"
        "function vul.Notify(self, code)\n"
        "  if code == 2 and GetEntityName() == remakeOnContact then\n"
        "    remakeOnContact = nil\n"
        "    Remake(GetEntityName())\n"
        "  end\n"
        "end\n"},
       {"BONUS\\user_remaker.lua",
        "user_remaker = {}\n"
        "function user_remaker.Fnc1(self)\n"
        "  remade = (remade or 0) + 1\n"
        "  CreatePodPlayer('Player1', 'vul.dff', 'vul', 2, 'Module01', 'Module02', 'Module03')\n"
        "end\n"},
       {"BONUS\\pickup.lua", "pickup = {}\nfunction pickup.Take(self) Remake(GetEntityName()) end\n"},
       {"SCRIPTS\\Demo\\hit_post.lua",
        "hit_post = {}\n"
        "function hit_post.Notify(self, code)\n"
        "  if code == 4 then remade = (remade or 0) + 1 DeleteEvent('Gate') end\n"
        "end\n"}});
  Go();
  Frames(5);

  struct Case {
    const char* what;
    std::function<void()> run;
    std::function<void()> check = nullptr;
  };
  const Case cases[] = {
      {"a bonus whose use makes its user's pod again",
       [&] {
         gTEntityManager->CreateEntity(kEntityBonus, "user_remaker", nullptr, "user_remaker", kEntityPlaced);
         RunLua("AddBonus('user_remaker', 'Player1')");
         FrameWith(33);
       },
       [] { EXPECT_EQ(Pod("Player1")->usedBonusCount, 0) << "the new pod has used nothing"; }},
      {"a track whose death event makes again the pod a collision killed",
       [&] {
         RunLua("remakeDead = 1");
         TEntityPod* victim = Pod("Player2");
         TEntityPod* other = Pod("Player4");
         // Each deals a deadly blow to what it touches; the victim is put against the other.
         for (TEntityPod* pod : {victim, other}) {
           pod->life = 1;
           pod->damage = 1000;
         }
         Throw(victim, MatrixOf(other).pos + gfx::V3d{1, 0, 0}, {});
         Frames(3);
         RunLua("remakeDead = nil");
       }},
      {"a bonus whose pick-up script deletes the bonus",
       [&] {
         // The bonus hangs high over the track, and Player3 is moved through it from one frame to
         // the next.
         const gfx::V3d at = MatrixOf(Pod("Player3")).pos + gfx::V3d{0, 30, 0};
         // A bonus's place and reach come from its model: the demo's rock will do.
         std::filesystem::create_directories(dir.Path() / "BONUS");
         std::filesystem::copy_file(dir.Path() / "OBJETS3D/Demo/rock.dff", dir.Path() / "BONUS/rock.dff");
         auto* bonus = static_cast<TEntityBonus*>(
             gTEntityManager->CreateEntity(kEntityBonus, "pickup", "rock.dff", "pickup", kEntityPlaced));
         gfx::Matrix m = gfx::IdentityMatrix();
         m.pos = at;
         const uint32_t values[4] = {};
         ASSERT_EQ(bonus->InitBonus(kBonusLife, 0, values, 0, &m, 0), 1);
         Throw(Pod("Player3"), at - gfx::V3d{8, 0, 0}, {});
         Frames(1);
         Throw(Pod("Player3"), at + gfx::V3d{8, 0, 0}, {});
         Frames(1);
       },
       [] { EXPECT_EQ(gTEntityManager->GetBonus("pickup"), nullptr); }},
      {"a contact whose script makes its own pod again",
       [&] {
         RunLua("remakeOnContact = 'Player3'");
         Throw(Pod("Player4"), MatrixOf(Pod("Player3")).pos + gfx::V3d{1, 0, 0}, {});
         Frames(3);
       }},
      {"a missile whose hit script deletes another atomic of its hit list",
       [&] {
         TEntity* post =
             gTEntityManager->CreateEntity(kEntityObject, "hit_post", "post.dff", "hit_post", kEntityPlaced);
         ASSERT_NE(post, nullptr);
         post->maxLife = post->life = 1;
         post->damageFactor = 1;
         TEntity* twin = gTEntityManager->GetEntity("gate_Phantom");
         ASSERT_NE(twin, nullptr);
         gLastMissileKey = 0;
         RunLua("EntityStartMissile('Player1', 'Rocket', 4, 10, '')");
         auto* rocket = static_cast<TEntityMissile*>(
             gTEntityManager->GetMissileByKey(HashLow(gLastMissileKey), HashHigh(gLastMissileKey)));
         ASSERT_NE(rocket, nullptr);
         Frames(3);  // clear of the pods
         RunLua("InsertAtomicHitMissile('hit_post', 'post') ActivateAtomicHitMissile('hit_post', 'post', 1)"
                " InsertAtomicHitMissile('gate_Phantom', 'gate') ActivateAtomicHitMissile('gate_Phantom', 'gate', 1)");
         gfx::V3d from, to;
         rocket->phyObject->GetPosition(&from);
         Frames(1);
         rocket->phyObject->GetPosition(&to);
         // The post first in the list, and the twin where the rocket passes after it.
         PlaceAhead(post, to, gfx::Normalize(to - from));
         PlaceAhead(twin, to, gfx::Normalize(to - from));
         Frames(1);
       },
       [] {
         EXPECT_EQ(gTEntityManager->GetEntity("gate_Phantom"), nullptr);
         EXPECT_EQ(gTEntityManager->GetEntity("hit_post")->dead, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = Remade();
    c.run();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Remade(), before + 1) << "the script ran once";
    Frames(5);
    ASSERT_NE(gTEntityManager->player1, nullptr);
    if (c.check) c.check();
  }
}

// A module replaced by its own script, from its Init at the race start, its Update when the
// player's key fires it and its KillSfx when its pod is killed; a module's Init at the race start
// that makes its pod again. The code that ran the script goes on over the replaced module, which
// the frame's end destroys, and the new module is the one the script functions then set.
TEST_F(FrameDeletions, AModuleScriptThatReplacesItsOwnModuleOrPodLeavesTheRaceRunning) {
  StartDemoRace(
      {{"SCRIPTS\\Global.lua", DemoFile("SCRIPTS/Global.lua") + kRemake},
       {"PODS\\MODULES\\Module01.lua",
        DemoFile("PODS/MODULES/Module01.lua") +
            "function Module01.Update(self)\n"
            "  if GetEntityName() == swapOnUpdate then\n"
            "    swapOnUpdate = nil\n"
            "    AttacheModule1(GetEntityName(), 'Module01')\n"
            "    SetModuleValTir(8)\n"
            "  end\n"
            "end\n"},
       {"PODS\\MODULES\\Module02.lua",
        DemoFile("PODS/MODULES/Module02.lua") +
            "local init = Module02.Init\n"
            "function Module02.Init(self)\n"
            "  if GetEntityName() == 'Player4' and not swappedInit then\n"
            "    swappedInit = 1\n"
            "    AttacheModule2('Player4', 'Module02')\n"
            "    SetModuleValTir(7)\n"
            "  else\n"
            "    init(self)\n"
            "  end\n"
            "end\n"
            "function Module02.KillSfx(self)\n"
            "  if swapOnKill then swapOnKill = nil AttacheModule2('Player2', 'Module02') end\n"
            "end\n"},
       {"PODS\\MODULES\\Module03.lua",
        DemoFile("PODS/MODULES/Module03.lua") +
            "local init = Module03.Init\n"
            "function Module03.Init(self)\n"
            "  init(self)\n"
            "  if GetEntityName() == 'Player3' and Remade() == 0 then Remake('Player3') end\n"
            "end\n"
            "function Remade() return remade or 0 end\n"}});
  if (HasFatalFailure()) return;
  EXPECT_EQ(Remade(), 1) << "Player3's speed module made it again at the race start";
  ASSERT_NE(Pod("Player3"), nullptr);
  EXPECT_EQ(Pod("Player4")->modules[kModuleDefence]->shotValue, 7) << "the values went to the new module";
  Go();
  Frames(5);

  TEntityPod* player = Pod("Player1");
  const TPodModule* attack = player->modules[kModuleAttack];
  RunLua("swapOnUpdate = 'Player1'");
  FrameWith(9);
  for (int i = 0; i < 10 && player->modules[kModuleAttack] == attack; ++i) Frames(1);
  EXPECT_NE(player->modules[kModuleAttack], attack) << "its Update replaced it";
  EXPECT_EQ(player->modules[kModuleAttack]->shotValue, 8);

  const TPodModule* defence = Pod("Player2")->modules[kModuleDefence];
  RunLua("swapOnKill = 1 KillEntity('Player2')");
  EXPECT_NE(Pod("Player2")->modules[kModuleDefence], defence) << "its KillSfx replaced it";
  Frames(5);
  EXPECT_EQ(Pod("Player1"), player);
}

// The release of the pods at "go" follows each pod's path once, which may count a lap: a lap event
// of the track's scripts that makes the pod again leaves the walk over the pods going on.
TEST_F(FrameDeletions, ALapCountedAtGoThatMakesItsPodAgainLeavesTheStartGoingOn) {
  StartDemoRace({{"SCRIPTS\\Global.lua", DemoFile("SCRIPTS/Global.lua") + kRemake +
                                             "local lap = InitPodNewLap\n"
                                             "function InitPodNewLap(name, seconds)\n"
                                             "  if name == remakeOnLap then remakeOnLap = nil Remake(name) end\n"
                                             "  lap(name, seconds)\n"
                                             "end\n"}});
  if (HasFatalFailure()) return;
  // Player3, a computer pod, has passed every checkpoint and keeps to its path at the start line:
  // following it at "go" counts its lap.
  TEntityPod* pod = Pod("Player3");
  pod->nextCheckpoint = gTrack->checkpoints.count + 1;
  pod->nearestPathNode = gTrack->startNode;
  pod->pathList.Clear();
  RunLua("remakeOnLap = 'Player3'");
  Go();
  EXPECT_EQ(Remade(), 1);
  Frames(5);
  ASSERT_NE(Pod("Player3"), nullptr);
  EXPECT_EQ(Pod("Player3")->laps, 0) << "the new pod starts its race";
}

// Progress bars that a race's scripts queue: no race picture draws them, so none is kept for the
// menus' first picture after the race, and one over an entity goes when the entity is deleted.
TEST_F(FrameDeletions, ProgressBarsQueuedInARaceGoWithTheFrameAndWithTheirEntities) {
  StartDemoRace({{"SCRIPTS\\Global.lua", DemoFile("SCRIPTS/Global.lua") + kRemake}});
  if (HasFatalFailure()) return;
  Go();
  RunLua("PrintProgressBar(50, 10, 10, 100, 10, 0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255)"
         " PrintProgressBarOn('Player2', 50, 0, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255)");
  ASSERT_EQ(gTInterfaceMenu->progressBars.count, 2);
  RunLua("Remake('Player2')");
  EXPECT_EQ(gTInterfaceMenu->progressBars.count, 1) << "the bar over the old pod went with it";
  Frames(1);
  EXPECT_EQ(gTInterfaceMenu->progressBars.count, 0) << "the race's picture kept none";
}

TEST_F(FrameDeletions, EntitiesLinkedUnderAPodThatGoesStayWhereTheyStand) {
  StartDemoRace();
  Go();
  Frames(2);
  TEntity* object = gTEntityManager->objects.head->value;
  ASSERT_NE(object->clump, nullptr);
  // An object and a pod hang under a pod that is then made again; a pod made before another
  // hangs under it until the race's teardown, which destroys the first one first.
  for (const char* link : {"LinkEntities('%s', 'Player2', '')", "LinkEntities('Player3', 'Player2', '')",
                           "LinkEntities('Player4', 'Player1', '')"}) {
    char call[128];
    std::snprintf(call, sizeof call, link, object->name.c_str());
    ASSERT_EQ(EvalNumber(call), 1) << call;
  }
  const gfx::V3d placed = object->clump->GetFrame()->GetLTM().pos;
  RunLua("CreatePodIa('Player2', 'vul.dff', 'vul', 1, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)");
  Frames(5);
  EXPECT_EQ(object->clump->GetFrame()->Parent(), nullptr);
  EXPECT_NEAR(gfx::Distance(object->clump->GetFrame()->GetLTM().pos, placed), 0, 1e-3)
      << "the object stays where it stood";
  EXPECT_EQ(Pod("Player3")->clump->GetFrame()->Parent(), nullptr);
  EXPECT_NE(Pod("Player4")->clump->GetFrame()->Parent(), nullptr) << "the pod hangs on until the teardown";
}

// A popup over the race with an entity of its own, "Holder", whose model is the demo's rock.
class PopupOverRace : public FrameDeletions {
 protected:
  void AddFilesFromDemoData() override {
    std::filesystem::copy_file(dir.Path() / "OBJETS3D/Demo/rock.dff", dir.Path() / "INTERFACES/rock.dff");
  }
};

// The popup's entities and the race's pods belong to two entity managers, each of which takes
// its own out alone: a frame hung across them would go with the other's model, and a pod sent
// to the popup's entity would drive to it after the popup has closed.
TEST_F(PopupOverRace, ItsEntityHangsUnderNoPodNorAPodUnderItAndNoPodHoldsItOnceClosed) {
  StartDemoRace({{"INTERFACES\\Linker.MGR",
                  placementwriter::PlacementFile({placementwriter::PlacementRecord::Object("Holder", "rock", {0, 0, 0})})},
                 {"INTERFACES\\Holder.lua",
                  "Holder = {}\n"
                  "function Holder.Init(self)\n"
                  "  linked = LinkEntities('Player2', 'Holder', '') + LinkEntities('Holder', 'Player3', '')\n"
                  "  EntityGoToEntity('Player4', 'Holder')\n"
                  "end\n"
                  "function Holder.Update(self) ExitPopup(0) end\n"}});
  if (HasFatalFailure()) return;
  Go();
  Frames(2);
  RunLua("KillEntity('Player4')");  // not driven: nothing of its own lets go of the popup's entity
  testsupport::LogCapture log;
  RunLua("StartPopup('Linker', 0)");
  ASSERT_TRUE(gTInterfaceMenu->HasPopup());
  TEntity* holder = gTInterfaceMenu->popupManager->GetEntity("Holder");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->clump, nullptr);
  EXPECT_EQ(EvalNumber("linked"), 0);
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in LinkEntities: 'Player2' and 'Holder' are entities of two managers"));
  EXPECT_TRUE(log.Contains("SCRIPT ERROR in LinkEntities: 'Holder' and 'Player3' are entities of two managers"));
  EXPECT_EQ(Pod("Player2")->clump->GetFrame()->Parent(), nullptr);
  ASSERT_EQ(Pod("Player4")->driving.targetEntity, holder);
  Frames(1);  // the popup closes
  ASSERT_FALSE(gTInterfaceMenu->HasPopup());
  EXPECT_EQ(Pod("Player4")->driving.targetEntity, nullptr);
  RunLua("ResurectEntity('Player4', 1, 0)");
  RunLua("CreatePodIa('Player3', 'vul.dff', 'vul', 3, 'Module01', 'Module02', 'Module03', 'IA_Neutre', 'Moden', 0)");
  Frames(5);
}

}  // namespace
