/*
 * Turns a focal length read from an ini file into a view window; 0.8 gives 0.8 by 0.6.
 */
#include "render/CameraFocal.h"

#include "core/DebugLog.h"
#include "core/TIniFile.h"
#include "gfx/Camera.h"

void SetCameraFocalFromSetup(gfx::Camera* camera, const char* key) {
  TIniFile setup;
  if (!setup.Load("Setup.ini")) DebugPrintf("Impossible de loader %s", "Setup.ini");
  float focal = 0;
  if (setup.Get(key, &focal, nullptr) && camera) camera->viewWindow = {focal, 0.75f * focal};
}
