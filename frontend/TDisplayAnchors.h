#pragma once
#include <unordered_map>
#include <vector>

#include "gfx/Matrix.h"
#include "gfx/Vector.h"

class TEntity;
class TEntityManager;
namespace gfx {
class Camera;
class Frame;
}  // namespace gfx

// The in-game display's 3D items are laid out on the 640 x 480 screen, as its texts are, and the
// interface camera shows that screen centred at its shape. While the display is drawn its items
// are moved as its texts are placed (VirtualScreen::ToAnchoredPixels), so that a gauge in a corner
// of the screen stands in that corner of a picture of any shape; they go back after the drawing,
// where the game's logic finds them as it left them.
class TDisplayAnchors {
 public:
  // Moves every entity of the manager by its anchor's offset on the camera's picture.
  void Apply(TEntityManager* manager, gfx::Camera* camera);
  // Puts the moved entities back exactly where they were.
  void Restore();

 private:
  struct TMoved {
    gfx::Frame* frame;
    gfx::Matrix modelling;
  };
  std::vector<TMoved> moved_;
  // The place on the screen of each entity when first drawn: an item that moves (a marker along
  // the progress bar) keeps the anchor of where it started, not one that jumps as it goes.
  std::unordered_map<const TEntity*, gfx::V2d> anchoredAt_;
};
