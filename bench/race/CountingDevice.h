#pragma once
// A back end of the graphics kit wrapped so that the benchmark sees each shown picture and what
// was drawn for it, and can end the program once it has seen enough.
#include <chrono>
#include <memory>

#include "gfx/Device.h"
#include "gfx/Engine.h"

namespace racebench {

struct RaceRun {
  int warmUpFrames = 0;    // race frames after "go" before the measure starts
  int measuredFrames = 0;  // race frames measured, after which the window is closed
  int sampledFrames = 0;   // frames after the measure whose drawn pixels are counted (GL only)
  // Measure during the countdown instead of after "go", from warmUpSeconds after the first race
  // picture until the countdown ends or measuredFrames are drawn: the pods stand on the grid, so
  // what hangs behind the player's pod stays before the camera.
  bool duringCountdown = false;
  double warmUpSeconds = 0;
  // Frames a second of the display the run stands in for, 0 for none. A display-paced game shows
  // each frame at the display's refresh, so its frames step the race by a refresh period each;
  // the run sets the game's clock (the real one stopped) and moves it on by one period at each
  // shown picture, so that every frame steps the same game time whatever the machine's speed.
  int displayRate = 0;
  void (*firstRaceFrame)() = nullptr;  // called once the first picture of the race is shown
  // At the measure's end, the race's Bullet world is stepped bare for as many frames (and the
  // race then ends).
  bool bareBullet = false;
  // Filled by the run.
  int measured = 0;
  double seconds = 0;
  double cpuSeconds = 0;        // of the whole process, every thread, over the measured frames
  double frameCpuSeconds = 0;   // of the game's thread alone, which runs the frames, over them
  double bareBulletCpuSeconds = 0;  // of the bare Bullet world's frames, as many
  long triangles = 0, draws = 0;  // over the measured frames
  long points = 0;                // particles drawn over the measured frames
  long samples = 0;               // pixels that passed the depth test over the sampled frames
  int sampled = 0;
  bool raceShown = false, go = false, started = false;
  int afterGo = 0;
  long shown = 0;  // pictures shown since the run started
  std::chrono::steady_clock::time_point start, shownAt;
  double cpuStart = 0, frameCpuStart = 0;
};

// Processor time of the whole process so far, every thread counted: a cost that other work on
// a busy machine does not inflate as it does the wall-clock time.
double ProcessCpuSeconds();

// Processor time of the calling thread so far.
double ThreadCpuSeconds();

// The game's clock as the run sets it at its start (when it stands in for a display), and at
// each shown picture.
void StartRunClock(const RaceRun& run);
void StopRunClock();

// What the next program run reports to; one run at a time.
extern RaceRun* gRaceRun;

// The factory the counting device wraps: the GL or the null back end.
void SetInnerDevice(gfx::DeviceFactory inner);
std::unique_ptr<gfx::Device> CreateCountingDevice();

}  // namespace racebench
