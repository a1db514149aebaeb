/*
 * Checks the player a new menu creates by itself, with and without a Game.ini that hands the
 * driving to the computer. Each case writes its file first and then constructs the menu, since the
 * setting is read during construction.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/NameHash.h"
#include "frontend/TInterfaceMenu.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

struct DefaultCompetitorCase {
  // Null means that no Game.ini is written, which must give the same player as "PlayerIA 0".
  const char* gameIni;
  uint16_t flags;
  const char* behaviour1;
  const char* behaviour2;
};

class DefaultCompetitor : public ::testing::TestWithParam<DefaultCompetitorCase> {
 protected:
  // Entered before the test body runs, so a Game.ini from elsewhere cannot affect the result.
  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
};

TEST_P(DefaultCompetitor, ANewMenuInterfaceHoldsPlayer1) {
  if (GetParam().gameIni) dir.Write("Game.ini", GetParam().gameIni);
  TInterfaceMenu menu;
  ASSERT_EQ(menu.players.count, 1);
  auto* node = menu.players.Find(NameHash64("Player1"));
  ASSERT_NE(node, nullptr);
  const TPlayerSetup& p = *node->value;
  EXPECT_STREQ(p.name, "Player1");
  EXPECT_STREQ(p.model, "vul.dff");
  EXPECT_STREQ(p.script, "vul");
  EXPECT_STREQ(p.module1, "Module01");
  EXPECT_STREQ(p.module3, "Module03");
  EXPECT_EQ(p.gridPosition, 8);
  EXPECT_EQ(p.flags, GetParam().flags);
  EXPECT_STREQ(p.behaviour1, GetParam().behaviour1);
  EXPECT_STREQ(p.behaviour2, GetParam().behaviour2);
  EXPECT_EQ(p.aiDriving, 10) << "a computer-driven player drives a tenth above its path's speed";
  // A second call keeps the record there is.
  menu.AddDefaultPlayer(kRestoredPlayerAiDriving);
  // The second call passes a different driving value; the 10 that remains shows the record was
  // neither doubled nor overwritten.
  EXPECT_EQ(menu.players.count, 1);
  EXPECT_EQ(menu.players.Find(NameHash64("Player1"))->value->aiDriving, 10);
}

// Turning PlayerIA on adds bit 0x02 to the flags and fills in both behaviours, which are otherwise
// empty.
INSTANTIATE_TEST_SUITE_P(PlayerIA, DefaultCompetitor,
                         ::testing::Values(DefaultCompetitorCase{nullptr, 0x01, "", ""},
                                           DefaultCompetitorCase{"PlayerIA 0\n", 0x01, "", ""},
                                           DefaultCompetitorCase{"PlayerIA 1\n", 0x03, "IA_Neutre", "Moden"}));

}  // namespace
