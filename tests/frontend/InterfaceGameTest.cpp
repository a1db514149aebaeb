#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "app/GameFrame.h"
#include "app/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TText.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

using Draws = std::vector<int>;

// The display with the texts 403 "GO" and 404 "WRONG WAY" loaded, on a held clock.
class InterfaceGameTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    InitTimer();
    testsupport::TempDir dir;
    dir.Write("TEXTES/Textes.txt", "403\tGO\r\n404\tWRONG WAY\r\n");
    testsupport::ScopedCurrentDir inside(dir.Path());
    ASSERT_EQ(text.LoadTexts(), 1);
    gTText = &text;
  }
  void TearDown() override {
    gTText = nullptr;
    gHideInterfaceGame = 0;
    ScreenFixture::TearDown();
  }

  int Fade(int32_t index, float fadeIn, float hold, float fadeOut, int32_t endless = 0) {
    return display.SetFadeText(index, 40, "AB16", fadeIn, hold, fadeOut, -1, 330, endless);
  }

  testsupport::FakeClock clock{5000};
  TText text;
  TInterfaceGame display;
};

TEST_F(InterfaceGameTest, FadeTextsNeedATextAndSomeTimeAndOneRecordPerIndex) {
  EXPECT_EQ(Fade(999, 100, 100, 100), 0) << "no text at that index";
  EXPECT_EQ(Fade(403, 0, 0, 0), 0) << "never shown";
  EXPECT_EQ(Fade(403, 0, 0, 0, 1), 1) << "endless";
  EXPECT_EQ(Fade(403, 400, 600, 1000), 1);
  EXPECT_EQ(display.fadeTexts.count, 1) << "the same index replaces its record";
  EXPECT_EQ(display.fadeTexts.head->value.flag, 0);

  gTText = nullptr;
  EXPECT_EQ(Fade(404, 100, 100, 100), 0) << "no texts at all";
}

TEST_F(InterfaceGameTest, FadeTextsExpireAfterTheirThreeTimesUnlessEndless) {
  ASSERT_EQ(Fade(403, 100, 200, 300), 1);
  ASSERT_EQ(Fade(404, 0, 0, 0, 1), 1);
  clock.Advance(599);
  display.UpdateIG();
  EXPECT_EQ(display.fadeTexts.count, 2);
  clock.Advance(1);
  display.UpdateIG();
  ASSERT_EQ(display.fadeTexts.count, 1);
  EXPECT_EQ(display.fadeTexts.head->value.index, 404);
  clock.Advance(1000000);
  display.UpdateIG();
  EXPECT_EQ(display.fadeTexts.count, 1) << "endless texts stay until stopped";
}

TEST_F(InterfaceGameTest, DisplayDrawsTheLiveFadeTextsUnlessTheDisplayIsHidden) {
  ASSERT_EQ(Fade(403, 100, 200, 300), 1);
  ASSERT_EQ(Fade(404, 0, 0, 0, 1), 1);
  display.Display();
  EXPECT_EQ(TakeDraws(), (Draws{8, 36}));

  gHideInterfaceGame = 1;
  display.Display();
  EXPECT_EQ(TakeDraws(), Draws{});
  gHideInterfaceGame = 0;

  clock.Advance(600);
  display.UpdateIG();
  display.Display();
  EXPECT_EQ(TakeDraws(), Draws{36});
}

TEST_F(InterfaceGameTest, DrawTextAtDrawsAtOnceAndAlwaysAnswersOne) {
  EXPECT_EQ(display.DrawTextAt("12.5", 25, {185, 200, 215, 255}, 100, 40), 1);
  EXPECT_EQ(TakeDraws(), Draws{16});
  EXPECT_EQ(display.DrawTextAt(nullptr, 25, {}, 0, 0), 1);
  EXPECT_EQ(TakeDraws(), Draws{});
  EXPECT_EQ(display.CreateRatMarker(), 1);
}

}  // namespace
