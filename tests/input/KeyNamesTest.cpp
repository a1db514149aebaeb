/*
 * Checks the key name table and how a keyboard layout is chosen for it. SetKeyboardLayout fills
 * the global gKeyNames, which is indexed by key code, so each test that reads names sets a layout
 * first. The other tests cover the steps before that: from the keyboard map to a language id, and
 * from the language id to a layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "input/FakeInputSystem.h"
#include "input/SdlScancodes.h"
#include "input/lib/CInputEx.h"
#include "input/lib/KeyNames.h"

namespace {

std::string Name(int code) { return gKeyNames[code].name; }

// Unnamed codes read "?". Code 0xFF is left out because its name is an empty string, which would
// otherwise be counted as a name.
int CountNamed() {
  int named = 0;
  for (int code = 0; code < 256; ++code)
    if (Name(code) != "?" && code != 0xFF) ++named;
  return named;
}

}  // namespace

// Ids ending in 0x0C give layout 2, except 0x0C0C. Bits above the low sixteen do not count, so
// 0x1040C gives the same as 0x040C.
TEST(KeyNamesTest, LayoutOfLanguageIds) {
  struct Case {
    int32_t language, layout;
  };
  for (const Case& c : {Case{0x040C, 2}, Case{0x080C, 2}, Case{0x100C, 2}, Case{0x140C, 2}, Case{0x180C, 2},
                        Case{0x0C0C, 1}, Case{0x0409, 1}, Case{0x1040C, 2}, Case{0x0407, 1}}) {
    // Works on an object that was never initialised.
    CInputEx in;
    EXPECT_EQ(in.DetectKeyboardLayout(c.language), c.layout) << std::hex << c.language;
  }
}

// The two layouts swap the names at 0x10 and 0x1E, so these two codes tell which table was filled.
TEST(KeyNamesTest, AutomaticLayoutFollowsTheKeyboardLanguage) {
  for (const auto& [language, at10, at1E] :
       {std::tuple{uint16_t{0x080C}, "A", "Q"}, std::tuple{uint16_t{0x0409}, "Q", "A"}}) {
    testsupport::ScopedFakeInput fake({}, language);
    CInputEx in;
    ASSERT_TRUE(in.CheckVersion("v1.00.03"));
    ASSERT_TRUE(in.Initialize(&in, &in));
    in.SetKeyboardLayout(kLayoutAutomatic);
    EXPECT_EQ(Name(0x10), at10);
    EXPECT_EQ(Name(0x1E), at1E);
  }
}

TEST(KeyNamesTest, QwertyTable) {
  CInputEx in;
  in.SetKeyboardLayout(kLayoutQwerty);
  EXPECT_EQ(CountNamed(), 144);
  EXPECT_EQ(Name(0x0E), "DEL");
  EXPECT_EQ(Name(0xFF), "");
  EXPECT_EQ(Name(0x00), "?");
  EXPECT_EQ(Name(0xB8), "RIGHT MENU");
  EXPECT_EQ(Name(0xDD), "APPS");
  EXPECT_EQ(Name(0xD3), "DELETE");
  EXPECT_EQ(Name(0xC9), "PRIOR");
  EXPECT_EQ(Name(0x2B), "\\");
  for (int code : {0x02, 0x0D, 0x10, 0x1B, 0x1E, 0x29, 0x2B, 0x35, 0x37, 0x47, 0x53, 0xB3, 0xB5})
    EXPECT_EQ(gKeyNames[code].typesCharacter, 1) << code;
  for (int code : {0x01, 0x0E, 0x0F, 0x1C, 0x2A, 0x36, 0x39, 0x8D, 0x92, 0xFF})
    EXPECT_EQ(gKeyNames[code].typesCharacter, 0) << code;
}

TEST(KeyNamesTest, AzertyTableAndUnknownLayout) {
  CInputEx in;
  in.SetKeyboardLayout(kLayoutAzerty);
  EXPECT_EQ(Name(0x0E), "DEL");
  EXPECT_EQ(Name(0xB8), "ALT GR");
  EXPECT_EQ(Name(0xDD), "RIGHT MENU");
  EXPECT_EQ(Name(0xD1), "PAGE DOWN");
  EXPECT_EQ(Name(0xD3), "SUP");
  EXPECT_EQ(Name(0x29), "\xB2 EXP");
  EXPECT_EQ(Name(0x02), "1");
  // Codes 0x8D and 0x92 type a character here, while in the QWERTY table they do not.
  for (int code : {0x63, 0x7A, 0x8D, 0x92}) EXPECT_EQ(gKeyNames[code].typesCharacter, 1) << code;
  in.SetKeyboardLayout(3);
  // "SUP" shows that the table is still the AZERTY one; QWERTY has "DELETE" at this code.
  EXPECT_EQ(Name(0xD3), "SUP") << "an unknown layout leaves the table";
}

// The language is told by the letter the map gives for scancode 20: an 'a' there means 0x040C, a
// 'q' means 0x0409.
TEST(KeyNamesTest, LanguageFromTheKeyboardMap) {
  EXPECT_EQ(input::LanguageFromKeymap([](int) { return int32_t{'q'}; }), 0x0409);
  EXPECT_EQ(input::LanguageFromKeymap([](int scancode) {
              return scancode == 20 /* position of Q */ ? int32_t{'a'} : int32_t{'x'};
            }),
            0x040C);
  // Positions, not letters: the key at A's place is 0x1E in every layout.
  EXPECT_EQ(input::KeyCodeFromScancode(4 /* A position */), 0x1E);
  // Scancodes outside the table, below or above, give 0 instead of reading past it.
  EXPECT_EQ(input::KeyCodeFromScancode(-1), 0);
  EXPECT_EQ(input::KeyCodeFromScancode(100000), 0);
}
