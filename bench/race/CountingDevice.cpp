/*
 * Forwards all drawing to the real back end and uses each shown picture as the tick that moves a
 * benchmark run along: wait for the race, warm up, measure, count samples, close the window.
 * Progress and results live in the RaceRun behind gRaceRun, which the draw calls add to while the
 * measure is on. Shown pictures also move the game's fake clock when the run stands in for a
 * display. The run and the inner factory must be set before the device is created and used.
 */
#include "CountingDevice.h"

#include "BareBulletWorld.h"

#include <time.h>

#include "game/ForwardingDevice.h"
#include "game/SamplesPassed.h"
#include "os/Clock.h"
#include "os/Events.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

namespace racebench {

// Not owned. The device's methods use it without a null test, so it must point to a live run for
// as long as the device is in use.
RaceRun* gRaceRun = nullptr;

namespace {

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Any start will do: the game reads only differences of its clock.
constexpr uint64_t kRunClockStartMs = 1000;

// The game's clock after the run's shown pictures: whole milliseconds, as the game reads them,
// so that 60 a second step by 16, 17 and 17 ms and never drift from the display's pace.
void SetRunClock(const RaceRun& run) {
  // Multiplying the whole count before dividing keeps the cut-off fractions from adding up: at 60
  // a second, pictures 1, 2 and 3 give 1016, 1033 and 1050 ms. The rate must not be zero; both
  // callers test it.
  os::SetFakeTimeMs(kRunClockStartMs + static_cast<uint64_t>(run.shown) * 1000 / run.displayRate);
}

}  // namespace

double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

void StartRunClock(const RaceRun& run) {
  if (run.displayRate > 0) SetRunClock(run);
}

void StopRunClock() { os::SetFakeTimeMs(std::nullopt); }

namespace {

gfx::DeviceFactory gInner = nullptr;

// The globals are tested first because pictures are also shown before a race exists.
bool RaceGoing() { return gTGameMode && gTrack && gTrack->IsLoaded() && !gTGameMode->countdownActive; }

class CountingDevice : public gametest::ForwardingDevice {
 public:
  // The factory is called here, so SetInnerDevice must come before the device is created.
  CountingDevice() : ForwardingDevice(gInner()) {}

  bool BeginUpdate(const gfx::CameraView& camera) override {
    const bool begun = Inner().BeginUpdate(camera);
    if (begun && Sampling()) samples_.Begin();
    return begun;
  }
  void EndUpdate() override {
    gRaceRun->samples += samples_.End();
    Inner().EndUpdate();
  }

  void Draw(const gfx::DrawBatch& batch) override {
    // Only triangle lists count, as draws too. Three indices, or three vertices without indices,
    // make a triangle: 36 indices add 12.
    if (Measuring() && batch.primitive == gfx::Primitive::kTriList) {
      ++gRaceRun->draws;
      gRaceRun->triangles += (batch.indices ? batch.indexCount : batch.vertexCount) / 3;
    }
    if (Measuring() && batch.primitive == gfx::Primitive::kPointSprites) gRaceRun->points += batch.vertexCount;
    Inner().Draw(batch);
  }

  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    // The inner call comes first, so the time it takes to show a measured picture falls inside the
    // measure.
    const bool shown = Inner().ShowRaster(raster, waitVSync);
    RaceRun& run = *gRaceRun;
    ++run.shown;
    if (run.displayRate > 0) SetRunClock(run);
    // Happens once per run. The callback may not return: the start-up child ends its process in
    // it.
    if (!run.raceShown && gTrack && gTrack->IsLoaded()) {
      run.raceShown = true;
      run.shownAt = std::chrono::steady_clock::now();
      if (run.firstRaceFrame) run.firstRaceFrame();
    }
    // Stays set once reached, even if the race's state changes later.
    if (!run.go && (run.duringCountdown ? run.raceShown : RaceGoing())) run.go = true;
    if (!run.go) return shown;
    if (Measuring()) {
      ++run.measured;
      // The measure ends with the countdown, however few frames a slow machine drew.
      if (run.duringCountdown && RaceGoing()) run.measuredFrames = run.measured;
    } else if (Sampling()) {
      ++run.sampled;
    } else if (run.duringCountdown ? std::chrono::duration<double>(std::chrono::steady_clock::now() - run.shownAt)
                                             .count() >= run.warmUpSeconds
                                   : ++run.afterGo == run.warmUpFrames) {
      // The picture that ends the warm-up starts the clocks but is not measured itself; the next
      // one is the first. The frame count is raised before it is compared, so a warm-up in frames
      // must be at least 1.
      run.started = true;
      run.start = std::chrono::steady_clock::now();
      run.cpuStart = ProcessCpuSeconds();
      run.frameCpuStart = ThreadCpuSeconds();
    }
    // Runs once, since it sets seconds, which also turns the sampling on. If 1000 frames were
    // asked for and the countdown ends at 700, measuredFrames has just become 700 and the measure
    // closes here.
    if (run.started && run.measured == run.measuredFrames && run.seconds == 0) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
      run.cpuSeconds = ProcessCpuSeconds() - run.cpuStart;
      run.frameCpuSeconds = ThreadCpuSeconds() - run.frameCpuStart;
      // Comes after all the times are taken, so its cost is in none of them.
      if (run.bareBullet) run.bareBulletCpuSeconds = StepBareBulletWorld(run.measuredFrames, run.displayRate);
    }
    // The flag posts the close only once, though pictures may still be shown afterwards. With no
    // frames to sample, this happens on the same picture that ends the measure.
    if (run.seconds > 0 && run.sampled == run.sampledFrames && !closing_) {
      closing_ = true;
      os::PostWindowClose();
    }
    return shown;
  }

 private:
  static bool Measuring() {
    // Turns false as soon as the last measured picture is counted, so later draws add nothing to
    // the totals.
    const RaceRun& run = *gRaceRun;
    return run.started && run.measured < run.measuredFrames;
  }
  // After the measure, so that waiting for the queries' results costs it nothing.
  static bool Sampling() {
    const RaceRun& run = *gRaceRun;
    return run.seconds > 0 && run.sampled < run.sampledFrames;
  }

  gametest::SamplesPassed samples_;
  bool closing_ = false;
};

}  // namespace

void SetInnerDevice(gfx::DeviceFactory inner) { gInner = inner; }

std::unique_ptr<gfx::Device> CreateCountingDevice() { return std::make_unique<CountingDevice>(); }

}  // namespace racebench
