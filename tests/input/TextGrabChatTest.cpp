/*
 * These tests cover text entry and the chat lines of TInputPC. Entry has two inputs: characters
 * arrive as text events, while Enter, Escape, Tab and the erase key are read from the fake
 * keyboard's buttons. A grab starts with StartTextGrab and runs until a key or StopTextGrab ends
 * it, leaving the text and the reason readable and calling a global hook when asked. Chat lines
 * come in through a global callback, also from another thread, and the newest five are kept.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "input/InputEvents.h"
#include "input/InputManagerRig.h"
#include "support/LogCapture.h"
#include "support/TypedText.h"

using testsupport::FakeDeviceSpec;
using testsupport::InputManagerRig;

namespace {

// kDel holds the scan code of Backspace, not of the Delete key.
constexpr int kA = 0x1E, kEsc = 0x01, kEnter = 0x1C, kTab = 0x0F, kDel = 0x0E;

int gHookCalls = 0;

// The end hook is global, so each test installs it with a fresh count and removes it again;
// otherwise it would still be called from tests outside this fixture.
class TextGrabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHookCalls = 0;
    gTextGrabEndHook = [] { ++gHookCalls; };
  }
  void TearDown() override { gTextGrabEndHook = nullptr; }

  // Press and release each get a frame, so two taps of one key count as two presses and not as one
  // hold.
  void Tap(int key) {
    keyboard_->SetButton(key, true);
    rig_.Frame();
    keyboard_->SetButton(key, false);
    rig_.Frame();
  }
  // Text as the system delivers it for the keys typed, with the keyboard's layout (UTF-8).
  void Type(const char* utf8) {
    input::ProcessEvent(testsupport::TypedTextEvent(utf8));
    rig_.Frame();
  }
  // A failed ASSERT here returns from Start only; the calling test carries on.
  void Start(int32_t maximum, bool tab = true) {
    ASSERT_EQ(rig_.manager->StartTextGrab(&rig_.manager->keyboardDevice, maximum, tab ? 1 : 0), 1);
  }
  std::string Text() const { return rig_.manager->grabbedText; }

  // It must stay declared before rig_, whose initializer uses it: members are initialized in order
  // of declaration.
  std::shared_ptr<FakeDeviceSpec> keyboard_ = testsupport::FakeKeyboard();
  InputManagerRig rig_{{keyboard_}};
};

}  // namespace

TEST_F(TextGrabTest, TypesUpToTheMaximum) {
  TInputPC& in = *rig_.manager;
  const int32_t none = -1;
  EXPECT_EQ(in.StartTextGrab(&none, 10, 1), 0);
  EXPECT_EQ(in.StartTextGrab(nullptr, 10, 1), 0);
  // A maximum of 0 does not mean an empty entry: it becomes 128.
  Start(0);
  EXPECT_EQ(in.grabbedMaximum, 128);
  EXPECT_TRUE(in.textGrab);
  EXPECT_TRUE(in.acquisitionActive);
  Tap(kA);
  EXPECT_EQ(Text(), "") << "a key types only what the system makes of it";
  Type("A");
  Type(" b");
  EXPECT_EQ(Text(), "A b");
  Tap(kDel);
  EXPECT_EQ(Text(), "A ");
  Type("\t");
  Tap(kTab);
  EXPECT_TRUE(in.textGrab) << "TAB is allowed here and types nothing";
  Tap(kEnter);
  EXPECT_FALSE(in.textGrab);
  EXPECT_EQ(in.grabEndReason, kTextGrabEnter);
  EXPECT_EQ(gHookCalls, 1);

  Start(3);
  EXPECT_EQ(Text(), "");
  // Five letters meet a maximum of three. The first three stay, and AddGrabbedChar then answers 0.
  Type("BABAB");
  EXPECT_EQ(Text(), "BAB");
  EXPECT_EQ(in.AddGrabbedChar('x'), 0);
  EXPECT_EQ(in.RemoveGrabbedChar(0), 1);
  EXPECT_EQ(Text(), "AB");
  // The text is now "AB", so position 2 is just past its end and is refused.
  EXPECT_EQ(in.RemoveGrabbedChar(2), 0);
  EXPECT_EQ(in.StartTextGrab(&in.keyboardDevice, 50, 1), 1) << "a grab already on stays";
  EXPECT_EQ(in.grabbedMaximum, 3);
}

// The game's texts are Windows-1252, which its fonts draw: a character beyond the code page has no
// byte and is not entered, nor are bytes that are not UTF-8 or control characters; and what was
// typed before the entry began is not the entry's.
TEST_F(TextGrabTest, TypedLettersBecomeWindows1252AndWhatItCannotHoldIsNotEntered) {
  Type("lost");
  Start(20);
  Type("Zo\xC3\xA9");  // "Zoé"
  Type("\xE2\x82\xAC\xD0\x96!\xC3\xB1");  // the euro sign, a Cyrillic letter, then "!ñ"
  // U+0085 is a control character, although the byte 0x85 is printable in Windows-1252; copying
  // the low byte of the code point would wrongly enter it.
  Type("\xC3\x9F\xFF\xC2\x85\x7F\xC3\xA7");  // "ß", a byte that is no UTF-8, two controls, "ç"
  Type("\xF0\x9F\x8F\x81\xC5\x93");  // an emoji, "œ"
  // Nine bytes, one for each accepted character, however many bytes its UTF-8 form took.
  EXPECT_EQ(Text(), "Zo\xE9\x80!\xF1\xDF\xE7\x9C");
  EXPECT_EQ(rig_.manager->grabbedLength, 9);
  Tap(kEnter);
  EXPECT_EQ(Text(), "Zo\xE9\x80!\xF1\xDF\xE7\x9C");
  Type("after");
  Start(20);
  EXPECT_EQ(Text(), "") << "nothing typed between two entries is kept";
}

// The Enter that opened the entry, held past the start's wait, neither ends it nor types.
TEST_F(TextGrabTest, AKeyHeldAsTheEntryStartsActsOnlyOnceLetGo) {
  TInputPC& in = *rig_.manager;
  keyboard_->SetButton(kEnter, true);
  Start(20);
  for (int i = 0; i < 5; ++i) rig_.Frame();
  EXPECT_TRUE(in.textGrab);
  Type("Z");
  keyboard_->SetButton(kEnter, false);
  rig_.Frame();
  EXPECT_TRUE(in.textGrab);
  Tap(kEnter);
  EXPECT_FALSE(in.textGrab);
  EXPECT_EQ(in.grabEndReason, kTextGrabEnter);
  EXPECT_EQ(Text(), "Z");
}

TEST_F(TextGrabTest, HeldEraseKeyRepeatsAfterADelay) {
  Start(128);
  // Forty letters outlast the eleven erasures allowed at most, so the text never runs out and
  // hides a repeat.
  Type(std::string(40, 'x').c_str());
  keyboard_->SetButton(kDel, true);
  std::vector<int> typedAt;
  int t = 0;
  // 63 frames of 16 ms cover about a second, and t is the time at which each frame begins.
  for (int frame = 0; frame < 63; ++frame, t += 16) {
    const size_t before = Text().size();
    rig_.Frame(16);
    if (Text().size() < before) typedAt.push_back(t);
  }
  ASSERT_GE(typedAt.size(), 2u);
  EXPECT_EQ(typedAt[0], 0);
  EXPECT_GT(typedAt[1], 150) << "nothing more until the delay has passed";
  // Frame times are multiples of 16, so the only gap above 80 and up to 100 is 96 ms. A second
  // erasure at 160 leaves room for eight more by 992, ten in all.
  for (size_t i = 2; i < typedAt.size(); ++i) {
    EXPECT_GT(typedAt[i] - typedAt[i - 1], 80);
    EXPECT_LE(typedAt[i] - typedAt[i - 1], 100);
  }
  EXPECT_GE(typedAt.size(), 9u);
  EXPECT_LE(typedAt.size(), 11u);
}

TEST_F(TextGrabTest, AKeyPressedAgainAfterItsReleaseActsAgain) {
  Start(128);
  Type("ABCDE");
  Tap(kDel);
  Tap(kDel);
  EXPECT_EQ(Text(), "ABC");
}

TEST_F(TextGrabTest, EscapeCancelsAndKeepsTheText) {
  TInputPC& in = *rig_.manager;
  testsupport::LogCapture log;
  Start(20);
  Type("A");
  Tap(kEsc);
  EXPECT_FALSE(in.textGrab);
  EXPECT_FALSE(in.acquisitionActive);
  EXPECT_EQ(in.grabEndReason, kTextGrabCancelled);
  EXPECT_EQ(Text(), "A");
  // The log gets one asterisk for the one letter typed.
  EXPECT_TRUE(log.Contains("Texte saisi: <*>")) << "the log shows how much was typed, never what";
  EXPECT_FALSE(log.Contains("<A>"));
  EXPECT_EQ(gHookCalls, 1);

  Start(20, false);
  Type("A");
  EXPECT_EQ(Text(), "A");
  Tap(kTab);
  EXPECT_EQ(in.grabEndReason, kTextGrabTab);
  // The grab has already ended, yet stopping it again answers 1; the 0 passed for notification
  // keeps the hook's count at 2.
  EXPECT_EQ(in.StopTextGrab(kTextGrabCancelled, 0), 1);
  EXPECT_EQ(gHookCalls, 2) << "no notification when not asked";
}

TEST_F(TextGrabTest, AcquisitionAndTextGrabExcludeEachOther) {
  TInputPC& in = *rig_.manager;
  ASSERT_EQ(in.SetConfigControl(0, 2, 5000), 1);
  // Start also asserts that the call answers 1, so the refusal shows only in textGrab.
  Start(20);
  EXPECT_FALSE(in.textGrab) << "no grab while a key is being acquired";
}

TEST(ChatTest, SixLinesKeepTheLastFive) {
  auto keyboard = testsupport::FakeKeyboard();
  InputManagerRig rig({keyboard});
  TInputPC& in = *rig.manager;
  EXPECT_EQ(in.GetLastChatLine(), -1);
  for (int i = 1; i <= 6; ++i) gNetChatCallback(("line " + std::to_string(i)).c_str(), i == 6);
  EXPECT_EQ(in.GetLastChatLine(), 4);
  for (int position = 0; position < 5; ++position)
    EXPECT_EQ(in.GetChatLineAt(position), "line " + std::to_string(position + 2));
  EXPECT_EQ(in.IsLocalChatLine(4), 1);
  EXPECT_EQ(in.IsLocalChatLine(3), 0);
  EXPECT_EQ(in.GetChatLineAt(5), "");
  EXPECT_EQ(in.IsLocalChatLine(-1), 0);
  // A long line is cut to 255 characters, and position 4 remains the newest one.
  in.AddChatLine(std::string(400, 'x').c_str(), 0);
  EXPECT_EQ(in.GetChatLineAt(4).size(), 255u);
  in.ResetChat();
  EXPECT_EQ(in.GetLastChatLine(), -1);
}

TEST(ChatTest, LinesFromAnotherThreadReachTheRing) {
  auto keyboard = testsupport::FakeKeyboard();
  InputManagerRig rig({keyboard});
  TInputPC& in = *rig.manager;
  std::atomic<bool> done{false};
  std::thread network([&] {
    for (int i = 0; i < 2000; ++i) gNetChatCallback(("remote " + std::to_string(i)).c_str(), 0);
    done = true;
  });
  // Reading goes on while the other thread writes. A line caught half written could lack the
  // prefix tested below.
  while (!done) {
    const int32_t last = in.GetLastChatLine();
    if (last >= 0) {
      EXPECT_EQ(in.GetChatLineAt(last).rfind("remote ", 0), 0u);
    }
  }
  // The thread must be joined before its object is destroyed, or the program terminates.
  network.join();
  EXPECT_EQ(in.GetChatLineAt(4), "remote 1999");
  EXPECT_EQ(in.GetChatLineAt(0), "remote 1995");
}
