#pragma once
#include <cstddef>

// Objects that a thread which outlived its owner's bounded wait may still use (a handler that does not
// return, a fault that is still being processed). Freeing them would free memory under that thread, so the
// owner hands them over here instead: they are never freed, and they stay reachable from this list for the
// rest of the process, so that a leak checker does not count them as lost.
class Abandoned {
 public:
  // Keeps the object for the rest of the process; a null object is ignored.
  template <class T>
  static void Keep(T* pObject) {
    if (pObject != nullptr) Add(pObject);
  }
  static std::size_t Count();

 private:
  static void Add(const void* pObject);
};
