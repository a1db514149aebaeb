#pragma once
#include <cstdint>

#include "gfx/Matrix.h"

namespace gfx {
class Atomic;
class Clump;
class World;
}  // namespace gfx

// Render modes of the program's atomic render callback.
enum : int32_t {
  kRenderModeOpaque = 1,       // drawn at once
  kRenderModePod = 2,          // drawn at once with its owner light switched on
  kRenderModeEffect = 4,       // sorted while its owner effect is ready
  kRenderModeBillboard = 8,    // faces the camera, sorted half a unit further
  kRenderModeTransparent = 16, // sorted
  kRenderModeInterface = 17,   // sorted; in a race only the interface pass draws it
};

// Sets one of the kit's render states.
void SetRenderState(int state, uint32_t value);
// Alpha blending: source alpha over inverse source alpha.
void SetAlphaBlending();
// Depth writes and depth test on (1) or off (0).
void SetDepthStates(uint32_t write, uint32_t test);

gfx::Atomic* AtomicSetRenderMode(gfx::Atomic* atomic, int32_t mode);
gfx::Atomic* AtomicRenderCallBack(gfx::Atomic* atomic);
// Modes 1, 8 and 17 look at the atomic's materials first: a transparent one goes to the sorted
// pass (1 becomes 16; 17 stays 17 while a non-transparent one is 1 in the menus); mode 8 keeps
// the mode an atomic already has. Other modes are given as they are.
void ClumpSetRenderMode(gfx::Clump* clump, int32_t mode);

// Counted on every call of the program's render callback; the race render reports them.
extern uint32_t gRenderCounters[2];

// Renders the world with the pods' opaque, untextured parts first, before its static geometry:
// they come out the same whatever lies behind them, and what they hide then fails the depth test
// instead of being shaded and drawn over.
void RenderSolidPodsFirst(gfx::World& world);

// The camera-facing matrix of the effects, whose up axis billboards take.
extern gfx::Matrix gSFXFacingMatrix;

// Turns the atomic's frame so that its right axis is the camera's right axis, its at axis the
// camera's up axis and its up axis the effects' facing up axis, keeping its place.
void AtomicFaceCamera(gfx::Atomic* atomic);
// Gives the atomic's frame these world axes, keeping its place.
void AtomicSetWorldAxes(gfx::Atomic* atomic, gfx::V3d right, gfx::V3d up, gfx::V3d at);
