#pragma once
#include "gfx/Matrix.h"
#include "sfx/TSFXObject.h"

class TEntityPod;
class TSFX_Script;

// A marker over a pod: the mesh of a scripted effect kept facing the camera at a constant size
// on screen, hidden for the pod the in-game display follows and for dead pods.
class TSFX_Arrow : public TSFXObject {
 public:
  explicit TSFX_Arrow(TEntityPod* pod);
  ~TSFX_Arrow() override;

  void Load() override;
  int Update(int32_t near) override;
  void SetActive(int32_t on) override;
  void SetVisible(int32_t) override {}

  TEntityPod* pod;
  TSFX_Script* marker = nullptr;  // owned until the manager takes it
  int32_t markerTaken = 0;
  gfx::Matrix matrix;

 private:
  void Show(int32_t on);
};
