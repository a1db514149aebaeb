#pragma once
#include <cstdint>

#include "Utility/Time.h"

// Elapsed milliseconds of the local clock, which can be paused and resumed. An operation called in a state
// it does not serve fails with SYSTEMERROR_GEN_INVALID_OPERATION (false, or -1 for those giving a time).
class Stopwatch {
 public:
  enum State : std::uint32_t { RUNNING = 0, PAUSED = 1, STOPPED = 2 };

  bool Start();
  std::int32_t Pause() { return Halt(PAUSED); }
  bool Resume();
  std::int32_t Stop() { return Halt(STOPPED); }
  std::int32_t GetElapsed() const;
  State GetState() const { return m_eState; }

 private:
  // Adds the running time and moves to the given state.
  std::int32_t Halt(State eNext);

  Time m_tStart;
  State m_eState = STOPPED;
  std::uint32_t m_ulAccumulated = 0;
};
