#pragma once
#include "sfx/TSFX.h"

// An effect that counts its steps and draws, ends after a number of steps (0: never) and
// reports its deletion.
class TestEffect : public TSFX {
 public:
  explicit TestEffect(const char* name, int* deletions = nullptr) : TSFX(name), deletions(deletions) {}
  ~TestEffect() override {
    if (deletions) ++*deletions;
  }
  int Update() override { return ++updates != lifetime; }
  void Render() override { ++renders; }
  bool IsReady() const override { return hasResources && TSFX::IsReady(); }

  int* deletions;
  int updates = 0;
  int renders = 0;
  int lifetime = 0;
  bool hasResources = true;
};
