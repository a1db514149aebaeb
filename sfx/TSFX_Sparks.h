#pragma once
#include <cstdint>
#include <string>

#include "sfx/TSFXObject.h"

class TEntityPod;
class TSFX_ParticleSystem;
class TSFX_Script;

// The sparks of a pod scraping a wall: a scripted effect whose first two children (particle
// systems) run while the pod touches on their side.
class TSFX_Sparks : public TSFXObject {
 public:
  TSFX_Sparks(TEntityPod* pod, const char* script);
  ~TSFX_Sparks() override;

  void Load() override;
  int Update(int32_t near) override;
  void SetActive(int32_t on) override;
  bool Follows(const TEntity& followed) const override;
  TSFX* Part(int index) const override;
  void LetGo(const TEntity& followed) override;

  TEntityPod* pod;
  std::string childName;
  TSFX_Script* script = nullptr;  // owned until the manager takes it
  int32_t scriptTaken = 0;        // the manager owns the script
  uint8_t lastSide = 0;
  TSFX_ParticleSystem* sides[2] = {};
};
