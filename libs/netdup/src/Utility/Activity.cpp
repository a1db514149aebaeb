/*
 * Runs an object's Step on a thread of its own, either once or repeatedly at a given frequency,
 * where a frequency of 0 means once. Start launches the thread, Run steps until m_bStop is set,
 * and End signals the stop event that StopPeriodic and WaitForEnd wait for. Join then collects the
 * thread and clears the state for the next Start.
 */
#include "Utility/Activity.h"

#include "Utility/SystemCheck.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"

Activity::Activity(const char* szName) : m_sName(szName) {}

Activity::~Activity() {
  if (IsPeriodic() && IsRunning()) StopPeriodic();
  Join();
}

bool Activity::Start(double dFrequency) {
  if (!SYSTEMCHECK(!m_bRunning, "m_pStopEvent==NULL")) return false;
  // A finished one-shot run still holds its thread and stop event, which must go before new ones
  // replace them.
  Join();
  m_dFrequency = dFrequency;
  m_bStop = false;
  m_bRunning = true;
  m_pStopEvent = m_oEndEvents.RegisterEvent(0);
  m_pThread = std::make_unique<ObjectThread<Activity>>("ActivityThread", this, &Activity::Run);
  return m_pThread->Start();
}

void Activity::Run() {
  const double dFrequency = m_dFrequency;
  Trace::GetInstance()->Output(TRACE_ACTIVITIES, "Activity <%s> is now running at %f Hz", m_sName.c_str(), dFrequency);
  try {
    if (dFrequency != 0) {
      m_oPulse.SetFrequency(dFrequency);
      while (!m_bStop) {
        Step();
        m_oPulse.Wait();
      }
    } else {
      Step();
    }
  } catch (...) {
    Trace::GetInstance()->Output(TRACE_ERRORS, "Active object <%s> threw an unexpected exception!", m_sName.c_str());
    // Signalled before the exception leaves, or a thread waiting in StopPeriodic or WaitForEnd
    // would not be let go.
    End(dFrequency);
    throw;
  }
  End(dFrequency);
}

void Activity::End(double dFrequency) {
  m_pStopEvent->Signal();
  // A one-shot activity stops running with its step; its thread is joined by whoever starts it again.
  if (dFrequency == 0) m_bRunning = false;
}

void Activity::Join() {
  if (!m_pThread) return;
  m_pThread->Wait(0xFFFFFFFF);
  m_pThread.reset();
  if (m_pStopEvent != nullptr) m_oEndEvents.UnregisterEvent(m_pStopEvent);
  m_pStopEvent = nullptr;
  m_bRunning = false;
}

void Activity::StopPeriodic() {
  if (!SYSTEMCHECK(IsPeriodic(), "IsPeriodic()==true") || !m_bRunning) return;
  m_bStop = true;
  // m_bStop is already set, so the loop sees it once woken from its pulse and takes no further
  // step.
  m_oPulse.Wake();
  m_oEndEvents.Wait(EventHandler::INFINITE_WAIT, nullptr);
  Join();
  m_dFrequency = 0;
}

void Activity::WaitForEnd() {
  if (!SYSTEMCHECK(!IsPeriodic(), "!IsPeriodic()") || !m_bRunning) return;
  m_oEndEvents.Wait(EventHandler::INFINITE_WAIT, nullptr);
  Join();
}
