/*
 * Runs the text printer on a recording null device and checks what reaches it. Print calls either
 * refuse their arguments or queue a record; the camera calls then draw a queue and empty it, and
 * the tests count the vertices of each draw, four for each visible character. `Init` has to come
 * before drawing, and `LoadTexts` before printing by index. The other tests cover the choice
 * between the main and the popup queue, texts tied to entities, font loading, and the reading of
 * the texts file with its malformed lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "FontData.h"
#include "core/PlayerNotices.h"
#include "ScreenFixture.h"
#include "frontend/TInterfaceMenu.h"
#include "frontend/TText.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "support/LogCapture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using Draws = std::vector<int>;

constexpr gfx::Rgba kWhite{255, 255, 255, 255};
constexpr gfx::Rgba kRed{255, 0, 0, 255};

class TextTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The program reaches the text printer through this global, so it points at the fixture's
    // object while a test runs and is cleared before that object goes away.
    gTText = &text;
  }
  void TearDown() override {
    gTText = nullptr;
    ScreenFixture::TearDown();
  }

  // The position is ignored when an entity is given, so tests with an entity may pass -1 here, a
  // value refused for free text.
  int Print(const char* string, float x, float y, TEntity* entity = nullptr) {
    return text.PrintString(string, "AB16", 16, 0, kWhite, kRed, {x, y}, entity);
  }

  // Shows "#" for a record without a string of its own, which is what printing by index queues.
  std::vector<std::string> Queued(const TList<TTextRecord>& queue) const {
    std::vector<std::string> texts;
    for (auto* n = queue.head; n; n = n->next) texts.emplace_back(n->value.text ? n->value.text : "#");
    return texts;
  }

  FontData data{"10\tTen\r\n125\tAttack\r\n"};
  TText text;
};

TEST_F(TextTest, QueuesHoldCopiesDrawnOnceAndThenEmptied) {
  ASSERT_EQ(text.Init(), 1);
  char buffer[] = "Lap";
  EXPECT_EQ(Print(buffer, 10, 20), 1);
  buffer[0] = 'X';  // the queue keeps its own copy
  EXPECT_EQ(Print("Rank 1", 100, 400), 1);
  ASSERT_EQ(text.LoadTexts(), 1);
  // Queues the index and not the string "Ten": the text is looked up when it is drawn.
  EXPECT_EQ(text.PrintText(10, "AB16", 16, 0, kWhite, kWhite, {5, 5}, nullptr), 1);
  EXPECT_EQ(Queued(text.queue), (std::vector<std::string>{"Lap", "Rank 1", "#"}));

  EXPECT_EQ(text.PrintTextOnCamera(nullptr), 0);
  EXPECT_EQ(text.queue.count, 3) << "nothing drawn without a camera";

  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  // "Lap" and "Ten" have three visible characters, 3 * 4 = 12. "Rank 1" has five besides its
  // blank, 5 * 4 = 20.
  EXPECT_EQ(TakeDraws(), (Draws{12, 20, 12})) << "four corners a glyph, none for blanks";
  EXPECT_EQ(text.queue.count, 0);
  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  EXPECT_EQ(TakeDraws(), Draws{}) << "a text printed once shows in one frame";
}

TEST_F(TextTest, TextsOfAPopupsRunningScriptsGoToThePopupQueue) {
  ASSERT_EQ(text.Init(), 1);
  TInterfaceMenu menu;
  gTInterfaceMenu = &menu;
  TEntityManager popup;
  struct Case {
    const char* name;
    bool open;
    int32_t blocked;
    bool toPopup;
  } const cases[] = {{"no popup", false, 0, false},
                     {"popup waiting, menu blocked", true, 1, false},
                     {"popup scripts running", true, 0, true}};
  // The popup queue is used only when a popup is open and the main interface is not blocked; an
  // open popup alone is not enough.
  for (const Case& c : cases) {
    menu.popupManager = c.open ? &popup : nullptr;
    menu.mainInterfaceBlocked = c.blocked;
    ASSERT_EQ(Print("Popup", 0, 0), 1);
    EXPECT_EQ(text.popupQueue.count, c.toPopup ? 1 : 0) << c.name;
    EXPECT_EQ(text.queue.count, c.toPopup ? 0 : 1) << c.name;
    // Empties the main queue for the next case and must leave the popup queue alone, since the
    // last case still expects the five letters of "Popup" to be drawn, 20 vertices.
    text.ClearTexts();
    EXPECT_EQ(text.PrintPopupTextOnCamera(camera.get()), 1);
    EXPECT_EQ(TakeDraws(), c.toPopup ? Draws{20} : Draws{}) << c.name;
  }
  menu.popupManager = nullptr;
  gTInterfaceMenu = nullptr;
}

TEST_F(TextTest, RefusedPrintsQueueNothing) {
  // With the texts loaded, index 11 is refused because the file lacks it and not because there are
  // no texts at all.
  ASSERT_EQ(text.LoadTexts(), 1);
  TEntity pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  struct Case {
    const char* name;
    int result;
  } const cases[] = {
      {"null string", text.PrintString(nullptr, "AB16", 16, 0, kWhite, kWhite, {10, 10}, nullptr)},
      {"x below 0", Print("a", -1, 10)},
      {"y below 0", Print("a", 10, -1)},
      {"size 0", text.PrintString("a", "AB16", 0, 0, kWhite, kWhite, {10, 10}, nullptr)},
      {"null font", text.PrintString("a", nullptr, 16, 0, kWhite, kWhite, {10, 10}, nullptr)},
      {"unknown font", text.PrintString("a", "ZZ99", 16, 0, kWhite, kWhite, {10, 10}, nullptr)},
      {"unknown index", text.PrintText(11, "AB16", 16, 0, kWhite, kWhite, {10, 10}, nullptr)},
  };
  // The print calls already ran while the table was being built, so the count checked below is
  // taken after all the refusals.
  for (const Case& c : cases) EXPECT_EQ(c.result, 0) << c.name;
  EXPECT_EQ(text.queue.count, 0);
  EXPECT_EQ(Print("over", -1, -1, &pod), 1) << "the place of a text over an entity is the entity's";
}

TEST_F(TextTest, FontsAreReadOnceFromTheFontFolder) {
  testsupport::LogCapture log;
  EXPECT_EQ(text.LoadFont("AB16"), 1);
  EXPECT_EQ(text.LoadFont("AB16"), 1);
  EXPECT_EQ(text.fonts.count, 1);
  EXPECT_EQ(text.LoadFont("ZZ99"), 0);
  EXPECT_EQ(text.LoadFont(nullptr), 0);
  EXPECT_TRUE(log.Contains("ERROR in TText::LoadFont(ZZ99): The font can't be loaded !"));
  EXPECT_EQ(text.fonts.count, 1);
}

// The first half leaves out `Init` on purpose, so there is no brush. A record that cannot be drawn
// still leaves the queue, and the call still returns 1.
TEST_F(TextTest, ARecordWhoseTextOrBrushIsGoneDrawsNothing) {
  ASSERT_EQ(text.LoadTexts(), 1);
  ASSERT_EQ(text.PrintText(10, "AB16", 16, 0, kWhite, kWhite, {5, 5}, nullptr), 1);
  testsupport::LogCapture log;
  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  EXPECT_TRUE(log.Contains("ERROR in TText::PrintTextOnCamera(): 'brush' is NULL !"));
  EXPECT_EQ(text.queue.count, 0);

  ASSERT_EQ(text.Init(), 1);
  ASSERT_EQ(text.PrintText(10, "AB16", 16, 0, kWhite, kWhite, {5, 5}, nullptr), 1);
  text.texts.head->value.index = 99;  // the text is looked up again when drawn
  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  // Nothing has taken the draws since the start of the test, so this covers both frames.
  EXPECT_EQ(TakeDraws(), Draws{});
}

TEST_F(TextTest, EntityTextsLeaveBothQueuesWithTheirEntity) {
  TEntity pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  {
    TEntity gone(kEntityObject, "Crate", nullptr, nullptr, 0);
    // The crate's two texts stand apart with a free one between them, so removal has to go on past
    // the first match and keep the neighbours linked.
    Print("pod", 0, 0, &pod);
    Print("crate", 0, 0, &gone);
    Print("free", 5, 5);
    Print("crate again", 0, 0, &gone);
  }  // the destroyed entity takes its texts along
  EXPECT_EQ(Queued(text.queue), (std::vector<std::string>{"pod", "free"}));

  EXPECT_EQ(text.RemoveEntityTexts(&pod), 1);
  EXPECT_EQ(Queued(text.queue), std::vector<std::string>{"free"});
}

TEST_F(TextTest, EntityTextsShowOverEntitiesInFrontOfTheCamera) {
  ASSERT_EQ(text.Init(), 1);
  // The camera sits at the origin looking along +z.
  struct Case {
    const char* name;
    bool withClump;
    float z;
    Draws draws;
  } const cases[] = {{"ahead", true, 10, {20}}, {"behind", true, -10, {}}, {"no model", false, 10, {}}};
  for (const Case& c : cases) {
    TEntity entity(kEntityObject, c.name, nullptr, nullptr, 0);
    if (c.withClump) {
      entity.clump = gfx::Clump::Create();
      // The label needs a model with a frame to be placed: 10 units ahead it draws five letters,
      // 20 vertices, while at -10 it lies behind the camera and draws none.
      entity.clump->SetFrame(gfx::Frame::Create());
      entity.clump->GetFrame()->Translate({0, 0, c.z}, gfx::CombineOp::Replace);
      entity.boundingBox = new gfx::BBox{{1, 1, 1}, {-1, -1, -1}};
    }
    Print("label", -1, -1, &entity);
    EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
    EXPECT_EQ(TakeDraws(), c.draws) << c.name;
    gfx::Clump::Destroy(entity.clump);
    // Cleared because the entity's destructor runs at the end of each pass and must not find the
    // clump just destroyed.
    entity.clump = nullptr;
  }
}

TEST_F(TextTest, TheAlphabetIsTheCapitalsAndABlank) {
  ASSERT_EQ(text.LoadAlphabet(0), 1);
  EXPECT_EQ(text.alphabetSize, 27);
  EXPECT_STREQ(text.alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ ");
}

TEST_F(TextTest, TextsFileGivesEachIndexItsFirstLine) {
  // The `s` suffix keeps the zero byte inside the string. The literal is split right after it, as
  // "\0" directly followed by "20" would be read as the single octal escape "\020".
  data.Dir().Write("TEXTES/Textes.txt",
            "# texts of the demo\r\n"
            "10\tFirst\r\n"
            "10\tSecond\r\n"
            "\r\n"
            " 11\tLeading blank\r\n"
            "007\tInner\tTab kept \r\n"
            "12 comment\tWith a note\r\n"
            "13 no tab\r\n"
            "40000\tWrapped\r\n"
            "404\tWrong way\0"
            "20\tPast the end of the text"s);
  testsupport::LogCapture log;
  ASSERT_EQ(text.LoadTexts(), 1);
  EXPECT_TRUE(log.Contains("ERROR in TText::LoadTexts(): line 8 of 'TEXTES\\Textes.txt' has no tab after its index !"));
  EXPECT_TRUE(log.Contains(
      "ERROR in TText::LoadTexts(): line 3 of 'TEXTES\\Textes.txt' repeats the index 10, the first text is kept !"));
  // Indexes are stored in 16 bits: 40000 - 65536 = -25536. The lookup does not wrap its argument,
  // so the table below finds the text at -25536 and nothing at 40000.
  EXPECT_FALSE(log.Contains("line 9 of 'TEXTES\\Textes.txt' repeats")) << "40000 wraps to an index of its own";
  struct Case {
    int32_t index;
    const char* expected;
  } const cases[] = {{10, "First"},      {7, "Inner\tTab kept "}, {12, "With a note"}, {404, "Wrong way"},
                     {-25536, "Wrapped"}, {11, nullptr},          {13, nullptr},        {40000, nullptr},
                     {20, nullptr}};
  for (const Case& c : cases) {
    const char* got = text.GetTextAtIndex(c.index);
    if (c.expected) {
      ASSERT_NE(got, nullptr) << c.index;
      EXPECT_STREQ(got, c.expected) << c.index;
    } else {
      EXPECT_EQ(got, nullptr) << c.index;
    }
  }
  // The five kept are 10, 7, 12, 404 and -25536. The line starting with a blank, the one without a
  // tab and the one after the zero byte give none.
  EXPECT_EQ(text.texts.count, 5);
}

// A game started without its texts (an install that lost its LOC.BFZ) races without a countdown or
// a word on screen: the player is told why.
TEST_F(TextTest, MissingTextsFileFailsLeavesNoTextAndIsTold) {
  while (!PendingNotices().empty()) DropOldestNotice();
  std::filesystem::remove(data.Dir().Path() / "TEXTES/Textes.txt");
  EXPECT_EQ(text.LoadTexts(), 0);
  EXPECT_EQ(text.GetTextAtIndex(10), nullptr);
  // A copy, so the notices can be dropped before the comparison and none reaches a later test even
  // if it fails.
  const std::vector<std::string> told = PendingNotices();
  while (!PendingNotices().empty()) DropOldestNotice();
  EXPECT_EQ(told, std::vector<std::string>{"the game's texts are missing: no TEXTES\\Textes.txt in BIGFILES\\LOC.BFZ, "
                                           "BIGFILES\\DATA.BFZ or the data folder; copy the game's data again"});
}

}  // namespace
