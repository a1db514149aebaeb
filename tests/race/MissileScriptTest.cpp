#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "support/LuaResult.h"
#include "support/NetworkOn.h"
#include "MissileFixture.h"
#include "core/NameHash.h"
#include "netgame/TNetworkManager.h"
#include "race/TPodModule.h"
#include "race/TTrack.h"
#include "script/TScriptManager.h"

namespace {

// The missile script functions with the script host running and the first pod's attack module
// as the current module.
class MissileScripts : public race_test::MissileRaceTest {
 protected:
  MissileScripts() {
    gTScriptManager = new TScriptManager;
    shooter_ = PodAt("Player1", {0, 0, 0});
    manager_.player1 = shooter_;
    module_ = new TPodModule("attack", shooter_);
    module_->shotValue = 20;
    shooter_->modules[kModuleAttack] = module_;
    gCurrentModule = module_;
  }
  ~MissileScripts() override {
    gCurrentModule = nullptr;
    delete gTScriptManager;
    gTScriptManager = nullptr;
  }

  static std::string Lua(const std::string& text) { return testsupport::LuaResult(text); }

  TPhyMissile* Body(const char* name) {
    return static_cast<TEntityMissile*>(manager_.GetMissile(name))->GetPhyMissile();
  }

  TEntityPod* shooter_ = nullptr;
  TPodModule* module_ = nullptr;
};

TEST_F(MissileScripts, StartMissileTakesTheFirstFreeMissileOfItsPoolAndGetsItBackAfterItsFlight) {
  track_.CreateMissilePool(9, 2, "Rocket");
  gLastMissileKey = 0;
  Lua("StartMissile('Rocket', 0.05, '')");
  EXPECT_EQ(gLastMissileKey, NameHash64("MISSILE9_0"));
  EXPECT_EQ(Body("MISSILE9_0")->state, kMissileHovering);
  EXPECT_EQ(Body("MISSILE9_0")->owner, shooter_);
  EXPECT_FLOAT_EQ(Body("MISSILE9_0")->missileParams.TempsDeVieMaximum, 50) << "seconds become milliseconds";
  EXPECT_EQ(manager_.GetMissile("MISSILE9_0")->damage, 20) << "the module's shot value";

  Lua("StartMissile('Rocket', 0.05, '')");
  EXPECT_EQ(gLastMissileKey, NameHash64("MISSILE9_1")) << "the first one flies";
  gLastMissileKey = 0;
  Lua("StartMissile('Rocket', 0.05, '')  StartMissile('NoSuchMissile', 1, '')");
  EXPECT_EQ(gLastMissileKey, 0u) << "every missile of the pool flies; a class without a pool has none";

  Frames(10, 0.01f);
  EXPECT_EQ(Body("MISSILE9_0")->state, kMissileIdle);
  EXPECT_EQ(Body("MISSILE9_1")->state, kMissileIdle);
  Lua("StartMissile('Rocket', 0, '')");
  EXPECT_EQ(gLastMissileKey, NameHash64("MISSILE9_0")) << "back in its pool";
}

TEST_F(MissileScripts, LaunchersNamesAndTypes) {
  track_.CreateMissilePool(9, 2, "Rocket");
  // A bonus's launcher is found by name among the race's entities.
  manager_.entities.InsertUnique(NameHash64("Player1"), shooter_);
  Lua("EntityStartMissile('Player1', 'Rocket', 1, 7.9, '')");
  EXPECT_EQ(manager_.GetMissile("MISSILE9_0")->damage, 7) << "truncated";
  EXPECT_EQ(Lua("result = GetNameParentMissile('MISSILE9_0')"), "Player1");
  EXPECT_EQ(Lua("result = GetMissileBonusName('MISSILE9_0')"), "");

  Lua("StartBonusMissile('steal', 'Player1', 'Rocket', 1, '')");
  EXPECT_EQ(Lua("result = GetMissileBonusName('MISSILE9_1')"), "steal");
  EXPECT_EQ(manager_.GetMissile("MISSILE9_1")->damage, 0);
  EXPECT_EQ(Lua("result = GetNameParentMissile('Nobody')"), "nil");

  // flag 1 OR flag 2 x 2 in the type's 16 bits; the doubling stops at the integers' ends.
  const std::pair<const char*, uint16_t> kTypes[] = {
      {"1, 1", 3}, {"0, 0x8000", 0}, {"0, 1073741824", 0xFFFF}, {"1, -1073741825", 1}, {"2, 1e10", 0xFFFF}};
  for (const auto& [flags, type] : kTypes) {
    Lua(std::string("SetMissileType('MISSILE9_1', ") + flags + ")");
    EXPECT_EQ(Body("MISSILE9_1")->typeValue, type) << flags;
  }
  EXPECT_EQ(Lua("result = SetFlagTestPhysicallyOnMissile('MISSILE9_1', 1)"), "1");
  EXPECT_EQ(Body("MISSILE9_1")->testedByMissiles, 1);
  EXPECT_EQ(Lua("result = InsertAtomicHitMissile('MISSILE9_1', 'body')"), "0") << "an entity without a model";
  manager_.entities.Remove(NameHash64("Player1"));
}

TEST_F(MissileScripts, RequestedTypesAddUpByName) {
  Lua("CreatUsedMissileType('X') CreatUsedMissileType('Y') CreatUsedMissileType('X')");
  ASSERT_EQ(gRequestedMissileTypes.count, 2);
  EXPECT_STREQ(gRequestedMissileTypes.head->value.name, "X");
  EXPECT_EQ(gRequestedMissileTypes.head->value.count, 10);
  EXPECT_EQ(gRequestedMissileTypes.tail->value.count, 5);
  track_.CreateMissilePools();
  auto* x = track_.missilePools.Find(NameHash64("X"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value->count, 10);
  EXPECT_EQ(x->value->head->value->name, "MISSILE9_0");
  EXPECT_EQ(track_.missilePools.Find(NameHash64("Y"))->value->head->value->name, "MISSILE10_0");
}

// A mine belongs to the pod that lays it and keeps the damage of its own kind: a module's shot
// value is a shot's. The module current when a script lays it, another pod's here, takes no part.
TEST_F(MissileScripts, AMineBelongsToItsLayerAndKeepsItsOwnDamage) {
  track_.CreateMissilePool(9, 2, "MineMissile");
  PodAt("Player2", {5, 0, 0});
  manager_.GetMissile("MISSILE9_0")->damage = 7;
  Lua("InitMines('Player2', 30, 2, 0)");  // no interval: one more mine at every call
  Lua("StartMine('Player2')");
  ASSERT_NE(Body("MISSILE9_0")->state, kMissileIdle);
  EXPECT_TRUE(Body("MISSILE9_0")->IsMine());
  EXPECT_EQ(Lua("result = GetNameParentMissile('MISSILE9_0')"), "Player2");
  EXPECT_EQ(manager_.GetMissile("MISSILE9_0")->damage, 7) << "not the module's shot value of 20";
  gfx::V3d at;
  Body("MISSILE9_0")->GetPosition(&at);
  EXPECT_NEAR(at.x, 5, 2) << "laid where its layer is";

  gCurrentModule = nullptr;
  Lua("StartMine('Player2')");
  EXPECT_EQ(Lua("result = GetNameParentMissile('MISSILE9_1')"), "Player2");
  EXPECT_EQ(manager_.GetMissile("MISSILE9_1")->damage, 0);
}

// A mine laid in a network game is laid on the other stations too, with its life time in
// milliseconds held to the integers: a script's life time beyond them, or an infinite one, is
// sent as the longest.
TEST_F(MissileScripts, AMinesLifeTimeGoesToTheOtherStationsWithinTheIntegers) {
  track_.CreateMissilePool(9, 3, "MineMissile");
  testsupport::NetworkOn network;
  const struct {
    const char* lifeTime;
    int32_t sent;
  } cases[] = {{"30", 30000}, {"3e6", std::numeric_limits<int32_t>::max()},
               {"1/0", std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifeTime);
    const int32_t slot = TNetworkManager::outgoingNext;
    Lua(std::string("InitMines('Player1', ") + c.lifeTime + ", 1, 0)");
    Lua("StartMine('Player1')");
    ASSERT_EQ(TNetworkManager::outgoingNext, slot + 1);
    EXPECT_EQ(TNetworkManager::outgoing[slot].kind, kGameEventMineLaid);
    EXPECT_EQ(TNetworkManager::outgoing[slot].values[0], c.sent);
  }
}

// A new track starts with no requests: one asked for before it (a race that never made its pools)
// gives it no missiles.
TEST_F(MissileScripts, ANewTrackForgetsRequestsMadeBeforeIt) {
  Lua("CreatUsedMissileType('Stale')");
  ASSERT_EQ(gRequestedMissileTypes.count, 1);
  TTrack* saved = gTrack;
  {
    TTrack fresh("NoSuchTrack");
    EXPECT_EQ(gRequestedMissileTypes.count, 0);
  }
  gTrack = saved;
}

// The demo game's attack module: its Init asks for a pool of the demo rocket, and each shot
// launches one from the pod.
TEST_F(MissileScripts, TheDemoAttackModuleHasItsRocketsPooledAndFiresThem) {
  const std::string module = "PODS/MODULES/Module01.lua";
  std::filesystem::create_directories(dir_.Path() / "PODS/MODULES");
  std::filesystem::copy_file(std::filesystem::path(SV_DEMO_DATA) / module, dir_.Path() / module);
  auto* attack = new TPodModule("Module01", shooter_);
  delete shooter_->modules[kModuleAttack];
  shooter_->modules[kModuleAttack] = attack;
  attack->CallScriptInit();
  track_.CreateMissilePools();
  auto* pool = track_.missilePools.Find(NameHash64("Rocket"));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->value->count, 5);

  gCurrentModule = attack;
  attack->Activate();
  EXPECT_EQ(gLastMissileKey, NameHash64("MISSILE9_0"));
  EXPECT_EQ(Body("MISSILE9_0")->owner, shooter_);
  EXPECT_EQ(manager_.GetMissile("MISSILE9_0")->damage, 20) << "the module's shot value";
  Frames(20, 0.01f);
  gfx::V3d flown;
  Body("MISSILE9_0")->GetPosition(&flown);
  EXPECT_LT(flown.y, -1) << "away along the pod's nose";
}

}  // namespace
