/*
 * Follows a bonus from the script call that gives it to a pod until its last script function has
 * run. AddBonus fills a stock of three slots, UseBonus moves the first stocked bonus to the list
 * of used ones and runs its Fnc1, and UpdateUsedBonuses then picks Fnc2 or Fnc3 by the fake clock.
 * A malus skips the stock and runs at once in a record of its own. The scripts append to one Lua
 * string, calls, so comparing it checks both which functions ran and in what order.
 */
#include <string>

#include "race/PodModuleFixture.h"
#include "race/TEntityBonus.h"
#include "script/TScriptObject.h"

namespace {

// Bonuses of the race whose scripts note their calls as "<name>.F1;" and so on, and whose
// Fnc1 gives them the duration in their field `duration` when they have one.
class PodBonusStockTest : public podmodules::PodModuleTest {
 protected:
  void SetUp() override {
    PodModuleTest::SetUp();
    // Fnc1 asks GetPodUserName() for the pod, so one script serves whichever pod uses the bonus.
    // The functions append to the global calls, which must therefore hold a string before a bonus
    // runs.
    WriteScript("SCRIPTS/Bon.lua",
                "Bon = {}\n"
                "function Bon.Fnc1(self) calls = calls .. self.name .. '.F1;'"
                " if self.duration then SetBonusDuration(GetPodUserName(), self.duration) end end\n"
                "function Bon.Fnc2(self) calls = calls .. self.name .. '.F2;' end\n"
                "function Bon.Fnc3(self) calls = calls .. self.name .. '.F3;' end\n");
  }

  // A bonus of the race, owned by its manager.
  TEntityBonus* Bonus(const std::string& name, int32_t durationMs = -1) {
    auto* bonus = new TEntityBonus(kEntityBonus, name.c_str(), nullptr, nullptr, 0);
    bonus->manager = gTEntityManager;
    gTEntityManager->entities.InsertUnique(NameHash64(name.c_str()), bonus);
    gTEntityManager->bonuses.InsertUnique(NameHash64(name.c_str()), bonus);
    bonus->scriptObject = gTScriptManager->CreateScriptObject("Bon", nullptr);
    // The fields go on the instance's own Lua global, so bonuses sharing the table Bon keep
    // separate names and durations. For ("Long", 500) the chunk is two assignments parted by a
    // space, which Lua accepts: name = 'Long', then duration = 500.
    std::string setup = std::string(bonus->scriptObject->globalName) + ".name = '" + name + "'";
    // The default of -1 leaves the field nil, so Fnc1 skips SetBonusDuration. A duration of 0
    // would still be written, and 0 counts as true in Lua.
    if (durationMs >= 0) setup += " " + std::string(bonus->scriptObject->globalName) + ".duration = " +
                                  std::to_string(durationMs);
    EXPECT_EQ(Run(setup), "");
    return bonus;
  }

  void Stock(const std::string& bonus) { EXPECT_EQ(Run("AddBonus('" + bonus + "', 'P1')"), ""); }

  // The used bonuses' scripts after ms of the clock.
  void Tick(int32_t ms) {
    // The clock moves first so that the update sees the new time; Tick(0) runs an update at the
    // unchanged instant.
    clock.Advance(ms);
    pod->UpdateUsedBonuses();
  }
};

TEST_F(PodBonusStockTest, TheStockHoldsThreeAndUsesTheFirst) {
  gTInterfaceGame = new TInterfaceGame;
  gTInterfaceGame->pod = pod;
  TEntity* b[4] = {Bonus("B1"), Bonus("B2"), Bonus("B3"), Bonus("B4")};
  // bonusStockIndex is the index of the last filled slot: -1 when empty, 0, 1 and 2 after B1, B2
  // and B3, and still 2 after B4.
  for (const char* name : {"B1", "B2", "B3", "B4"}) Stock(name);
  EXPECT_EQ(gTInterfaceGame->bonusRefresh, 1);
  EXPECT_EQ(pod->bonusStockIndex, 2) << "a full stock ignores the fourth";
  EXPECT_EQ(pod->bonusStock[2], b[2]);
  gTInterfaceGame->bonusRefresh = 0;
  // CURRENT is set to a bonus that takes no part in the use, so a value left over from running B1
  // would show.
  gTEntityManager->current = b[3];
  pod->UseBonus();
  EXPECT_EQ(Eval("calls"), "B1.F1;");
  EXPECT_EQ(pod->bonusStockIndex, 1);
  // The rest move down one slot and the freed last slot is cleared: B1, B2, B3 becomes B2, B3,
  // null.
  EXPECT_EQ(pod->bonusStock[0], b[1]);
  EXPECT_EQ(pod->bonusStock[1], b[2]);
  EXPECT_EQ(pod->bonusStock[2], nullptr);
  EXPECT_EQ(pod->usedBonusCount, 1);
  EXPECT_EQ(pod->usedBonuses[0].bonus, b[0]);
  EXPECT_EQ(pod->currentBonus, nullptr);
  EXPECT_EQ(gTEntityManager->bonusUser, pod);
  EXPECT_EQ(Eval("GetPodUserName()"), "P1");
  EXPECT_EQ(gTEntityManager->current, b[3]) << "CURRENT comes back";
  EXPECT_EQ(gTInterfaceGame->bonusRefresh, 1);
}

TEST_F(PodBonusStockTest, ABonusScriptRunsWithItsUsersActiveModuleAndAFreshMissileKey) {
  TPodModule* boost = Attach(kModuleSpeed, "Boost");
  Attach(kModuleAttack, "Gun");
  // Two modules are attached so that the result depends on activeModule; the key starts at 77 to
  // make its reset to 0 visible.
  pod->activeModule = kModuleSpeed;
  gLastMissileKey = 77;
  Bonus("B1");
  Stock("B1");
  pod->UseBonus();
  EXPECT_EQ(gCurrentModule, boost);
  EXPECT_EQ(gLastMissileKey, 0u);
}

TEST_F(PodBonusStockTest, ANegativeBonusIsCountedWhenUsed) {
  Bonus("Life");
  Bonus("Steal")->negative = 1;
  // Both bonuses are used but one is marked negative, so a count of 1 shows that the ordinary one
  // is left out.
  for (const char* name : {"Life", "Steal"}) {
    Stock(name);
    pod->UseBonus();
  }
  EXPECT_EQ(pod->stats.negativeBonusesUsed, 1u);
}

TEST_F(PodBonusStockTest, UsedBonusesGetFnc2UntilTheirDurationHasPassedThenFnc3AndKeepTheirOrder) {
  Bonus("Short");
  Bonus("Long", 500);
  Bonus("Other");
  // Using a bonus straight after stocking it keeps the stock at one entry, so the used list gets
  // the order Short, Long, Other, with Long at index 1.
  for (const char* name : {"Short", "Long", "Other"}) {
    Stock(name);
    pod->UseBonus();
  }
  EXPECT_EQ(Eval("calls"), "Short.F1;Long.F1;Other.F1;");
  EXPECT_EQ(pod->usedBonuses[1].duration, 500u);
  Run("calls = ''");
  Tick(0);
  EXPECT_EQ(Eval("calls"), "Short.F2;Long.F2;Other.F2;") << "no duration set: over once the clock shows 1 ms";
  Run("calls = ''");
  // Short and Other leave from both sides of Long in a single update. Long must still get its call
  // and then move to index 0.
  Tick(1);
  EXPECT_EQ(Eval("calls"), "Short.F3;Long.F2;Other.F3;");
  ASSERT_EQ(pod->usedBonusCount, 1);
  EXPECT_EQ(pod->usedBonuses[0].bonus->name, "Long");
  Run("calls = ''");
  Tick(499);
  EXPECT_EQ(Eval("calls"), "Long.F2;") << "500 ms on the clock is not past 500";
  // The clock is now 501 ms past the use. This update adds Fnc3 alone, as the Fnc2 in the string
  // is from the tick before.
  Tick(1);
  EXPECT_EQ(Eval("calls"), "Long.F2;Long.F3;");
  EXPECT_EQ(pod->usedBonusCount, 0);
  EXPECT_EQ(pod->currentBonus, nullptr);
}

TEST_F(PodBonusStockTest, ASeventeenthBonusWaitsInTheStock) {
  // No update runs in this loop, so nothing expires and the used list fills to its limit.
  for (int i = 0; i < kMaxUsedBonuses; ++i) {
    const std::string name = "B" + std::to_string(i);
    Bonus(name, 100000);
    Stock(name);
    pod->UseBonus();
  }
  EXPECT_EQ(pod->usedBonusCount, kMaxUsedBonuses);
  TEntity* last = Bonus("Last");
  Stock("Last");
  // With the list full, UseBonus must leave the stock untouched; taking the bonus out first would
  // lose it.
  pod->UseBonus();
  EXPECT_EQ(pod->usedBonusCount, kMaxUsedBonuses);
  EXPECT_EQ(pod->bonusStockIndex, 0);
  EXPECT_EQ(pod->bonusStock[0], last);
}

TEST_F(PodBonusStockTest, ANewMalusEndsTheOldOneFirstAndAMalusEndsWithItsDuration) {
  Bonus("M1", 100000);
  Bonus("M2");
  EXPECT_EQ(Run("AddMalus('M1', 'P1')"), "");
  EXPECT_EQ(pod->malus.duration, 100000u);
  // There is one malus record, so M1 has to get its Fnc3 before M2 overwrites it, although its
  // 100000 ms have not passed.
  EXPECT_EQ(Run("AddMalus('M2', 'P1')"), "");
  EXPECT_EQ(Eval("calls"), "M1.F1;M1.F3;M2.F1;");
  EXPECT_EQ(pod->currentBonus, &pod->malus) << "the current record stays on the malus";
  Run("calls = ''");
  Tick(0);
  EXPECT_EQ(Eval("calls"), "M2.F2;");
  Tick(1);
  EXPECT_EQ(Eval("calls"), "M2.F2;M2.F3;");
  EXPECT_EQ(pod->malus.bonus, nullptr);
  // A further update after the end must not call Fnc3 again, which the cleared bonus pointer
  // prevents.
  Tick(1);
  EXPECT_EQ(Eval("calls"), "M2.F2;M2.F3;");
}

TEST_F(PodBonusStockTest, StealingTakesTheVictimsFirstBonus) {
  TEntityPod* victim = AddPod("P2", 0);
  TEntity* b1 = Bonus("B1");
  Bonus("B2");
  EXPECT_EQ(Eval("StealBonus('P1', 'P2')"), "0") << "nothing to steal";
  EXPECT_EQ(victim->bonusStockIndex, -1);
  EXPECT_EQ(Run("AddBonus('B1', 'P2') AddBonus('B2', 'P2')"), "");
  // The interface is made after the AddBonus calls, so the refresh flag can come from the theft
  // alone.
  gTInterfaceGame = new TInterfaceGame;
  gTInterfaceGame->pod = victim;
  EXPECT_EQ(Eval("StealBonus('P1', 'P2')"), "1");
  EXPECT_EQ(gTInterfaceGame->bonusRefresh, 1) << "the robbed player's icons are redrawn";
  EXPECT_EQ(pod->bonusStockIndex, 0);
  EXPECT_EQ(pod->bonusStock[0], b1);
  EXPECT_EQ(victim->bonusStockIndex, 0);
  EXPECT_EQ(victim->bonusStock[0]->name, "B2");
}

TEST_F(PodBonusStockTest, AnEmptyStockUsesAndDropsNothing) {
  // If either call lowered the index below -1, the next AddBonus would not land in slot 0.
  pod->PopBonus();
  pod->UseBonus();
  EXPECT_EQ(pod->bonusStockIndex, -1);
  EXPECT_EQ(pod->usedBonusCount, 0);
  Bonus("B1");
  Stock("B1");
  EXPECT_EQ(pod->bonusStockIndex, 0) << "the stock still fills from its first slot";
}

TEST_F(PodBonusStockTest, ADurationIsSetOnlyWhileABonusScriptRuns) {
  // No bonus has run yet, so there is no user and no current record to take the 300 ms; the
  // unknown names find no bonus. The empty result means that Lua raised no error.
  EXPECT_EQ(Run("SetBonusDuration('P1', 300) AddBonus('Nothing', 'P1') AddMalus('Nothing', 'P1')"), "");
  EXPECT_EQ(pod->bonusStockIndex, -1);
  EXPECT_EQ(pod->malus.bonus, nullptr);
  EXPECT_EQ(Eval("GetPodUserName()"), "");
}

}  // namespace
