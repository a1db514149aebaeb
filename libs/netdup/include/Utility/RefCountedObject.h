#pragma once
#include <atomic>
#include <cstdint>

// A count of holders. Lock-free: packets and buffers change hands on every send and receive.
class RefCount {
 public:
  void Increment() { m_uiRefCount.fetch_add(1, std::memory_order_relaxed); }
  // The count before the decrement (0: there was nothing to give back, a failed check).
  std::uint32_t Decrement();
  std::uint32_t GetRefCount() const { return m_uiRefCount.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint32_t> m_uiRefCount{0};
};

// An object shared by reference count: its creator holds the first reference, and the last
// Release deletes it.
class RefCountedObject {
 public:
  RefCountedObject() { m_oRefCount.Increment(); }
  virtual ~RefCountedObject();
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  void AddRef() { m_oRefCount.Increment(); }
  void Release();
  std::uint32_t GetRefCount() const { return m_oRefCount.GetRefCount(); }

 private:
  bool m_bDeleting = false;
  RefCount m_oRefCount;
};
