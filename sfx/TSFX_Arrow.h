#pragma once
#include "gfx/Matrix.h"
#include "sfx/TSFXObject.h"

class TEntity;
class TEntityPod;
class TSFX_Script;

// A marker over a pod: the mesh of a scripted effect kept facing the camera at a constant size
// on screen, hidden for the pod the in-game display follows, for the flag holder and for dead
// pods. The flag markers derive from it.
class TSFX_Arrow : public TSFXObject {
 public:
  explicit TSFX_Arrow(TEntityPod* pod);
  ~TSFX_Arrow() override;

  void Load() override;
  int Update(int32_t near) override;
  void SetActive(int32_t on) override;
  void SetVisible(int32_t) override {}
  bool Follows(const TEntity& followed) const override;
  TSFX* Part(int index) const override;
  void LetGo(const TEntity& followed) override;

  TEntityPod* pod;                // null for the flag markers
  TSFX_Script* marker = nullptr;  // owned until the manager takes it
  int32_t markerTaken = 0;
  gfx::Matrix matrix;

 protected:
  // A marker of no pod, with its own name and marker script.
  TSFX_Arrow(const char* effectName, const char* script);
  // Registers and starts the marker effect; without it the marker is disabled.
  void LoadMarker();
  // Turns the marker effect on or off with the shown flag (the base's visible).
  void Show(int32_t on);
  // The marker mesh takes the matrix with its axes scaled by s (also kept as the render scale).
  void Place(const gfx::V3d& right, const gfx::V3d& up, const gfx::V3d& at, const gfx::V3d& pos, float s);
  // Over the entity's top, facing the camera, 0.05 of its distance to the camera in size.
  void PlaceOver(const TEntity& entity, const gfx::Matrix& camera);
  // The race camera's frame matrix; null without a race camera or a marker mesh to place.
  const gfx::Matrix* CameraMatrix() const;
};
