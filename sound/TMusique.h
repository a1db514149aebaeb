#pragma once
#include <cstdint>
#include <string>

#include "core/Timer.h"
#include "sound/ReadWav.h"

class TSoundManager;
struct SoundStreamRecord;

// One piece of music streamed from "MUSIQUES\<name>.apc", with its fades.
struct TMusique {
  TMusique(TSoundManager* manager, const char* name);
  // Stops and closes the stream.
  ~TMusique();
  TMusique(const TMusique&) = delete;
  TMusique& operator=(const TMusique&) = delete;

  TSoundManager* manager;
  std::string name;
  SoundStreamRecord* stream = nullptr;
  float volume = 100;  // the internal volume from the settings file, 0 to 100
  uint32_t fadeInMs = 0, fadeOutMs = 0;  // 0: no fade running
  TStopwatch fadeInClock, fadeOutClock;
  int32_t paused = 0;
  ReadWavState reader;  // the stream's reader
};
