/*
 * Turns the system's counter into a millisecond clock, derives a pausable game clock from it, and
 * runs stopwatches on either. The game clock is the program clock less gPausedMs, which grows by
 * the length of a hold when that hold is released. InitTimer must run before the first useful
 * reading.
 */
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

// Returns 0 until InitTimer has stored a frequency. The 128-bit product cannot overflow:
// 25,000,000 counts at 10,000,000 a second give 2500 ms. The cast to 32 bits lets the result wrap.
int32_t GetTimeMs() {
  const int64_t counter = os::ReadCounter();
  if (counter == 0 || gCounterFrequency == 0) return 0;
  // Exact integer arithmetic: a floating quotient can land a hair below a whole millisecond.
  const auto ms = static_cast<unsigned __int128>(counter) * 1000 / static_cast<uint64_t>(gCounterFrequency);
  return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

namespace {
int32_t gPausedMs = 0;    // the game clock's lag behind the program's clock
int32_t gHeldAt = 0;      // program clock reading when the hold began
bool gGameTimeHeld = false;
}  // namespace

int32_t GetGameTimeMs() { return TimeDiff(gGameTimeHeld ? gHeldAt : GetTimeMs(), gPausedMs); }

void HoldGameTime() {
  if (gGameTimeHeld) return;
  gHeldAt = GetTimeMs();
  gGameTimeHeld = true;
}

void ReleaseGameTime() {
  if (!gGameTimeHeld) return;
  // A hold from 1000 to 1500 adds 500 to the lag, so the game clock goes on from the value it
  // showed while held.
  gPausedMs += TimeDiff(GetTimeMs(), gHeldAt);
  gGameTimeHeld = false;
}

template <int32_t (*Now)()>
void BasicStopwatch<Now>::Start() {
  stopped = 0;
  start = Now();
}

template <int32_t (*Now)()>
void BasicStopwatch<Now>::Stop() {
  if (stopped) return;
  elapsed = TimeDiff(Now(), start);
  stopped = 1;
}

template <int32_t (*Now)()>
int32_t BasicStopwatch<Now>::Elapsed() const {
  return stopped ? elapsed : TimeDiff(Now(), start);
}

template <int32_t (*Now)()>
void BasicStopwatch<Now>::Resume() {
  if (!stopped) return;
  stopped = 0;
  // Moves the start so that the time already measured still counts: with 300 elapsed and a clock
  // of 1000, start becomes 700.
  start = TimeDiff(Now(), elapsed);
}

// The member bodies are visible only here, so each clock in use needs its instantiation.
template struct BasicStopwatch<GetTimeMs>;
template struct BasicStopwatch<GetGameTimeMs>;

// StartedStopwatch calls InitTimer first, because these initialisers run before main and would
// otherwise read a clock stuck at 0.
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
