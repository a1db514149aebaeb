#pragma once
#include <cstdint>

#include "ObjDup/DuplicatedObject.h"

// The objects of the game's duplicated classes (their IDs and calls: TNetObjects.h).
// The middleware's part comes first: the class's descriptor reaches the whole object from it.
struct TNetGame {
  DuplicatedObject base;
};

struct TNetPod {
  DuplicatedObject base;
  uint8_t player = 0;
  uint64_t missileKey = 0;  // the missile the next "update" is for; 0 the pod
  uint64_t lastMotion = 0;  // cluster time of the last received motion
};

struct TNetPlayerAttributes {
  DuplicatedObject base;
  int32_t status = 3;
  int32_t team = 0;
  char name[16] = {};
  uint32_t station = 0;
};

struct TNetPlayer {
  DuplicatedObject base;
  uint8_t player = 0;
  uint8_t team = 0;
};

// Applies "setAttributes" of the station that masters the object (another station's are
// ignored): the name (16 bytes, not always ended) and the values go into the object
// and into the station's node, which is made when missing; an existing node keeps its name, or
// takes this one when it has none.
void ApplyNetAttributes(TNetPlayerAttributes& object, uint32_t station, const char* name, int32_t status,
                        int32_t team);

