#pragma once
#include <cstdint>

// The name of one keyboard key code, as the menus show it.
#pragma pack(push, 1)
struct KeyNameEntry {
  uint8_t typesCharacter;  // 1: in text entry the key types the first character of its name
  char name[16];           // upper case, Windows-1252
};
#pragma pack(pop)
static_assert(sizeof(KeyNameEntry) == 17);

// Indexed by key code; holds the table of the chosen keyboard layout.
extern KeyNameEntry gKeyNames[256];

enum : int32_t { kLayoutAutomatic = 0, kLayoutQwerty = 1, kLayoutAzerty = 2 };

// Writes the QWERTY or AZERTY table into gKeyNames.
void FillKeyNames(int32_t layout);

// Layout of a language id (low 16 bits): the French ones use AZERTY.
int32_t LayoutOfLanguage(int32_t languageId);
