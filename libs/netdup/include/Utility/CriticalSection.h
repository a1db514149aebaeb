#pragma once
#include <mutex>

// A recursive lock: the thread inside may enter again and leaves as often as it entered.
class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { m_mutex.lock(); }
  void Leave() { m_mutex.unlock(); }

  // For std::lock_guard and std::condition_variable_any.
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
};

// Holds a critical section for the life of a scope.
class ScopedCS {
 public:
  explicit ScopedCS(CriticalSection& cs, const char* = "<unspecified>") : m_cs(cs) { m_cs.Enter(); }
  ~ScopedCS() { m_cs.Leave(); }
  ScopedCS(const ScopedCS&) = delete;
  ScopedCS& operator=(const ScopedCS&) = delete;

 private:
  CriticalSection& m_cs;
};
