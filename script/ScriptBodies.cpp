#include "script/ScriptBodies.h"

// One attach function per family of script functions, each in its family's source.
void AttachScriptFncBonus();
void AttachScriptFncChance();
void AttachScriptFncClocks();
void AttachScriptFncEntityAnim();
void AttachScriptFncGameFlow();
void AttachScriptFncGlobalVariables();
void AttachScriptFncRaceStats();
void AttachScriptFncSFX();
void AttachScriptFncSound();

void AttachScriptBodies() {
  AttachScriptFncBonus();
  AttachScriptFncChance();
  AttachScriptFncClocks();
  AttachScriptFncEntityAnim();
  AttachScriptFncGameFlow();
  AttachScriptFncGlobalVariables();
  AttachScriptFncRaceStats();
  AttachScriptFncSFX();
  AttachScriptFncSound();
}
