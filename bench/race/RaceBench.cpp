// The demo race with its four pods, stepped as the game steps it: the game's logic alone on the
// null back end, the whole frame on the GL back end in SDL's offscreen driver beside a minimal GL
// program drawing as many triangles, and the start-up from process start to the first race
// picture.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "CountingDevice.h"
#include "ReferenceGl.h"
#include "core/AppState.h"
#include "core/FileInterface.h"
#include "game/DemoGame.h"
#include "game/ProgramStart.h"
#include "game/WinMain.h"
#include "gfx/Engine.h"
#include "gfx/FileFunctions.h"
#include "gfx/gl/GlDevice.h"
#include "gfx/null/NullDevice.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using racebench::RaceRun;

constexpr const char* kStartupChild = "--startup-child";

using gametest::StageEdit;

// The demo game packed to start straight in its race, in a folder of its own, its data changed
// by the edit when there is one.
struct DemoRaceFolder {
  explicit DemoRaceFolder(const StageEdit& edit = {}) {
    ready = gametest::CopyDemoRace(SV_GAME_DIR, SV_DEMO_STAGE, dir.Path(), false, edit);
  }
  testsupport::TempDir dir;
  bool ready = false;
};

// The window the game opens and the share of its pixels the race's scene is drawn with.
struct Window {
  int width = 640, height = 480;
  int renderScale = 100;  // percent
};

// One run of the whole program on the demo race, on the given back end, measured as the run
// asks.
RaceRun RunDemoRace(gfx::DeviceFactory backEnd, RaceRun run, const StageEdit& edit = {}, Window window = {}) {
  DemoRaceFolder folder(edit);
  if (!folder.ready) return run;
  // The program reads its render scale from its settings, as a player sets it.
  std::ofstream(folder.dir.Path() / "config.ini", std::ios::app) << "\nRenderScale " << window.renderScale << "\n";
  racebench::gRaceRun = &run;
  racebench::SetInnerDevice(backEnd);
  gfx::SetDeviceFactory(racebench::CreateCountingDevice);
  gametest::ResetProgramStart();
  gWindowWidth = window.width;
  gWindowHeight = window.height;
  {
    testsupport::ScopedCurrentDir cd(folder.dir.Path());
    racebench::StartRunClock(run);
    WinMain(0);
    racebench::StopRunClock();
  }
  gfx::ResetFileFunctions();
  gFileInterface = gfx::GetFileFunctions();
  racebench::gRaceRun = nullptr;
  return run;
}

RaceRun Frames(int warmUp, int measured, int sampled = 0) {
  RaceRun run;
  run.warmUpFrames = warmUp;
  run.measuredFrames = measured;
  run.sampledFrames = sampled;
  return run;
}

bool Measured(benchmark::State& state, const RaceRun& run) {
  if (run.measured > 0 && run.seconds > 0) return true;
  state.SkipWithError("the demo race did not run to its measure");
  return false;
}

// The game's logic as a display-paced game runs it: each frame steps the race by a 60 Hz
// refresh period of game time, so that a frame is the same work on any machine and in any build.
// Its processor time is the game's thread's (the one that runs the frames), and its share of the
// period is what a player's machine spends of each refresh on it. Beside it, the race's Bullet
// world stepped bare for as many frames: the physical limit of this design.
constexpr int kDisplayRate = 60;

void BM_RaceLogicOnTheNullBackEnd(benchmark::State& state) {
  for (auto _ : state) {
    RaceRun paced = Frames(100, 4000);
    paced.displayRate = kDisplayRate;
    paced.bareBullet = true;
    const RaceRun run = RunDemoRace(gfx::null::CreateNullDevice, paced);
    if (!Measured(state, run)) return;
    state.SetIterationTime(run.seconds);
    const double cpuMs = run.frameCpuSeconds / run.measured * 1e3;
    const double bareMs = run.bareBulletCpuSeconds / run.measured * 1e3;
    state.counters["fps"] = run.measured / run.seconds;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["percent_of_frame"] = cpuMs * kDisplayRate / 10;
    state.counters["bare_bullet_cpu_ms_per_frame"] = bareMs;
    state.counters["ratio_to_bare_bullet"] = bareMs > 0 ? cpuMs / bareMs : 0;
  }
}
BENCHMARK(BM_RaceLogicOnTheNullBackEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game's frames against the reference's at the same triangles, draw calls and drawn pixels
// per frame.
void BM_RaceOnGlAgainstAMinimalGlProgram(benchmark::State& state) {
  for (auto _ : state) {
    const RaceRun run = RunDemoRace(gfx::gl::CreateGlDevice, Frames(60, 600, 60));
    if (!Measured(state, run) || run.sampled == 0) return;
    state.SetIterationTime(run.seconds);
    const double fps = run.measured / run.seconds;
    const long triangles = run.triangles / run.measured;
    const auto draws = static_cast<int>(run.draws / run.measured);
    const long pixels = run.samples / run.sampled;
    const racebench::ReferenceResult reference = racebench::RunReference(triangles, draws, pixels, 600);
    const double cpuPerFrame = run.cpuSeconds / run.measured;
    state.counters["fps"] = fps;
    state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1e3;
    state.counters["triangles_per_frame"] = double(triangles);
    state.counters["draws_per_frame"] = draws;
    state.counters["pixels_per_frame"] = double(pixels);
    state.counters["reference_fps"] = reference.framesPerSecond;
    state.counters["reference_cpu_ms_per_frame"] = reference.cpuSecondsPerFrame * 1e3;
    state.counters["render_ratio"] = reference.framesPerSecond > 0 ? fps / reference.framesPerSecond : 0;
    // On a busy machine the wall-clock ratio wanders with the load; the processor time does not.
    state.counters["render_cost_ratio"] = cpuPerFrame > 0 ? reference.cpuSecondsPerFrame / cpuPerFrame : 0;
  }
}
BENCHMARK(BM_RaceOnGlAgainstAMinimalGlProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole race frame on GL in a window of width x height pixels, the race's scene drawn at the
// render scale (percent), the in-game display at the window's size: frames per second, the
// milliseconds of a frame and the samples that passed the depth test per pixel of the window.
void BM_RaceOnGlAtTheWindowsSize(benchmark::State& state) {
  const Window window{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      static_cast<int>(state.range(2))};
  for (auto _ : state) {
    const RaceRun run = RunDemoRace(gfx::gl::CreateGlDevice, Frames(60, 400, 20), {}, window);
    if (!Measured(state, run) || run.sampled == 0) return;
    state.SetIterationTime(run.seconds);
    state.counters["fps"] = run.measured / run.seconds;
    state.counters["ms_per_frame"] = run.seconds / run.measured * 1e3;
    state.counters["cpu_ms_per_frame"] = run.cpuSeconds / run.measured * 1e3;
    // Each pixel drawn about once: what passed the depth test, over the window's pixels.
    state.counters["samples_per_pixel"] = double(run.samples) / run.sampled / (double(window.width) * window.height);
  }
}
BENCHMARK(BM_RaceOnGlAtTheWindowsSize)
    ->ArgNames({"width", "height", "scale"})
    ->Args({640, 480, 100})
    ->Args({1280, 720, 100})
    ->Args({1920, 1080, 100})
    ->Args({1920, 1080, 50})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A particle system of 10,000 particles blowing back from the middle of the player's pod, over
// its hull and before the chase camera, additive, each living half a second so that the system is
// full a moment after it starts; its particles' size grows from the given one (in thousandths of a
// unit) to twice it.
constexpr int kParticles = 10000;

void AddParticleSystem(const std::filesystem::path& stage, int thousandths) {
  std::ofstream(stage / "SFX" / "bench_particles.ini", std::ios::binary)
      << "kind 1\nemitter_width 0.6\nemitter_length 0.4\nemitter_angle 60\nvelocityK1\t\"2\"\n"
         "render_mode additive\nloop -1\nmax_particles "
      << kParticles << "\nduration 25\ndampening 1\nbegin_size " << thousandths * 0.001 << "\nend_size "
      << thousandths * 0.002
      << "\nbegin_color\t\"255,200,120,200\"\nend_color\t\"80,80,80,0\"\nnb_sprites 0\n";
  std::ofstream(stage / "SFX" / "sfx_bench_particles.lua", std::ios::binary)
      << "particules(0, \"hull\", \"bench_particles\", 0)\n";
  const std::filesystem::path script = stage / "CIRCUITS" / "Demo" / "Demolua.lua";
  std::ifstream in(script);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  text = std::regex_replace(
      text, std::regex("podlight\\(\"Player1\"\\)"),
      "$& if loadSFX(\"Player1\", \"particles\", \"sfx_bench_particles\") then startSFX(\"particles\") end");
  std::ofstream(script, std::ios::binary) << text;
}

// The demo race on GL as it is and with the particle system, in turns, three runs of each:
// frames per second side by side and their ratio. Measured during the countdown, the pods on the
// grid, so that every particle stays before the camera and is drawn on the picture. At the chase
// camera's distance, particles of 0.02 units start 2 pixels wide and end 4, as sparks and far
// puffs look; 0.04 doubles that.
void BM_RaceOnGlWithAndWithoutParticles(benchmark::State& state) {
  const auto thousandths = static_cast<int>(state.range(0));
  const StageEdit withParticles = [thousandths](const std::filesystem::path& stage) {
    AddParticleSystem(stage, thousandths);
  };
  for (auto _ : state) {
    double seconds[2] = {}, cpuSeconds[2] = {};
    long frames[2] = {}, points[2] = {};
    for (int round = 0; round < 6; ++round) {
      const int with = round % 2;
      // Past the first half second, once the particles' first flight has filled the system.
      RaceRun measure = Frames(0, 1000);
      measure.duringCountdown = true;
      measure.warmUpSeconds = 0.75;
      const RaceRun run = RunDemoRace(gfx::gl::CreateGlDevice, measure, with ? withParticles : StageEdit());
      if (!Measured(state, run)) return;
      seconds[with] += run.seconds;
      cpuSeconds[with] += run.cpuSeconds;
      frames[with] += run.measured;
      points[with] += run.points;
    }
    state.SetIterationTime(seconds[0] + seconds[1]);
    const double fps[2] = {frames[0] / seconds[0], frames[1] / seconds[1]};
    state.counters["fps_without"] = fps[0];
    state.counters["fps_with"] = fps[1];
    state.counters["fps_ratio"] = fps[1] / fps[0];
    state.counters["cpu_ms_per_frame_without"] = cpuSeconds[0] / frames[0] * 1e3;
    state.counters["cpu_ms_per_frame_with"] = cpuSeconds[1] / frames[1] * 1e3;
    state.counters["particles_per_frame_without"] = double(points[0]) / frames[0];
    state.counters["particles_per_frame_with"] = double(points[1]) / frames[1];
  }
}
BENCHMARK(BM_RaceOnGlWithAndWithoutParticles)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The child's side: the program as a player starts it, in the folder it was given, until the
// first race picture is shown; then one byte on the pipe and out.
int gReadyPipe = -1;
int StartupChild(const char* folder, int readyPipe) {
  gReadyPipe = readyPipe;
  RaceRun run;
  run.firstRaceFrame = [] {
    const char ready = 1;
    if (write(gReadyPipe, &ready, 1) != 1) _exit(2);
    _exit(0);
  };
  racebench::gRaceRun = &run;
  racebench::SetInnerDevice(gfx::gl::CreateGlDevice);
  gfx::SetDeviceFactory(racebench::CreateCountingDevice);
  if (chdir(folder) != 0) return 1;
  WinMain(0);
  return 1;  // the window closed before the race was shown
}

// From the child's spawn to its first race picture, as the player waits for it.
void BM_StartUpToTheFirstRaceFrame(benchmark::State& state) {
  DemoRaceFolder folder;
  if (!folder.ready) return state.SkipWithError("no demo game");
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("no pipe");
    const std::string fd = std::to_string(fds[1]), dir = folder.dir.Path().string();
    char* argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(kStartupChild), const_cast<char*>(dir.c_str()),
                    const_cast<char*>(fd.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
      return state.SkipWithError("the program cannot be started");
    }
    close(fds[1]);
    char ready = 0;
    const bool shown = read(fds[0], &ready, 1) == 1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!shown) return state.SkipWithError("the program ended before its first race picture");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartUpToTheFirstRaceFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Headless: SDL's offscreen driver and the sound mixer without a device, unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  if (argc == 4 && std::strcmp(argv[1], kStartupChild) == 0) return StartupChild(argv[2], std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
