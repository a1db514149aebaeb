#pragma once
#include <cstdint>
#include <semaphore>

#include "Utility/CriticalSection.h"

// Many readers or one writer. The first reader takes the writers' gate and the last reader gives it back,
// possibly from another thread, so the gate is a semaphore rather than a lock bound to its owner.
// A fair lock also makes new readers queue behind a waiting writer.
class ReadWriteLock {
 public:
  explicit ReadWriteLock(bool bFair) : m_bFair(bFair) {}

  void BeginRead();
  void EndRead();
  void BeginWrite();
  void EndWrite();

 private:
  const bool m_bFair;
  std::int32_t m_iReaders = 0;
  CriticalSection m_csFairness;
  CriticalSection m_csCount;
  std::binary_semaphore m_semWriters{1};
};

// Holds a read or a write lock for the life of a scope.
class ScopedRead {
 public:
  explicit ScopedRead(ReadWriteLock& rwl) : m_rwl(rwl) { m_rwl.BeginRead(); }
  ~ScopedRead() { m_rwl.EndRead(); }
  ScopedRead(const ScopedRead&) = delete;
  ScopedRead& operator=(const ScopedRead&) = delete;

 private:
  ReadWriteLock& m_rwl;
};

class ScopedWrite {
 public:
  explicit ScopedWrite(ReadWriteLock& rwl) : m_rwl(rwl) { m_rwl.BeginWrite(); }
  ~ScopedWrite() { m_rwl.EndWrite(); }
  ScopedWrite(const ScopedWrite&) = delete;
  ScopedWrite& operator=(const ScopedWrite&) = delete;

 private:
  ReadWriteLock& m_rwl;
};
