#pragma once

class TCamera;
class TEntityManager;
namespace gfx {
class Camera;
class World;
}  // namespace gfx

// What the menu picture, the race picture and the loading screen share.

// The kit camera of a game camera; null when there is none.
gfx::Camera* KitCamera(const TCamera* camera);

// Renders the world with the manager's entities hidden, then gives them their previous
// visibility again; a null manager hides nothing.
void RenderWorldWithout(gfx::World* world, TEntityManager* hidden);

// Shows the camera's picture on the game window, waiting for the vertical retrace in full screen
// only.
void ShowPicture(gfx::Camera* camera);
