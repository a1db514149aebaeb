#include <gtest/gtest.h>

#include <string>

#include "app/NameHash.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "race/TEntityObject.h"
#include "race/TEntityTrigger.h"
#include "support/LogCapture.h"

namespace {

class EntityManager : public ::testing::Test {
 protected:
  void TearDown() override {
    if (gTEntityManager == &manager) gTEntityManager = nullptr;
  }
  // Which kind lists hold the entity, as letters: p pods, o objects, t triggers, b bonuses,
  // m missiles.
  std::string ListsOf(const char* name) const {
    const uint64_t key = NameHash64(name);
    std::string lists;
    if (manager.pods.Find(key)) lists += 'p';
    if (manager.objects.Find(key)) lists += 'o';
    if (manager.triggers.Find(key)) lists += 't';
    if (manager.bonuses.Find(key)) lists += 'b';
    if (manager.missiles.Find(key)) lists += 'm';
    return lists;
  }

  testsupport::LogCapture log;
  TEntityManager manager;
};

TEST_F(EntityManager, EachKindGetsItsClassAndItsList) {
  struct Case {
    uint8_t kind;
    const char* name;
    const char* lists;
    bool object;
    bool trigger;
  };
  const Case cases[] = {
      {0, "rock", "o", true, false},  {1, "pod", "p", false, false},      {2, "background", "", false, false},
      {3, "button", "o", true, false}, {4, "check_1", "t", false, true}, {5, "bonus", "b", false, false},
      {6, "missile", "m", false, false}, {9, "odd", "", false, false},
  };
  for (const Case& c : cases) {
    TEntity* entity = manager.CreateEntity(c.kind, c.name, "model.dff", "script", 0x04);
    ASSERT_NE(entity, nullptr) << c.name;
    EXPECT_EQ(entity->kind, c.kind) << c.name;
    EXPECT_EQ(entity->manager, &manager) << c.name;
    EXPECT_EQ(ListsOf(c.name), c.lists) << c.name;
    EXPECT_EQ(manager.GetEntity(c.name), entity) << c.name;
    EXPECT_EQ(dynamic_cast<TEntityObject*>(entity) != nullptr, c.object) << c.name;
    EXPECT_EQ(dynamic_cast<TEntityTrigger*>(entity) != nullptr, c.trigger) << c.name;
  }
  EXPECT_EQ(manager.entities.count, 8);
  EXPECT_TRUE(manager.GetTrigger("check_1")->modelFile.empty()) << "a trigger never has a model";
  EXPECT_EQ(manager.GetEntity("rock")->modelFile, "model.dff");
  EXPECT_EQ(manager.GetEntity("rock")->scriptName, "script");
  EXPECT_EQ(manager.GetEntity("rock")->flags, 0x04);
}

TEST_F(EntityManager, FindersSearchTheirOwnListOnly) {
  TEntity* pod = manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0);
  TEntity* bonus = manager.CreateEntity(kEntityBonus, "life", nullptr, "", 0);
  const uint64_t podKey = NameHash64("Player1");
  EXPECT_EQ(manager.GetPod("Player1"), pod);
  EXPECT_EQ(manager.GetPodByKey(HashLow(podKey), HashHigh(podKey)), pod);
  EXPECT_EQ(manager.GetBonus("life"), bonus);
  EXPECT_EQ(manager.GetBonus("Player1"), nullptr);
  EXPECT_EQ(manager.GetObject("Player1"), nullptr);
  EXPECT_EQ(manager.GetTrigger("life"), nullptr);
  EXPECT_EQ(manager.GetMissile("life"), nullptr);
  EXPECT_EQ(manager.GetEntity(nullptr), nullptr);
  EXPECT_EQ(manager.GetEntity("nobody"), nullptr);
}

TEST_F(EntityManager, ASecondEntityOfOneNameIsRefusedAndTheFirstKept) {
  TEntity* first = manager.CreateEntity(kEntityObject, "A", nullptr, "", 0);
  EXPECT_EQ(manager.CreateEntity(kEntityPod, "A", nullptr, "", 0), nullptr);
  EXPECT_TRUE(log.Contains("Erreur TEntityManager::CreateEntity(A) , l'entitée existe déja"));
  EXPECT_EQ(manager.GetEntity("A"), first);
  EXPECT_EQ(ListsOf("A"), "o");
  EXPECT_EQ(manager.entities.count, 1);
  EXPECT_EQ(manager.CreateEntity(kEntityObject, nullptr, nullptr, "", 0), nullptr);
}

TEST_F(EntityManager, DeletingTakesTheEntityOutOfItsListsAndForgetsItsRoles) {
  TEntity* background = manager.CreateEntity(kEntityTrackObject, "warp_de_fond", nullptr, "", 0);
  TEntity* pod = manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0);
  manager.CreateEntity(kEntityTrigger, "check_1", nullptr, "", 0);
  manager.player1 = pod;
  manager.current = pod;
  manager.bonusUser = pod;
  ASSERT_EQ(manager.GetEntity("warp_de_fond"), background);

  EXPECT_EQ(manager.DeleteEntity("warp_de_fond"), 1);
  EXPECT_EQ(manager.DeleteEntity("Player1"), 1);
  EXPECT_EQ(manager.GetEntity("warp_de_fond"), nullptr);
  EXPECT_EQ(manager.GetPod("Player1"), nullptr);
  EXPECT_EQ(manager.pods.count, 0);
  EXPECT_EQ(manager.triggers.count, 1);
  EXPECT_EQ(manager.entities.count, 1);
  EXPECT_EQ(manager.player1, nullptr);
  EXPECT_EQ(manager.current, nullptr);
  EXPECT_EQ(manager.bonusUser, nullptr);

  EXPECT_EQ(manager.DeleteEntity("Player1"), 0);
  EXPECT_TRUE(log.Contains("Erreur TEntityManager::DeleteEntity(Player1) , l'entitée n'existe pas"));
  // The name is free again.
  EXPECT_NE(manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0), nullptr);
}

TEST_F(EntityManager, OnlyTheRaceManagersPlayerPodsArePlayerPods) {
  TEntity* one = manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0);
  TEntity* two = manager.CreateEntity(kEntityPod, "PlayerLocal2", nullptr, "", 0);
  TEntity* ai = manager.CreateEntity(kEntityPod, "Ia1", nullptr, "", 0);
  manager.player1 = one;
  manager.playerLocal2 = two;
  EXPECT_EQ(IsPlayerPod(one), 0) << "not the race's manager";
  gTEntityManager = &manager;
  EXPECT_EQ(IsPlayerPod(one), 1);
  EXPECT_EQ(IsPlayerPod(two), 1);
  EXPECT_EQ(IsPlayerPod(ai), 0);
  EXPECT_EQ(IsPlayerPod(nullptr), 0);
}

}  // namespace
