#include "script/ScriptFncSFX.h"

#include "script/ScriptBinding.h"
#include "sfx/TSFX.h"
#include "sfx/TSFXManager.h"

namespace {
TSFX* Find(const char* name) { return gTSFXManager && name ? gTSFXManager->FindSFX(name) : nullptr; }
}  // namespace

void startSFX(const char* name) {
  TSFX* effect = Find(name);
  if (!effect || (effect->active && effect->visible)) return;
  effect->active = 1;
  effect->visible = 1;
}

void stopSFX(const char* name) {
  if (TSFX* effect = Find(name)) effect->active = 0;
}

void AttachScriptFncSFX() {
  SV_ATTACH_SCRIPT_BODY(startSFX);
  SV_ATTACH_SCRIPT_BODY(stopSFX);
}
