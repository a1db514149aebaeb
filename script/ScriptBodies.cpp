#include "script/ScriptBodies.h"

// One attach function per family of script functions, each in its family's source.
void AttachScriptFncChance();
void AttachScriptFncClocks();
void AttachScriptFncGameFlow();
void AttachScriptFncGlobalVariables();
void AttachScriptFncSFX();
void AttachScriptFncSound();

void AttachScriptBodies() {
  AttachScriptFncChance();
  AttachScriptFncClocks();
  AttachScriptFncGameFlow();
  AttachScriptFncGlobalVariables();
  AttachScriptFncSFX();
  AttachScriptFncSound();
}
