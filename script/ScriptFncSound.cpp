#include "script/ScriptFncSound.h"

#include "script/ScriptBinding.h"
#include "sound/TSoundManager.h"

namespace {
bool CommentatorMaySpeak() { return gTSoundManager && !gTSoundManager->voicesOff; }
}  // namespace

int8_t PlayVantorComment(const char* sample) {
  return CommentatorMaySpeak() && gTSoundManager->Play2DSound(sample, "Vantor", 0, 0) ? 1 : 0;
}

int8_t JoueVantorRandomComment(const char* group, int32_t passes, int32_t gap) {
  return CommentatorMaySpeak() && gTSoundManager->PlaySoundGroup(group, passes, gap, 1) ? 1 : 0;
}

int8_t StoppeSon(const char* sound, const char* instance) {
  return gTSoundManager && gTSoundManager->StopSound(sound, instance) ? 1 : 0;
}

void AttachScriptFncSound() {
  SV_ATTACH_SCRIPT_BODY(PlayVantorComment);
  SV_ATTACH_SCRIPT_BODY(JoueVantorRandomComment);
  SV_ATTACH_SCRIPT_BODY(StoppeSon);
}
