/*
 * Loads a settings file into a slot and answers number and text lookups from it.
 */
#include "frontend/TInfoSlots.h"

#include <cstring>

#include "core/TIniFile.h"

TInfoSlot::TInfoSlot() = default;
TInfoSlot::~TInfoSlot() = default;

int TInfoSlot::Load(const char* path, const char* loadedName) {
  auto fresh = std::make_unique<TIniFile>();
  if (!fresh->Load(path)) {
    name[0] = '\0';
    return 0;
  }
  ini = std::move(fresh);
  std::memset(name, 0, sizeof name);
  // At most 63 characters are copied, so the zeroed last byte ends a longer name.
  std::strncpy(name, loadedName, sizeof name - 1);
  return 1;
}

float TInfoSlot::Number(const char* key) const { return ini ? ini->GetNumber(key) : 0.0f; }

const char* TInfoSlot::Text(const char* key) const {
  const char* text = nullptr;
  if (!ini || !ini->Get(key, nullptr, &text)) return nullptr;
  return text;
}
