#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "Utility/EventHandler.h"
#include "Utility/ObjectThreadRoot.h"
#include "Utility/Pulse.h"

// An object whose Step runs on its own "ActivityThread", once or at a fixed frequency, until stopped.
// It can be started again after it stopped.
class Activity {
 public:
  explicit Activity(const char* szName);
  virtual ~Activity();
  Activity(const Activity&) = delete;
  Activity& operator=(const Activity&) = delete;

  virtual void Step() = 0;

  // Periodic when the frequency is not 0, else once; false (after a failed check) while it runs.
  bool Start(double dFrequency);
  // Stops a periodic activity and waits for its thread.
  void StopPeriodic();
  // Waits until a one-shot step has finished.
  void WaitForEnd();
  bool IsPeriodic() const { return m_dFrequency != 0; }
  bool IsRunning() const { return m_bRunning; }
  const char* GetName() const { return m_sName.c_str(); }

 private:
  void Run();
  // Signals the end of the thread's work.
  void End(double dFrequency);
  void Join();

  std::string m_sName;
  std::atomic<double> m_dFrequency{0};
  Pulse m_oPulse;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bRunning{false};
  EventHandler m_oEndEvents{1};
  Event* m_pStopEvent = nullptr;
  std::unique_ptr<ObjectThread<Activity>> m_pThread;
};
