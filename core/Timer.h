#pragma once
#include <cstdint>

// Reads the counter frequency once; later calls do nothing.
void InitTimer();

// Milliseconds of the program's clock. Only differences of two readings mean anything,
// taken in 32-bit wrap-around arithmetic.
int32_t GetTimeMs();

// Milliseconds of the game's clock: the program's clock less every pause of the game so far. It
// stands still from HoldGameTime to ReleaseGameTime, so that whatever the race's rules time on it
// (respawns, track events, particles) waits through a pause and goes on where it was.
int32_t GetGameTimeMs();
void HoldGameTime();     // a second hold keeps the first
void ReleaseGameTime();  // does nothing while the clock runs

// A plain stopwatch record embedded wherever something is timed, on the clock Now.
template <int32_t (*Now)()>
struct BasicStopwatch {
  int32_t start = 0;
  int32_t elapsed = 0;
  int32_t stopped = 0;

  void Start();
  void Stop();             // a second Stop keeps the first reading
  int32_t Elapsed() const;
  void Resume();           // skips the stopped time; does nothing while running
};

extern template struct BasicStopwatch<GetTimeMs>;
extern template struct BasicStopwatch<GetGameTimeMs>;

// Real time: frames, menus, the network.
using TStopwatch = BasicStopwatch<GetTimeMs>;
// Game time: what a pause holds.
using TGameStopwatch = BasicStopwatch<GetGameTimeMs>;

// Difference a - b of two clock readings, correct across the 32-bit wrap.
inline int32_t TimeDiff(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The global stopwatches, all running from program start.
extern TStopwatch gFrameStopwatch;
extern TStopwatch gFpsStopwatch;
extern TStopwatch gTotalStopwatch;
extern TStopwatch gRenderStopwatch;
extern TStopwatch gPhysicsStopwatch;
extern TStopwatch gPhysicsControlsStopwatch;
extern TStopwatch gAiStopwatch;
extern TStopwatch gManagerStopwatch;
extern TStopwatch gSoundStopwatch;
extern TStopwatch gRenderSfxUpdateStopwatch;
extern TStopwatch gRenderWarpStopwatch;
extern TStopwatch gRenderInfoStopwatch;
extern TStopwatch gRenderSfxDisplayStopwatch;
extern TStopwatch gRenderWorldRenderStopwatch;
extern TStopwatch gRenderBeginUpdateStopwatch;
extern TStopwatch gRenderWorldObjetStopwatch;
extern TStopwatch gRenderInterfaceGameStopwatch;
extern TStopwatch gRenderTextStopwatch;
extern TStopwatch gRenderShowRasterStopwatch;
