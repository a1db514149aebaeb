/*
 * Builds the world the interface is drawn in, with its rasters, lights and camera, all held in the
 * engine's members. The order matters: the camera is created from the world and both rasters, is
 * then placed relative to the world's origin, and the 2D toolkit is opened last on the finished
 * colour raster. A missing world or camera is logged and gives 0.
 */
#include "core/AppState.h"
#include "core/DebugLog.h"
#include "render/CameraFocal.h"
#include "render/FrameHelpers.h"
#include "render/RenderPasses.h"
#include "render/TRenderEngine.h"
#include "gfx/Camera.h"
#include "gfx/Light.h"
#include "gfx/Raster.h"
#include "gfx/Toolkit2d.h"
#include "gfx/World.h"

namespace {

constexpr float kInterfaceWorldSize = 5000;
// The camera stands this far along z from the interface origin, looking back at it.
constexpr float kCameraDistance = 457;

gfx::Light* CreateLight(gfx::Light::Type type, gfx::RgbaReal color) {
  gfx::Light* light = gfx::Light::Create(type);
  if (!light) return nullptr;
  light->color = color;
  light->flags = gfx::kLightLightAtomics;
  return light;
}

}  // namespace

int TRenderEngine::CreateInterfaceWorld() {
  // A second call keeps the world, its camera and the rasters and lights they were made with.
  if (interfaceWorld) return 1;

  int width = 0, height = 0;
  WindowPixelSize(&width, &height);
  cameraRaster = gfx::RasterCreate(width, height, 0, gfx::RasterType::kCamera);
  depthRaster = gfx::RasterCreate(width, height, 0, gfx::RasterType::kZBuffer);

  // Black at first, so it adds no light until its colour is set.
  directionalLight = CreateLight(gfx::Light::Type::Directional, {0, 0, 0, 0});
  if (directionalLight) {
    gfx::Frame* frame = gfx::Frame::Create();
    frame->Rotate({1, 0, 0}, 45, gfx::CombineOp::Replace);
    directionalLight->SetFrame(frame);
  }
  ambientLight = CreateLight(gfx::Light::Type::Ambient, {0, 0, 0, 1});

  const gfx::BBox box{{kInterfaceWorldSize, kInterfaceWorldSize, kInterfaceWorldSize}, {0, 0, 0}};
  interfaceWorld = gfx::World::Create(box);
  if (!interfaceWorld) {
    DebugPrintf(" Erreur: RpWorldCreate !!!");
    return 0;
  }
  interfaceOrigin = interfaceWorld->Origin();

  if (gRenderCallbacks.CreateCamera)
    interfaceCamera = gRenderCallbacks.CreateCamera(interfaceWorld, cameraRaster, depthRaster);
  // Stays null when no library has installed the camera calls, which ends the setup below.
  gfx::Camera* camera = KitCamera(interfaceCamera);
  if (!camera) {
    DebugPrintf(" Erreur: pas de camera pour l'interface !!!");
    return 0;
  }

  SetCameraFocalFromSetup(camera, "Camera_Interface_Focal");

  gfx::Frame* frame = camera->GetFrame();
  frame->Translate(interfaceOrigin, gfx::CombineOp::Replace);
  // Replace first puts the frame on the origin, then this adds the distance to it; the look-at
  // needs the final position, so it comes last.
  frame->Translate({0, 0, kCameraDistance}, gfx::CombineOp::Postcombine);
  FrameLookAt(frame, interfaceOrigin);
  camera->nearPlane = 0.05f;
  camera->farPlane = 1000;
  gfx::Open2d(cameraRaster);
  return 1;
}
