#pragma once

class TCamera;
namespace gfx {
class Camera;
}  // namespace gfx

// What the menu picture, the race picture and the loading screen share.

// The kit camera of a game camera; null when there is none.
gfx::Camera* KitCamera(const TCamera* camera);

// Shows the camera's picture on the game window, waiting for the vertical retrace in full screen
// only.
void ShowPicture(gfx::Camera* camera);
