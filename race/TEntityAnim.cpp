#include "race/TEntityAnim.h"

void TEntityAnim::Init() {
  clump = nullptr;
  paused = 0;
  finishMode = 0;
  current = nullptr;
  animations.Clear();
}

void TEntityAnim::Free() {
  animations.Clear();
  current = nullptr;
}

int TEntityAnim::Update(float) { return 0; }
