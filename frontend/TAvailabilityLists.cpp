/*
 * Finds, appends and steps through fixed-capacity choice lists; the template bodies stay here and
 * are instantiated for the two capacities the menus' lists use.
 */
#include "frontend/TAvailabilityLists.h"

#include <cstring>

template <int N>
TAvailableEntry* TAvailableList<N>::Find(const char* name) {
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(entries[i].name, name) == 0) return &entries[i];
  return nullptr;
}

template <int N>
TAvailableEntry* TAvailableList<N>::Add(const char* name) {
  if (TAvailableEntry* known = Find(name)) return known;
  if (count >= N) return nullptr;
  TAvailableEntry& entry = entries[count++];
  entry = TAvailableEntry{};
  std::strncpy(entry.name, name, sizeof entry.name - 1);
  return &entry;
}

template <int N>
TAvailableEntry* TAvailableList<N>::Current() {
  return iterator >= 0 && iterator < count ? &entries[iterator] : nullptr;
}

template <int N>
void TAvailableList<N>::Step(int32_t direction, bool availableOnly) {
  if (count == 0) return;
  int32_t at = iterator;
  for (int32_t tried = 0; tried < count; ++tried) {
    // In C++ the remainder of a negative number is not positive, hence the added count: with 5
    // entries, stepping back from 0 gives -1, then 4.
    at = ((at + direction) % count + count) % count;
    if (!availableOnly || entries[at].available != 0) {
      iterator = at;
      return;
    }
  }
}

// Another capacity needs its own line here, or its methods will not link.
template struct TAvailableList<16>;
template struct TAvailableList<32>;
