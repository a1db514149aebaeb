#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class SoundManager;
struct SoundInstanceRecord;

// The thread that watches one buffer's play cursor and calls its notification points. It polls
// every 10 ms. Whoever stops it (other than its own callbacks) joins it and then clears the
// buffer's notification state; after a stop it never touches the buffer again, because a
// callback that stopped its own buffer may have freed it.
class NotifyWatcher {
 public:
  static void Start(const std::shared_ptr<NotifyWatcher>& watcher, SoundManager* manager,
                    SoundInstanceRecord* buffer);
  void RequestStop();
  // Joins the thread, or lets it go when called from a callback on the thread itself.
  void Finish();

 private:
  static void Run(std::shared_ptr<NotifyWatcher> self, SoundManager* manager, SoundInstanceRecord* buffer);
  bool StopRequested();
  bool WaitPoll();  // true when a stop was asked for during the wait

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread::id id_;
  std::thread thread_;
};
