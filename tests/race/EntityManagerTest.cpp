/*
 * Tests the entity manager's bookkeeping and the race ranking, with no render engine set up. The
 * first group creates, finds and deletes entities, and checks that the list of all entities, the
 * kind lists and the role pointers agree. The second builds pods with chosen laps, progress and
 * rank, feeds them to AddPodToRanking, which works out a key for each, and then to ComputeRanks,
 * which numbers them from the highest key down and empties the list. Player pods and ranking
 * depend on the global manager and track, so fixtures clear these before their members are
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/TPathNode.h"
#include "core/NameHash.h"
#include "race/TEntity.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityObject.h"
#include "race/TEntityPod.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

class EntityManager : public ::testing::Test {
 protected:
  // Some tests make this manager the race's one; the pointer must be dropped before the member is
  // destroyed, but one set to another manager is left alone.
  void TearDown() override {
    if (gTEntityManager == &manager) gTEntityManager = nullptr;
  }
  // Which kind lists hold the entity, as letters: p pods, o objects, t triggers, b bonuses,
  // m missiles.
  std::string ListsOf(const char* name) const {
    // Letters are added in a fixed order, so an entity wrongly held by two lists gives two letters
    // and fails the comparison. No letters means that it is in no kind list, though GetEntity may
    // still find it.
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

// Kind 3 shares class and list with kind 0. Kind 2 and the unknown kind 9 are created as well, but
// can only be found through the list of all entities.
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
  // One for each row, including the two that are in no kind list.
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
  // The same 64-bit name hash, handed over as its low and high halves.
  EXPECT_EQ(manager.GetPodByKey(HashLow(podKey), HashHigh(podKey)), pod);
  EXPECT_EQ(manager.GetBonus("life"), bonus);
  // The name exists as a pod, so null here shows that the finder kept to its own list, not that
  // the entity is missing.
  EXPECT_EQ(manager.GetBonus("Player1"), nullptr);
  EXPECT_EQ(manager.GetObject("Player1"), nullptr);
  EXPECT_EQ(manager.GetTrigger("life"), nullptr);
  EXPECT_EQ(manager.GetMissile("life"), nullptr);
  EXPECT_EQ(manager.GetEntity(nullptr), nullptr);
  EXPECT_EQ(manager.GetEntity("nobody"), nullptr);
}

TEST_F(EntityManager, ASecondEntityOfOneNameIsRefusedAndTheFirstKept) {
  TEntity* first = manager.CreateEntity(kEntityObject, "A", nullptr, "", 0);
  // Names are unique across kinds: a pod is refused because an object already has the name.
  EXPECT_EQ(manager.CreateEntity(kEntityPod, "A", nullptr, "", 0), nullptr);
  EXPECT_TRUE(log.Contains("Erreur TEntityManager::CreateEntity(A) , l'entitée existe déja"));
  EXPECT_EQ(manager.GetEntity("A"), first);
  EXPECT_EQ(ListsOf("A"), "o");
  EXPECT_EQ(manager.entities.count, 1);
  // A null name is refused as well.
  EXPECT_EQ(manager.CreateEntity(kEntityObject, nullptr, nullptr, "", 0), nullptr);
}

TEST_F(EntityManager, DeletingTakesTheEntityOutOfItsListsAndForgetsItsRoles) {
  TEntity* background = manager.CreateEntity(kEntityTrackObject, "warp_de_fond", nullptr, "", 0);
  TEntity* pod = manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0);
  manager.CreateEntity(kEntityTrigger, "check_1", nullptr, "", 0);
  // One pod fills three roles, so a single delete has to clear all three pointers; any left over
  // would point at a deleted entity.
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
  // Of three entities only the trigger check_1 is left.
  EXPECT_EQ(manager.entities.count, 1);
  EXPECT_EQ(manager.player1, nullptr);
  EXPECT_EQ(manager.current, nullptr);
  EXPECT_EQ(manager.bonusUser, nullptr);

  // Deleting an unknown name returns 0 and logs an error, and changes nothing else.
  EXPECT_EQ(manager.DeleteEntity("Player1"), 0);
  EXPECT_TRUE(log.Contains("Erreur TEntityManager::DeleteEntity(Player1) , l'entitée n'existe pas"));
  // The name is free again.
  EXPECT_NE(manager.CreateEntity(kEntityPod, "Player1", nullptr, "", 0), nullptr);
}

// A pod counts as a player's only if the global manager holds it as player1 or playerLocal2.
// Setting the roles is not enough while gTEntityManager does not point at their manager; a null
// entity gives 0.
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


TEST_F(EntityManager, ThePassBringsBackAHiddenBonusOnceItsRespawnIsDue) {
  // The respawn is timed by this clock, not by the seconds passed to Update: the first pass leaves
  // the bonus hidden, and only after the clock moves 101, past the delay of 100, does the next
  // pass show it.
  testsupport::FakeClock clock;
  auto* bonus = static_cast<TEntityBonus*>(manager.CreateEntity(kEntityBonus, "life", nullptr, "", 0));
  bonus->respawnMode = kRespawnFixedDelay;
  bonus->respawnValues[0] = 100;
  ASSERT_EQ(bonus->OffTheBonus(), 1u);
  manager.Update(0.02f);
  EXPECT_EQ(bonus->visible, 0);
  clock.Advance(101);
  manager.Update(0.02f);
  EXPECT_EQ(bonus->visible, 1);
}

// Pods of the race's manager on a track whose laps are 100 progress units long and whose
// checkpoint 1 stands at progress 50.
class Ranking : public ::testing::Test {
 protected:
  // Checkpoint 1 is stored under the key 1 and gets its progress through its path node; the
  // ranking compares pods that have not passed it against that 50.
  void SetUp() override {
    gTEntityManager = &manager;
    track.lapLength = 100;
    checkpointNode.progress = 50;
    checkpoint1 = manager.CreateEntity(kEntityTrigger, "check_1", nullptr, "", 0);
    checkpoint1->nearestPathNode = &checkpointNode;
    track.checkpoints.InsertUnique(1, checkpoint1);
    gTrack = &track;
  }
  // Runs before the members are destroyed, so neither global is left pointing at a dead manager or
  // track.
  void TearDown() override {
    gTrack = nullptr;
    gTEntityManager = nullptr;
  }

  // A pod on lap `laps` at a path node of that progress, past checkpoint 1 unless told.
  TEntityPod* Pod(const char* name, int16_t laps, int32_t progress, uint8_t rank, int32_t nextCheckpoint = 2) {
    auto* pod = static_cast<TEntityPod*>(manager.CreateEntity(kEntityPod, name, nullptr, "", 0));
    // Each pod takes a node of its own, so a test can have at most eight. The manager owns the
    // pod; the fixture owns the node.
    nodes[nodeCount].progress = progress;
    pod->nearestPathNode = &nodes[nodeCount++];
    pod->laps = laps;
    pod->rank = rank;
    pod->nextCheckpoint = nextCheckpoint;
    return pod;
  }
  // The ranks of the pods after one ranking of them all, in pod-list order.
  std::string RankAll(int send) {
    // Adds pods in list order, which decides who comes first when keys are equal. The result has
    // one digit per pod, so "21" means that the first pod is second and the second pod first;
    // ranks must stay below 10 to be read this way.
    TRankingList ranking;
    for (auto* n = manager.pods.head; n; n = n->next) manager.AddPodToRanking(static_cast<TEntityPod*>(n->value), ranking);
    manager.ComputeRanks(ranking, send);
    EXPECT_EQ(ranking.count, 0);
    std::string ranks;
    for (auto* n = manager.pods.head; n; n = n->next) ranks += std::to_string(static_cast<TEntityPod*>(n->value)->rank);
    return ranks;
  }

  TEntityManager manager;
  TTrack track;
  TPathNode checkpointNode;
  TPathNode nodes[8];
  int nodeCount = 0;
  TEntity* checkpoint1 = nullptr;
};

// The key is laps times lap length, plus progress, less the current rank. A pod still due at
// checkpoint 1 but already beyond its progress of 50 has not crossed the line yet, so a whole lap
// is taken off: 80 - 2 - 100 = -22. At progress 20 the started pod loses nothing and gets 17.
TEST_F(Ranking, TheKeyCountsLapsThenProgressLessTheRank) {
  TEntityPod* ahead = Pod("ahead", 1, 30, 1);
  TEntityPod* beforeLine = Pod("beforeLine", 0, 80, 2, 1);  // on the path past checkpoint 1, not through it
  TEntityPod* started = Pod("started", 0, 20, 3, 1);
  // Worked out afresh, the keys of crashing and lost would be 386 and 385 and put them in front; a
  // crash or a missing path node leaves the old key in force instead.
  TEntityPod* crashing = Pod("crashing", 3, 90, 4);
  crashing->crashStage = kCrashCrashed;
  crashing->rankingKey = 7;
  TEntityPod* lost = Pod("lost", 3, 90, 5);
  lost->nearestPathNode = nullptr;
  lost->rankingKey = -40;

  TRankingList ranking;
  for (TEntityPod* pod : {ahead, beforeLine, started, crashing, lost}) manager.AddPodToRanking(pod, ranking);
  EXPECT_EQ(ahead->rankingKey, 100 - 1 + 30);
  EXPECT_EQ(beforeLine->rankingKey, -2 + 80 - 100);
  EXPECT_EQ(started->rankingKey, -3 + 20);
  EXPECT_EQ(crashing->rankingKey, 7) << "a crashing pod keeps its key";
  EXPECT_EQ(lost->rankingKey, -40);
  EXPECT_EQ(ranking.count, 5);
  // The keys in falling order are 129, 17, 7, -22 and -40, which gives the ranks below.
  manager.ComputeRanks(ranking, 0);
  EXPECT_EQ(ahead->rank, 1);
  EXPECT_EQ(started->rank, 2);
  EXPECT_EQ(crashing->rank, 3);
  EXPECT_EQ(beforeLine->rank, 4);
  EXPECT_EQ(lost->rank, 5);
}

TEST_F(Ranking, WithoutCheckpointOnePodsBeforeItAreNeverNumbered) {
  // Without the checkpoint there is no progress to compare with, so a pod still due there is not
  // put in the ranking at all. Its key of 99 would otherwise beat the 7 of the other pod.
  track.checkpoints.Clear();
  TEntityPod* waiting = Pod("waiting", 0, 20, 4, 1);
  TEntityPod* going = Pod("going", 0, 10, 3);
  waiting->rankingKey = 99;
  EXPECT_EQ(RankAll(1), "41") << "the waiting pod keeps its rank, the other is first";
  EXPECT_EQ(waiting->rankingKey, 99);
  EXPECT_EQ(going->rankingKey, -3 + 10 + (1 - 3)) << "a changed rank moves the key by the change";
}

// Both keys are 12 - 2 = 10, and the ranking holds a key only once. The first pod added is
// numbered 1; the second is left out, and its 2 is the rank it was created with.
TEST_F(Ranking, OfTwoPodsWithOneKeyTheSecondKeepsItsRank) {
  TEntityPod* first = Pod("first", 0, 12, 2);
  TEntityPod* second = Pod("second", 0, 12, 2);
  EXPECT_EQ(RankAll(0), "12");
  EXPECT_EQ(second->rankingKey, first->rankingKey) << "the key is kept even when left out";
}

// The keys are 49, 68 and 27, so the order is B, A, C. B becomes 1, A takes the second place
// without being renumbered, and C gets 3.
TEST_F(Ranking, AFinishedPodKeepsItsRankButTakesItsPlace) {
  TEntityPod* a = Pod("A", 0, 50, 1);
  TEntityPod* b = Pod("B", 0, 70, 2);
  Pod("C", 0, 30, 3);
  a->finished = 1;
  EXPECT_EQ(RankAll(0), "113") << "no pod holds rank 2";
  EXPECT_EQ(b->rankingKey, -2 + 70);
}

TEST_F(Ranking, OnlySendingMovesTheKeysOfPodsWhoseRankChanged) {
  TEntityPod* slow = Pod("slow", 0, 10, 1);
  TEntityPod* fast = Pod("fast", 0, 60, 2);
  EXPECT_EQ(RankAll(0), "21");
  EXPECT_EQ(slow->rankingKey, -1 + 10);
  EXPECT_EQ(fast->rankingKey, -2 + 60);
  // The ranks are set back so that the second pass starts like the first. The keys need no reset,
  // as they are worked out anew: 9 and 58, then moved by the rank change to 10 and 57.
  slow->rank = 1;
  fast->rank = 2;
  EXPECT_EQ(RankAll(1), "21");
  EXPECT_EQ(slow->rankingKey, -1 + 10 + 1);
  EXPECT_EQ(fast->rankingKey, -2 + 60 - 1);
}

// Update runs the whole ranking by itself. The dead pod keeps its key of 1000 and still takes
// first place, so fast stays second and slow falls from 1 to 3, which moves its key from 9 to 11.
TEST_F(Ranking, ThePassRanksLivingPodsAndKeepsDeadOnesWhereTheyStood) {
  TEntityPod* slow = Pod("slow", 0, 10, 1);
  TEntityPod* fast = Pod("fast", 0, 60, 2);
  TEntityPod* dead = Pod("dead", 0, 90, 3);
  dead->dead = 1;
  dead->rankingKey = 1000;
  EXPECT_EQ(manager.Update(0.02f), 1);
  EXPECT_EQ(dead->rank, 1) << "its last key still counts";
  EXPECT_EQ(fast->rank, 2);
  EXPECT_EQ(slow->rank, 3);
  EXPECT_EQ(slow->rankingKey, -1 + 10 + (3 - 1)) << "rank messages were sent";
  EXPECT_EQ(manager.current, nullptr);
}

}  // namespace
