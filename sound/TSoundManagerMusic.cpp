#include <string>

#include "core/DebugLog.h"
#include "core/NameHash.h"
#include "core/TIniFile.h"
#include "sound/TSoundHooks.h"
#include "sound/TSoundManager.h"
#include "sound/lib/SoundStream.h"

TMusique::TMusique(TSoundManager* manager, const char* name) : manager(manager), name(name) {
  fadeInClock.Start();
  fadeOutClock.Start();
}

TMusique::~TMusique() {
  if (!stream) return;
  if (manager->IsStreamPlaying(stream)) manager->StopStream(stream);
  if (!manager->CloseStream(stream)) DebugPrintf("ERROR in TMusique::~TMusique(): %s", manager->GetLastErrorText());
}

TMusique* TSoundManager::FindMusic(const char* name) const {
  auto* node = name ? musics.Find(NameHash64(name)) : nullptr;
  return node ? node->value : nullptr;
}

// The internal volume: "Volume_<track>" on that track, else "Volume", else 100.
int TSoundManager::ReadMusicIniFile(TMusique* music) {
  TIniFile ini;
  const std::string path = "MUSIQUES\\" + music->name + ".ini";
  if (!ini.Load(path.c_str())) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadMusicIniFile(): Cannot load the ini file '%s' !", path.c_str());
    if (!ini.Load("MUSIQUES\\default.ini")) {
      DebugPrintf("SOUND ERROR in TSoundManager::ReadMusicIniFile(): Cannot load the default ini file '%s' !",
                  "MUSIQUES\\default.ini");
      return 0;
    }
  }
  float volume = 100;
  const char* track = gSoundHooks.trackName ? gSoundHooks.trackName() : nullptr;
  if (!(track && ini.Get((std::string("Volume_") + track).c_str(), &volume, nullptr)) &&
      !ini.Get("Volume", &volume, nullptr))
    volume = 100;
  // Written so that a volume that is not a number is out of range too.
  if (!(volume >= 0 && volume <= 100)) {
    DebugPrintf("SOUND WARNING in TSoundManager::ReadMusicIniFile(): Internal volume '%d' (set to default value 100) "
                "is out of range [0;100] !",
                IniInt(volume));
    volume = 100;
  }
  music->volume = volume;
  return 1;
}

int TSoundManager::PlayStreamMusic(const char* name, int32_t fadeIn, int32_t loop) {
  if (musicOff) return 1;
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::PlayStreamMusic(): 'musicName' is NULL !");
    return 0;
  }
  TMusique* music = FindMusic(name);
  if (music && music->stream) {
    if (IsStreamPlaying(music->stream)) {
      music->paused = 0;
      return 1;
    }
    if (music->paused) {
      if (!ContinueStream(music->stream)) {
        DebugPrintf("SOUND ERROR in TSoundManager::PlayStreamMusic(%s): %s", name, GetLastErrorText());
        return 0;
      }
      music->paused = 0;
      return 1;
    }
    // A stopped stream cannot go on: the music starts again on a new one.
    CloseStream(music->stream);
    music->stream = nullptr;
  }
  if (!music) {
    music = new TMusique(this, name);
    ReadMusicIniFile(music);
    musics.InsertUnique(NameHash64(name), music);
  }
  int32_t volume = static_cast<int32_t>(static_cast<float>(musicVolume) * music->volume * 0.01f);
  if (fadeIn > 0) {
    music->fadeInMs = static_cast<uint32_t>(fadeIn) * 10;
    music->fadeInClock.Start();
    volume = 0;
  }
  SetPlayParameters(0, volume, 0, 0);
  const std::string path = std::string("MUSIQUES\\") + name + ".apc";
  if (!OpenStream(path.c_str(), loop ? kStreamLooping | kPlayStoredParameters : kPlayStoredParameters, &music->stream,
                  ReadWavInfo, ReadWavDatas, ReadWavSeek, ReadWavClose, &music->reader)) {
    DebugPrintf("SOUND ERROR in TSoundManager::PlayStreamMusic(%s): %s", name, GetLastErrorText());
    musics.Remove(NameHash64(name));
    delete music;
    return 0;
  }
  music->paused = 0;
  return 1;
}

// The playing music of that name, or null (logged under the method's name).
TMusique* TSoundManager::PlayedMusic(const char* method, const char* name) {
  if (!name) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(): 'musicName' is NULL !", method);
    return nullptr;
  }
  TMusique* music = FindMusic(name);
  if (!music) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(%s): The music must be played !", method, name);
    return nullptr;
  }
  if (!music->stream) {
    DebugPrintf("SOUND ERROR in TSoundManager::%s(%s): The streaming-buffer is NULL !", method, name);
    return nullptr;
  }
  return music;
}

int TSoundManager::StopStreamMusic(const char* name, int32_t fadeOut) {
  TMusique* music = PlayedMusic("StopStreamMusic", name);
  if (!music) return 0;
  if (!music->paused && !IsStreamPlaying(music->stream)) return 1;
  if (fadeOut > 0) {
    music->fadeOutMs = static_cast<uint32_t>(fadeOut) * 10;
    music->fadeOutClock.Start();
    return 1;
  }
  music->paused = 0;
  if (!StopStream(music->stream)) {
    DebugPrintf("SOUND ERROR in TSoundManager::StopStreamMusic(%s): %s", name, GetLastErrorText());
    return 0;
  }
  return 1;
}

int TSoundManager::PauseStreamMusic(const char* name) {
  if (musicOff) return 1;
  TMusique* music = PlayedMusic("PauseStreamMusic", name);
  if (!music) return 0;
  if (!IsStreamPlaying(music->stream)) return music->paused ? 1 : 0;
  if (!PauseStream(music->stream)) {
    DebugPrintf("SOUND ERROR in TSoundManager::PauseStreamMusic(%s): %s", name, GetLastErrorText());
    return 0;
  }
  // The fades wait with the music.
  if (music->fadeInMs) music->fadeInClock.Stop();
  if (music->fadeOutMs) music->fadeOutClock.Stop();
  music->paused = 1;
  return 1;
}

int TSoundManager::ContinueStreamMusic(const char* name) {
  if (musicOff) return 1;
  TMusique* music = PlayedMusic("ContinueStreamMusic", name);
  if (!music) return 0;
  if (IsStreamPlaying(music->stream)) return 1;
  if (!music->paused) return 0;
  if (!ContinueStream(music->stream)) {
    DebugPrintf("SOUND ERROR in TSoundManager::ContinueStreamMusic(%s): %s !", name, GetLastErrorText());
    return 0;
  }
  music->fadeInClock.Resume();
  music->fadeOutClock.Resume();
  music->paused = 0;
  return 1;
}

int TSoundManager::SetMusicOn(int32_t on) {
  musicOff = !on;
  return on;
}

int TSoundManager::SetMusicVolume(int32_t volume) {
  if (volume < 0 || volume > 100) {
    DebugPrintf("SOUND ERROR in TSoundManager::SetMusicVolume(%d): The volume must be between 0 and 100 !", volume);
    return 0;
  }
  musicVolume = volume;
  for (auto* n = musics.head; n; n = n->next)
    if (n->value->stream) SetStreamVolume(n->value->stream, volume);
  return 1;
}

// Music off stops every piece; otherwise the fades move the volumes.
int TSoundManager::UpdateMusics() {
  int result = 1;
  for (auto* n = musics.head; n; n = n->next) {
    TMusique& music = *n->value;
    if (!music.stream) continue;
    if (musicOff) {
      if (!StopStreamMusic(music.name.c_str(), 0))
        DebugPrintf("SOUND ERROR in TSoundManager::Update(): Cannot stop the music '%s' !", music.name.c_str());
      continue;
    }
    const uint32_t target = static_cast<uint32_t>(static_cast<int32_t>(music.volume) * musicVolume / 100);
    auto apply = [&](uint32_t volume) {
      if (!SetStreamVolume(music.stream, static_cast<int32_t>(volume))) {
        DebugPrintf("SOUND ERROR in TSoundManager::Update(): %s", GetLastErrorText());
        result = 0;
      }
    };
    if (music.fadeInMs) {
      const auto elapsed = static_cast<uint32_t>(music.fadeInClock.Elapsed());
      if (elapsed < music.fadeInMs) {
        apply(target * elapsed / music.fadeInMs);
      } else {
        apply(target);
        music.fadeInMs = 0;
      }
    }
    if (music.fadeOutMs) {
      const auto elapsed = static_cast<uint32_t>(music.fadeOutClock.Elapsed());
      if (elapsed < music.fadeOutMs) {
        apply(target - target * elapsed / music.fadeOutMs);
      } else {
        music.fadeOutMs = 0;
        if (!StopStreamMusic(music.name.c_str(), 0))
          DebugPrintf("SOUND ERROR in TSoundManager::Update(): Cannot stop the music '%s' !", music.name.c_str());
      }
    }
  }
  return result;
}

int TSoundManager::ClearMusicMap() {
  for (auto* n = musics.head; n; n = n->next) delete n->value;
  musics.Clear();
  return 1;
}
