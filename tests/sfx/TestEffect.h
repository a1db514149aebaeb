#pragma once
#include "sfx/TSFX.h"

// An effect at a set position that counts its steps and draws, ends after a number of steps
// (0: never), can fail its load and reports its deletion.
class TestEffect : public TSFX {
 public:
  explicit TestEffect(const char* name, int* deletions = nullptr) : TSFX(name), deletions(deletions) {}
  ~TestEffect() override {
    if (deletions) ++*deletions;
  }
  gfx::V3d GetPosition() const override { return position; }
  void Load() override {
    if (failLoad) enabled = 0;
  }
  int Update(int32_t isNear) override {
    lastNear = isNear;
    return ++updates != lifetime;
  }
  void Render(gfx::Frame*) override { ++renders; }
  bool IsReady() const override { return hasResources; }

  int* deletions;
  gfx::V3d position{};
  int updates = 0;
  int renders = 0;
  int lifetime = 0;
  int32_t lastNear = -1;
  bool hasResources = true;
  bool failLoad = false;
};
