// A particle description file of "SFX\" on arbitrary text: read and checked whole by a particle
// system on an emitter atomic; a description it takes then runs the kit's particles for a second
// in steps of every length a frame may have, with at most kMostParticles of them.
#include "FuzzTarget.h"
#include "ServedFiles.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "gfx/Particles.h"
#include "modelwriter/ModelWriter.h"
#include "phyfixtures/PhyFixtures.h"
#include "render/RpAtomicExtInfos.h"
#include "render/RpNamePlugins.h"
#include "sfx/TSFX_ParticleSystem.h"

namespace {

// Each particle costs the kit the same, and nothing else of it depends on how many there are; a
// file may ask for 65,535, which over the steps below is 200,000 births (60 ms an input under the
// sanitizers), so that a few such inputs in the corpus would set the pace of the whole run. The
// reader still sees the file's own count.
constexpr uint16_t kMostParticles = 1024;

gfx::Clump* Emitter() {
  gfx::ParticleDataPluginAttach();
  RpAtomicNamePluginAttach();
  RpAtomicExtInfosPluginAttach();
  gfx::Clump* clump = gfx::Clump::Create();
  clump->SetFrame(gfx::Frame::Create());
  gfx::Material* material = modelwriter::BuildMaterial("hull", {255, 255, 255, 255});
  gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
  gfx::Material::Destroy(material);
  modelwriter::AddAtomic(*clump, clump->GetFrame(), geometry, "emitter");
  gfx::Geometry::Destroy(geometry);
  return clump;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {phyfixtures::IniText({{"kind", "1"}, {"emitter_width", "0.3"}, {"emitter_length", "0.2"},
                                {"emitter_angle", "12"}, {"velocityK1", "\"4\""}, {"render_mode", "additive"},
                                {"loop", "-1"}, {"max_particles", "60"}, {"duration", "25"}, {"dampening", "1.5"},
                                {"begin_size", "0.35"}, {"end_size", "1.2"}, {"begin_color", "\"255,170,90,200\""},
                                {"end_color", "\"90,60,60,0\""}, {"nb_sprites", "0"}, {"clipdist", "80"}}),
          phyfixtures::IniText({{"kind", "1"}, {"velocityK1", "6"}, {"loop", "3"}, {"max_particles", "65535"},
                                {"duration", "0.05"}, {"begin_size", "0.1"}, {"end_size", "0"},
                                {"sprite", "spark"}, {"nb_sprites", "2"}})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gfx::Clump* const clump = Emitter();
  fuzz::ServeFile("SFX\\PART.INI", data, size);
  TSFX_ParticleSystem system(clump, "part.ini", "emitter");
  if (system.description.maxParticles > kMostParticles) system.description.maxParticles = kMostParticles;
  system.Load();
  if (!system.enabled || !system.particleAtomic) return 0;
  system.Start();
  for (float step : {0.0f, 0.02f, 0.5f, 0.001f, 0.3f, 0.2f})
    gfx::ParticleAtomicAdvance(system.particleAtomic, step);
  system.Stop();
  system.Release();
  return 0;
}
