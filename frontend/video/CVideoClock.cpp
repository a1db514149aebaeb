/*
 * Adds up running time: elapsed_ holds the finished runs, and a running clock adds the counter
 * seconds since runSince_.
 */
#include "frontend/video/CVideoClock.h"

#include "os/Clock.h"

double CVideoSystemClock::Read() const { return double(os::ReadCounter()) / double(os::CounterFrequency()); }

double CVideoSystemClock::Now() { return running_ ? elapsed_ + Read() - runSince_ : elapsed_; }

void CVideoSystemClock::Run() {
  if (running_) return;
  runSince_ = Read();
  running_ = true;
}

void CVideoSystemClock::Pause() {
  elapsed_ = Now();
  running_ = false;
}
