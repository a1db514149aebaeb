#pragma once
#include "frontend/video/CVideoClock.h"

namespace testsupport {

// A cut-scene clock that stands where the test puts it.
class StepVideoClock : public CVideoClock {
 public:
  double now = 0;
  double Now() override { return now; }
  void Run() override {}
  void Pause() override {}
};

}  // namespace testsupport
