#include "race/TEntity.h"

#include "frontend/TText.h"
#include "physics/TPhyObject.h"
#include "script/EntityNames.h"
#include "script/TScriptManager.h"

TEntity::TEntity(uint8_t kind, const char* name, const char* modelFile, const char* scriptName, uint16_t flags)
    : name(name ? name : ""),
      scriptName(scriptName ? scriptName : ""),
      modelFile(modelFile ? modelFile : ""),
      kind(kind),
      flags(flags) {}

TEntity::~TEntity() {
  if (gTScriptManager) gTScriptManager->RemoveClocks(this);
  if (gTText) gTText->RemoveEntityTexts(this);
  RemoveSelectedEntity(this);
  delete phyObject;
}
