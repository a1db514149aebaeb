#pragma once

class TCamera;
namespace gfx {
class Camera;
}  // namespace gfx

// What the menu picture, the race picture and the loading screen share.

// The kit camera of a game camera; null when there is none.
gfx::Camera* KitCamera(const TCamera* camera);

// Shows the camera's picture on the game window, waiting for the vertical retrace when the player
// has it on (the default), in a window as in full screen.
void ShowPicture(gfx::Camera* camera);
