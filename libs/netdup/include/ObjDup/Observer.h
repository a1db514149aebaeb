#pragma once
#include <cstdint>
#include <mutex>

#include "ObjDup/DOHandle.h"

// The object that stands for a station's point of view (distances are measured from it), registered once
// at a time: the local station's in its store, and each peer's as that peer announced it.
class Observer {
 public:
  // Registering twice is a failed check and keeps the first.
  void Register(DOHandle dohObserver);
  void Unregister();
  // False while nothing is registered.
  bool Get(DOHandle* pdohObserver = nullptr) const;

 private:
  mutable std::mutex m_mutex;
  bool m_bObserverRegistered = false;
  DOHandle m_dohObserver;
};
