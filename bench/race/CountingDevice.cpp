#include "CountingDevice.h"

#include <epoxy/gl.h>
#include <time.h>

#include "game/ForwardingDevice.h"
#include "os/Events.h"
#include "race/TGameMode.h"
#include "race/TTrack.h"

namespace racebench {

RaceRun* gRaceRun = nullptr;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

namespace {

gfx::DeviceFactory gInner = nullptr;

bool RaceGoing() { return gTGameMode && gTrack && gTrack->IsLoaded() && !gTGameMode->countdownActive; }

class CountingDevice : public gametest::ForwardingDevice {
 public:
  CountingDevice() : ForwardingDevice(gInner()) {}

  bool BeginUpdate(const gfx::CameraView& camera) override {
    const bool begun = Inner().BeginUpdate(camera);
    if (begun && Sampling()) {
      if (!query_) glGenQueries(1, &query_);
      glBeginQuery(GL_SAMPLES_PASSED, query_);
      querying_ = true;
    }
    return begun;
  }
  void EndUpdate() override {
    if (querying_) {
      glEndQuery(GL_SAMPLES_PASSED);
      GLuint samples = 0;
      glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
      gRaceRun->samples += samples;
      querying_ = false;
    }
    Inner().EndUpdate();
  }

  void Draw(const gfx::DrawBatch& batch) override {
    if (Measuring() && batch.primitive == gfx::Primitive::kTriList) {
      ++gRaceRun->draws;
      gRaceRun->triangles += (batch.indices ? batch.indexCount : batch.vertexCount) / 3;
    }
    if (Measuring() && batch.primitive == gfx::Primitive::kPointSprites) gRaceRun->points += batch.vertexCount;
    Inner().Draw(batch);
  }

  bool ShowRaster(const gfx::Raster& raster, bool waitVSync) override {
    const bool shown = Inner().ShowRaster(raster, waitVSync);
    RaceRun& run = *gRaceRun;
    if (!run.raceShown && gTrack && gTrack->IsLoaded()) {
      run.raceShown = true;
      run.shownAt = std::chrono::steady_clock::now();
      if (run.firstRaceFrame) run.firstRaceFrame();
    }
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
      run.started = true;
      run.start = std::chrono::steady_clock::now();
      run.cpuStart = ProcessCpuSeconds();
    }
    if (run.started && run.measured == run.measuredFrames && run.seconds == 0) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
      run.cpuSeconds = ProcessCpuSeconds() - run.cpuStart;
    }
    if (run.seconds > 0 && run.sampled == run.sampledFrames && !closing_) {
      closing_ = true;
      os::PostWindowClose();
    }
    return shown;
  }

 private:
  static bool Measuring() {
    const RaceRun& run = *gRaceRun;
    return run.started && run.measured < run.measuredFrames;
  }
  // After the measure, so that waiting for the queries' results costs it nothing.
  static bool Sampling() {
    const RaceRun& run = *gRaceRun;
    return run.seconds > 0 && run.sampled < run.sampledFrames;
  }

  GLuint query_ = 0;
  bool querying_ = false, closing_ = false;
};

}  // namespace

void SetInnerDevice(gfx::DeviceFactory inner) { gInner = inner; }

std::unique_ptr<gfx::Device> CreateCountingDevice() { return std::make_unique<CountingDevice>(); }

}  // namespace racebench
