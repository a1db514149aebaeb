#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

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

  static std::int32_t NbRunningThreads();

 protected:
  virtual void Run() = 0;
  // The body calls this first: seeds the C library's generator and lets Start return.
  void SignalRunning();

 private:
  void ThreadProcedure();

  const char* m_szName;
  std::thread m_thread;
  mutable std::mutex m_mutexState;
  std::condition_variable m_cvState;
  bool m_bStarted = false;
  bool m_bRunning = false;
  bool m_bFinished = false;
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
