#pragma once
#include <cstdint>
#include <string>

#include "race/TEntityAnim.h"
#include "sfx/TSFXObject.h"

// An animation file of "SFX\" played on the mesh of the scripted effect it is a child of.
class TSFX_Anim : public TSFXObject {
 public:
  TSFX_Anim(const char* file, float startValue, int32_t loop);

  void Load() override;
  void Start() override;
  int Update(int32_t near) override;
  void Stop() override { anim.Stop(); }
  void SetClump(gfx::Clump* own) override { clump = own; }
  void LetGo(const TEntity& entity) override {
    if (anim.clump == clump) anim.clump = nullptr;
    TSFXObject::LetGo(entity);
  }

  int32_t loop;
  float startValue;
  int32_t finished = 0;
  std::string file;
  TEntityAnim anim;

 private:
  void Play();
};
