#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "input/lib/ForceEffectTypes.h"

enum : int32_t { kBuiltInCentrage = 0, kBuiltInShock = 1 };

// The effect descriptions of one CInputEx, by effect id. Every load attempt that reaches a file
// and every built-in creation takes a new id.
class CForceEffectFiles {
 public:
  virtual ~CForceEffectFiles() = default;

  // Reads a RIFF "FORC" effect file straight from the file system. The id, or -1.
  int32_t LoadFile(const char* path);
  // Describes the built-in "Centrage" (type 0: spring of coefficient a) or "Shock" (type 1:
  // constant force of magnitude -a from the angle b, in radians). The id, or -1 for another type.
  int32_t CreateBuiltIn(int32_t type, int32_t a, float b);
  // The descriptions of an id, null when unknown.
  std::vector<ForceEffectDescription>* Find(int32_t id);
  void Unload(int32_t id);

 private:
  std::map<int32_t, std::vector<ForceEffectDescription>> effects_;
  int32_t nextId_ = 0;
};

// The direction of a shock from an angle in radians: one of the eight compass points.
EffectAxes ShockDirection(float angle);
