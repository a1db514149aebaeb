#include "frontend/TInterfaceGame.h"
#include "race/TEntity.h"

// Blinded, the display loses the stocked-bonus icons and the elements that show how the pod
// stands and where the others are; seeing again gives the switches back as they were. A second
// blinding keeps the first one's values, which would otherwise be lost to the blanks.
int TInterfaceGame::SetBlind(int32_t on) {
  int32_t* switches[kBlindSwitchCount] = {&drawLife, &drawEnergy, &drawProgressBar, &drawTarget, &drawPodName};
  if (on) {
    if (blind) return 1;
    for (int i = 0; i < kBlindSwitchCount; ++i) {
      blindSaved[i] = *switches[i];
      *switches[i] = 0;
    }
    for (TEntity* icon : bonusEntities)
      if (icon) icon->SetVisible(0);
    blind = 1;
  } else if (blind) {
    for (int i = 0; i < kBlindSwitchCount; ++i) *switches[i] = blindSaved[i];
    RefreshBonus(1);
    blind = 0;
  }
  return 1;
}
