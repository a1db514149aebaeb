#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace input {

// Key codes of the game are positions on the keyboard (the scan codes of a PC keyboard), so a key
// keeps its code whatever letter the layout prints on it. 0 means the scancode has no key code.
uint8_t KeyCodeFromScancode(int scancode);

// Every key code the keyboard can give, ascending.
const std::vector<uint8_t>& KeyboardKeyCodes();

// Language id of a layout, told from which character the key at the position of Q types:
// 'a' on a French layout (0x040C), anything else reads as English (0x0409).
// keyAt gives the key symbol (a character code for printing keys) of a scancode.
uint16_t LanguageFromKeymap(const std::function<int32_t(int scancode)>& keyAt);

}  // namespace input
