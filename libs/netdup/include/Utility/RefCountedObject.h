#pragma once
#include <cstdint>

#include "Utility/CriticalSection.h"

// A count of holders.
class RefCount {
 public:
  void Increment() { ++m_uiRefCount; }
  void Decrement();
  std::uint32_t GetRefCount() const { return m_uiRefCount; }

 private:
  std::uint32_t m_uiRefCount = 0;
};

// An object shared by reference count: its creator holds the first reference, and the last
// Release deletes it (outside its lock).
class RefCountedObject {
 public:
  RefCountedObject() { m_oRefCount.Increment(); }
  virtual ~RefCountedObject();
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  void AddRef();
  void Release();
  std::uint32_t GetRefCount();

 private:
  bool m_bDeleting = false;
  RefCount m_oRefCount;
  CriticalSection m_cs;
};
