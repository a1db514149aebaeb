#pragma once
#include <cstdint>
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
  // Moves every entity of the manager by its anchor's offset on the camera's picture. Which
  // entities move, and how far for their depth, is worked out again only when what it depends on
  // changed (the picture's size, the camera, the manager's entities); at 4:3 nothing moves.
  void Apply(TEntityManager* manager, gfx::Camera* camera);
  // Puts the moved entities back exactly where they were.
  void Restore();
  // How many times the offsets were worked out.
  uint64_t Fits() const { return fits_; }

 private:
  // Everything the offsets are worked out from.
  struct TKey {
    const TEntityManager* manager = nullptr;
    uint64_t entitySetVersion = 0;
    const gfx::Camera* camera = nullptr;
    int32_t width = 0, height = 0;
    gfx::V2d window;
    gfx::Matrix eye;
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  // An entity whose anchored place is off its place on the centred screen, by shift pixels.
  struct TAnchored {
    TEntity* entity;
    gfx::V2d shift;
  };
  struct TMoved {
    gfx::Frame* frame;
    gfx::Matrix modelling;
  };
  // The key of the camera and manager as they are; false when nothing can be anchored.
  static bool KeyOf(TEntityManager* manager, gfx::Camera* camera, TKey* key);
  void Fit(TEntityManager* manager, gfx::Camera* camera);
  // The frame that places the entity's model; null without one.
  static gfx::Frame* Placed(const TEntity* entity);

  TKey fitted_;
  gfx::Matrix view_;  // the camera's view matrix at the fit
  bool hasFit_ = false;
  uint64_t fits_ = 0;
  std::vector<TAnchored> anchored_;
  std::vector<TMoved> moved_;
  // The place on the screen of each entity when first drawn: an item that moves (a marker along
  // the progress bar) keeps the anchor of where it started, not one that jumps as it goes.
  std::unordered_map<const TEntity*, gfx::V2d> anchoredAt_;
};
