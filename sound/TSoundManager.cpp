/*
 * Starts the sound library, loads sounds with their settings, and handles the volume, the on
 * switch and the clearing. LoadSound turns a name into a TSound and files it under the name's hash
 * in the list that lookup, volume changes and clearing go through. InitSoundManager has to open
 * the device before anything is loaded. Entities are held in three places, the sounds' instances,
 * the listener and the group entries, and HeldEntities and ForgetEntity must both cover all of
 * them.
 */
#include "sound/TSoundManager.h"

#include <cmath>
#include <string>

#include "core/AppState.h"
#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "core/TIniFile.h"
#include "core/Timer.h"
#include "sound/ReadWav.h"

TSoundManager* gTSoundManager = nullptr;
TCommentatorProbs gCommentatorProbs;

namespace {

// Open flags of the game: 3D mode, instances kept after they stop.
constexpr uint32_t kGameOpenFlags = 0x100011;

const char* Folder(int32_t voice) { return voice == 1 ? "VOICES\\" : "SONS\\"; }

// The commentator's chances start at 1 and each key of "Setup.ini" that is present replaces one.
void ReadCommentatorProbs() {
  // The whole structure is reset, complaint times included, so nothing from an earlier reading
  // survives a missing file or key.
  gCommentatorProbs = TCommentatorProbs{};
  TIniFile setup;
  if (!setup.Load("Setup.ini")) {
    DebugPrintf("Cannot load the file 'Setup.ini' to set Vantor probabilities !");
    return;
  }
  struct Key {
    const char* name;
    float TCommentatorProbs::*value;
  };
  // Each string is the key looked up in the file, spelling included: "ProbPayerExplosed" fills
  // playerExplosed. Respelling one here makes the code look for another key.
  static constexpr Key kKeys[] = {
      {"ProbGoodShoot", &TCommentatorProbs::goodShoot},
      {"ProbShooted", &TCommentatorProbs::shooted},
      {"ProbPodEnemyKilled", &TCommentatorProbs::podEnemyKilled},
      {"ProbPayerExplosed", &TCommentatorProbs::playerExplosed},
      {"ProbPlayerLosesPosition", &TCommentatorProbs::playerLosesPosition},
      {"ProbPlayerWinsPosition", &TCommentatorProbs::playerWinsPosition},
      {"ProbAttakMode", &TCommentatorProbs::attackMode},
      {"ProbShieldMode", &TCommentatorProbs::shieldMode},
      {"ProbSpeedMode", &TCommentatorProbs::speedMode},
      {"ProbNoEnoughNrj", &TCommentatorProbs::noEnoughNrj},
      {"ProbNoMoreLife", &TCommentatorProbs::noMoreLife},
      {"ProbSmokeStarts", &TCommentatorProbs::smokeStarts},
      {"ProbVantorCheering", &TCommentatorProbs::vantorCheering},
  };
  for (const Key& key : kKeys) {
    float value = 0;
    if (setup.Get(key.name, &value, nullptr)) gCommentatorProbs.*key.value = value;
  }
}

}  // namespace

TSoundManager::TSoundManager() : groupPicks(static_cast<uint32_t>(GetTimeMs())) {}

// The library's own destructor closes the device.
TSoundManager::~TSoundManager() {
  // This body runs before the base destructor, so streams, instances and sounds are released while
  // the device is still open.
  ClearMusicMap();
  ClearSoundNoInst();
  ClearSounds();
  ClearSoundGroups();
}

int TSoundManager::InitSoundManager() {
  TIniFile game;
  game.Load("Game.ini");
  if (!Init(kHeaderVersion, game.GetNumber("CheckSndLib") == 1)) {
    DebugPrintf("SOUND ERROR in TSoundManager::InitSoundManager(): Can't initialize OrvoSound !");
    return 0;
  }
  const int32_t deviceCount = GetDeviceCount();
  DebugPrintf("Nbre de cartes son: %d", deviceCount);
  if (deviceCount == 0) {
    DebugPrintf("SOUND WARNING in TSoundManager::InitSoundManager(): No sound card detected !");
    return 0;
  }
  for (int32_t i = 0; i < deviceCount; ++i) DebugPrintf("Desc(%d): %s", i, GetDevice(i)->description);
  // All devices are logged, but the first one is the one opened.
  if (!Open(gHWnd, GetDevice(0), kGameOpenFlags)) {
    DebugPrintf("SOUND ERROR in TSoundManager::InitSoundManager(): %s", GetLastErrorText());
    return 0;
  }
  // Sound switched off keeps the device open until the object goes.
  if (game.GetNumber("NoSound") != 0) return 0;
  SetDebugMode(game.GetNumber("SndDebugMode") == 1);
  voicesOff = game.GetNumber("NoVoice") == 1;
  ReadCommentatorProbs();
  SetMasterVolume(soundVolume);
  return 1;
}

int TSoundManager::BeginFrame() { return 1; }

int TSoundManager::UpdateFrame() {
  Update();
  return 1;
}

// --- loading -----------------------------------------------------------------------------------

TSound* TSoundManager::FindSound(const char* sound) const {
  // Only the 64-bit hash is compared, not the name itself. A null name finds nothing.
  auto* node = sound ? sounds.Find(NameHash64(sound)) : nullptr;
  return node ? node->value : nullptr;
}

TSound* TSoundManager::LoadSound(const char* name, int32_t voice) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::LoadSound(): 'soundName' is NULL !");
    return nullptr;
  }
  // The folder is not part of the key: a name already loaded from one folder is returned even when
  // the other one is asked for.
  if (TSound* loaded = FindSound(name)) return loaded;
  auto* sound = new TSound(this, name);
  const std::string stem = std::string(Folder(voice)) + name;
  ReadWavState reader;
  if (LoadSoundUser((stem + ".apc").c_str(), &sound->record, ReadWavInfo, ReadWavDatas, ReadWavClose, &reader, 0)) {
    sound->record.user = nullptr;  // the reader was this call's own and is closed
  } else if (!LoadSoundFile((stem + ".wav").c_str(), &sound->record, 0)) {
    DebugPrintf("SOUND ERROR in TSoundManager::LoadSound(%s): %s", name, GetLastErrorText());
    // The destructor skips the library while the record's size is 0, so a sound that never loaded
    // can be deleted like any other.
    delete sound;
    return nullptr;
  }
  // Missing settings do not fail the load; the sound then keeps the defaults of TSound.
  ReadSoundIniFile(sound, voice);
  sounds.InsertUnique(NameHash64(name), sound);
  return sound;
}

// "<name>.ini" beside the sound, else "SONS\default.ini"; a missing key keeps its default.
void TSoundManager::ReadSoundIniFile(TSound* sound, int32_t voice) {
  if (!sound) {
    DebugPrintf("SOUND ERROR in TSoundManager::ReadSoundIniFile(): 'psound' is NULL !");
    return;
  }
  TIniFile ini;
  const std::string path = std::string(Folder(voice)) + sound->name + ".ini";
  // The default file replaces the sound's own file as a whole and is not merged with it. When the
  // own file loads but lacks "Volume", the value stays at TSound's 100 and "SONS\default.ini" is
  // not consulted.
  if (!ini.Load(path.c_str())) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Can't load the ini file '%s' !", path.c_str());
    if (!ini.Load("SONS\\default.ini")) {
      DebugPrintf("SOUND ERROR in TSoundManager::ReadSoundIniFile(): Can't load the default ini file '%s' !",
                  "SONS\\default.ini");
      return;
    }
  }
  auto read = [&ini](const char* key, float* value) {
    float number = 0;
    // A value that is not a finite number keeps the default.
    if (ini.Get(key, &number, nullptr) && std::isfinite(number)) *value = number;
  };
  read("Volume", &sound->Volume);
  read("Min_distance", &sound->Min_distance);
  read("Max_distance", &sound->Max_distance);
  read("In_cone", &sound->In_cone);
  read("Out_cone", &sound->Out_cone);
  read("Outside_volume", &sound->Outside_volume);
  read("Min_freq", &sound->Min_freq);
  read("Max_freq", &sound->Max_freq);
  // These range checks rely on the finite test in the reader above: a NaN compares false both ways
  // and would pass as in range.
  if (sound->Volume < 0 || sound->Volume > 100) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Internal volume '%d' (set to default value 100) "
                "is out of range [0;100] !",
                IniInt(sound->Volume));
    sound->Volume = 100;
  }
  // Zero is accepted as a distance; only negative values go back to the default.
  if (sound->Min_distance < 0) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Minimal distance '%d' (set to default value 1) "
                "is negative !",
                IniInt(sound->Min_distance));
    sound->Min_distance = 1;
  }
  if (sound->Max_distance < 0) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Maximal distance '%d' (set to default value "
                "100) is negative !",
                IniInt(sound->Max_distance));
    sound->Max_distance = 100;
  }
  if (sound->Outside_volume < 0 || sound->Outside_volume > 100) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Out volume '%d' (set to default value 0) is out "
                "of range [0;100] !",
                IniInt(sound->Outside_volume));
    sound->Outside_volume = 0;
  }
}

// --- switches and clearing ---------------------------------------------------------------------

int TSoundManager::SetSoundOn(int32_t on) {
  // Only the flag changes here; sounds already playing are not stopped. The result is the argument
  // itself, so switching off returns 0 without meaning failure.
  soundOff = !on;
  return on;
}

int TSoundManager::SetSoundVolume(int32_t volume) {
  if (volume < 0 || volume > 100) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetSoundVolume(%d): The volume must be between 0 and 100 !", volume);
    return 0;
  }
  soundVolume = volume;
  // The sound's own volume is scaled by the global one, multiplied before the division to keep
  // precision: 75 at a global 50 gives 75 * 50 / 100 = 37, while 50 / 100 first would give 0. The
  // fraction of the own volume is dropped beforehand.
  for (auto* n = sounds.head; n; n = n->next)
    SoundManager::SetSoundVolume(&n->value->record, static_cast<int32_t>(n->value->Volume) * volume / 100);
  return 1;
}

int TSoundManager::ClearSounds() {
  // The list holds plain pointers, so the sounds are deleted before the nodes go. Each destructor
  // calls back into this manager to stop and free its record.
  for (auto* n = sounds.head; n; n = n->next) delete n->value;
  sounds.Clear();
  return 1;
}

int TSoundManager::ClearSoundNoInst() {
  // The iterator advances by the result of erase, or by hand when an entry stays. An instance that
  // cannot be released is kept in the list, so a later call tries it again, and the result is
  // still 1.
  for (auto it = anonymous.begin(); it != anonymous.end();) {
    if (!GetInstance(it->index)) {  // its sound was freed with its buffers
      it = anonymous.erase(it);
      continue;
    }
    if (IsInstancePlaying(it->index) && !StopInstance(it->index))
      DebugPrintf("SOUND ERROR in TSoundManager::ClearSoundNoInst(): Cannot stop the instance '%d' !", it->index);
    if (!ReleaseInstance(it->index)) {
      DebugPrintf("SOUND ERROR in TSoundManager::ClearSoundNoInst(): Cannot free the instance '%d' !", it->index);
      ++it;
      continue;
    }
    it = anonymous.erase(it);
  }
  return 1;
}

// The anonymous instances go before the sounds: freeing a sound frees its buffers, whose
// indices the pool may then give to other sounds.
int TSoundManager::ClearAll() {
  // This points at one of the sounds deleted below, and IsCommentatorSpeaking reads through it.
  lastCommentatorSound = nullptr;
  ClearMusicMap();
  ClearSoundNoInst();
  ClearSounds();
  ClearSoundGroups();
  return 1;
}

// An entity appears once for each place that holds it: with two instances and the listener on it,
// it is listed three times.
std::vector<const TEntity*> TSoundManager::HeldEntities() const {
  std::vector<const TEntity*> held;
  for (auto* n = sounds.head; n; n = n->next)
    for (const TSoundInstance& instance : n->value->instances)
      if (instance.entity) held.push_back(instance.entity);
  if (listenerEntity) held.push_back(listenerEntity);
  for (auto* n = soundGroups.head; n; n = n->next)
    for (const TSoundGroupEntry& entry : n->value->entries)
      if (entry.entity) held.push_back(entry.entity);
  return held;
}

// The pointer is compared here, not read through. The removal test does the work as well: it stops
// the instance with StopNow, which acts even while sound is off, and releases it unless the index
// is still -1. A blanked group entry counts as a silence of 0 ms, which ends as soon as the
// silence clock shows more than that.
void TSoundManager::ForgetEntity(const TEntity* gone) {
  for (auto* n = sounds.head; n; n = n->next)
    n->value->instances.remove_if([&](TSoundInstance& instance) {
      if (instance.entity != gone) return false;
      StopNow(&instance);
      if (instance.index != -1) ReleaseInstance(instance.index);
      return true;
    });
  if (listenerEntity == gone) {
    listenerEntity = nullptr;
    SetCameraAsListener();
  }
  // An entry keeps its place, so that the groups' current entries stay where they are.
  for (auto* n = soundGroups.head; n; n = n->next)
    for (TSoundGroupEntry& entry : n->value->entries)
      if (entry.entity == gone) entry = TSoundGroupEntry{};
}
