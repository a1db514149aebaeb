#include "script/ScriptBodies.h"

// One attach function per family of script functions, each in its family's source.
void AttachScriptFncClocks();
void AttachScriptFncGameFlow();
void AttachScriptFncGlobalVariables();

void AttachScriptBodies() {
  AttachScriptFncClocks();
  AttachScriptFncGameFlow();
  AttachScriptFncGlobalVariables();
}
