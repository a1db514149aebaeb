#pragma once

namespace gfx {
class Camera;
}  // namespace gfx

// Sets the camera's view window from the focal length that "Setup.ini" gives under the key (as
// wide as the focal, three quarters of it high); the window stays when the key is missing.
void SetCameraFocalFromSetup(gfx::Camera* camera, const char* key);
