// Sound script functions for switches and volumes, music, loading, named instances, the listener and
// sound groups. Without a sound manager each does nothing and gives 0.
#include <cstring>

#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/EntityNames.h"
#include "script/ScriptBinding.h"
#include "sound/TSoundManager.h"

namespace {

// A flag number counts by its low byte.
int32_t OnOff(int32_t value) { return (value & 0xFF) != 0 ? 1 : 0; }

// "CURRENT" names the current entity's instance when there is a current entity.
const char* InstanceName(const char* name) {
  // The pointer returned for "CURRENT" belongs to the entity's name string, so it may be used only
  // while that entity lives and keeps its name. Callers here pass it straight on to the manager.
  if (name && std::strcmp(name, "CURRENT") == 0)
    if (TEntity* current = GetEntityByName("CURRENT")) return current->name.c_str();
  // Without a current entity the word "CURRENT" itself goes on as the instance name. Null also
  // stays null, which Play3D() takes as a request for the entity's own name.
  return name;
}

// Sets the two switches directly instead of going through SetMusicOn() and SetSoundOn(). The voice
// switch is left alone, so IsVoiceOn() answers as before.
int8_t muteSound() {
  if (!gTSoundManager) return 0;
  gTSoundManager->musicOff = 1;
  gTSoundManager->soundOff = 1;
  return 1;
}

int8_t SetMusicOn(int32_t flag) {
  // OnOff() reduces the number to 0 or 1 first: 2 and 257 switch on, while 256 switches off
  // because its low byte is 0. The result is the manager's own answer.
  return gTSoundManager ? static_cast<int8_t>(gTSoundManager->SetMusicOn(OnOff(flag))) : 0;
}

int8_t IsMusicOn() { return gTSoundManager && gTSoundManager->IsMusicOn() ? 1 : 0; }

int32_t GetVolumeMusique() { return gTSoundManager ? gTSoundManager->GetMusicVolume() : 0; }

int8_t VolumeMusique(int32_t volume) { return gTSoundManager && gTSoundManager->SetMusicVolume(volume) ? 1 : 0; }

// Fades are given in whole seconds; one longer than the integers hold in hundredths is the
// longest they hold.
int32_t Hundredths(int32_t seconds) { return SaturatedCast<int32_t>(seconds * 100.0); }

// The fade is converted before the call: 3 seconds become 300 hundredths. Hundredths() multiplies
// in floating point, so 30000000 seconds make 3000000000 without integer overflow and are then
// held at 2147483647.
int8_t JoueFluxMusique(const char* music, int32_t fadeIn, int32_t loop) {
  return gTSoundManager && gTSoundManager->PlayStreamMusic(music, Hundredths(fadeIn), OnOff(loop)) ? 1 : 0;
}

int8_t StoppeFluxMusique(const char* music, int32_t fadeOut) {
  return gTSoundManager && gTSoundManager->StopStreamMusic(music, Hundredths(fadeOut)) ? 1 : 0;
}

int8_t PauseFluxMusique(const char* music) {
  return gTSoundManager && gTSoundManager->PauseStreamMusic(music) ? 1 : 0;
}

int8_t ContinueFluxMusique(const char* music) {
  return gTSoundManager && gTSoundManager->ContinueStreamMusic(music) ? 1 : 0;
}

int8_t SetSoundOn(int32_t flag) {
  return gTSoundManager ? static_cast<int8_t>(gTSoundManager->SetSoundOn(OnOff(flag))) : 0;
}

int8_t IsSoundOn() { return gTSoundManager && gTSoundManager->IsSoundOn() ? 1 : 0; }

int32_t GetVolumeSon() { return gTSoundManager ? gTSoundManager->GetSoundVolume() : 0; }

int8_t VolumeSon(int32_t volume) { return gTSoundManager && gTSoundManager->SetSoundVolume(volume) ? 1 : 0; }

int8_t ChargeSon(const char* sound) { return gTSoundManager && gTSoundManager->LoadSound(sound, 0) ? 1 : 0; }

// The same loader as ChargeSon(); only the second argument differs, 1 marking the sound as a
// voice.
int8_t ChargeVoice(const char* sound) { return gTSoundManager && gTSoundManager->LoadSound(sound, 1) ? 1 : 0; }

// Looks up the playing instance first and pauses that one alone; an unknown pair of sound and
// instance gives 0. The instance name goes to GetSoundInst() as the script wrote it, as in
// ContinueSon() and StoppeSon(), without InstanceName().
int8_t PauseSon(const char* sound, const char* instance) {
  if (!gTSoundManager) return 0;
  TSoundInstance* found = gTSoundManager->GetSoundInst(sound, instance);
  return found && gTSoundManager->PauseSound(found) ? 1 : 0;
}

int8_t ContinueSon(const char* sound, const char* instance) {
  if (!gTSoundManager) return 0;
  TSoundInstance* found = gTSoundManager->GetSoundInst(sound, instance);
  return found && gTSoundManager->ContinueSound(found) ? 1 : 0;
}

int8_t IsVoiceOn() { return gTSoundManager && !gTSoundManager->voicesOff ? 1 : 0; }

int8_t SetVoice(int32_t flag) {
  if (!gTSoundManager) return 0;
  // Here only a low byte of exactly 1 switches voices on. With 0 or 2 they go off, whereas OnOff()
  // would count 2 as on. The function returns 1 either way, as a sign that the switch was set and
  // not of its state.
  gTSoundManager->voicesOff = (flag & 0xFF) != 1;
  return 1;
}

int8_t JoueSon2D(const char* sound, const char* instance, int32_t loop, int32_t duration) {
  return gTSoundManager && gTSoundManager->Play2DSound(sound, InstanceName(instance), OnOff(loop), duration) ? 1 : 0;
}

int8_t CameraEcoute() { return gTSoundManager && gTSoundManager->SetCameraAsListener() ? 1 : 0; }

// Only the race's own entities, by their plain names.
int8_t EntiteEcoute(const char* name) {
  if (!gTSoundManager || !gTEntityManager || !name) return 0;
  TEntity* entity = gTEntityManager->GetEntity(name);
  if (!entity) {
    DebugPrintf("SCRIPT ERROR in EntiteEcoute(): Can't find the entity '%s' !", name);
    return 0;
  }
  return gTSoundManager->SetEntityAsListener(entity) ? 1 : 0;
}

// Common path of the three 3D functions below. They pass the result of their entity lookup
// unchecked, and an entity that was not found is refused here with 0, before its name is read.
int8_t Play3D(const char* sound, const char* instance, TEntity* entity, const char* atomic, int32_t loop,
              int32_t duration) {
  if (!gTSoundManager || !entity) return 0;
  // Without an instance name the sound is filed under the entity's own name. A null atomic means
  // that none was named.
  return gTSoundManager->Play3DSound(sound, instance ? instance : entity->name.c_str(), entity, atomic, OnOff(loop),
                                     duration)
             ? 1
             : 0;
}

// The instance name is chosen separately from the entity, so one entity can carry the same sound
// under several names.
int8_t JoueSon3DOn(const char* sound, const char* instance, int32_t loop, int32_t duration, const char* entity) {
  return Play3D(sound, InstanceName(instance), GetEntityByName(entity), nullptr, loop, duration);
}

// The null instance makes the entity's name the instance name: a sound played on the entity "pod1"
// can later be given to PauseSon() or StoppeSon() with "pod1" as its instance.
int8_t JoueSon3D(const char* sound, const char* entity, int32_t loop, int32_t duration) {
  return Play3D(sound, nullptr, GetEntityByName(entity), nullptr, loop, duration);
}

// The atomic is not part of the instance name, so the same sound on two atomics of one entity is
// filed under the same name.
int8_t JoueSon3DOnAtomic(const char* sound, const char* entity, const char* atomic, int32_t loop, int32_t duration) {
  return Play3D(sound, nullptr, GetEntityByName(entity), atomic, loop, duration);
}

int8_t AjouteSon2DAGroupe(const char* group, const char* sound, const char* instance, int32_t repeat) {
  // The null entity sets this apart from the 3D version below, which passes a real one.
  return gTSoundManager && gTSoundManager->AddSoundToGroup(group, sound, nullptr, InstanceName(instance), repeat) ? 1
                                                                                                                 : 0;
}

// The name is used only to find the entity. The group receives the entity's own name as the
// instance, so a sound added for "CURRENT" is filed under the real name of the entity that was
// current at the time of the call. An unknown entity adds nothing.
int8_t AjouteSon3DAGroupe(const char* group, const char* sound, const char* name, int32_t repeat) {
  TEntity* entity = GetEntityByName(name);
  if (!gTSoundManager || !entity) return 0;
  return gTSoundManager->AddSoundToGroup(group, sound, entity, entity->name.c_str(), repeat) ? 1 : 0;
}

// The time is handed on unscaled, unlike the fades of the music functions.
int8_t AjouteBlancAGroupe(const char* group, int32_t time) {
  return gTSoundManager && gTSoundManager->AddWhiteSoundToGroup(group, time) ? 1 : 0;
}

// Passes and gap go to the manager unchanged. The last argument is the only difference from
// JoueRandomGroupe(): 0 here, 1 there for random choice.
int8_t JoueGroupe(const char* group, int32_t passes, int32_t gap) {
  return gTSoundManager && gTSoundManager->PlaySoundGroup(group, passes, gap, 0) ? 1 : 0;
}

int8_t JoueRandomGroupe(const char* group, int32_t passes, int32_t gap) {
  return gTSoundManager && gTSoundManager->PlaySoundGroup(group, passes, gap, 1) ? 1 : 0;
}

int8_t StoppeGroupe(const char* group) { return gTSoundManager && gTSoundManager->StopSoundGroup(group) ? 1 : 0; }

int8_t PauseGroupe(const char* group) { return gTSoundManager && gTSoundManager->PauseSoundGroup(group) ? 1 : 0; }

int8_t ContinueGroupe(const char* group) {
  return gTSoundManager && gTSoundManager->ContinueSoundGroup(group) ? 1 : 0;
}

}  // namespace

// The bodies above are local to this source, so a new one reaches scripts only if it is also
// listed here. StoppeSon(), Pause() and Continue() are bound by AttachScriptFncSound() instead,
// beside the other functions that C++ code calls directly.
void AttachScriptFncSoundPlay() {
  SV_ATTACH_SCRIPT_BODY(muteSound);
  SV_ATTACH_SCRIPT_BODY(SetMusicOn);
  SV_ATTACH_SCRIPT_BODY(IsMusicOn);
  SV_ATTACH_SCRIPT_BODY(GetVolumeMusique);
  SV_ATTACH_SCRIPT_BODY(VolumeMusique);
  SV_ATTACH_SCRIPT_BODY(JoueFluxMusique);
  SV_ATTACH_SCRIPT_BODY(StoppeFluxMusique);
  SV_ATTACH_SCRIPT_BODY(PauseFluxMusique);
  SV_ATTACH_SCRIPT_BODY(ContinueFluxMusique);
  SV_ATTACH_SCRIPT_BODY(SetSoundOn);
  SV_ATTACH_SCRIPT_BODY(IsSoundOn);
  SV_ATTACH_SCRIPT_BODY(GetVolumeSon);
  SV_ATTACH_SCRIPT_BODY(VolumeSon);
  SV_ATTACH_SCRIPT_BODY(ChargeSon);
  SV_ATTACH_SCRIPT_BODY(ChargeVoice);
  SV_ATTACH_SCRIPT_BODY(PauseSon);
  SV_ATTACH_SCRIPT_BODY(ContinueSon);
  SV_ATTACH_SCRIPT_BODY(IsVoiceOn);
  SV_ATTACH_SCRIPT_BODY(SetVoice);
  SV_ATTACH_SCRIPT_BODY(JoueSon2D);
  SV_ATTACH_SCRIPT_BODY(CameraEcoute);
  SV_ATTACH_SCRIPT_BODY(EntiteEcoute);
  SV_ATTACH_SCRIPT_BODY(JoueSon3DOn);
  SV_ATTACH_SCRIPT_BODY(JoueSon3D);
  SV_ATTACH_SCRIPT_BODY(JoueSon3DOnAtomic);
  SV_ATTACH_SCRIPT_BODY(AjouteSon2DAGroupe);
  SV_ATTACH_SCRIPT_BODY(AjouteSon3DAGroupe);
  SV_ATTACH_SCRIPT_BODY(AjouteBlancAGroupe);
  SV_ATTACH_SCRIPT_BODY(JoueGroupe);
  SV_ATTACH_SCRIPT_BODY(JoueRandomGroupe);
  SV_ATTACH_SCRIPT_BODY(StoppeGroupe);
  SV_ATTACH_SCRIPT_BODY(PauseGroupe);
  SV_ATTACH_SCRIPT_BODY(ContinueGroupe);
}
