#pragma once
#include <cstdint>
#include <string>

#include "sfx/TSFXObject.h"

class TEntityPod;
class TSFX_Script;

// The damage look of a pod: three levels on each side, each a scripted effect, of which one
// per side at most runs, chosen from the side's damage (from the network for remote pods).
class TSFX_Damages : public TSFXObject {
 public:
  enum { k1Left, k1Right, k2Left, k2Right, k3Left, k3Right, kLevels };

  TSFX_Damages(TEntityPod* pod, const char* scriptBase);
  ~TSFX_Damages() override;

  void Load() override;
  int Update(int32_t near) override;
  void SetActive(int32_t on) override { active = on; }
  bool Follows(const TEntity& followed) const override;
  TSFX* Part(int index) const override;
  void LetGo(const TEntity& followed) override;

  TEntityPod* pod;
  float thresholds[3] = {0.25f, 0.47500002f, 0.70000005f};
  std::string childName;
  TSFX_Script* current[2] = {};  // left, right
  TSFX_Script* levels[kLevels] = {};
  int32_t taken[kLevels] = {};    // the manager owns the level's effect
  int32_t network = 0;
  int32_t changed = 0;

 private:
  // The level of one side (0 to 3) and the switch to its effect.
  void UpdateSide(int side, int32_t level, bool local);
};
