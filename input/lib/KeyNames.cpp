/*
 * Builds the table that gives each keyboard key code a display name and a flag for typing a
 * character. FillKeyNames resets all 256 entries, writes the QWERTY names and flags, then for
 * AZERTY lays a smaller set of differences on top, so the order of these passes matters.
 * LayoutOfLanguage turns a language id into a layout that FillKeyNames accepts. The table is one
 * shared global, rewritten in place without a lock.
 */
#include "input/lib/KeyNames.h"

#include <cstring>
#include <utility>

KeyNameEntry gKeyNames[256];

namespace {

struct NamedKey {
  uint8_t code;
  const char* name;
};

// A name must fit in 15 bytes, or SetName cuts it. For a key that types, the first character is
// also the text it enters, so "7 NUMPAD" enters 7.
constexpr NamedKey kQwertyNames[] = {
    {0x01, "ESC"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"}, {0x08, "7"},
    {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "-"}, {0x0D, "="}, {0x0E, "DEL"}, {0x0F, "TAB"},
    {0x10, "Q"}, {0x11, "W"}, {0x12, "E"}, {0x13, "R"}, {0x14, "T"}, {0x15, "Y"}, {0x16, "U"}, {0x17, "I"},
    {0x18, "O"}, {0x19, "P"}, {0x1A, "["}, {0x1B, "]"}, {0x1C, "ENTER"}, {0x1D, "LEFT CONTROL"},
    {0x1E, "A"}, {0x1F, "S"}, {0x20, "D"}, {0x21, "F"}, {0x22, "G"}, {0x23, "H"}, {0x24, "J"}, {0x25, "K"},
    {0x26, "L"}, {0x27, ";"}, {0x28, "'"}, {0x29, "`"}, {0x2A, "LEFT SHIFT"}, {0x2B, "\\"}, {0x2C, "Z"},
    {0x2D, "X"}, {0x2E, "C"}, {0x2F, "V"}, {0x30, "B"}, {0x31, "N"}, {0x32, "M"}, {0x33, ","}, {0x34, "."},
    {0x35, "/"}, {0x36, "RIGHT SHIFT"}, {0x37, "*"}, {0x38, "LEFT MENU"}, {0x39, "SPACE"},
    {0x3A, "CAPITAL"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"}, {0x40, "F6"},
    {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x45, "NUM LOCK"}, {0x46, "SCROLL LOCK"},
    {0x47, "7 NUMPAD"}, {0x48, "8 NUMPAD"}, {0x49, "9 NUMPAD"}, {0x4A, "-"}, {0x4B, "4 NUMPAD"},
    {0x4C, "5 NUMPAD"}, {0x4D, "6 NUMPAD"}, {0x4E, "+"}, {0x4F, "1 NUMPAD"}, {0x50, "2 NUMPAD"},
    {0x51, "3 NUMPAD"}, {0x52, "0 NUMPAD"}, {0x53, ". NUMPAD"}, {0x56, "OEM 102"}, {0x57, "F11"},
    {0x58, "F12"}, {0x64, "F13"}, {0x65, "F14"}, {0x66, "F15"}, {0x70, "KANA"}, {0x73, "ABNT C1"},
    {0x79, "CONVERT"}, {0x7B, "NO CONVERT"}, {0x7D, "YEN"}, {0x7E, "ABNT C2"}, {0x8D, "= NUMPAD"},
    {0x90, "PREV TRACK"}, {0x91, "AT"}, {0x92, ":"}, {0x93, "UNDERLINE"}, {0x94, "KANJI"}, {0x95, "STOP"},
    {0x96, "AX"}, {0x97, "UNLABELED"}, {0x99, "NEXT TRACK"}, {0x9C, "ENTER NUMPAD"},
    {0x9D, "RIGHT CONTROL"}, {0xA0, "MUTE"}, {0xA1, "CALCULATOR"}, {0xA2, "PLAY PAUSE"},
    {0xA4, "MEDIA STOP"}, {0xAE, "VOLUME DOWN"}, {0xB0, "VOLUME UP"}, {0xB2, "WEB HOME"},
    {0xB3, ". NUMPAD"}, {0xB5, "/"}, {0xB7, "SYS REQUEST"}, {0xB8, "RIGHT MENU"}, {0xC5, "PAUSE"},
    {0xC7, "HOME"}, {0xC8, "UP"}, {0xC9, "PRIOR"}, {0xCB, "LEFT"}, {0xCD, "RIGHT"}, {0xCF, "END"},
    {0xD0, "DOWN"}, {0xD1, "NEXT"}, {0xD2, "INSERT"}, {0xD3, "DELETE"}, {0xDB, "LEFT WINDOW"},
    {0xDC, "RIGHT WINDOW"}, {0xDD, "APPS"}, {0xDE, "POWER"}, {0xDF, "SLEEP"}, {0xE3, "WAKE"},
    {0xE5, "WEB SEARCH"}, {0xE6, "WEB FAVORITES"}, {0xE7, "WEB REFRESH"}, {0xE8, "WEB STOP"},
    {0xE9, "WEB FORWARD"}, {0xEA, "WEB BACK"}, {0xEB, "MY COMPUTER"}, {0xEC, "MAIL"},
    {0xED, "MEDIA SELECT"},
};

// Only the codes that differ from QWERTY; the rest keep their name, as 0x12 stays "E".
constexpr NamedKey kAzertyNames[] = {
    {0x0C, "]"}, {0x10, "A"}, {0x11, "Z"}, {0x1A, "^"}, {0x1B, "$"}, {0x1E, "Q"}, {0x27, "M"},
    {0x28, "%"}, {0x29, "\xB2 EXP"}, {0x2B, "*"}, {0x2C, "W"}, {0x32, ","}, {0x33, ";"}, {0x34, ":"},
    {0x35, "!"}, {0x38, "ALT"}, {0x63, "."}, {0x7A, "-"}, {0xB8, "ALT GR"}, {0xC9, "PAGE UP"},
    {0xD1, "PAGE DOWN"}, {0xD3, "SUP"}, {0xDD, "RIGHT MENU"}, {0xDE, "?"},
};

// Key codes that type a character, as ranges.
constexpr std::pair<uint8_t, uint8_t> kQwertyCharacters[] = {
    {0x02, 0x0D}, {0x10, 0x1B}, {0x1E, 0x29}, {0x2B, 0x35}, {0x37, 0x37}, {0x47, 0x53}, {0xB3, 0xB3}, {0xB5, 0xB5},
};
// Added to the QWERTY flags, not replacing them. 0x8D and 0x92 keep their QWERTY names, "= NUMPAD"
// and ":", but type only under AZERTY.
constexpr uint8_t kAzertyExtraCharacters[] = {0x63, 0x7A, 0x8D, 0x92};

// strncpy zero-fills the rest of the field, so nothing of a longer earlier name remains; the last
// byte is set because a cut name gets no terminator from it.
void SetName(uint8_t code, const char* name) {
  std::strncpy(gKeyNames[code].name, name, sizeof gKeyNames[code].name - 1);
  gKeyNames[code].name[sizeof gKeyNames[code].name - 1] = '\0';
}

}  // namespace

// Any other value, kLayoutAutomatic included, leaves the table as it was.
void FillKeyNames(int32_t layout) {
  if (layout != kLayoutQwerty && layout != kLayoutAzerty) return;
  // Clears what an earlier layout left, such as the flag of 0x63 after AZERTY.
  for (int code = 0; code < 256; ++code) {
    gKeyNames[code].typesCharacter = 0;
    SetName(static_cast<uint8_t>(code), code == 0xFF ? "" : "?");
  }
  for (const auto& key : kQwertyNames) SetName(key.code, key.name);
  // Both ends are included: 0x1C, "ENTER", lies between two ranges and stays 0.
  for (const auto& [first, last] : kQwertyCharacters)
    for (int code = first; code <= last; ++code) gKeyNames[code].typesCharacter = 1;
  if (layout == kLayoutAzerty) {
    for (const auto& key : kAzertyNames) SetName(key.code, key.name);
    for (uint8_t code : kAzertyExtraCharacters) gKeyNames[code].typesCharacter = 1;
  }
}

int32_t LayoutOfLanguage(int32_t languageId) {
  // The mask drops the high bits, so 0x1040C matches 0x040C.
  switch (languageId & 0xFFFF) {
    case 0x040C:
    case 0x080C:
    case 0x100C:
    case 0x140C:
    case 0x180C:
      return kLayoutAzerty;
    default:
      return kLayoutQwerty;
  }
}
