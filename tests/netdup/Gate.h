#pragma once
#include <condition_variable>
#include <mutex>

namespace netduptest {

// Holds a thread until the test lets it go; the test may first wait until the thread stands at the gate.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_bWaiting = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_bOpen; });
  }
  void WaitForWaiter() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bWaiting; });
  }
  void Open() {
    {
      std::lock_guard lock(m_mutex);
      m_bOpen = true;
    }
    m_cv.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bWaiting = false;
  bool m_bOpen = false;
};

}  // namespace netduptest
