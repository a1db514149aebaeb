/*
 * Lists the families of script functions and calls their attach functions one after another.
 * EnsureFamiliesAttached in the binding code makes this call once, before the first attachment or
 * registration goes through. Each family then stores its wrappers in the table from which
 * RegisterScriptFunctions later publishes them.
 */
#include "script/ScriptBodies.h"

// One attach function per family of script functions, each in its family's source.
void AttachScriptFncBackup();
void AttachScriptFncBonus();
void AttachScriptFncBonusStock();
void AttachScriptFncCamera();
void AttachScriptFncChance();
void AttachScriptFncClocks();
void AttachScriptFncEntityAnim();
void AttachScriptFncEntities();
void AttachScriptFncGameFlow();
void AttachScriptFncGeneral();
void AttachScriptFncGlobalVariables();
void AttachScriptFncInterfaceSets();
void AttachScriptFncMenuKeys();
void AttachScriptFncMissiles();
void AttachScriptFncModules();
void AttachScriptFncPodDynamics();
void AttachScriptFncPodState();
void AttachScriptFncPodCreation();
void AttachScriptFncPopup();
void AttachScriptFncPrint();
void AttachScriptFncRaceControl();
void AttachScriptFncRaceResults();
void AttachScriptFncRaceStats();
void AttachScriptFncSFX();
void AttachScriptFncSound();
void AttachScriptFncSoundPlay();
void AttachScriptFncPhysics();
void AttachScriptFncTrackEvents();
void AttachScriptFncTriggers();
void AttachScriptFncTrackEventsPhysics();
void AttachScriptFncVideo();

// Adding a family takes a declaration above and a call here; a call whose function is defined
// nowhere fails at link time. Order matters only if two families attach the same row, as the later
// wrapper replaces the earlier one. Must not be called again after a deliberate override, since it
// would put the families' bodies back.
void AttachScriptBodies() {
  AttachScriptFncBackup();
  AttachScriptFncBonus();
  AttachScriptFncBonusStock();
  AttachScriptFncCamera();
  AttachScriptFncChance();
  AttachScriptFncClocks();
  AttachScriptFncEntityAnim();
  AttachScriptFncEntities();
  AttachScriptFncGameFlow();
  AttachScriptFncGeneral();
  AttachScriptFncGlobalVariables();
  AttachScriptFncInterfaceSets();
  AttachScriptFncMenuKeys();
  AttachScriptFncMissiles();
  AttachScriptFncModules();
  AttachScriptFncPodDynamics();
  AttachScriptFncPodState();
  AttachScriptFncPodCreation();
  AttachScriptFncPopup();
  AttachScriptFncPrint();
  AttachScriptFncRaceControl();
  AttachScriptFncRaceResults();
  AttachScriptFncRaceStats();
  AttachScriptFncSFX();
  AttachScriptFncSound();
  AttachScriptFncSoundPlay();
  AttachScriptFncPhysics();
  AttachScriptFncTrackEvents();
  AttachScriptFncTriggers();
  AttachScriptFncTrackEventsPhysics();
  AttachScriptFncVideo();
}
