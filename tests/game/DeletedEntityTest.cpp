// Entities deleted in the middle of the demo race, by a script that makes a pod again under a
// taken name or by the entity manager itself: whatever held each one lets go of it or takes the
// pod made in its place, what a deleted bonus started ends, and the race runs on (with its sound)
// without reaching the freed entity.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/NameHash.h"
#include "frontend/TInterfaceGame.h"
#include "game/DemoRaceFixture.h"
#include "game/ScriptEval.h"
#include "game/WindowedGame.h"
#include "gfx/Clump.h"
#include "netgame/NetRaceState.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyRaceLink.h"
#include "race/TEntityBonus.h"
#include "race/TEntityMissile.h"
#include "race/TEntityPod.h"
#include "race/TPodModule.h"
#include "sfx/TCamera.h"
#include "sound/TSound.h"
#include "sound/TSoundManager.h"

namespace {

using gametest::EvalText;
using gametest::RunLua;

// The demo race in the game's window, with its sound playing into a wave file.
class DeletedEntities : public gametest::Windowed<gametest::DemoRace> {
 protected:
  static TEntityPod* Pod(const char* name) { return static_cast<TEntityPod*>(gTEntityManager->GetPod(name)); }
  static TCamera* Camera() { return gTRenderEngine->raceCamera; }
  // A computer pod made under the name, in place of the entity that has it.
  static void MakePodAgain(const std::string& name) {
    RunLua("CreatePodIa('" + name + "', 'vul.dff', 'vul', 7, 'Module01', 'Module02', 'Module03', 'IA_Neutre', "
           "'Moden', 0)");
  }
  // A bonus without a model, as the track's malus carriers are, of its own script class or another.
  static TEntity* MakeBonus(const char* name, const char* script = nullptr) {
    return gTEntityManager->CreateEntity(kEntityBonus, name, nullptr, script ? script : name, kEntityPlaced);
  }
  // The respawn countdown of a network flag game over the pod, one second long, the pod's death
  // having ended the station's race.
  static void CountDownAfterDeath(const char* pod) {
    gTrack->respawnTime = 1;
    gTInterfaceGame->respawnEnabled = 1;
    gNetRaceState = kRacing;
    gGameState = kRaceOver;
    ASSERT_EQ(gametest::EvalNumber(std::string("StartRespawnChrono('") + pod + "')"), 1);
  }
  static constexpr int8_t kRacing = 2;  // the Arcade race's state
  static constexpr int8_t kRaceOver = 15;
  // A rocket launched from the entity, or null.
  static TEntityMissile* Launch(const char* launcher) {
    gLastMissileKey = 0;
    RunLua(std::string("EntityStartMissile('") + launcher + "', 'Rocket', 4, 10, '')");
    return static_cast<TEntityMissile*>(
        gTEntityManager->GetMissileByKey(HashLow(gLastMissileKey), HashHigh(gLastMissileKey)));
  }
};

// A script whose method makes again, once, the pod that the global "remade" names.
std::string RemakingScript(const std::string& object, const std::string& method) {
  return object + " = {}\nfunction " + object + "." + method + "(self)\n" +
         "  if remade then CreatePodIa(remade, 'vul.dff', 'vul', 9, 'Module01', 'Module02', 'Module03', 'IA_Neutre',"
         " 'Moden', 0) end\n"
         "  remade = nil\n"
         "end\n";
}

// One holder's case: it takes an entity, the entity is deleted, the race runs on, and the holder
// is seen to have let go (where that can be seen from outside).
struct Case {
  const char* holder;
  std::function<void()> holdAndDelete;
  std::function<void()> check = nullptr;
};

TEST_F(DeletedEntities, EveryHolderLetsGoAndTheRaceRunsOn) {
  // The attack module that fills the race's pool of rockets, a bonus whose use makes a pod under
  // its own name: it is deleted while its script runs, a bonus and a missile whose scripts make
  // another pod again, one whose respawn does, and one that blinds its user while it runs. The
  // in-game display draws over the race.
  StartDemoRace({{"PODS\\MODULES\\Module01.lua", gametest::DemoFile("PODS/MODULES/Module01.lua")},
                 {"BONUS\\self_bonus.lua",
                  "self_bonus = {}\n"
                  "function self_bonus.Fnc1(self)\n"
                  "  CreatePodIa('self_bonus', 'vul.dff', 'vul', 8, 'Module01', 'Module02', 'Module03', 'IA_Neutre',"
                  " 'Moden', 0)\n"
                  "end\n"},
                 {"BONUS\\remaking_bonus.lua", RemakingScript("remaking_bonus", "Fnc1")},
                 {"BONUS\\respawning_bonus.lua", RemakingScript("respawning_bonus", "ReInit")},
                 // Blinds its user for a minute, and makes a pod again at its first frame after
                 // "remade" names one.
                 {"BONUS\\blinding.lua", RemakingScript("blinding", "Fnc2") +
                                             "function blinding.Fnc1(self)\n"
                                             "  SetBonusDuration(GetPodUserName(), 60000)\n"
                                             "  SetBlind(GetPodUserName(), 1)\n"
                                             "end\n"
                                             "function blinding.Fnc3(self) SetBlind(GetPodUserName(), 0) end\n"},
                 {"MISSILES\\remaker.lua", RemakingScript("remaker", "Notify")}},
                "DrawInterfaceGame 1\n");
  ASSERT_NE(gTSoundManager, nullptr);
  Go();
  Frames(5);
  TEntityMissile* rocket = nullptr;
  const std::vector<Case> cases = {
      {"the race camera's target: the player's pod made again",
       [] {
         Camera()->SetTarget(gTEntityManager->player1);
         RunLua("CreatePodPlayer('Player1', 'vul.dff', 'vul', 2, 'Module01', 'Module02', 'Module03')");
       },
       [] {
         ASSERT_NE(gTEntityManager->player1, nullptr);
         EXPECT_EQ(Camera()->target, gTEntityManager->player1) << "the camera follows the new pod";
       }},
      {"the race camera's scripted view",
       [] {
         RunLua("setCamera('Player1', 'slider')");
         Camera()->view = 3;
         gTEntityManager->DeleteEntity("slider");
       },
       [] {
         EXPECT_EQ(Camera()->scriptedLookAt, nullptr);
         Camera()->view = 1;
       }},
      {"a pod's last attacker, then its death",
       [] {
         Pod("Player3")->lastAttacker = Pod("Player4");
         MakePodAgain("Player4");
       },
       [] {
         EXPECT_EQ(Pod("Player3")->lastAttacker, nullptr);
         RunLua("NotifyToEntity('Player3', 11, 0)");
         EXPECT_EQ(Pod("Player3")->dead, 1);
       }},
      // A dead pod is not driven: nothing of its own would forget the pod until it races again.
      {"a dead computer pod's driving state",
       [] {
         RunLua("KillEntity('Player2')");
         TEntityPod* gone = Pod("Player4");
         TPodDriving& d = Pod("Player2")->driving;
         d.podAhead = d.podBehind = d.aheadCandidate = gone;
         d.mineAhead = d.targetEntity = gone;
         std::fill(std::begin(d.bonusTargets), std::end(d.bonusTargets), gone);
         TEntity* kept = MakeBonus("aimed_bonus");
         d.bonusTargets[kGroupLife] = kept;
         d.target = gone->clump->GetFrame();
         d.waypoints.assign(3, {});
         d.currentWaypoint = 0;
         MakePodAgain("Player4");
         EXPECT_EQ(d.podAhead, nullptr);
         EXPECT_EQ(d.podBehind, nullptr);
         EXPECT_EQ(d.aheadCandidate, nullptr);
         EXPECT_EQ(d.mineAhead, nullptr);
         EXPECT_EQ(d.targetEntity, nullptr);
         EXPECT_EQ(d.currentWaypoint, -1) << "the route to it ends";
         EXPECT_EQ(d.bonusTargets[kGroupLife], kept) << "another entity stays";
         for (int32_t group = kGroupLife + 1; group < kBonusGroupCount; ++group)
           EXPECT_EQ(d.bonusTargets[group], nullptr) << group;
         RunLua("ResurectEntity('Player2', 1, 0)");
       },
       [] { EXPECT_EQ(Pod("Player2")->driving.target, nullptr) << "racing again, it has left the route"; }},
      {"a missile's last entity hit",
       [&] {
         rocket = static_cast<TEntityMissile*>(gTEntityManager->missiles.head->value);
         rocket->lastEntityHit = Pod("Player4");
         MakePodAgain("Player4");
       },
       [&] { EXPECT_EQ(EvalText("HitEntity('" + rocket->name + "')"), "nil"); }},
      {"a pod's bonus stock",
       [] {
         MakeBonus("stock_a");
         MakeBonus("stock_b");
         RunLua("AddBonus('stock_a', 'Player2') AddBonus('stock_b', 'Player2')");
         gTEntityManager->DeleteEntity("stock_a");
         TEntityPod* pod = Pod("Player2");
         EXPECT_EQ(pod->bonusStockIndex, 0) << "the stock closes up";
         EXPECT_EQ(pod->bonusStock[0], gTEntityManager->GetBonus("stock_b"));
         EXPECT_EQ(pod->bonusStock[1], nullptr);
       }},
      // A used bonus or malus deleted before its time is up ends as it does when its time is up.
      {"a pod's used bonus",
       [] {
         MakeBonus("used_bonus", "blinding");
         RunLua("AddBonus('used_bonus', 'Player1')");
         Pod("Player1")->UseBonus();
         ASSERT_EQ(gTInterfaceGame->blind, 1);
         gTEntityManager->DeleteEntity("used_bonus");
       },
       [] {
         EXPECT_EQ(Pod("Player1")->usedBonusCount, 0) << "its record has ended";
         EXPECT_EQ(gTInterfaceGame->blind, 0) << "its user sees again";
       }},
      {"a used bonus that its own script deletes",
       [] {
         MakeBonus("fading_bonus", "blinding");
         RunLua("AddBonus('fading_bonus', 'Player1')");
         Pod("Player1")->UseBonus();
         ASSERT_EQ(gTInterfaceGame->blind, 1);
         RunLua("remade = 'fading_bonus'");
       },
       [] {
         EXPECT_EQ(gTEntityManager->GetBonus("fading_bonus"), nullptr);
         EXPECT_EQ(Pod("Player1")->usedBonusCount, 0);
         EXPECT_EQ(gTInterfaceGame->blind, 0);
       }},
      {"a bonus deleted by its own script as it is used",
       [] {
         MakeBonus("self_bonus");
         MakeBonus("kept_bonus");
         RunLua("AddBonus('self_bonus', 'Player1') AddBonus('kept_bonus', 'Player1')");
         Pod("Player1")->UseBonus();
       },
       [] {
         TEntityPod* pod = Pod("Player1");
         EXPECT_EQ(pod->bonusStockIndex, 0);
         EXPECT_EQ(pod->bonusStock[0], gTEntityManager->GetBonus("kept_bonus")) << "the next bonus stays stocked";
         EXPECT_EQ(pod->usedBonusCount, 0);
       }},
      {"a pod's malus",
       [] {
         MakeBonus("malus", "blinding");
         RunLua("AddMalus('malus', 'Player1')");
         ASSERT_EQ(gTInterfaceGame->blind, 1);
         gTEntityManager->DeleteEntity("malus");
       },
       [] {
         EXPECT_EQ(Pod("Player1")->malus.bonus, nullptr);
         EXPECT_EQ(Pod("Player1")->malus.script, nullptr) << "it has ended";
         EXPECT_EQ(gTInterfaceGame->blind, 0);
       }},
      {"the track's checkpoint 1", [] { gTEntityManager->DeleteEntity("check_1"); },
       [] { EXPECT_EQ(gTrack->checkpoints.Find(1), nullptr); }},
      {"the track's finish, smoke and mine zones",
       [] {
         for (const char* zone : {"end_track_1", "zone_smoke_1", "zone_mine_1"})
           gTEntityManager->CreateEntity(kEntityTrigger, zone, nullptr, nullptr, kEntityPlaced);
         gTrack->FindZones();
         for (const char* zone : {"end_track_1", "zone_smoke_1", "zone_mine_1"}) gTEntityManager->DeleteEntity(zone);
       },
       [] {
         EXPECT_EQ(gTrack->finishTriggers.count, 0);
         EXPECT_EQ(gTrack->smokeZones.count, 0);
         EXPECT_EQ(gTrack->mineZones.count, 0);
       }},
      {"the track's background",
       [] {
         gTrack->background = gTEntityManager->CreateEntity(kEntityTrackObject, "warp_de_fond", nullptr, nullptr,
                                                            kEntityPlaced);
         gTEntityManager->DeleteEntity("warp_de_fond");
       },
       [] { EXPECT_EQ(gTrack->background, nullptr); }},
      {"the track's missile pool, then a launch",
       [&] {
         rocket = static_cast<TEntityMissile*>(gTEntityManager->missiles.head->value);
         gTEntityManager->DeleteEntity(rocket->name.c_str());
       },
       [] { EXPECT_NE(Launch("Player1"), nullptr) << "another rocket of the pool"; }},
      {"a missile's owner",
       [&] {
         rocket = Launch("Player4");
         ASSERT_NE(rocket, nullptr);
         MakePodAgain("Player4");
       },
       [&] { EXPECT_EQ(rocket->GetPhyMissile()->owner, nullptr); }},
      {"a missile's target",
       [&] {
         rocket = Launch("Player1");
         ASSERT_NE(rocket, nullptr);
         rocket->GetPhyMissile()->target = Pod("Player3");
         Frames(15);  // the rocket's wait before it homes
         MakePodAgain("Player3");
       },
       [&] {
         const TEntity* target = rocket->GetPhyMissile()->target;
         EXPECT_TRUE(!target || gTEntityManager->Holds(target)) << "none, or a pod of the race";
       }},
      {"a missile's atomic to hit",
       [] {
         RunLua("InsertAtomicHitMissile('check_post', 'post') ActivateAtomicHitMissile('check_post', 'post', 1)");
         ASSERT_NE(Launch("Player1"), nullptr);
         gTEntityManager->DeleteEntity("check_post");
       },
       [] {
         for (auto* n = gTEntityManager->missiles.head; n; n = n->next)
           EXPECT_TRUE(static_cast<TEntityMissile*>(n->value)->GetPhyMissile()->atomicHits.empty());
       }},
      {"a pod's engine sound, which the pod made again has too", [] { MakePodAgain("Player2"); },
       [] {
         const TSoundInstance* engine = gTSoundManager->FindSound("PodEngine")->FindInstance("Player2");
         ASSERT_NE(engine, nullptr);
         EXPECT_EQ(engine->entity, Pod("Player2"));
         EXPECT_NE(engine->index, -1) << "it plays";
       }},
      {"the sound's listener",
       [] {
         ASSERT_EQ(gametest::EvalNumber("EntiteEcoute('Player2')"), 1);
         MakePodAgain("Player2");
       }},
      {"a sound group's entry",
       [] {
         RunLua("AjouteSon3DAGroupe('engines', 'PodEngine', 'Player2', 0) JoueGroupe('engines', 0, 0)");
         MakePodAgain("Player2");
       }},
      {"the in-game display's and the race camera's pod deleted",
       [] {
         gTInterfaceGame->pod = Pod("Player4");  // as the key that follows the next pod sets them
         Camera()->SetTarget(Pod("Player4"));
         gTEntityManager->DeleteEntity("Player4");
       },
       [] {
         ASSERT_NE(gTEntityManager->player1, nullptr);
         EXPECT_EQ(gTInterfaceGame->pod, gTEntityManager->player1) << "the display shows the player's pod again";
         EXPECT_EQ(Camera()->target, gTEntityManager->player1) << "and the camera follows it";
       }},
      {"the respawn countdown's pod made again",
       [] {
         CountDownAfterDeath("Player2");
         MakePodAgain("Player2");
       },
       [&] {
         EXPECT_EQ(gTInterfaceGame->respawnPod, Pod("Player2")) << "the countdown goes on over the new pod";
         EXPECT_EQ(gGameState, kRaceOver);
         Frames(1, 1000);
         EXPECT_EQ(gGameState, kRacing) << "its end gives the network race its state back";
       }},
      {"the flag holder of a flag game made again",
       [&] {
         gTInterfaceGame->markerFlag = 1;
         gNetLocalPlayer = 1;
         gNetFlagHolder = 1;  // the local player: "Player1"
         Frames(1);
         ASSERT_EQ(gTInterfaceGame->flagHolder, gTEntityManager->player1);
         RunLua("CreatePodPlayer('Player1', 'vul.dff', 'vul', 2, 'Module01', 'Module02', 'Module03')");
       },
       [] {
         EXPECT_EQ(gTInterfaceGame->flagHolder, gTEntityManager->player1) << "the new pod holds the flag";
         gTInterfaceGame->markerFlag = 0;
         gNetFlagHolder = 0;
       }},
      // CURRENT stays where a script clock leaves it until the next entity's turn.
      {"CURRENT before a used bonus whose script makes it again",
       [] {
         MakeBonus("remaking_bonus");
         RunLua("AddBonus('remaking_bonus', 'Player2') remade = 'Player3'");
         gTEntityManager->current = Pod("Player3");
         Pod("Player2")->UseBonus();
         EXPECT_EQ(EvalText("GetEntityName()"), "nil");
       }},
      {"CURRENT before a message whose script makes it again",
       [] {
         TEntity* remaker = gTEntityManager->CreateEntity(kEntityMissile, "remaker", nullptr, "remaker", 0);
         RunLua("remade = 'Player2'");
         gTEntityManager->current = Pod("Player2");
         gTPhyRaceLink->NotifyWithPartner(remaker, Pod("Player1"), kMsgContact, 0, 0);
         EXPECT_EQ(EvalText("GetEntityName()"), "nil");
       }},
      {"CURRENT before a bonus's respawn whose script makes it again",
       [] {
         auto* bonus = static_cast<TEntityBonus*>(MakeBonus("respawning_bonus"));
         bonus->respawnMode = kRespawnLaps;  // back at the first look
         bonus->OffTheBonus();
         RunLua("remade = 'Player3'");
         gTEntityManager->current = Pod("Player3");
         bonus->CheckRespawn();
         EXPECT_EQ(EvalText("GetEntityName()"), "nil");
       }},
      {"a missile's last entity hit made again by a message's script",
       [] {
         TEntity* remaker = gTEntityManager->GetMissile("remaker");
         remaker->lastEntityHit = Pod("Player3");  // kept from its hit until its next launch
         RunLua("remade = 'Player3'");
         gTPhyRaceLink->NotifyWithPartner(remaker, Pod("Player1"), kMsgContact, 0, 0);
       },
       [] { EXPECT_EQ(EvalText("HitEntity('remaker')"), "nil"); }},
      {"the respawn countdown's pod deleted",
       [] {
         CountDownAfterDeath("Player3");
         gTEntityManager->DeleteEntity("Player3");
       },
       [] {
         EXPECT_EQ(gTInterfaceGame->respawnPod, nullptr);
         EXPECT_EQ(gGameState, kRacing) << "the network race has its state back";
       }},
      // Last, since the other cases use the player's pod.
      {"the player's pod deleted",
       [] {
         ASSERT_NE(gTInterfaceGame->progressBar, nullptr);
         ASSERT_EQ(gTInterfaceGame->progressBar->visible, 1);
         gTEntityManager->DeleteEntity("Player1");
       },
       [] {
         EXPECT_EQ(gTInterfaceGame->pod, nullptr) << "the display follows none";
         EXPECT_EQ(Camera()->target, nullptr);
         EXPECT_EQ(gTInterfaceGame->progressBar->visible, 0) << "and shows nothing";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    c.holdAndDelete();
    Frames(8);
    if (c.check) c.check();
  }
  gNetRaceState = 0;
}

}  // namespace
