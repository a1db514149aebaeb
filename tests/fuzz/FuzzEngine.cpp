/*
 * Sets up what several fuzz targets share: a render engine running on the null device, and a small
 * animated clump that the caller owns and destroys.
 */
#include "FuzzEngine.h"

#include <cstdlib>

#include "gfx/AnimHierarchy.h"
#include "gfx/Clump.h"
#include "gfx/Engine.h"
#include "gfx/Frame.h"
#include "gfx/Geometry.h"
#include "gfx/null/NullDevice.h"
#include "modelwriter/ModelWriter.h"
#include "render/TRenderEngine.h"

namespace fuzz {

void StartNullEngine() {
  // The static's initializer runs once, so a target can call this for every input; a failed open
  // or start aborts the process.
  static const bool started = [] {
    gfx::SetDeviceFactory(gfx::null::CreateNullDevice);
    gTRenderEngine = new TRenderEngine;
    if (!gTRenderEngine->Open(nullptr) || !gTRenderEngine->Start()) std::abort();
    return true;
  }();
  (void)started;
}

gfx::Clump* AnimatedModel() {
  gfx::Clump* clump = gfx::Clump::Create();
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* child = gfx::Frame::Create();
  root->AddChild(child);
  clump->SetFrame(root);
  gfx::FrameSetAnimNodeId(root, 1);
  gfx::FrameSetAnimNodeId(child, 2);
  auto* hierarchy = new gfx::AnimHierarchy();
  // Node ids 1 and 2 repeat those set on root and child above, so change them together.
  hierarchy->nodes = {{1, 0, gfx::kAnimNodePush, nullptr}, {2, 1, gfx::kAnimNodePop, nullptr}};
  gfx::FrameSetAnimHierarchy(root, hierarchy);
  gfx::Material* material = modelwriter::BuildMaterial("m", {255, 255, 255, 255});
  gfx::Geometry* geometry = modelwriter::BuildGeometry(modelwriter::BoxMesh({-1, -1, -1}, {1, 1, 1}), {material});
  gfx::Material::Destroy(material);
  // Two targets added to the geometry's own first one make three.
  geometry->AddMorphTargets(2);
  modelwriter::AddAtomic(*clump, child, geometry, "body");
  gfx::Geometry::Destroy(geometry);
  return clump;
}

}  // namespace fuzz
