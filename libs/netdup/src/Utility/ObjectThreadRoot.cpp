/*
 * Runs an object's Run method on a thread of its own. Start creates the thread and blocks until
 * Run calls SignalRunning or ends; Wait blocks until the thread has finished, joins it and makes
 * the object ready for another Start. The state flags, the priority and the thread ID are guarded
 * by m_mutexState, with m_cvState announcing changes. A separate mutex guards the process-wide
 * count of running threads.
 */
#include "Utility/ObjectThreadRoot.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Utility/ExceptionGuard.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

namespace {


std::mutex s_mutexCount;
std::int32_t s_iNbRunningThreads = 0;

void CountThread(std::int32_t iChange) {
  std::lock_guard lock(s_mutexCount);
  s_iNbRunningThreads += iChange;
  // Traced under the lock, so that the counts appear in the order in which they changed.
  Trace::GetInstance()->Output(TRACE_THREADS, "%s=%d", "ObjectThreadRoot::NbRunningThreads()",
                               int(s_iNbRunningThreads));
}

}  // namespace

void NameCurrentThread(const char* szName) {
  // Linux takes at most 15 characters and a terminator and refuses longer names, so the name is
  // cut to fit.
  char szShort[16];
  std::strncpy(szShort, szName, sizeof szShort - 1);
  szShort[sizeof szShort - 1] = '\0';
  pthread_setname_np(pthread_self(), szShort);
}

ObjectThreadRoot::~ObjectThreadRoot() {
  // Destroying a joinable std::thread would terminate the process, so an object destroyed without
  // Wait blocks here until its thread ends.
  if (m_thread.joinable()) m_thread.join();
}

std::int32_t ObjectThreadRoot::NbRunningThreads() {
  std::lock_guard lock(s_mutexCount);
  return s_iNbRunningThreads;
}

bool ObjectThreadRoot::IsStarted() const {
  std::lock_guard lock(m_mutexState);
  return m_bStarted;
}

bool ObjectThreadRoot::Start() {
  std::unique_lock lock(m_mutexState);
  if (m_bStarted) {
    SystemError::SetLast(SYSTEMERROR_GEN_INVALID_OPERATION);
    return false;
  }
  CountThread(+1);
  m_bRunning = false;
  m_bFinished = false;
  m_bStarted = true;
  try {
    m_thread = std::thread(&ObjectThreadRoot::ThreadProcedure, this);
  } catch (const std::system_error& seError) {
    m_bStarted = false;
    CountThread(-1);
    SystemError::SetLast(SYSTEMERROR_GEN_WIN32_ERROR, static_cast<std::uint32_t>(seError.code().value()));
    return false;
  }
  // Waiting releases m_mutexState, which ThreadProcedure needs before it can reach Run.
  // m_bFinished is tested too, because a Run that returns without calling SignalRunning would
  // otherwise block Start for good.
  m_cvState.wait(lock, [this] { return m_bRunning || m_bFinished; });
  return true;
}

void ObjectThreadRoot::SignalRunning() {
  std::srand(static_cast<unsigned>(LocalClock::ReadCounter()));
  std::lock_guard lock(m_mutexState);
  m_bRunning = true;
  m_cvState.notify_all();
}

bool ObjectThreadRoot::SetPriority(int iPriority) {
  std::lock_guard lock(m_mutexState);
  m_iPriority = iPriority;
  // Without a running thread the value is only stored, and ThreadProcedure applies it later.
  return m_iSystemThreadID == 0 || ApplyPriority();
}

// Called with m_mutexState held. Nice values run the other way, hence the minus sign: priority 2
// gives -10, while -15 gives 75, cut to 19.
bool ObjectThreadRoot::ApplyPriority() {
  // Each step of the scale is 5 steps of the system's nice value.
  const int iNice = std::clamp(-5 * m_iPriority, -20, 19);
  // On Linux, PRIO_PROCESS with a thread ID changes that thread alone.
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_iSystemThreadID), iNice) != 0) {
    SystemError::SetLast(SYSTEMERROR_GEN_WIN32_ERROR, static_cast<std::uint32_t>(errno));
    return false;
  }
  return true;
}

void ObjectThreadRoot::ThreadProcedure() {
  NameCurrentThread(m_szName);
  {
    std::lock_guard lock(m_mutexState);
    m_iSystemThreadID = gettid();
    if (m_iPriority != THREAD_PRIORITY_NORMAL) ApplyPriority();
  }
  Trace::GetInstance()->Output(TRACE_THREADS, "Thread %s has been created", m_szName);
  // An exception that leaves a thread's body is traced and then ends the process.
  GuardUserCallback("Execution of Thread", m_szName, false, [this] { Run(); });
  CountThread(-1);
  // Notified under the lock: once it is left, a waiter may join and delete this object.
  std::lock_guard lock(m_mutexState);
  m_iSystemThreadID = 0;
  m_bFinished = true;
  m_cvState.notify_all();
}

bool ObjectThreadRoot::Wait(std::uint32_t ulMilliseconds) {
  std::unique_lock lock(m_mutexState);
  // True at once if the thread was never started or has already been joined.
  if (!m_thread.joinable()) return true;
  auto finished = [this] { return m_bFinished; };
  if (ulMilliseconds == 0xFFFFFFFF) {
    m_cvState.wait(lock, finished);
  } else if (!m_cvState.wait_for(lock, std::chrono::milliseconds(ulMilliseconds), finished)) {
    SystemError::SetLast(SYSTEMERROR_GEN_TIMEOUT);
    return false;
  }
  // Joining with the lock held can't deadlock: m_bFinished is set in the thread's last locked
  // section, so it needs the lock no more.
  m_thread.join();
  m_bStarted = false;
  return true;
}
