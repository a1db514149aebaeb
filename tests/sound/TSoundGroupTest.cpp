/*
 * Steps sound groups made of silences through their entries, gaps and passes. The manager reads a
 * clock that moves only when At sets it, so each test names the exact millisecond of an update and
 * no test waits in real time. A group changes state only inside Update, and one update takes it
 * one step further. Times given to the group calls count hundredths of a second, while At takes
 * milliseconds since the start.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "sound/TSoundManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {
using testsupport::LogCapture;

// Groups of silences, stepped by the frame's update on a held clock.
class SoundGroupTest : public ::testing::Test {
 protected:
  // The group must exist: the result of FindGroup is dereferenced unchecked.
  TSoundGroup& Group(const char* name) { return *manager.FindGroup(name); }
  // The current entry's position, -1 between passes.
  int Current(const char* name) {
    // Between passes the iterator points at no entry, so HasCurrent has to be asked before the
    // distance is taken.
    TSoundGroup& g = Group(name);
    return g.HasCurrent() ? static_cast<int>(std::distance(g.entries.begin(), g.current)) : -1;
  }
  // The clock is set first, since Update compares against the time it finds there.
  void At(uint64_t ms) {
    clock.Set(start + ms);
    manager.Update();
  }

  // Declared before the manager, so the clock is already held when the manager is built and
  // outlives it. Its 5000 must equal start, from which At counts.
  testsupport::FakeClock clock{5000};
  const uint64_t start = 5000;
  TSoundManager manager;
};

TEST_F(SoundGroupTest, PassesPlayTheEntriesInOrderWithAGapBetween) {
  ASSERT_EQ(manager.AddWhiteSoundToGroup("g", 10), 1);  // 100 ms
  ASSERT_EQ(manager.AddWhiteSoundToGroup("g", 20), 1);
  EXPECT_EQ(manager.PlaySoundGroup("g", 2, 100, 0), nullptr) << "a silence has no sound";
  // A stage ends once more than its length has passed, and the next one counts from the update
  // that noticed it. Entry 0 holds at 100 and ends at 101; entry 1 runs 200 ms from there, holds
  // at 301 and ends at 302; the gap of 1000 ms holds at 1302 and ends at 1303. The pass is counted
  // after its gap, so the group still plays through the last gap and ends at 2606.
  const struct {
    uint64_t at;
    int current;
    int32_t inGap, passesDone, playing;
  } steps[] = {
      {100, 0, 0, 0, 1},   {101, 1, 0, 0, 1},  {301, 1, 0, 0, 1},   {302, -1, 1, 0, 1},
      {1302, -1, 1, 0, 1}, {1303, 0, 0, 1, 1}, {1404, 1, 0, 1, 1},  {1605, -1, 1, 1, 1},
      {2606, -1, 0, 2, 0}, {9000, -1, 0, 2, 0},
  };
  for (const auto& s : steps) {
    At(s.at);
    EXPECT_EQ(Current("g"), s.current) << s.at;
    EXPECT_EQ(Group("g").inGap, s.inGap) << s.at;
    EXPECT_EQ(Group("g").passesDone, s.passesDone) << s.at;
    EXPECT_EQ(Group("g").playing, s.playing) << s.at;
  }
}

TEST_F(SoundGroupTest, RandomPassesNeverRepeatAnEntryAndNegativePassesPlayOnce) {
  manager.AddWhiteSoundToGroup("two", 1);
  manager.AddWhiteSoundToGroup("two", 1);
  manager.AddWhiteSoundToGroup("one", 1);
  manager.PlaySoundGroup("two", 0, 0, 1);  // endless
  manager.PlaySoundGroup("one", 0, 0, 1);
  std::vector<int> picks{Current("two")}, single{Current("one")};
  // Each silence lasts 10 ms, so a step of 11 ms is enough to end a stage at every update.
  for (uint64_t t = 11; t < 400; t += 11) {
    At(t);
    if (Current("two") >= 0 && Current("two") != picks.back()) picks.push_back(Current("two"));
    if (Current("one") >= 0) single.push_back(Current("one"));
  }
  ASSERT_GE(picks.size(), 6u);
  for (size_t i = 1; i < picks.size(); ++i) EXPECT_NE(picks[i], picks[i - 1]);
  // With one entry there is no other to pick, so a random pass must take entry 0 again.
  EXPECT_EQ(std::vector<int>(single.size(), 0), single);
  EXPECT_EQ(Group("two").playing, 1);

  manager.AddWhiteSoundToGroup("once", 1);
  manager.PlaySoundGroup("once", -1, 0, 0);
  // The loop left the clock at 396, so this silence is over at 406. The updates after 420 leave
  // the pass room to end, as an entry and the gap behind it end in separate updates.
  At(420);
  At(421);
  At(422);
  EXPECT_EQ(Group("once").playing, 0);
  EXPECT_EQ(Group("once").passesDone, 0) << "only positive counts are counted";
}

TEST_F(SoundGroupTest, PauseHoldsASilenceAndStopInAGapFails) {
  manager.AddWhiteSoundToGroup("g", 10);
  manager.AddWhiteSoundToGroup("g", 10);
  manager.PlaySoundGroup("g", 0, 100, 0);
  EXPECT_EQ(manager.PlaySoundGroup("g", 5, 0, 1), nullptr);
  EXPECT_EQ(Group("g").passesWanted, 0) << "a playing group is left alone";
  // 50 of the 100 ms are used up here. Continued at 500, the silence has 50 left and lasts until
  // 550: it holds at 549 and is over at 551.
  At(50);
  EXPECT_EQ(manager.PauseSoundGroup("g"), 1);
  At(500);
  EXPECT_EQ(Current("g"), 0) << "the silence is held";
  EXPECT_EQ(manager.ContinueSoundGroup("g"), 1);
  At(549);
  EXPECT_EQ(Current("g"), 0);
  At(551);
  EXPECT_EQ(Current("g"), 1);
  // The second silence began at 551, so it ends at 652; the gap of 1000 ms then holds until 1652,
  // and 1653 starts the next pass.
  At(652);
  EXPECT_EQ(Current("g"), -1);
  LogCapture log;
  EXPECT_EQ(manager.StopSoundGroup("g"), 0);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::StopSoundGroup(): 'currentSoundIt' is NULL !"));
  At(1653);
  EXPECT_EQ(Current("g"), 0) << "the group goes on after the gap";
  EXPECT_EQ(manager.StopSoundGroup("g"), 1);
  EXPECT_EQ(Group("g").playing, 0);
  EXPECT_EQ(manager.StopSoundGroup("g"), 1) << "a stopped group";
  EXPECT_EQ(manager.PauseSoundGroup("g"), 0);
}

TEST_F(SoundGroupTest, BadArgumentsAreRefused) {
  LogCapture log;
  // The calls run while this array is being filled, so the log capture must exist before it; the
  // loop below only compares what they left behind.
  const struct {
    int result;
    const char* text;
  } cases[] = {
      {manager.AddSoundToGroup(nullptr, "s", nullptr, "a", 1), "AddSoundToGroup(): 'groupName' is NULL !"},
      {manager.AddSoundToGroup("g", nullptr, nullptr, "a", 1), "AddSoundToGroup(): 'soundName' is NULL !"},
      {manager.AddSoundToGroup("g", "s", nullptr, nullptr, 1), "AddSoundToGroup(): 'soundInst' is NULL !"},
      {manager.AddWhiteSoundToGroup(nullptr, 1), "AddWhiteSoundToGroup(): 'groupName' is NULL !"},
      {manager.AddWhiteSoundToGroup("g", 0), "AddWhiteSoundToGroup(): 'time' must be greater than 0 !"},
      {manager.PlaySoundGroup("none", 1, 0, 0) != nullptr, "PlaySoundGroup(): Cannot find the group 'none' !"},
      {manager.PauseSoundGroup("none"), "PauseSoundGroup(): Cannot find the group 'none' !"},
      {manager.ContinueSoundGroup(nullptr), "ContinueSoundGroup(): 'groupName' is NULL !"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, 0) << c.text;
    EXPECT_TRUE(log.Contains(std::string("SOUND ERROR in TSoundManager::") + c.text)) << c.text;
  }
  EXPECT_EQ(manager.FindGroup("g"), nullptr) << "nothing was made";
}

}  // namespace
