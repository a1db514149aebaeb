// A model file on arbitrary bytes, loaded from a file as the game loads its models, with every
// plugin the game attaches to the kit (atomic and material names, extended atomic records, the
// animation hierarchy, skins, morph targets and the others), then measured and freed. Its
// textures are looked for, and not found, in the folder's "textures\".
#include "FuzzEngine.h"
#include "FuzzTarget.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/Material.h"
#include "modelwriter/ModelWriter.h"
#include "render/ClumpHelpers.h"
#include "render/RpAtomicExtInfos.h"

std::vector<std::string> FuzzSeeds() {
  fuzz::StartNullEngine();
  // A textured box whose atomic carries a colour and an alpha, an emitter, and the animated model.
  gfx::Clump* clump = gfx::Clump::Create();
  clump->SetFrame(gfx::Frame::Create());
  gfx::Material* steel = modelwriter::BuildMaterial("steel", {10, 20, 30, 255}, "steel", "steelmask");
  gfx::Geometry* box = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {steel});
  gfx::Material::Destroy(steel);
  gfx::Atomic* body = modelwriter::AddAtomic(*clump, clump->GetFrame(), box, "body");
  RpAtomicExtInfosSetColor(body, 0.5f, 1, 0.25f);
  RpAtomicExtInfosSetAlpha(body, 1);
  modelwriter::AddAtomic(*clump, clump->GetFrame(), box, "emitter_1");
  gfx::Geometry::Destroy(box);
  gfx::Clump* animated = fuzz::AnimatedModel();
  std::vector<std::string> seeds = {modelwriter::ClumpBytes(*clump), modelwriter::ClumpBytes(*animated)};
  gfx::Clump::Destroy(clump);
  gfx::Clump::Destroy(animated);
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartNullEngine();
  fuzz::WriteInput(data, size, "OBJETS3D\\FUZZ.dff");
  gfx::Clump* clump = LoadClumpFile("FUZZ.dff", "OBJETS3D\\");
  if (!clump) return 0;
  gfx::BBox box;
  ClumpComputeBBox(clump, &box);
  gfx::Sphere sphere;
  ClumpComputeBoundingSphere(clump, &sphere);
  gfx::Clump::Destroy(clump);
  return 0;
}
