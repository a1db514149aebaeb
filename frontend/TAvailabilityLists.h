#pragma once
#include <array>
#include <cstdint>

// One entry of a menu's choice list: a track, a pod with its default modules, or a module, and
// whether the player may choose it.
struct TAvailableEntry {
  char name[64];
  char attack[64];
  char defence[64];
  char speed[64];
  int32_t available;
};

// A choice list of at most N entries with its iterator. The mode scripts fill it, the selection
// screens step through it.
template <int N>
struct TAvailableList {
  std::array<TAvailableEntry, N> entries{};
  int32_t count = 0;
  int32_t iterator = 0;

  TAvailableEntry* Find(const char* name);
  // Appends a new entry, not available; a name already listed changes nothing. Null when full.
  TAvailableEntry* Add(const char* name);
  // The entry under the iterator; null when the iterator is past the entries.
  TAvailableEntry* Current();
  // Steps the iterator by +1 or -1 with wrapping, over every entry or only the available ones;
  // it stays where it is when no entry qualifies.
  void Step(int32_t direction, bool availableOnly);
};

// The menus' lists: tracks, pods and the three kinds of module (0 attack, 1 defence, 2 speed).
struct TAvailabilityLists {
  TAvailableList<16> tracks;
  TAvailableList<16> pods;
  TAvailableList<32> modules[3];
};
