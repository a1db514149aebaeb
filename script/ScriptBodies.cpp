#include "script/ScriptBodies.h"

// One attach function per family of script functions, each in its family's source.
void AttachScriptFncBonus();
void AttachScriptFncBonusStock();
void AttachScriptFncChance();
void AttachScriptFncClocks();
void AttachScriptFncEntityAnim();
void AttachScriptFncGameFlow();
void AttachScriptFncGlobalVariables();
void AttachScriptFncModules();
void AttachScriptFncPodCreation();
void AttachScriptFncRaceStats();
void AttachScriptFncSFX();
void AttachScriptFncSound();
void AttachScriptFncSoundPlay();

void AttachScriptBodies() {
  AttachScriptFncBonus();
  AttachScriptFncBonusStock();
  AttachScriptFncChance();
  AttachScriptFncClocks();
  AttachScriptFncEntityAnim();
  AttachScriptFncGameFlow();
  AttachScriptFncGlobalVariables();
  AttachScriptFncModules();
  AttachScriptFncPodCreation();
  AttachScriptFncRaceStats();
  AttachScriptFncSFX();
  AttachScriptFncSound();
  AttachScriptFncSoundPlay();
}
