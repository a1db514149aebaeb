/*
 * Runs the race display frame by frame on a clock that stands still until a test moves it, and
 * reads back what was drawn. A test sets fields of the pod, the display or a global, calls
 * Display(), and takes the vertices collected since the last look; TakeDraws() turns the quads
 * into strings and TakeTexts() folds dark copies into the strings they lie under. A look uses up
 * what it reads, so a frame of no interest has to be taken and dropped before the next is checked.
 * Globals such as gTText and gTEntityManager point at objects of a test or its fixture and are
 * cleared before those go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "FontData.h"
#include "GlyphScreenFixture.h"
#include "core/GameState.h"
#include "render/ClumpHelpers.h"
#include "core/NameHash.h"
#include "core/Timer.h"
#include "frontend/TInterfaceGame.h"
#include "frontend/TInterfaceGameFormat.h"
#include "frontend/TText.h"
#include "gfx/CharsetFont.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "netgame/NetPlayers.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyWorld.h"
#include "race/TEntityManager.h"
#include "race/TEntityPod.h"
#include "race/TTrack.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

// One string drawn by the display: its glyphs (blanks draw none), where its first glyph sits
// (device units from the bottom left), its height and the alpha of its colour; and the black copy
// drawn just before it, when there was one, by how far it lies right and below.
struct Drawn {
  std::string glyphs;
  float x, y, height;
  int alpha;
  gfx::Rgba colour;
  bool shadowed = false;
  float shadowRight = 0, shadowBelow = 0;
  int shadowAlpha = 0;
};

// The display of a pod on a 640 x 480 screen, with the default font and a few texts, on a held
// clock.
class InterfaceGameTest : public GlyphScreenFixture {
 protected:
  // The texts are loaded and published in gTText before the display is made, because a display
  // takes its font while it is constructed; one made with gTText null stays without a font even
  // when gTText is set later.
  void SetUp() override {
    GlyphScreenFixture::SetUp();
    InitTimer();
    ASSERT_EQ(text.LoadTexts(), 1);
    ASSERT_EQ(text.Init(), 1);
    gTText = &text;
    display = std::make_unique<TInterfaceGame>();
    display->pod = &pod;
  }
  // The display goes first, while the texts it was made with are still published. gTrack may point
  // at a track on a test's stack, so it must not survive into the next test.
  void TearDown() override {
    display.reset();
    gTText = nullptr;
    gTrack = nullptr;
    gHideInterfaceGame = 0;
    GlyphScreenFixture::TearDown();
  }

  // Puts up a 40 high text with its bottom at y 330; the x of -1 asks for it to be centred. The
  // colour's alpha of 200 is the peak the fade tests measure against, so half a fade reads 100.
  int Fade(int32_t index, float fadeIn, float hold, float fadeOut, int32_t endless = 0) {
    return display->SetFadeText(index, 40, gfx::Rgba{255, 255, 255, 200}, fadeIn, hold, fadeOut, -1, 330, endless);
  }

  // The strings drawn since the last look, read back from the glyph cells of the kit's font, each
  // with its shadow noted rather than listed.
  std::vector<Drawn> TakeTexts() {
    // A black string followed by the same glyphs is taken for the dark copy of the second one,
    // which then replaces it in the list. A black string with no such follower stays as an entry
    // of its own.
    std::vector<Drawn> texts;
    for (Drawn& drawn : TakeDraws()) {
      Drawn* last = texts.empty() ? nullptr : &texts.back();
      const bool black = last && last->colour.red == 0 && last->colour.green == 0 && last->colour.blue == 0;
      // An entry that already has its shadow is not folded again, so a string that is itself black
      // and drawn over a dark copy would not swallow an equal string after it.
      if (black && !last->shadowed && last->glyphs == drawn.glyphs) {
        drawn.shadowed = true;
        // The two offsets are subtracted in opposite order because y grows upwards: a copy to the
        // right has the larger x, and a copy below has the smaller y.
        drawn.shadowRight = last->x - drawn.x;
        drawn.shadowBelow = drawn.y - last->y;
        drawn.shadowAlpha = last->alpha;
        *last = drawn;
      } else {
        texts.push_back(drawn);
      }
    }
    return texts;
  }
  // The display draws its strings in one draw a font, each over its dark copy: a string ends
  // where the glyphs' colour changes.
  std::vector<Drawn> TakeDraws() {
    std::vector<Drawn> texts;
    constexpr int kColumns = 16;
    // Rounds up to whole rows: with n characters in the set this is (n + 15) / 16, so a last row
    // that is only partly filled still counts when v is scaled back to a row.
    constexpr int kRows = (gfx::kCharsetLast - gfx::kCharsetFirst + kColumns) / kColumns;
    for (const std::vector<gfx::Vertex>& v : TakeVertices())
      for (size_t i = 0; i < v.size(); i += 4) {
        // A glyph is four vertices, so v[i - 4] is the same corner of the glyph before. Two
        // strings of one colour drawn back to back would read as one; the dark copy between them
        // is what keeps them apart.
        if (i == 0 || !(v[i].color == v[i - 4].color))
          texts.push_back({"", v[i].x, v[i].y, v[i + 3].y - v[i].y, v[i].color.alpha, v[i].color});
        // Vertex i + 3 is the upper left corner, whose u and v name the glyph's cell in the font:
        // column 3 of row 2 gives cell 35 and the character kCharsetFirst + 35. Rounding takes up
        // the float error that a plain cast would turn into the neighbouring cell.
        const int cell = static_cast<int>(std::lround(v[i + 3].u * kColumns)) +
                         kColumns * static_cast<int>(std::lround(v[i + 3].v * kRows));
        texts.back().glyphs += static_cast<char>(gfx::kCharsetFirst + cell);
      }
    return texts;
  }
  std::vector<std::string> TakeGlyphs() {
    std::vector<std::string> glyphs;
    for (const Drawn& d : TakeTexts()) glyphs.push_back(d.glyphs);
    return glyphs;
  }

  testsupport::FakeClock clock{5000};
  // Index, tab, text, one to a line. The numbers are what the display itself asks for: 125 and 126
  // as module names, 404 when a pod goes the wrong way; 403 is used by the fade tests alone.
  FontData data{"125\tATK\r\n126\tSPD\r\n127\tDEF\r\n403\tGO\r\n404\tWRONG WAY\r\n"};
  TText text;
  TEntityPod pod{kEntityPod, "Player1", nullptr, nullptr, 0};
  std::unique_ptr<TInterfaceGame> display;
};

TEST_F(InterfaceGameTest, LapRankTimeAndSpeedSitAtTheirPlaces) {
  TTrack track;
  track.podCount = 8;
  track.lapCount = 3;
  gTrack = &track;
  pod.rank = 2;
  // One lap done means the second is being driven, so the display shows "2".
  pod.laps = 1;
  pod.raceClock = {0, 61234, 1};  // stopped at 1'01.23
  // 59990 ms reads 0'59.99, and the 61234 ms above read 1'01.23: the thousandths are cut off, not
  // rounded.
  pod.stats.bestLapTime = 59990;
  pod.stats.bestLapSet = 1;
  ASSERT_EQ(display->Display(), 1);
  // The kit's glyphs advance by three quarters of their height.
  struct Expected {
    // The x values follow from that advance. "2" at 35 high is 26.25 wide, so "/8" starts at 32 +
    // 26.25 = 58.25. The right-hand column is laid out backwards from 608: "/3" takes 37.5 and
    // starts at 570.5, ".23" takes 56.25 and starts at 551.75. "ATK" is 72 wide, hence 590 - 36 =
    // 554.
    const char* glyphs;
    float x, y, height;
  } const expected[] = {
      {"2", 32, 428, 35},       {"/8", 58.25f, 428, 25},                             // rank of 8, top left
      {"0.", 32, 398, 25},      {"00", 69.5f, 398, 15},   {"km/h", 140.75f, 398, 15},  // speed, unit after "999.99"
      {"2", 544.25f, 428, 35},  {"/3", 570.5f, 428, 25},                             // lap of 3, ending at 608
      {"1", 476.75f, 398, 25},  {"'01", 495.5f, 398, 25}, {".23", 551.75f, 398, 25},  // race time
      {"0", 529.25f, 378, 15},  {"'59", 540.5f, 378, 15}, {".99", 574.25f, 378, 15},  // best lap below it
      {"ATK", 554, 34, 32},                                                          // module, centred on (590, 50)
  };
  const std::vector<Drawn> drawn = TakeTexts();
  ASSERT_EQ(drawn.size(), std::size(expected));
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].glyphs, expected[i].glyphs) << i;
    EXPECT_FLOAT_EQ(drawn[i].x, expected[i].x) << expected[i].glyphs;
    EXPECT_FLOAT_EQ(drawn[i].y, expected[i].y) << expected[i].glyphs;
    EXPECT_FLOAT_EQ(drawn[i].height, expected[i].height) << expected[i].glyphs;
    // A dark copy close below and to the right keeps the figures legible on a pale sky.
    EXPECT_TRUE(drawn[i].shadowed) << expected[i].glyphs;
    // The allowed offset grows with the glyphs: up to 4.375 for the 35 high rank, but only 1.875
    // for figures 15 high, where a wider one would blur them.
    EXPECT_GE(drawn[i].shadowRight, 1) << expected[i].glyphs;
    EXPECT_LE(drawn[i].shadowRight, expected[i].height / 8) << expected[i].glyphs;
    EXPECT_NEAR(drawn[i].shadowBelow, drawn[i].shadowRight, 0.01f) << expected[i].glyphs;
    EXPECT_EQ(drawn[i].shadowAlpha, drawn[i].alpha) << expected[i].glyphs;
  }
}

// A body that reports the speed it is given.
class TSpeedOf : public TPhyObject {
 public:
  // The body is built in the given world, so it has to be deleted before that world ends.
  explicit TSpeedOf(TPhyWorld& world) : TPhyObject({}, "", &world, nullptr) {}
  float GetSpeed() override { return kmh; }
  float kmh = 0;
};

// At any speed, the speed's figures stand below the rank, the unit after the widest number keeps its
// place, and nothing of the number runs under it.
TEST_F(InterfaceGameTest, TheSpeedAndItsUnitStayInTheirFieldAtAnySpeed) {
  TPhyWorld world;
  auto* body = new TSpeedOf(world);
  pod.phyObject = body;
  // Negative until the first speed has been drawn; the unit's place at that speed is then what the
  // later ones are held to.
  float unitX = -1;
  // 7.05 has a zero in its tenths, 99.99 and 100 lie on either side of the third digit, and 1234
  // is beyond what the field can show.
  for (float kmh : {0.0f, 7.05f, 99.99f, 100.0f, 123.45f, 999.99f, 1234.0f}) {
    SCOPED_TRACE(kmh);
    body->kmh = kmh;
    ASSERT_EQ(display->Display(), 1);
    const std::vector<Drawn> drawn = TakeTexts();
    ASSERT_GE(drawn.size(), 4u);
    const float rankBottom = drawn[0].y;  // the rank, then "/8", then the speed up to its unit
    // The unit's index is searched for because the number of strings before it can vary: the
    // hundreds are a part of their own and are empty below 100.
    size_t unit = 2;
    while (unit < drawn.size() && drawn[unit].glyphs != "km/h") ++unit;
    ASSERT_LT(unit, drawn.size());
    if (unitX < 0) unitX = drawn[unit].x;
    EXPECT_FLOAT_EQ(drawn[unit].x, unitX) << "the unit keeps its place";
    for (size_t i = 2; i < unit; ++i) {
      EXPECT_LE(drawn[i].y + drawn[i].height, rankBottom) << drawn[i].glyphs << " runs under the rank";
      // A glyph is three quarters of its height wide, so "00" at 69.5 and 15 high ends at 92, well
      // before the unit at 140.75. The hundredth allowed below is for float error.
      const float end = drawn[i].x + 0.75f * drawn[i].height * static_cast<float>(drawn[i].glyphs.size());
      EXPECT_LE(end, drawn[unit].x + 0.01f) << drawn[i].glyphs << " runs under the unit";
    }
  }
  // Deleted by hand while the world still stands, and the pointer cleared, so that the fixture's
  // pod, which outlives this test body, is not left with a freed body.
  delete body;
  pod.phyObject = nullptr;
}

TEST_F(InterfaceGameTest, TheTextsAndTheirDarkCopiesGoOutInOneDraw) {
  pod.rank = 3;
  // Rank, percentage and a fade text come from different parts of the display, yet must end up in
  // one batch. TakeDraws() relies on finding strings by colour inside such a batch.
  display->drawPercent = 1;
  display->percent = 42;
  ASSERT_EQ(Fade(404, 0, 1000, 0), 1);
  ASSERT_EQ(display->Display(), 1);
  EXPECT_EQ(TakeVertices().size(), 1u);
}

TEST_F(InterfaceGameTest, SwitchesAndLimitsChooseWhatIsDrawn) {
  pod.rank = 12;  // beyond the 8 pods assumed without a track
  pod.activeModule = 2;
  display->drawLap = 0;
  display->drawPercent = 1;
  display->percent = 42;
  ASSERT_EQ(display->Display(), 1);
  // The rank of 12 is cut to 8. A best lap that was never set comes as one string of dashes, where
  // a set one comes as three strings, so the indexes of what follows depend on it.
  EXPECT_EQ(TakeGlyphs(), (std::vector<std::string>{"8", "/8", "0.", "00", "km/h", "0", "'00", ".00", "-'--.--",
                                                    "SPD", "42%", "Contaminate"}));
  display->drawRank = display->drawMode = display->drawPercent = 0;
  gGameState = 15;
  ASSERT_EQ(display->Display(), 1);
  // Speed, race time and best lap are not governed by the switches turned off here and remain.
  EXPECT_EQ(TakeGlyphs(), (std::vector<std::string>{"0.", "00", "km/h", "0", "'00", ".00", "-'--.--"}));
  gGameState = 0;
}

TEST_F(InterfaceGameTest, WithoutAPodOrFontTheElementsFail) {
  testsupport::LogCapture log;
  display->pod = nullptr;
  EXPECT_EQ(display->Display(), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::Display(): No pod assigned to the game interface !"));
  EXPECT_EQ(display->SetFont("ZZ99"), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::SetFont(): Cannot find the font 'ZZ99' !"));
  EXPECT_EQ(display->SetFont(nullptr), 0);

  // gTText is null only while the display is constructed and is back before Display() runs. The
  // failures below therefore show that the font is not looked for again at drawing time.
  gTText = nullptr;  // made before any font could be read
  TInterfaceGame fontless;
  gTText = &text;
  fontless.pod = &pod;
  EXPECT_EQ(fontless.Display(), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::DisplayRank(): No font assigned to the game interface !"));
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::DisplayTime(): No font assigned to the game interface !"));
  EXPECT_EQ(TakeTexts().size(), 0u);
}

TEST_F(InterfaceGameTest, RaceTimeCountsDownALimitAndFlashesNearItsEnd) {
  pod.raceClock = {0, 61234, 0};
  pod.raceClock.Start();
  // Moving the start back by 61234 ms makes the running clock read that much elapsed time at once,
  // without moving the held clock.
  pod.raceClock.start -= 61234;  // running, at 1'01.23
  display->drawRank = display->drawLap = display->drawMode = 0;
  // A local manager published through a global: it has to be withdrawn at the end of the test,
  // before it goes out of scope.
  TEntityManager manager;
  manager.player1 = &pod;  // the limit runs from the first player's race time
  gTEntityManager = &manager;
  auto time = [&] {
    display->Display();
    const std::vector<Drawn> drawn = TakeTexts();
    // With rank, lap and module off, strings 0 to 2 are the speed and its unit, and 3 to 5 are
    // minutes, seconds and hundredths. Turning another element on would shift these indexes.
    return drawn[3].glyphs + drawn[4].glyphs + drawn[5].glyphs;
  };
  // A limit of zero means no limit: the call returns 0 and the display goes on showing the race
  // time counting up.
  EXPECT_EQ(display->SetLimitTime(0, 0, 0), 0);
  EXPECT_EQ(time(), "1'01.23");
  ASSERT_EQ(display->SetLimitTime(0, 2, 0), 1);  // two minutes from now
  EXPECT_EQ(time(), "2'00.00");
  // 120000 - 112000 leaves 8000 ms, which is below the 10 s at which the timer starts to sound.
  clock.Advance(112000);
  EXPECT_EQ(time(), "0'08.00");
  EXPECT_EQ(display->timerSounding, 1) << "under the 10 s finish time";
  // Now 121000 ms have passed, 1000 more than the limit; the display stops at zero rather than
  // going negative, and the sound ends too.
  clock.Advance(9000);
  EXPECT_EQ(time(), "0'00.00") << "a limit that ran out reads 0";
  EXPECT_EQ(display->timerSounding, 0);
  EXPECT_EQ(display->SetFinishTime(60), 1);
  // Back to 91000 ms after the limit was set, so 29000 are left: inside the finish time of 60 s
  // just set, though not inside the former 10 s.
  clock.Set(clock.Now() - 30000);
  EXPECT_EQ(time(), "0'29.00");
  EXPECT_EQ(display->timerSounding, 1);
  EXPECT_EQ(display->SetLimitTime(0, 0, 0), 0);
  // The race clock ran on behind the limit: 61234 + 91000 = 152234 ms, or 2'32.23.
  EXPECT_EQ(time(), "2'32.23");
  EXPECT_EQ(display->timerSounding, 0) << "clearing the limit stops the timer";
  manager.player1 = nullptr;
  gTEntityManager = nullptr;
}

TEST_F(InterfaceGameTest, FadeTextsNeedATextAndSomeTimeAndOneRecordPerIndex) {
  EXPECT_EQ(Fade(999, 100, 100, 100), 0) << "no text at that index";
  EXPECT_EQ(Fade(403, 0, 0, 0), 0) << "never shown";
  EXPECT_EQ(Fade(403, 0, 0, 0, 1), 1) << "endless";
  // Replaces the endless record made just above with a timed one, which is why the count stays 1,
  // the flag reads 0 and StopFadeText() then refuses it.
  EXPECT_EQ(Fade(403, 400, 600, 1000), 1);
  EXPECT_EQ(display->fadeTexts.count, 1) << "the same index replaces its record";
  EXPECT_EQ(display->fadeTexts.head->value.flag, 0);
  EXPECT_EQ(display->StopFadeText(403, 100), 0) << "only endless texts are stopped";

  gTText = nullptr;
  EXPECT_EQ(Fade(404, 100, 100, 100), 0) << "no texts at all";
}

TEST_F(InterfaceGameTest, FadeTextsFadeInShowAndFadeOutCentred) {
  display->drawRank = display->drawLap = display->drawMode = 0;
  ASSERT_EQ(Fade(403, 100, 200, 300), 1);
  // Times add up to 50, 100, 250, 350, 500 and 650 ms. Each phase counts from the frame that finds
  // the one before it finished: at 350 the hold of 200 is over but the alpha is still 200, and 150
  // ms later, half of the 300 ms fade-out, it is 100. A fade-out counted from 300 ms exactly would
  // already be down to about 167 at 350.
  struct Step {
    int32_t advance;
    int alpha;  // -1: gone
  } const steps[] = {{50, 100}, {50, 200}, {150, 200}, {100, 200}, {150, 100}, {150, -1}};
  for (const Step& s : steps) {
    clock.Advance(s.advance);
    display->Display();
    const std::vector<Drawn> drawn = TakeTexts();
    ASSERT_FALSE(drawn.empty());
    if (s.alpha < 0) {
      // Fade texts are drawn ahead of the speed, so once the text is gone the first string is a
      // part of the speed and the list is still not empty.
      EXPECT_NE(drawn[0].glyphs, "GO");
      EXPECT_EQ(display->fadeTexts.count, 0);
      continue;
    }
    EXPECT_EQ(drawn[0].glyphs, "GO");
    EXPECT_NEAR(drawn[0].alpha, s.alpha, 1);
    EXPECT_FLOAT_EQ(drawn[0].x, 290) << "centred: (640 - 2 x 30) / 2";
    EXPECT_FLOAT_EQ(drawn[0].y, 330);
  }
}

TEST_F(InterfaceGameTest, EndlessTextsStayUntilStopped) {
  display->drawRank = display->drawLap = display->drawMode = 0;
  ASSERT_EQ(display->StartFadeText(403, 40, {255, 255, 255, 200}, 0, -1, -1), 1);
  // No amount of time ends such a text; only StopFadeText() does, and it turns the text into one
  // that fades over the time given. Half of 100 ms takes the alpha from 200 to 100.
  clock.Advance(1000000);
  display->Display();
  EXPECT_EQ(TakeTexts()[0].glyphs, "GO");
  ASSERT_EQ(display->StopFadeText(403, 100), 1);
  clock.Advance(50);
  display->Display();
  EXPECT_NEAR(TakeTexts()[0].alpha, 100, 1) << "fading out";
  clock.Advance(50);
  display->Display();
  EXPECT_EQ(display->fadeTexts.count, 0);

  ASSERT_EQ(display->StartFadeText(403, 40, {255, 255, 255, 200}, 0, -1, -1), 1);
  // With no time to fade, the record is removed inside the call, without waiting for a Display().
  EXPECT_EQ(display->StopFadeText(403, 0), 1);
  EXPECT_EQ(display->fadeTexts.count, 0) << "removed at once";
}

TEST_F(InterfaceGameTest, WrongWayShowsAndFadesAndAHiddenDisplayDrawsNothingElse) {
  gHideInterfaceGame = 1;
  // Display() looks at the pod's direction before it leaves a hidden screen undrawn, so the
  // warning's record exists already when the display is shown again.
  pod.wrongWay = 1;
  EXPECT_EQ(display->Display(), 1);
  EXPECT_TRUE(TakeTexts().empty());
  ASSERT_EQ(display->fadeTexts.count, 1) << "the wrong-way text still switches";
  EXPECT_EQ(display->fadeTexts.head->value.index, 404);
  gHideInterfaceGame = 0;
  clock.Advance(1000);
  display->Display();
  // The text is "WRONG WAY"; its blank draws no glyph and so cannot be read back.
  EXPECT_EQ(TakeGlyphs()[0], "WRONGWAY");
  pod.wrongWay = 0;
  // The record is not dropped when the pod turns round: the next Display() moves it to its
  // fade-out, and it stays in the list meanwhile.
  display->Display();
  EXPECT_EQ(display->fadeTexts.head->value.state, kFadeOut);
}

TEST_F(InterfaceGameTest, ValuesThatChangeForTheSamePodPulse) {
  display->drawLap = display->drawMode = 0;
  pod.rank = 3;
  display->Display();
  EXPECT_FLOAT_EQ(TakeTexts()[0].height, 35) << "a new pod starts quietly";
  pod.rank = 2;
  // This frame notices the change from 3 to 2 and starts the pulse, which peaks after 250 ms at
  // 52.5 and is over after 500. Its strings are dropped so that the next look sees one frame only.
  display->Display();
  TakeTexts();
  clock.Advance(250);
  display->Display();
  EXPECT_FLOAT_EQ(TakeTexts()[0].height, 35 * 1.5f) << "the top of the pulse";
  clock.Advance(250);
  display->Display();
  EXPECT_FLOAT_EQ(TakeTexts()[0].height, 35);

  TEntityPod other{kEntityPod, "Player2", nullptr, nullptr, 0};
  // 5 differs from the 2 shown last, so a display that compared values without regard to whose
  // they are would pulse here.
  other.rank = 5;
  display->pod = &other;
  display->Display();
  TakeTexts();
  clock.Advance(250);
  display->Display();
  EXPECT_FLOAT_EQ(TakeTexts()[0].height, 35) << "the change of pod plays no pulse";
}

TEST_F(InterfaceGameTest, NegativeBonusCountersStandUnderTheirIconsWhileTheyLiveAndBlink) {
  display->drawRank = display->drawLap = display->drawMode = 0;
  int icons[3] = {};
  // Textures are told apart by address alone in this test, so the addresses of three ints will do.
  // Nothing may read through them.
  auto icon = [&](int i) { return reinterpret_cast<gfx::Texture*>(&icons[i]); };
  auto counters = [&] {
    display->UpdateIG();  // without the interface set's entities only the slots move on
    display->Display();
    std::vector<std::pair<std::string, float>> shown;  // glyphs and right edge
    // The counters are picked out by their line at y 250. They are aligned on the right, so the
    // right edge is compared, at 12 units a glyph: "99" ending at 417 starts at 393.
    for (const Drawn& d : TakeTexts())
      if (d.y == 250) shown.emplace_back(d.glyphs, d.x + 12 * static_cast<float>(d.glyphs.size()));
    return shown;
  };
  using Shown = std::vector<std::pair<std::string, float>>;
  ASSERT_EQ(display->AddBonusNegIcon(icon(0), 7), 1);
  EXPECT_EQ(counters(), (Shown{{"7", 345}})) << "one icon in the middle";
  clock.Advance(2000);
  ASSERT_EQ(display->AddBonusNegIcon(icon(1), 120), 1);
  EXPECT_EQ(counters(), (Shown{{"7", 275}, {"99", 417}})) << "two on the sides, at most 99";
  // All three slots are filled: the newest takes the right, and the counter that stood there moves
  // to the middle.
  ASSERT_EQ(display->AddBonusNegIcon(icon(2), 3), 1);
  EXPECT_EQ(counters(), (Shown{{"7", 275}, {"99", 345}, {"3", 417}}));
  clock.Advance(150);
  EXPECT_EQ(counters(), Shown{}) << "the blink's hidden phase";
  // 4050 ms after the first icon and 2050 after the others. Only the first is past its 4000 ms,
  // and the two left take the side places again.
  clock.Advance(1900);
  EXPECT_EQ(counters(), (Shown{{"99", 275}, {"3", 417}})) << "the first lived 4000 ms; the others move up";
  EXPECT_EQ(display->negIconSlots[0].texture, icon(1));
  EXPECT_EQ(display->negIconSlots[2].texture, nullptr);

  display->pod = nullptr;
  testsupport::LogCapture log;
  EXPECT_EQ(display->UpdateIG(), 0);
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::UpdateIG(): No pod assigned to the game interface !"));
}

TEST_F(InterfaceGameTest, NamesOfTheOtherPodsInFrontAndNearAreCentredOverThem) {
  display->drawRank = display->drawLap = display->drawMode = 0;
  display->drawPodName = 1;
  engine->raceCamera = camera.get();  // at the origin, looking along +z
  TEntityManager manager;
  gTEntityManager = &manager;
  struct Other {
    const char* name;
    float z;
    bool named;
  } const others[] = {{"Ahead", 10, true}, {"Behind", -10, false}, {"Far", 250, false}};
  std::vector<std::unique_ptr<TEntityPod>> pods;
  for (const Other& o : others) {
    pods.push_back(std::make_unique<TEntityPod>(kEntityPod, o.name, nullptr, nullptr, 0));
    TEntityPod& p = *pods.back();
    p.clump = gfx::Clump::Create();
    p.clump->SetFrame(gfx::Frame::Create());
    p.clump->GetFrame()->Translate({0, 1, o.z}, gfx::CombineOp::Replace);
    // The box spans y from -2 to 0, so its middle is at y -1. With the frame at y 1 that puts it
    // at (0, 0, z) in the world, the point projected further down.
    p.boundingBox = new gfx::BBox{{1, 0, 1}, {-1, -2, -1}};  // its middle at the frame's place
    ASSERT_NE(manager.pods.InsertUnique(NameHash64(o.name), &p), nullptr);
  }
  // The display's own pod is in the list too, as in a race; it must be passed over when names are
  // drawn.
  ASSERT_NE(manager.pods.InsertUnique(NameHash64("Player1"), &pod), nullptr);
  display->Display();
  std::vector<Drawn> names;
  // Names share their height of 15 with the speed's small figures and unit at 398 and the best lap
  // at 378, so those lines are left out.
  for (const Drawn& d : TakeTexts())
    if (d.height == 15 && d.y != 398 && d.y != 378) names.push_back(d);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].glyphs, "Ahead");
  const gfx::V2d at = CameraProjectPoint({0, 0, 10}, camera->camera);
  // Five glyphs of 11.25 are 56.25 wide, half of it on either side of the point. The projection
  // measures y from the top and the vertices from the bottom, hence 480 - y, less half the height
  // of 15.
  EXPECT_FLOAT_EQ(names[0].x, at.x - 5 * 11.25f / 2);
  EXPECT_FLOAT_EQ(names[0].y, 480 - at.y - 7.5f);
  EXPECT_EQ(names[0].colour, (gfx::Rgba{255, 255, 255, 180}));

  // In a network game the pods carry their players' names; in TEAM and FLAG games team 1's are
  // blue and the others' red, in SOLO games white.
  pods[0]->name = "POD_NET2";
  gNetPlayers[1] = {};
  // The number in "POD_NET2" counts from 1 and the array from 0, so this pod's player is entry 1.
  std::strcpy(gNetPlayers[1].name, "Bob");
  gNetPlayers[1].team = 1;
  const auto shown = [&] {
    display->Display();
    for (const Drawn& d : TakeTexts())
      if (d.height == 15 && d.y != 398 && d.y != 378) return std::make_pair(d.glyphs, d.colour);
    return std::make_pair(std::string(), gfx::Rgba{});
  };
  gNetInitialized = 1;
  // The last case keeps team 1 and changes the game type, so its white comes from the type and not
  // from the team.
  for (const auto& [type, team, colour] : {std::tuple{2, 1, gfx::Rgba{0, 0, 255, 180}},
                                           std::tuple{3, 0, gfx::Rgba{255, 0, 0, 180}},
                                           std::tuple{1, 1, gfx::Rgba{255, 255, 255, 180}}}) {
    gNetGameType = type;
    gNetPlayers[1].team = team;
    EXPECT_EQ(shown(), std::make_pair(std::string("Bob"), colour)) << "game type " << type;
  }
  gNetInitialized = 0;
  gNetGameType = 1;
  gNetPlayers[1] = {};
  EXPECT_EQ(shown().first, "POD_NET2") << "off the network, the entity's name";
  // The test made these clumps and destroys them; clearing the pointer keeps the pod from holding
  // a clump that is gone.
  for (auto& p : pods) {
    gfx::Clump::Destroy(p->clump);
    p->clump = nullptr;
  }
  // The manager only borrowed the pods, which belong to the vector and the fixture, so its list is
  // emptied before either goes away.
  manager.pods.Clear();
  gTEntityManager = nullptr;
  engine->raceCamera = nullptr;
}

TEST_F(InterfaceGameTest, DrawTextAtDrawsAtOnceWithYFromTheTop) {
  EXPECT_EQ(display->DrawTextAt("12.5", 20, {192, 192, 192, 255}, 40, 20), 1);
  const std::vector<Drawn> drawn = TakeTexts();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].glyphs, "12.5");
  EXPECT_FLOAT_EQ(drawn[0].x, 40);
  // The y given is where the bottom of the text goes: 480 - 20 = 460, so a text 20 high just
  // touches the top of the screen.
  EXPECT_FLOAT_EQ(drawn[0].y, 460);
  // A null string counts as done and draws nothing, so callers need not check for it.
  EXPECT_EQ(display->DrawTextAt(nullptr, 25, {}, 0, 0), 1);
  EXPECT_TRUE(TakeTexts().empty());
  EXPECT_EQ(display->CreateRatMarker(), 1);

  gTText = nullptr;
  TInterfaceGame fontless;  // the debug texts still show, in the kit's debug characters
  EXPECT_EQ(fontless.DrawTextAt("12.5", 20, {192, 192, 192, 255}, 40, 20), 1);
  const std::vector<std::vector<gfx::Vertex>> draws = TakeVertices();
  ASSERT_EQ(draws.size(), 1u);
  // Four glyphs of four vertices each.
  EXPECT_EQ(draws[0].size(), 16u);
}

// The display writes the speed as the result screens do, whole km/h and hundredths truncated,
// then splits the hundreds apart; it limits the speed to 0 to 999.99.
TEST(SpeedText, TheDisplaySplitsTheTruncatedSpeedOfTheResults) {
  // From 100 on, the units keep two digits, so 105.5 splits into "1", "05." and "50"; below that
  // there is no padding and 7.5 gives "7.". 999.999 stays at 999.99, since rounding would need a
  // fourth digit.
  const struct {
    float kmh;
    const char *whole, *hundreds, *units, *decimals;
  } cases[] = {
      {0, "0.00", "", "0.", "00"},          {7.5f, "7.50", "", "7.", "50"},
      {45.678f, "45.67", "", "45.", "67"},  {105.5f, "105.50", "1", "05.", "50"},
      {999.999f, "999.99", "9", "99.", "99"}, {-3, nullptr, "", "0.", "00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kmh);
    char whole[16];
    FormatSpeed(whole, sizeof whole, c.kmh);
    // No text is expected for -3 because the limit at zero is a rule of SpeedParts() alone.
    if (c.whole) {
      EXPECT_STREQ(whole, c.whole);
    }
    const TSpeedText parts = SpeedParts(c.kmh);
    EXPECT_STREQ(parts.hundreds, c.hundreds);
    EXPECT_STREQ(parts.units, c.units);
    EXPECT_STREQ(parts.decimals, c.decimals);
  }
}

}  // namespace
