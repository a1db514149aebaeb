#include "sfx/TSFX.h"

#include "core/Timer.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"

gfx::V3d TSFX::GetPosition() const {
  gfx::Clump* at = clump ? clump : parentClump;
  if (at && at->GetFrame()) return at->GetFrame()->GetLTM().pos;
  return {100000, 100000, 100000};
}

// The base effect has no drawing resources of its own: only its end time can keep it back.
bool TSFX::IsReady() const {
  return endTime == 0 || TimeDiff(GetTimeMs(), static_cast<int32_t>(endTime)) < 0;
}

void TSFX::SetActive(int32_t on) {
  active = on;
  if (!on) {
    Stop();
    return;
  }
  if (!visible) SetVisible(1);
  Start();
}
