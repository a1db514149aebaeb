/*
 * Checks how the race display fills its three timed icon slots and loads its bonus point icons.
 * The slot tests call AddBonusNegIcon under a fake clock, then read the slots, their timers and
 * the shared blink state directly from the display. The loading test writes real pictures into a
 * temporary folder and needs the engine fixture for its texture dictionary.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/TInterfaceGame.h"
#include "gfx/Image.h"
#include "gfx/PngImage.h"
#include "gfx/TexDictionary.h"
#include "gfx/Texture.h"
#include "render/NullEngineFixture.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// The display's three timed icons, fed with stand-in textures (only their addresses count).
class NegIconTest : public ::testing::Test {
 protected:
  gfx::Texture* Icon(int i) { return reinterpret_cast<gfx::Texture*>(&icons[i]); }
  int Add(int i, uint8_t value) { return display.AddBonusNegIcon(Icon(i), value); }

  // Declared before display, so the fake clock is already in place when the display is built and
  // outlives it.
  testsupport::FakeClock clock{7000};
  int icons[5] = {};
  TInterfaceGame display;
};

TEST_F(NegIconTest, AnIconTakesTheFirstFreeSlotAndAFourthIsRefused) {
  EXPECT_EQ(Add(0, 1), 1);
  clock.Advance(100);
  EXPECT_EQ(Add(1, 2), 1);
  EXPECT_EQ(Add(2, 3), 1);
  EXPECT_EQ(Add(3, 4), 0) << "three slots are taken";
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(display.negIconSlots[i].texture, Icon(i));
    EXPECT_EQ(display.negIconSlots[i].value, i + 1);
  }
  // The second icon came 100 ms after the first, so its own timer starts at 7000 + 100.
  EXPECT_EQ(display.negIconSlots[1].timer.start, 7100);
}

TEST_F(NegIconTest, TheSlotShowingAnIconIsRefreshedInPlace) {
  Add(0, 1);
  Add(1, 1);
  // Puts the blink in its hidden phase, so that the 1 expected below has to come from the second
  // Add of icon 0.
  display.negIconBlinkVisible = 0;
  clock.Advance(3000);
  EXPECT_EQ(Add(0, 5), 1);
  EXPECT_EQ(display.negIconSlots[0].texture, Icon(0));
  EXPECT_EQ(display.negIconSlots[0].value, 5);
  EXPECT_EQ(display.negIconSlots[0].timer.start, 10000) << "its time starts again";
  // The repeated icon must not take the free third slot as well.
  EXPECT_EQ(display.negIconSlots[2].texture, nullptr);
  EXPECT_EQ(display.negIconBlinkVisible, 1) << "the blink restarts in its visible phase";
  EXPECT_EQ(display.negIconBlink.start, 10000);
}

TEST_F(NegIconTest, AMissingIconIsNotShown) {
  EXPECT_EQ(display.AddBonusNegIcon(nullptr, 1), 0);
  EXPECT_EQ(display.negIconSlots[0].texture, nullptr);
}

class BonusPointIconTest : public NullEngineFixture {};

TEST_F(BonusPointIconTest, TheFiveIconsComeFromTheDisplayTextures) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir inside(dir.Path());
  std::filesystem::create_directories("INTERFACES/GAME/TEXTURES");
  gfx::Image pixel;
  pixel.width = pixel.height = 1;
  pixel.pixels = {1, 2, 3, 4};
  // bp_shield gets no picture, so one of the five loads has to fail.
  for (const char* name : {"bp_loop", "bp_spin", "bp_dep", "bp_shoot"})
    ASSERT_TRUE(gfx::WritePngImage((std::string("INTERFACES/GAME/TEXTURES/") + name + ".png").c_str(), pixel));
  testsupport::LogCapture log;
  TInterfaceGame display;

  // A result of 0 does not mean that nothing was loaded: the four icons found stay in place, as
  // checked below.
  EXPECT_EQ(display.LoadBPTextures(), 0) << "the shield icon is missing";
  EXPECT_TRUE(log.Contains("ERROR in TInterfaceGame::LoadBPTexture(): A problem occured loading the texture 'bp_shield' !"));
  const char* names[] = {"bp_loop", "bp_spin", "bp_dep", "bp_shoot"};
  // The names must stand in the order of the icon indices. The display has to hold the very
  // texture that the dictionary finds under that name, not a second copy.
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(display.bonusPointIcons[i], nullptr) << names[i];
    EXPECT_EQ(engine->texDictionary->Find(names[i]), display.bonusPointIcons[i]);
  }
  EXPECT_EQ(display.bonusPointIcons[kBonusPointShieldHit], nullptr);
}

}  // namespace
