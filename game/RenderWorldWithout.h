#pragma once

class TEntityManager;
namespace gfx {
class World;
}  // namespace gfx

// Renders the world with the manager's entities hidden, then gives them their previous
// visibility again; a null manager hides nothing. The menu and race pictures share it.
void RenderWorldWithout(gfx::World* world, TEntityManager* hidden);
