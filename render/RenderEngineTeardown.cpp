#include <vector>

#include "gfx/Camera.h"
#include "gfx/Clump.h"
#include "gfx/Light.h"
#include "gfx/Raster.h"
#include "gfx/TexDictionary.h"
#include "gfx/World.h"
#include "render/RenderPasses.h"
#include "render/TRenderEngine.h"

namespace {

// The world goes, the clumps, lights and camera in it stay with their owners.
void DestroyWorld(gfx::World* world, gfx::Camera* camera) {
  if (!world) return;
  world->RemoveCamera(camera);
  world->ForAllClumps([world](gfx::Clump* clump) {
    world->RemoveClump(clump);
    return true;
  });
  world->ForAllLights([world](gfx::Light* light) {
    world->RemoveLight(light);
    return true;
  });
  gfx::World::Destroy(world);
}

void DeleteCamera(TCamera*& camera) {
  // A camera exists only once its library has installed the calls that delete it.
  if (camera && gRenderCallbacks.DeleteCamera) gRenderCallbacks.DeleteCamera(camera);
  camera = nullptr;
}

void DestroyLight(gfx::Light*& light) {
  if (!light) return;
  gfx::Frame* frame = light->GetFrame();
  gfx::Light::Destroy(light);
  if (frame) gfx::Frame::Destroy(frame);
  light = nullptr;
}

}  // namespace

void TRenderEngine::ReleaseTexDictionary(gfx::TexDictionary* dictionary) {
  if (!dictionary) return;
  // Only the dictionary's own references go: a texture that a live material still uses stays
  // with it (the back end uploads it again for a restarted kit) and goes with its last user.
  if (gfx::TexDictionary::GetCurrent() == dictionary) gfx::TexDictionary::SetCurrent(nullptr);
  gfx::TexDictionary::Destroy(dictionary);
}

void TRenderEngine::ReleaseTexDictionary() {
  ReleaseTexDictionary(texDictionary);
  texDictionary = texDictionaryCopy = nullptr;
}

void TRenderEngine::DestroyWorlds() {
  DestroyWorld(trackWorld, KitCamera(raceCamera));
  DestroyWorld(interfaceWorld, KitCamera(interfaceCamera));
  DestroyWorld(objectsWorld, objectsCamera);
  trackWorld = interfaceWorld = objectsWorld = nullptr;
  DeleteCamera(raceCamera);
  DeleteCamera(interfaceCamera);
  if (objectsCamera) gfx::Camera::Destroy(objectsCamera);
  objectsCamera = nullptr;
  // The interface lights and the rasters are made again with the next interface world.
  DestroyLight(directionalLight);
  DestroyLight(ambientLight);
  for (gfx::Raster** raster : {&cameraRaster, &depthRaster, &sceneRaster, &sceneDepthRaster}) {
    gfx::RasterDestroy(*raster);
    *raster = nullptr;
  }
  DropKeptPicture();
}
