// What the demo's menu screens print: a record that does not exist reads "-", the network game's
// room and results stay readable with a long game name, eight players and a full chat, and the
// list of controls keeps its columns apart with a pad's names beside the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "core/PlayerNotices.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "game/DemoGame.h"
#include "game/DemoRaceFixture.h"
#include "game/MenuScreen.h"
#include "game/NoticeLine.h"
#include "game/ScriptEval.h"
#include "platform/gfx/Font2d.h"

namespace gametest {
namespace {

struct TPrinted {
  std::string text;
  float x, y;
  int32_t size;
};

class DemoScreens : public Game {
 protected:
  // The demo's own data and menus on the null graphics device, without its clips.
  void SetUp() override {
    Game::SetUp();
    // With the game's texts, which an installed game has in LOC.BFZ: without them the menus' foot
    // says they are missing.
    const auto withTexts = [](const std::filesystem::path& folder) {
      std::filesystem::copy_file(std::filesystem::path(SV_DEMO_DATA).parent_path() / "LOC/TEXTES/Textes.txt",
                                 folder / "TEXTES/Textes.txt");
    };
    ASSERT_TRUE(PackStage(SV_DEMO_DATA, dir.Path(), "StartInterface 1\nNoVideo 1\nDisplayInfo 0\n", withTexts));
    StartNullEngineWithDemoData(dir.Path().string());
    if (HasFatalFailure()) return;
    ASSERT_EQ(InitGame(), 1);
    GameFrame();
  }
  // The screen opened, then one of its frames run alone: what that frame printed.
  std::vector<TPrinted> Show(const std::string& screen) {
    RunLua("LoadInterface('" + screen + "')");
    for (int i = 0; i < 3; ++i) {
      clock.Advance(20);
      GameFrame();
    }
    EXPECT_EQ(screen, gTInterfaceMenu->currentInterface);
    gTText->ClearTexts();
    const std::string object = MenuScreenObject();
    RunLua(object + ":Update()");
    return TakeQueued();
  }
  // The texts queued for the picture, which are then dropped.
  static std::vector<TPrinted> TakeQueued() {
    std::vector<TPrinted> printed;
    for (auto* n = gTText->queue.head; n; n = n->next)
      printed.push_back({n->value.text ? n->value.text : "", n->value.x, n->value.y, n->value.size});
    gTText->ClearTexts();
    return printed;
  }
  // What the menus' notice line queues for one picture.
  static std::vector<TPrinted> NoticeShown() {
    gTText->ClearTexts();
    QueueNoticeLine();
    return TakeQueued();
  }
  static bool Has(const std::vector<TPrinted>& printed, const std::string& text) {
    return std::any_of(printed.begin(), printed.end(), [&](const TPrinted& p) { return p.text == text; });
  }
  // Each printed line on the screen, and none over another, whatever their order.
  static void ExpectLinesApart(std::vector<TPrinted> printed) {
    std::sort(printed.begin(), printed.end(), [](const TPrinted& a, const TPrinted& b) { return a.y < b.y; });
    for (size_t i = 0; i < printed.size(); ++i) {
      EXPECT_GE(printed[i].y, 0) << printed[i].text;
      EXPECT_LE(printed[i].y + static_cast<float>(printed[i].size), 480) << printed[i].text;
      if (i > 0) {
        EXPECT_LE(printed[i - 1].y + static_cast<float>(printed[i - 1].size), printed[i].y)
            << printed[i - 1].text << " runs into " << printed[i].text;
      }
    }
  }
};

TEST_F(DemoScreens, ATrackRacedByNobodyHasNoBestRace) {
  const auto printed = Show("menu_track");
  EXPECT_TRUE(Has(printed, "BEST RACE: -"));
}

// The race as the race control left it for the menus: won only in first place, and a race time
// only for a race run to its end, whatever its clock read when it was quit; a best lap only for a
// lap run to its end.
TEST_F(DemoScreens, TheResultScreenSaysWonOnlyInFirstPlaceAndTimesOnlyAFinishedRace) {
  gTInterfaceMenu->raceStats[0].key = TNameKey::From(NameHash64("Player1"));
  gTInterfaceMenu->raceStats[0].stats.raceTime = 65432;
  gTInterfaceMenu->raceStats[1].key = TNameKey::From(NameHash64("Player2"));
  gTInterfaceMenu->raceStatCount[0] = 2;
  gTInterfaceMenu->finishOrder[0] = {0, "Player1"};
  gTInterfaceMenu->finishOrder[1] = {0, "Player2"};
  gTInterfaceMenu->raceStatCount[1] = 2;
  RunLua("SetGlobalVariable('RaceMode', 2)");
  const struct {
    int rank, finished, won;
    const char *title, *raceTime;
  } cases[] = {{1, 1, 1, "RACE WON", "RACE TIME  0:01:05.432"},
               {2, 1, 0, "RACE OVER", "RACE TIME  0:01:05.432"},
               {1, 0, 0, "RACE OVER", "RACE TIME  -"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" in place ") + std::to_string(c.rank));
    gTInterfaceMenu->finishOrder[0].rank = static_cast<uint8_t>(c.rank);
    gTInterfaceMenu->finishOrder[1].rank = static_cast<uint8_t>(3 - c.rank);
    gTInterfaceMenu->lastRaceWon = c.won;
    RunLua("SetGlobalVariable('RaceFinished', " + std::to_string(c.finished) + ")");
    const auto printed = Show("menu_results");
    EXPECT_TRUE(Has(printed, c.title));
    EXPECT_TRUE(Has(printed, "RANK       " + std::to_string(c.rank) + "/2"));
    EXPECT_TRUE(Has(printed, c.raceTime));
    EXPECT_TRUE(Has(printed, "BEST LAP   -")) << "no lap was run to its end";
    EXPECT_FALSE(Has(printed, "RESULTS")) << "a second title below the results";
  }
}

// One column, top down: nothing printed beside anything else, no line over another, all on the
// screen, and the game's name whole however long the host made it.
TEST_F(DemoScreens, TheRoomIsOneColumnOfLinesThatNeverMeet) {
  RunLua("getNetGameTitle = function() return 'A LONG GAME NAM' end\n"
           "local row = 0\n"
           "getFirstPlayer = function() row = 1 return 1 end\n"
           "getNextPlayer = function() row = row + 1 return row <= 8 and 1 or 0 end\n"
           "getPlayerName = function() return 'PLAYERNAME' .. row end\n"
           "getPlayerState = function() return 1 end\n"
           "GetLastChatLine = function() return 4 end\n"
           "GetChatLineAt = function(i) return 'PLAYERNAME' .. i .. '> ' .. string.rep('W', 50) end");
  auto printed = Show("Menu_MultiRoom");
  EXPECT_TRUE(Has(printed, "GAME: A LONG GAME NAM"));
  EXPECT_TRUE(Has(printed, "PLAYERS"));
  EXPECT_TRUE(Has(printed, "PLAYERNAME8  READY"));
  ASSERT_GE(printed.size(), 16u);  // title, three lines, header, eight players, five chat lines
  ExpectLinesApart(printed);
  for (const TPrinted& p : printed) EXPECT_EQ(p.x, printed[0].x) << p.text;
}

// The network race's results of the game's eight players, the last of whom did not finish, on a
// client whose host has left: the ways on, the rows and the notice each on lines of their own.
TEST_F(DemoScreens, TheNetworkResultsShowEightPlayersWithoutTheLinesMeeting) {
  RunLua("local row = 0\n"
           "getFirstResult = function() row = 1 return 1 end\n"
           "getNextResult = function() row = row + 1 return row <= 8 and 1 or 0 end\n"
           "getResultPlayerName = function() return 'PLAYERNAME' .. row end\n"
           "getResultTime = function() return row == 8 and '-' or '0:01:2' .. row .. '.00' end\n"
           "mustLeaveNetGame = function() return 1 end");
  const auto printed = Show("Menu_MultiResults");
  EXPECT_TRUE(Has(printed, "1.  PLAYERNAME1   0:01:21.00"));
  EXPECT_TRUE(Has(printed, "7.  PLAYERNAME7   0:01:27.00"));
  EXPECT_TRUE(Has(printed, "-  PLAYERNAME8   -"));  // no place for a player out of the race
  EXPECT_TRUE(Has(printed, "> BACK TO THE ROOM"));
  EXPECT_TRUE(Has(printed, "  LEAVE THE GAME"));
  EXPECT_TRUE(Has(printed, "THE HOST HAS LEFT THE GAME"));
  ASSERT_EQ(printed.size(), 12u);  // title, the two ways on, eight rows, the notice
  ExpectLinesApart(printed);
}

// Why a network game ended is read to its end wherever the player is told it, however long the
// reason: on the multiplayer screen the player comes back to, and under the results of a race whose
// game ended, each of the game's reasons is printed whole, ends inside the screen and stays readable.
TEST_F(DemoScreens, WhyANetworkGameEndedIsReadToItsEnd) {
  RunLua("initNetwork = function() end\n"
           "getFirstResult = function() return 0 end\n"
           "mustLeaveNetGame = function() return 1 end");
  const gfx::Font2d* font = gTText->GetFont("AB16");
  ASSERT_NE(font, nullptr);
  std::vector<std::string> reasons;
  for (int code = 1; code <= 9; ++code) {
    const std::string reason = EvalText("NetGameEndText(" + std::to_string(code) + ")");
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end()) reasons.push_back(reason);
  }
  ASSERT_GE(reasons.size(), 4u);
  for (size_t code = 1; code <= reasons.size(); ++code) {
    for (const char* screen : {"Menu_Multi", "Menu_MultiResults"}) {
      const std::string& reason = reasons[code - 1];
      SCOPED_TRACE(std::string(screen) + ": " + reason);
      RunLua("SetGlobalVariable('ServerDropped', 1)\nSetGlobalVariable('NetGameEnd', " + std::to_string(code) + ")");
      const auto printed = Show(screen);
      const auto told = std::find_if(printed.begin(), printed.end(), [&](const TPrinted& p) { return p.text == reason; });
      ASSERT_NE(told, printed.end());
      EXPECT_LE(told->x + gfx::Font2dStringWidth(font, reason.c_str(), static_cast<float>(told->size)), 640);
      EXPECT_GE(told->size, 12) << "too small to read";
      ExpectLinesApart(printed);
    }
  }
}

// The list of LAN games says which take players: a game in its room is open, one racing says so, as
// does a full one. A refused join names its cause, as the list finds the game again: a race on, the
// game full, a wrong password for a game that asks one, or the game gone.
TEST_F(DemoScreens, TheLanListSaysWhichGamesTakePlayersAndARefusalNamesItsCause) {
  RunLua("Games = {{'ROOM', 1, 8, false, '1'}, {'RACING', 2, 8, false, '0'}, {'PACKED', 8, 8, false, '1'},\n"
           "         {'LOCKED', 2, 8, true, '1'}}\n"
           "local at = 0\n"
           "getFirstGame = function() at = 1 return Games[1] and 1 or 0 end\n"
           "getNextGame = function() at = at + 1 return Games[at] and 1 or 0 end\n"
           "getNetGameTitle = function() return Games[at][1] end\n"
           "getNetNbPlayers = function() return tostring(Games[at][2]) end\n"
           "getNetNbMaxPlayers = function() return tostring(Games[at][3]) end\n"
           "isPasswordGame = function() return Games[at][4] and 1 or 0 end\n"
           "getNetGameStatus = function() return Games[at][5] end\n"
           "joinGame = function() return 0 end");
  const auto printed = Show("Menu_MultiJoin");
  for (const char* line : {"> ROOM  1/8", "  RACING  2/8  RACE ON", "  PACKED  8/8  FULL", "  LOCKED  2/8  PASSWORD"})
    EXPECT_TRUE(Has(printed, line)) << line;
  const std::string object = MenuScreenObject();
  // The game refused, as the list finds it again; a game gone is listed no more.
  const auto refusal = [&](int line, bool gone) {
    RunLua("local s = " + object + "\nlocal line = s.menu.lines[" + std::to_string(line) + "]\n" +
           (gone ? "Games[" + std::to_string(line) + "] = {'ANOTHER', 1, 8, false, '1'}\n" : "") + "MultiJoinMenu.Join(s, line, 'WRONG')");
    const std::string notice = EvalText(object + ".notice");
    RunLua("Games = {{'ROOM', 1, 8, false, '1'}, {'RACING', 2, 8, false, '0'}, {'PACKED', 8, 8, false, '1'},\n"
           "         {'LOCKED', 2, 8, true, '1'}}\n" + object + ":Scan()");
    return notice;
  };
  EXPECT_EQ(refusal(2, false), "REFUSED: A RACE IS ON, JOIN WHEN IT IS OVER");
  EXPECT_EQ(refusal(3, false), "REFUSED: THE GAME IS FULL");
  EXPECT_EQ(refusal(4, false), "REFUSED: WRONG PASSWORD");
  EXPECT_EQ(refusal(1, true), "REFUSED: THE GAME IS GONE");
}

// With a pad plugged in, every control reads "key / button" on the track's menu: the panel's two
// columns stay apart and on the screen, still readable, even when every key and button bears a
// long name.
TEST_F(DemoScreens, TheControlsPanelKeepsItsColumnsApartWithAPad) {
  RunLua("GetPlayerConfigIndex = function() return 99 end\n"
           "GetPlayerDefaultConfigIndex = function() return 98 end\n"
           "GetConfigControl = function(config) return config == 99 and 'D-PAD RIGHT' or 'RIGHT SHIFT' end");
  const auto printed = Show("menu_track");
  const gfx::Font2d* font = gTText->GetFont("AB16");
  ASSERT_NE(font, nullptr);
  std::vector<TPrinted> rows;
  for (const TPrinted& p : printed)
    if (p.text.find(" / ") != std::string::npos) rows.push_back(p);
  ASSERT_GE(rows.size(), 10u);
  const auto named = [](const TPrinted& p) { return p.text.find(": RIGHT SHIFT / D-PAD RIGHT") != std::string::npos; };
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), named) + 1, static_cast<long>(rows.size()));  // all but PAUSE
  float secondColumn = 1e9f;
  for (const TPrinted& p : rows)
    if (p.x > rows[0].x) secondColumn = std::min(secondColumn, p.x);
  ASSERT_LT(secondColumn, 1e9f) << "the panel has one column";
  for (const TPrinted& p : rows) {
    const float end = p.x + gfx::Font2dStringWidth(font, p.text.c_str(), static_cast<float>(p.size));
    EXPECT_LE(end, p.x < secondColumn ? secondColumn - 8 : 640) << p.text;
    EXPECT_GE(p.size, 9) << p.text << " is too small to read";
  }
}

// What the player was told (a save that could not be copied) stands at the foot of the menus,
// within the screen, for a few seconds from its first picture, and then goes.
TEST_F(DemoScreens, WhatThePlayerIsToldStandsAtTheFootOfTheMenusForAFewSecondsThenGoes) {
  testing::internal::CaptureStderr();
  TellPlayer("the saves were not copied: '/old/SAVE/2.sav' could not be read");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "skyvolta3: the saves were not copied: '/old/SAVE/2.sav' could not be read\n");
  for (int second = 0; second < 8; ++second) {
    const std::vector<TPrinted> printed = NoticeShown();
    ASSERT_EQ(printed.size(), 1u) << second;
    EXPECT_NE(printed[0].text.find("2.sav' could not be read"), std::string::npos);
    ExpectLinesApart(printed);
    clock.Advance(1000);
  }
  EXPECT_TRUE(NoticeShown().empty());
  EXPECT_TRUE(PendingNotices().empty());
}

// A notice longer than the screen is wide (a full disk under a long home folder) is broken into
// lines that each end inside the screen, and none of it is lost.
TEST_F(DemoScreens, ANoticeLongerThanTheScreenIsWideIsReadToItsEnd) {
  const std::string path = "/home/" + std::string(90, 'p') + "/.local/share/skyvolta3/SAVE/game.dat";
  const std::string notice =
      "the options and best times could not be saved: cannot write '" + path + "' (No space left on device)";
  testing::internal::CaptureStderr();
  TellPlayer(notice);
  testing::internal::GetCapturedStderr();
  std::vector<TPrinted> printed = NoticeShown();
  const gfx::Font2d* font = gTText->GetFont("AB16");
  ASSERT_NE(font, nullptr);
  ASSERT_GE(printed.size(), 3u);
  ExpectLinesApart(printed);
  // Read top down: y grows up the screen.
  std::sort(printed.begin(), printed.end(), [](const TPrinted& a, const TPrinted& b) { return a.y > b.y; });
  std::string read;
  for (const TPrinted& line : printed) {
    EXPECT_LE(line.x + gfx::Font2dStringWidth(font, line.text.c_str(), static_cast<float>(line.size)), 640)
        << line.text;
    read += line.text;
  }
  const auto withoutBlanks = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  EXPECT_EQ(withoutBlanks(read), withoutBlanks(notice));
  DropOldestNotice();
}

}  // namespace
}  // namespace gametest
