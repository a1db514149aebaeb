#include "core/Timer.h"

#include "os/Clock.h"

namespace {
int64_t gCounterFrequency = 0;
bool gFrequencyRead = false;

TStopwatch StartedStopwatch() {
  InitTimer();
  TStopwatch sw;
  sw.Start();
  return sw;
}
}  // namespace

void InitTimer() {
  if (gFrequencyRead) return;
  gCounterFrequency = os::CounterFrequency();
  gFrequencyRead = true;
}

int32_t GetTimeMs() {
  const int64_t counter = os::ReadCounter();
  if (counter == 0 || gCounterFrequency == 0) return 0;
  // Exact integer arithmetic: a floating quotient can land a hair below a whole millisecond.
  const auto ms = static_cast<unsigned __int128>(counter) * 1000 / static_cast<uint64_t>(gCounterFrequency);
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void TStopwatch::Start() {
  stopped = 0;
  start = GetTimeMs();
}

void TStopwatch::Stop() {
  if (stopped) return;
  elapsed = TimeDiff(GetTimeMs(), start);
  stopped = 1;
}

int32_t TStopwatch::Elapsed() const { return stopped ? elapsed : TimeDiff(GetTimeMs(), start); }

void TStopwatch::Resume() {
  if (!stopped) return;
  stopped = 0;
  start = TimeDiff(GetTimeMs(), elapsed);
}

TStopwatch gFrameStopwatch = StartedStopwatch();
TStopwatch gFpsStopwatch = StartedStopwatch();
TStopwatch gTotalStopwatch = StartedStopwatch();
TStopwatch gRenderStopwatch = StartedStopwatch();
TStopwatch gPhysicsStopwatch = StartedStopwatch();
TStopwatch gPhysicsControlsStopwatch = StartedStopwatch();
TStopwatch gAiStopwatch = StartedStopwatch();
TStopwatch gManagerStopwatch = StartedStopwatch();
TStopwatch gSoundStopwatch = StartedStopwatch();
TStopwatch gRenderSfxUpdateStopwatch = StartedStopwatch();
TStopwatch gRenderWarpStopwatch = StartedStopwatch();
TStopwatch gRenderInfoStopwatch = StartedStopwatch();
TStopwatch gRenderSfxDisplayStopwatch = StartedStopwatch();
TStopwatch gRenderWorldRenderStopwatch = StartedStopwatch();
TStopwatch gRenderBeginUpdateStopwatch = StartedStopwatch();
TStopwatch gRenderWorldObjetStopwatch = StartedStopwatch();
TStopwatch gRenderInterfaceGameStopwatch = StartedStopwatch();
TStopwatch gRenderTextStopwatch = StartedStopwatch();
TStopwatch gRenderShowRasterStopwatch = StartedStopwatch();
