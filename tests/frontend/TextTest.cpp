#include <gtest/gtest.h>

#include <string>

#include "ScreenFixture.h"
#include "frontend/TText.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "race/TEntity.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using Draws = std::vector<int>;

class TextTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    gTText = &text;
  }
  void TearDown() override {
    gTText = nullptr;
    ScreenFixture::TearDown();
  }

  std::vector<std::string> Queued(const TList<TTextRecord>& queue) const {
    std::vector<std::string> texts;
    for (auto* n = queue.head; n; n = n->next) texts.emplace_back(n->value.text);
    return texts;
  }

  TText text;
};

TEST_F(TextTest, QueuesHoldCopiesDrawnOnceAndThenEmptied) {
  char buffer[] = "Lap";
  EXPECT_EQ(text.PrintString(buffer, 10, 20, nullptr), 1);
  buffer[0] = 'X';  // the queue keeps its own copy
  EXPECT_EQ(text.PrintString("Rank 1", 100, 400, nullptr), 1);
  EXPECT_EQ(text.PrintString("Popup", 0, 0, nullptr, true), 1);
  EXPECT_EQ(Queued(text.queue), (std::vector<std::string>{"Lap", "Rank 1"}));

  EXPECT_EQ(text.PrintTextOnCamera(nullptr), 0);
  EXPECT_EQ(text.queue.count, 2) << "nothing drawn without a camera";

  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  EXPECT_EQ(TakeDraws(), (Draws{12, 24}));
  EXPECT_EQ(text.queue.count, 0);
  EXPECT_EQ(text.popupQueue.count, 1);
  EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
  EXPECT_EQ(TakeDraws(), Draws{}) << "a text printed once shows in one frame";

  EXPECT_EQ(text.PrintPopupTextOnCamera(camera.get()), 1);
  EXPECT_EQ(TakeDraws(), Draws{20});
  EXPECT_EQ(text.popupQueue.count, 0);
}

TEST_F(TextTest, RefusedPrintsQueueNothing) {
  EXPECT_EQ(text.PrintString(nullptr, 10, 10, nullptr), 0);
  EXPECT_EQ(text.PrintString("a", -1, 10, nullptr), 0);
  EXPECT_EQ(text.PrintString("a", 10, -1, nullptr), 0);
  EXPECT_EQ(text.queue.count, 0);
  TEntity pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  EXPECT_EQ(text.PrintString("over", -1, -1, &pod), 1) << "the place of a text over an entity is the entity's";
}

TEST_F(TextTest, EntityTextsLeaveBothQueuesWithTheirEntity) {
  TEntity pod(kEntityPod, "Player1", nullptr, nullptr, 0);
  {
    TEntity gone(kEntityObject, "Crate", nullptr, nullptr, 0);
    text.PrintString("pod", 0, 0, &pod);
    text.PrintString("crate", 0, 0, &gone);
    text.PrintString("free", 5, 5, nullptr);
    text.PrintString("crate popup", 0, 0, &gone, true);
    text.PrintString("pod popup", 0, 0, &pod, true);
    text.PrintString("crate again", 0, 0, &gone);
  }  // the destroyed entity takes its texts along
  EXPECT_EQ(Queued(text.queue), (std::vector<std::string>{"pod", "free"}));
  EXPECT_EQ(Queued(text.popupQueue), std::vector<std::string>{"pod popup"});

  EXPECT_EQ(text.RemoveEntityTexts(&pod), 1);
  EXPECT_EQ(Queued(text.queue), std::vector<std::string>{"free"});
  EXPECT_EQ(text.popupQueue.count, 0);
}

TEST_F(TextTest, EntityTextsShowOverEntitiesInFrontOfTheCamera) {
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
      entity.clump->SetFrame(gfx::Frame::Create());
      entity.clump->GetFrame()->Translate({0, 0, c.z}, gfx::CombineOp::Replace);
    }
    text.PrintString("label", -1, -1, &entity);
    EXPECT_EQ(text.PrintTextOnCamera(camera.get()), 1);
    EXPECT_EQ(TakeDraws(), c.draws) << c.name;
    gfx::Clump::Destroy(entity.clump);
    entity.clump = nullptr;
  }
}

TEST_F(TextTest, TextsFileGivesEachIndexItsFirstLine) {
  testsupport::TempDir dir;
  dir.Write("textes/Textes.txt",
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
  testsupport::ScopedCurrentDir inside(dir.Path());
  ASSERT_EQ(text.LoadTexts(), 1);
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
  EXPECT_EQ(text.texts.count, 5);
}

TEST_F(TextTest, MissingTextsFileFailsAndLeavesNoText) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside(dir.Path());
  EXPECT_EQ(text.LoadTexts(), 0);
  EXPECT_EQ(text.GetTextAtIndex(10), nullptr);
}

}  // namespace
