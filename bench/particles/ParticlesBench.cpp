// Frames per second of the demo track drawn on the offscreen GL driver, alone and with a particle
// system of 10,000 live particles in front of the camera: the two lines side by side show what
// the particles cost.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "demodata/DemoTrack.h"
#include "gfx/Atomic.h"
#include "gfx/Camera.h"
#include "gfx/CameraRender.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/KitPlugins.h"
#include "gfx/Material.h"
#include "gfx/Particles.h"
#include "gfx/Raster.h"
#include "gfx/Render.h"
#include "gfx/World.h"
#include "gfx/gl/GlDevice.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// The kit on GL with the demo track and a camera on its straight, made once.
struct Scene {
  gfx::Raster* picture = nullptr;
  gfx::Raster* depth = nullptr;
  gfx::Camera* camera = nullptr;
  gfx::World* world = nullptr;
  bool ready = false;

  Scene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static const gfx::MemoryFunctions memory{std::malloc, std::free, std::realloc, std::calloc};
    gfx::SetDeviceFactory(gfx::gl::CreateGlDevice);
    if (!gfx::EngineInit(&memory) || !gfx::ParticlesAtomicPluginAttach() || !gfx::EngineOpen(nullptr) ||
        !gfx::EngineStart())
      return;
    picture = gfx::RasterCreate(640, 480, 32, gfx::RasterType::kCamera);
    depth = gfx::RasterCreate(640, 480, 24, gfx::RasterType::kZBuffer);
    world = demodata::BuildDemoTrackWorld();
    camera = gfx::Camera::Create();
    camera->SetFrame(gfx::Frame::Create());
    camera->GetFrame()->Translate(world->Origin() + gfx::V3d{0, 4, -45}, gfx::CombineOp::Replace);
    camera->raster = picture;
    camera->zRaster = depth;
    camera->viewWindow = {0.7f, 0.525f};
    camera->nearPlane = 0.1f;
    camera->farPlane = 600;
    world->AddCamera(camera);
    ready = true;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// A particle atomic 15 units ahead of the camera, full of particles; at the view's left edge, half
// of them out of view.
gfx::Atomic* Particles(int count, bool atTheEdge) {
  Scene& s = TheScene();
  gfx::Material* material = gfx::Material::Create();
  gfx::Atomic* atomic = gfx::ParticleAtomicCreate(count, material);
  gfx::Material::Destroy(material);
  atomic->SetFrame(gfx::Frame::Create());
  atomic->GetFrame()->Translate(s.camera->GetFrame()->GetLTM().pos + gfx::V3d{atTheEdge ? 10.5f : 0, -2, 15}, gfx::CombineOp::Replace);
  gfx::ParticleSettings& p = *gfx::ParticleAtomicGetSettings(atomic);
  p.emitterSize = {2, 2};
  p.emitterAngle = 60;
  // Sparks and exhaust puffs: a few pixels each at that distance.
  p.size = 0.08f;
  p.growth = 2;
  p.speed = p.speedVariation = 2;
  p.startColor = {255, 200, 120, 200};
  p.endColor = {80, 80, 80, 0};
  p.flightTime = 2;
  for (float t = 0; t < 2.5f; t += kFrameTime) gfx::ParticleAtomicAdvance(atomic, kFrameTime);
  return atomic;
}

void DrawFrame(gfx::Atomic* particles) {
  Scene& s = TheScene();
  gfx::CameraClear(s.camera, {150, 185, 220, 255}, gfx::kClearImage | gfx::kClearZ);
  if (!gfx::CameraBeginUpdate(s.camera)) return;
  gfx::SetRenderState(gfx::kRenderStateZTestEnable, 1);
  gfx::SetRenderState(gfx::kRenderStateZWriteEnable, 1);
  s.world->Render();
  if (particles) {
    gfx::ParticleAtomicAdvance(particles, kFrameTime);
    gfx::SetRenderState(gfx::kRenderStateZWriteEnable, 0);
    gfx::SetRenderState(gfx::kRenderStateVertexAlphaEnable, 1);
    gfx::SetRenderState(gfx::kRenderStateSrcBlend, gfx::kBlendOne);
    gfx::SetRenderState(gfx::kRenderStateDestBlend, gfx::kBlendOne);
    particles->Render();
    gfx::SetRenderState(gfx::kRenderStateZWriteEnable, 1);
  }
  gfx::CameraEndUpdate(s.camera);
  gfx::CameraShowRaster(s.camera, false);
}

void BM_DemoTrackFrame(benchmark::State& state) {
  if (!TheScene().ready) {
    state.SkipWithError("no GL");
    return;
  }
  const auto count = static_cast<int>(state.range(0));
  gfx::Atomic* particles = count > 0 ? Particles(count, state.range(1) != 0) : nullptr;
  if (particles) state.counters["particles"] = gfx::ParticleAtomicGetCount(particles);
  for (auto _ : state) DrawFrame(particles);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (particles) {
    gfx::Frame* f = particles->GetFrame();
    gfx::Atomic::Destroy(particles);
    gfx::Frame::Destroy(f);
  }
}
BENCHMARK(BM_DemoTrackFrame)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->ArgNames({"particles", "at_the_edge"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
