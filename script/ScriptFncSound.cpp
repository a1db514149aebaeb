/*
 * Lets scripts and C++ code pause or continue all sound, have the commentator speak, and play or
 * stop single sounds, by passing the calls to gTSoundManager. The two remark functions first ask
 * CommentatorMaySpeak() and then keep the started sound in lastCommentatorSound, which also
 * decides their result.
 */
#include "script/ScriptFncSound.h"

#include "script/ScriptBinding.h"
#include "sound/TSoundManager.h"

namespace {
// This includes the test for a missing manager, so the remark functions may use gTSoundManager
// directly once it has returned true.
bool CommentatorMaySpeak() {
  return gTSoundManager && !gTSoundManager->voicesOff && !gTSoundManager->IsCommentatorSpeaking();
}
}  // namespace

int8_t Pause() { return gTSoundManager && gTSoundManager->PauseAll() ? 1 : 0; }

int8_t Continue() { return gTSoundManager && gTSoundManager->ContinueAll() ? 1 : 0; }

int8_t PlayVantorComment(const char* sample) {
  if (!CommentatorMaySpeak()) return 0;
  // If nothing starts, null is stored, so the earlier remark is no longer held here.
  gTSoundManager->lastCommentatorSound = gTSoundManager->Play2DSound(sample, "Vantor", 0, -1);
  return gTSoundManager->lastCommentatorSound ? 1 : 0;
}

int8_t JoueVantorRandomComment(const char* group, int32_t passes, int32_t gap) {
  if (!CommentatorMaySpeak()) return 0;
  // The final 1 asks for random choice, as in JoueRandomGroupe().
  gTSoundManager->lastCommentatorSound = gTSoundManager->PlaySoundGroup(group, passes, gap, 1);
  return gTSoundManager->lastCommentatorSound ? 1 : 0;
}

int8_t IsVantorSpeaking() { return gTSoundManager && gTSoundManager->IsCommentatorSpeaking() ? 1 : 0; }

int8_t StoppeSon(const char* sound, const char* instance) {
  if (!gTSoundManager) return 0;
  TSoundInstance* found = gTSoundManager->GetSoundInst(sound, instance);
  return found && gTSoundManager->StopSound(found) ? 1 : 0;
}

int8_t JoueSon2DNoInst(const char* sound, int32_t loop, int32_t duration) {
  if (gTSoundManager) gTSoundManager->Play2DSound(sound, nullptr, loop & 0xFF, duration);
  return 0;
}

void AttachScriptFncSound() {
  SV_ATTACH_SCRIPT_BODY(Pause);
  SV_ATTACH_SCRIPT_BODY(Continue);
  SV_ATTACH_SCRIPT_BODY(PlayVantorComment);
  SV_ATTACH_SCRIPT_BODY(JoueVantorRandomComment);
  SV_ATTACH_SCRIPT_BODY(IsVantorSpeaking);
  SV_ATTACH_SCRIPT_BODY(StoppeSon);
  SV_ATTACH_SCRIPT_BODY(JoueSon2DNoInst);
}
