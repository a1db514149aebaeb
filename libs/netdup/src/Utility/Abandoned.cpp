#include "Utility/Abandoned.h"

#include <mutex>
#include <vector>

namespace {

std::mutex s_mutexKept;

// Never destroyed: the objects must outlive every static destructor too, and the list keeps them reachable.
std::vector<const void*>& Kept() {
  static auto* s_pvKept = new std::vector<const void*>();
  return *s_pvKept;
}

}  // namespace

void Abandoned::Add(const void* pObject) {
  std::lock_guard lock(s_mutexKept);
  Kept().push_back(pObject);
}

std::size_t Abandoned::Count() {
  std::lock_guard lock(s_mutexKept);
  return Kept().size();
}
