#pragma once
#include <cstdint>
#include <type_traits>

#include "ObjDup/DuplicatedObject.h"
#include "netgame/TNetObjects.h"

// The objects of the game's duplicated classes (their calls: TNetObjects.h). Each names its class
// and converts from its middleware part, which comes first: the class's descriptor reaches the whole
// object from it, and the middleware's class glue makes and publishes the objects through it.
struct TNetGame {
  static constexpr uint32_t CLASSID = kNetGameClassID;
  static TNetGame* From(DuplicatedObject* object) { return reinterpret_cast<TNetGame*>(object); }
  DuplicatedObject base;
};

struct TNetPod {
  static constexpr uint32_t CLASSID = kNetPodClassID;
  static TNetPod* From(DuplicatedObject* object) { return reinterpret_cast<TNetPod*>(object); }
  DuplicatedObject base;
  uint8_t player = 0;
  uint64_t missileKey = 0;  // the missile the next "update" is for; 0 the pod
  uint64_t lastMotion = 0;  // cluster time of the last received motion
};

struct TNetPlayerAttributes {
  static constexpr uint32_t CLASSID = kNetPlayerAttributesClassID;
  static TNetPlayerAttributes* From(DuplicatedObject* object) { return reinterpret_cast<TNetPlayerAttributes*>(object); }
  DuplicatedObject base;
  int32_t status = 3;
  int32_t team = 0;
  char name[16] = {};
  uint32_t station = 0;
};

struct TNetPlayer {
  static constexpr uint32_t CLASSID = kNetPlayerClassID;
  static TNetPlayer* From(DuplicatedObject* object) { return reinterpret_cast<TNetPlayer*>(object); }
  DuplicatedObject base;
  uint8_t player = 0;
  uint8_t team = 0;
};

#ifdef __cpp_lib_is_pointer_interconvertible
static_assert(std::is_pointer_interconvertible_with_class(&TNetGame::base), "TNetGame::From needs base first");
static_assert(std::is_pointer_interconvertible_with_class(&TNetPod::base), "TNetPod::From needs base first");
static_assert(std::is_pointer_interconvertible_with_class(&TNetPlayerAttributes::base),
              "TNetPlayerAttributes::From needs base first");
static_assert(std::is_pointer_interconvertible_with_class(&TNetPlayer::base), "TNetPlayer::From needs base first");
#endif

// Applies "setAttributes" of the station that masters the object (another station's are
// ignored): the name (16 bytes, not always ended) and the values go into the object
// and into the station's node, which is made when missing; an existing node keeps its name, or
// takes this one when it has none.
void ApplyNetAttributes(TNetPlayerAttributes& object, uint32_t station, const char* name, int32_t status,
                        int32_t team);
