#pragma once
#include <memory>

class TIniFile;

// One settings file the menus show values from, with the name it was loaded under (empty when
// the last load failed).
struct TInfoSlot {
  TInfoSlot();
  ~TInfoSlot();
  // Reads the file; on success it replaces the slot's content and the name is kept, else the
  // name is emptied and the content stays. 1 or 0.
  int Load(const char* path, const char* loadedName);
  // The key's number, 0 when absent or never loaded.
  float Number(const char* key) const;
  // The key's text, null when absent or never loaded.
  const char* Text(const char* key) const;

  std::unique_ptr<TIniFile> ini;
  char name[64] = {};
};

// The info files of the menus: a track, a pod and its properties, the three modules, a
// configuration of a pod with three modules and a combination of modules.
struct TInfoSlots {
  TInfoSlot track, pod, podProperties, attack, defence, speed, configuration, combination;
};
