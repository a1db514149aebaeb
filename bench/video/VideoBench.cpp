// A 640 x 480 cut-scene with its sound, played as fast as it goes: decoded and shown on the GL
// back end in SDL's offscreen driver, against decoding and converting alone. The counter
// "x_realtime" is how many times faster than the clip's own pace the work is done; the goal for
// the whole player is 5 or more.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "clipwriter/BarsClip.h"
#include "frontend/video/TGameVideoPlayer.h"
#include "os/Events.h"
#include "support/GlCameraTarget.h"
#include "support/MemoryInput.h"
#include "support/StepVideoClock.h"
#include "support/TempDir.h"
#include "support/WaveCapture.h"
#include "video/Media.h"

namespace {

constexpr double kSeconds = 4;
constexpr int kRate = 25;

clipwriter::BarsSpec Spec() {
  clipwriter::BarsSpec spec;
  spec.width = 640;
  spec.height = 480;
  spec.framesPerSecond = kRate;
  spec.seconds = kSeconds;
  return spec;
}

// The clip, written once, in the working folder of the run.
struct Clip {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd{dir.Path()};
  Clip() {
    std::filesystem::create_directories(dir.Path() / "VIDEOS");
    clipwriter::WriteBarsClip((dir.Path() / "VIDEOS" / "bench.wmv").string(), Spec());
  }
  std::string Bytes() const { return MemoryInput::FromFile((dir.Path() / "VIDEOS" / "bench.wmv").string()).bytes; }
};

Clip& TheClip() {
  static Clip clip;
  return clip;
}

void SetRealtimeCounter(benchmark::State& state) {
  state.counters["x_realtime"] =
      benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Every picture decoded and converted to RGBA at the screen's width, every sound mixed; nothing shown.
void BM_DecodeOnly(benchmark::State& state) {
  const std::string bytes = TheClip().Bytes();
  struct Sink : video::FrameSink, video::AudioSink {
    bool Format(int, int, int* w, int* h) override {
      *w = 640;
      *h = 480;
      return true;
    }
    void Frame(double, const uint8_t* rgba, int, bool) override { benchmark::DoNotOptimize(rgba[0]); }
    void Write(const int16_t*, int) override {}
  } sink;
  for (auto _ : state) {
    MemoryInput source{bytes};
    const video::Input input = source.Functions();
    auto media = video::Media::Open(input, nullptr, nullptr);
    media->Connect(&sink, &sink);
    for (int i = 0; !media->Finished() && i < 1000; ++i) media->Update(i / double(kRate));
  }
  SetRealtimeCounter(state);
}

// The game's player: each picture decoded, scaled, drawn across a 640 x 480 camera and shown.
void BM_DecodeAndDisplay(benchmark::State& state) {
  testsupport::WaveCapture::Get();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testsupport::GlCameraTarget target(640, 480);
  if (!target.started) {
    state.SkipWithError("no GL");
    return;
  }
  TheClip();
  for (auto _ : state) {
    testsupport::StepVideoClock clock;
    TGameVideoPlayer player;
    player.OpenOnRaster("VIDEOS\\bench.wmv", nullptr, 0, target.camera->camera, target.frame, &clock);
    player.Run();
    for (int i = 0; i < 1000; ++i) {
      clock.now = i / double(kRate);
      if (player.HandleMessage({os::MessageKind::kWakeUp, 0}) == 2) break;
    }
  }
  SetRealtimeCounter(state);
}

BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeAndDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
