/*
 * Lets in either several readers or one writer. m_semWriters is held by the writer or by the
 * readers as a group: the first one in acquires it and the last one out releases it. These may be
 * different threads, which a semaphore allows and a mutex doesn't. A thread that is reading must
 * call EndRead before BeginWrite, or it waits for itself.
 */
#include "Utility/ReadWriteLock.h"

#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


void ReadWriteLock::BeginRead() {
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_LOCKS, "Lock %p waiting to read", static_cast<void*>(this));
  if (m_bFair) m_csFairness.Enter();
  {
    ScopedCS lock(m_csCount);
    pTrace->Output(TRACE_LOCKS, "Lock %p can read", static_cast<void*>(this));
    // A writer inside keeps the first reader here, and the readers after it queue on the count gate.
    if (m_iReaders++ == 0) m_semWriters.acquire();
  }
  if (m_bFair) m_csFairness.Leave();
}

void ReadWriteLock::EndRead() {
  ScopedCS lock(m_csCount);
  if (--m_iReaders == 0) m_semWriters.release();
  Trace::GetInstance()->Output(TRACE_LOCKS, "Lock %p done reading (%d readers left)", static_cast<void*>(this),
                               int(m_iReaders));
}

void ReadWriteLock::BeginWrite() {
  Trace* pTrace = Trace::GetInstance();
  pTrace->Output(TRACE_LOCKS, "Lock %p waiting to write", static_cast<void*>(this));
  // Kept while waiting for the semaphore, so in fair mode new readers queue behind this writer; a
  // steady flow of them could otherwise keep it out.
  if (m_bFair) m_csFairness.Enter();
  m_semWriters.acquire();
  pTrace->Output(TRACE_LOCKS, "Lock %p can write", static_cast<void*>(this));
  if (m_bFair) m_csFairness.Leave();
}

void ReadWriteLock::EndWrite() {
  Trace::GetInstance()->Output(TRACE_LOCKS, "Lock %p done writing", static_cast<void*>(this));
  m_semWriters.release();
}
