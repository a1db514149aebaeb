#include "race/TTrack.h"

#include <initializer_list>

#include "script/TScriptManager.h"

TTrack* gTrack = nullptr;

int TTrack::NotifyRaceEvent(int32_t kind, const TRaceEventRecord& record) {
  if (kind < 0 || kind > 4) return 0;
  if (!gTScriptManager) return 1;
  for (TScriptObject* object : {scriptObject, globalScriptObject})
    if (object) gTScriptManager->SendRaceEvent(object, kind, record.name, record.lapSeconds);
  return 1;
}
