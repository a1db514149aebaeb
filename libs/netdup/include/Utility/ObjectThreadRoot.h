#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Thread priorities in the scale the middleware's callers use.
enum ThreadPriority : int {
  THREAD_PRIORITY_IDLE = -15,
  THREAD_PRIORITY_LOWEST = -2,
  THREAD_PRIORITY_BELOW_NORMAL = -1,
  THREAD_PRIORITY_NORMAL = 0,
  THREAD_PRIORITY_ABOVE_NORMAL = 1,
  THREAD_PRIORITY_HIGHEST = 2,
  THREAD_PRIORITY_TIME_CRITICAL = 15,
};

// Names the calling thread as the system lists it; the system keeps the first 15 characters.
void NameCurrentThread(const char* szName);

// Base of every middleware thread. Start returns once the body has begun; Wait joins with a time-out,
// after which the object may be started again.
class ObjectThreadRoot {
 public:
  explicit ObjectThreadRoot(const char* szName) : m_szName(szName) {}
  // Joins a thread still running: its body uses this object.
  virtual ~ObjectThreadRoot();
  ObjectThreadRoot(const ObjectThreadRoot&) = delete;
  ObjectThreadRoot& operator=(const ObjectThreadRoot&) = delete;

  bool Start();
  bool Wait(std::uint32_t ulMilliseconds);
  const char* GetName() const { return m_szName; }
  bool IsStarted() const;
  // Applies now to a running thread, else when the thread starts. Raising a priority needs the right to
  // do so: without it the call fails with SYSTEMERROR_GEN_WIN32_ERROR and the thread keeps its priority.
  bool SetPriority(int iPriority);

  static std::int32_t NbRunningThreads();

 protected:
  virtual void Run() = 0;
  // The body calls this first: seeds the C library's generator and lets Start return.
  void SignalRunning();

 private:
  void ThreadProcedure();
  // Called with the state lock held.
  bool ApplyPriority();

  const char* m_szName;
  std::thread m_thread;
  mutable std::mutex m_mutexState;
  std::condition_variable m_cvState;
  bool m_bStarted = false;
  bool m_bRunning = false;
  bool m_bFinished = false;
  int m_iPriority = THREAD_PRIORITY_NORMAL;
  int m_iSystemThreadID = 0;  // while the body runs
};

// A thread whose body is a member function of its owner.
template <class Owner>
class ObjectThread : public ObjectThreadRoot {
 public:
  ObjectThread(const char* szName, Owner* pOwner, void (Owner::*pfBody)())
      : ObjectThreadRoot(szName), m_pOwner(pOwner), m_pfBody(pfBody) {}
  ~ObjectThread() override { Wait(0xFFFFFFFF); }

 protected:
  void Run() override {
    SignalRunning();
    (m_pOwner->*m_pfBody)();
  }

 private:
  Owner* m_pOwner;
  void (Owner::*m_pfBody)();
};
