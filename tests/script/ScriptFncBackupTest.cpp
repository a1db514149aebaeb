// The saved-data script functions, through the interpreter as the menus' scripts call them.
#include <filesystem>

#include "frontend/TBackupPC.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// The saved data is a plain member, so a test can fill its records directly in C++ and then read
// them through Lua. The script functions reach it through gTBackup, which points here only between
// SetUp and TearDown.
class BackupScripts : public ScriptTest {
 protected:
  // The base comes first because it enters the temporary game folder. The "Save" folder and
  // gTBackup are in place before the host starts, so a start-up step or a script function finds
  // both.
  void SetUp() override {
    ScriptTest::SetUp();
    std::filesystem::create_directory(dir.Path() / "Save");
    gTBackup = &backup;
    StartHost();
  }
  void TearDown() override {
    // Unhooked before the base deletes the host. The member itself lives until the fixture object
    // is destroyed, which is after TearDown.
    gTBackup = nullptr;
    ScriptTest::TearDown();
  }
  TBackupPC backup;
};

// The first argument picks the kind of value and the second the mode: 2 reads bestArcade, 3
// bestCatastrophe and 4 bestCareer. The two error texts confirm the order, since the call (5, 2,
// 'Ring') reports type 5 of mode 2, and (0, 5, 'Ring') reports mode 5.
TEST_F(BackupScripts, BestValuesReadAsTheResultScreensShowThem) {
  // "Ring" goes into the second arcade record, so the lookup has to search by track name and
  // cannot just take the first entry.
  SetBackupName(backup.bestArcade[1].trackName, "Ring");
  SetBackupName(backup.bestArcade[1].slots[0].playerName, "Ann");
  // Times are in milliseconds: 75004 = 1 * 60000 + 15 * 1000 + 4, shown as 0:01:15.004.
  backup.bestArcade[1].slots[0].value = 75004;
  SetBackupName(backup.bestCatastrophe[0].trackName, "Ring");
  // The slot index equals the type asked for: type 3 reads slots[3] and shows a percentage, while
  // types 0 and 1 show times and type 2 a bare number.
  backup.bestCatastrophe[0].slots[3].value = 87;
  SetBackupName(backup.bestCareer[0].trackName, "Empty");
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"GetTrackBestValue(0, 2, 'Ring')", "0:01:15.004"},
      {"GetTrackBestName(0, 2, 'Ring')", "Ann"},
      {"GetTrackBestValue(3, 3, 'Ring')", "87 %"},
      {"GetTrackBestValue(1, 4, 'Empty')", "0:00:00.000"},
      {"GetTrackBestValue(2, 4, 'Empty')", "0"},
      {"GetTrackBestValue(5, 2, 'Ring')", "nil"},
      {"GetTrackBestValue(0, 5, 'Ring')", "nil"},
      {"GetTrackBestValue(0, 2, 'ring')", "nil"},
      {"GetTrackBestName(0, 2, '')", "nil"},
  };
  // A record with untouched slots still answers, with zero in the format of its type. Nil is kept
  // for a failed lookup: a wrong type or mode, 'ring' (names are case-sensitive), or an empty
  // name, which is refused with its own message.
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  EXPECT_TRUE(log.Contains("SCRIPT BACKUP ERROR in GetTrackBestValue(): Unknown best values type '5' for the track "
                           "'Ring' of the mode '2'!"));
  EXPECT_TRUE(log.Contains("SCRIPT BACKUP ERROR in GetTrackBestValue(): Cannot find the mode '5' !"));
  EXPECT_TRUE(log.Contains("SCRIPT BACKUP ERROR in GetTrackBestName(): 'trackName' is NULL or empty !"));
}

// The rows run in order on one set of data, so later rows build on earlier ones. Level 1 of the
// practice results reads 1 once its tracks 0, 1 and 2 are all won, and setting track 1 back to 0
// makes it 0 again. The last row expects "-18": an empty name, then -1 because the state 9 of
// track 4 is gone, then 8 competitors.
TEST_F(BackupScripts, OptionsAndPlayerGameFieldsKeepTheirRangesAndFlags) {
  const struct {
    const char* run;
    const char* expression;
    const char* value;
  } cases[] = {
      {"SetClippingRatio(150)", "GetClippingRatio()", "100"},
      {"SetClippingRatio(-5)", "GetClippingRatio()", "0"},
      {"UpdatePracticeResults(1, 0, 1) UpdatePracticeResults(1, 1, 1) UpdatePracticeResults(1, 2, 1)",
       "GetPracticeDifficultyResult(1)", "1"},
      {"UpdatePracticeResults(1, 1, 0)", "GetPracticeDifficultyResult(1)", "0"},
      {"UpdatePracticeResults(1, 2, 257)", "GetPracticeTrackResult(1, 2)", "1"},  // low byte 1
      {"", "UpdatePracticeResults(3, 0, 1)", "0"},
      {"SetModeAvailable(2, 1)", "IsModeAvailable(2)", "1"},
      {"SetModeAvailable(2, 2)", "IsModeAvailable(2)", "0"},
      {"SetTrackState(4, 9)", "GetTrackState(4)", "9"},
      {"", "GetTrackState(1)", "-1"},
      {"SetCSMode(5)", "GetCSMode()", "1"},
      {"ActiveAttModuleBonus(2, 1)", "IsAttModuleBonusActive(2)", "1"},
      {"", "ActivePodBonus(4, 1)", "0"},
      {"SetPlayerName('Ann') SetPlayerPodNum(11)", "GetPlayerName() .. GetPlayerPodNum()", "Ann11"},
      {"SetCustumVitMod('Module07')", "GetCustumVitMod()", "Module07"},
      {"SetCataPreviousWin(0)", "GetCataPreviousWin()", "0"},
      {"", "GetCataTrackBestAudimat('Nowhere')", "-1"},
      {"AddPointTo('Zed', 4) AddPointTo('Amy', 6) SortCompetitor()", "GetPodNameAtRank(1) .. GetPodScoreAtRank(2)",
       "Amy4"},
      {"", "GetPodNameAtRank(9)", "nil"},
      {"ClearCurrentPlayerGame()", "GetPlayerName() .. GetTrackState(4) .. GetCompetitorNum()", "-18"},
  };
  for (const auto& c : cases) {
    // An assertion rather than an expectation, because a setter that fails would also spoil the
    // rows after it.
    ASSERT_EQ(Run(c.run), "") << c.run;
    EXPECT_EQ(Eval(c.expression), c.value) << c.run << " / " << c.expression;
  }
  EXPECT_TRUE(log.Contains("SCRIPT BACKUP ERROR in UpdatePracticeResults: Unknown practice level '3' !"));
  EXPECT_TRUE(log.Contains(
      "SCRIPT BACKUP ERROR in ActivePodBonus(): Pod bonus index '4' is out of range [0, 3] !"));
}

TEST_F(BackupScripts, ProfilesAreSavedListedLoadedAndDeletedByTheirNumbers) {
  EXPECT_EQ(Eval("BuildPlayerSaveList(0)"), "0");
  EXPECT_EQ(Eval("GetPodNumPSI()"), "-1");
  EXPECT_EQ(Eval("GetPlayerNamePSI()"), "nil");
  EXPECT_EQ(Eval("LoadGameData()"), "-5");
  // SetSaveMode is called once and both saves run under it. The expected "112" below reads as r1 =
  // 1, r2 = 1 and "2" as the last save's name.
  ASSERT_EQ(Run("SetPlayerName('Ann') ActivePodBonus(0, 1) SetSaveMode() r1 = SavePlayerGame(GetFreeSave())"), "");
  ASSERT_EQ(Run("ClearCurrentPlayerGame() SetPlayerName('Bob') r2 = SavePlayerGame(GetFreeSave())"), "");
  EXPECT_EQ(Eval("r1 .. r2 .. GetLastGameName()"), "112");
  EXPECT_EQ(Eval("BuildPlayerSaveList(1)"), "2");
  EXPECT_EQ(Eval("FindPlayerSave()"), "2");
  // Ann's entry is searched by name, so the test does not depend on the order of the list. The
  // globals ann and pods outlive this chunk and are used by the next calls.
  ASSERT_EQ(Run("for i = 0, 1 do GoToPlayerSaveAt(i) if GetPlayerNamePSI() == 'Ann' then ann = GetPlayerSaveNamePSI() "
                "pods = GetPodNumPSI() end end"),
            "");
  EXPECT_EQ(Eval("ann .. ':' .. pods"), "1:9");
  // The current game is Bob's and its bonuses were cleared, so the name Ann and pod bonus 0 can
  // only come from the loaded save.
  ASSERT_EQ(Run("SetLoadMode() loaded = LoadPlayerGame(ann)"), "");
  EXPECT_EQ(Eval("loaded .. GetPlayerName() .. IsPodBonusActive(0)"), "1Ann1");
  EXPECT_EQ(Eval("IsPlayerGameFree('1')"), "0");
  // In Lua 0 and -1 count as true, so the "and" does not test whether SetDelMode succeeded; it
  // only makes the expression yield the result of DelPlayerGame.
  EXPECT_EQ(Eval("SetDelMode() and DelPlayerGame('1')"), "1");
  // Reads as 1, -1, -1: the number is free again, a second deletion fails, and a name with a path
  // in it is refused.
  EXPECT_EQ(Eval("IsPlayerGameFree('1') .. DelPlayerGame('1') .. LoadPlayerGame('../x')"), "1-1-1");
  EXPECT_EQ(Eval("LoadPlayerGame(nil)"), "-1");
  EXPECT_TRUE(log.Contains("SCRIPT BACKUP ERROR in LoadPlayerGame(): 'filename' is NULL !"));
}

// The failure value differs by function: nil for texts, -1 or 0 for results, and plausible
// settings for some, such as a ratio of 50 or 8 competitors. A script therefore cannot tell from
// those last values alone that no saved data exists.
TEST_F(BackupScripts, WithoutSavedDataEveryFunctionAnswersItsFailure) {
  gTBackup = nullptr;
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"GetClippingRatio()", "50"}, {"GetCompetitorNum()", "8"}, {"LoadGameData()", "-1"},
      {"SaveGameData()", "-1"},     {"MakeBackupName()", "-1"},  {"SetSaveMode()", "-1"},
      {"GetPlayerName()", "nil"},   {"GetTrackState(2)", "-1"},  {"SetPlayerName('x')", "0"},
      {"GetPodScoreAtRank(1)", "0"}, {"SavePlayerGame('1')", "-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

}  // namespace
