#pragma once
#include <cstdint>

// The clock a cut-scene runs on: seconds since it was first run, standing still while paused.
class CVideoClock {
 public:
  virtual ~CVideoClock() = default;
  virtual double Now() = 0;
  virtual void Run() = 0;
  virtual void Pause() = 0;
};

// The program's own clock, for cut-scenes without sound.
class CVideoSystemClock final : public CVideoClock {
 public:
  double Now() override;
  void Run() override;
  void Pause() override;

 private:
  double Read() const;
  double elapsed_ = 0;  // up to the last pause
  double runSince_ = 0;
  bool running_ = false;
};
