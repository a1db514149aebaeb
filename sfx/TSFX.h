#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "gfx/Vector.h"

class TEntity;
namespace gfx {
class Clump;
class Frame;
class Texture;
}  // namespace gfx

// Base of the effects the effect manager owns and runs by name.
class TSFX {
 public:
  static constexpr int kTextureTableSize = 100;

  // Names are kept to their first kNameLength characters, and registered and looked up so.
  static constexpr size_t kNameLength = 127;
  static std::string CutName(std::string text) {
    if (text.size() > kNameLength) text.resize(kNameLength);
    return text;
  }

  explicit TSFX(const char* name) : name(CutName(name ? name : "")) {}
  virtual ~TSFX() = default;
  TSFX(const TSFX&) = delete;
  TSFX& operator=(const TSFX&) = delete;

  // Where the effect is, for its distance to the camera: its own clump's frame, else its
  // parent clump's, else far away (100000 on each axis).
  virtual gfx::V3d GetPosition() const;
  // Makes the effect's data ready when the manager registers it; a failure clears enabled.
  virtual void Load() {}
  // Called when the effect is switched on, and again at every later switch-on.
  virtual void Start() {}
  // Undoes what ties the effect to others before the manager deletes every effect.
  virtual void Release() {}
  // One step; near is 1 when the effect tests its clip distance and lies within it. 0 when the
  // effect has reached its end (the manager then switches it off).
  virtual int Update(int32_t /*near*/) { return 1; }
  // Draws the effect, seen from the camera frame.
  virtual void Render(gfx::Frame* /*camera*/) {}
  // Called when the effect is switched off.
  virtual void Stop() {}
  // Attaches the effect to a clump (its parent clump).
  virtual void SetClump(gfx::Clump*) {}
  // Draws what the effect renders into a texture of its own before the frame.
  virtual void RenderToTexture() {}
  // 1 for scripted effects; nothing reads it.
  virtual int32_t GetClassFlag() const { return 0; }
  virtual int32_t GetClassCode() const { return 1; }
  virtual void SetVisible(int32_t on) { visible = on; }
  // Whether the effect's atomics may be drawn in the sorted pass now: the base has no drawing
  // resources of its own to wait for.
  virtual bool IsReady() const { return true; }

  // Switches the effect on (shown first when hidden, then started) or off (stopped). A disabled
  // effect (its load failed, or its entity went) is not switched on.
  virtual void SetActive(int32_t on);
  // Whether the effect follows the entity or hangs on one of its models.
  virtual bool Follows(const TEntity& entity) const;
  // The registered effect this one made and runs as a part of itself (none: null); it goes with
  // this one.
  virtual TSFX* Part(int /*index*/) const { return nullptr; }
  // The entity goes, its models still whole, and the effect is stopped: it lets go of everything
  // it kept of the entity (frames hung under the entity's, atomics, the entity itself). The base
  // releases the effect's ties and forgets the entity's clumps.
  virtual void LetGo(const TEntity& entity);
  // The effect's own graphics.
  virtual gfx::Clump* GetClump() const { return clump; }
  gfx::Clump* GetParentClump() const { return parentClump; }
  void SetOwnClump(gfx::Clump* own) { clump = own; }
  void SetName(std::string text) { name = CutName(std::move(text)); }
  // The clump the effect hangs on, without the attachment a derived class makes in SetClump.
  void SetParentClumpField(gfx::Clump* parent) { parentClump = parent; }
  // Active, shown and, when it tests its clip distance, within it.
  bool ShownNow() const { return active && visible && (!clipTest || cameraDistance <= clipDistance); }

  std::string name;
  uint16_t frameRate = 25;
  int32_t loaded = 0;
  gfx::Texture* textures[kTextureTableSize] = {};
  uint8_t textureCount = 0;
  gfx::V3d renderScale{1, 1, 1};
  int32_t active = 0;
  int32_t visible = 1;
  int32_t enabled = 1;         // cleared by a Load that fails; the manager refuses disabled effects
  int32_t clipTest = 1;        // 0: drawn at any distance
  float clipDistance = 500.0f;
  float cameraDistance = 0;    // measured by the manager's update
  int32_t owned = 0;           // registered with the manager, which deletes it
  TSFX* cloneSource = nullptr; // the registered effect this one is a numbered copy of
  int32_t cloneCounter = 1;    // grows with each copy made of this effect; names the copy

 protected:
  gfx::Clump* clump = nullptr;        // the effect's own graphics
  gfx::Clump* parentClump = nullptr;  // the clump the effect is attached to
};
