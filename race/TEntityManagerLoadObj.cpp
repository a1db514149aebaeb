// Placement files (.MGR): a signed 32-bit record count, then 224-byte records of triggers,
// bonuses, objects and start positions, all little-endian.
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteReader.h"
#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/PlainName.h"
#include "render/TRenderEngine.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/Matrix.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "physics/TPhyObject.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityObject.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"

namespace {

constexpr size_t kRecordSize = 224;
// Records are counted with a 16-bit index.
constexpr int32_t kMaxRecords = 65535;

enum : int32_t { kRecordTrigger = 0, kRecordBonus = 1, kRecordObject = 2, kRecordStart = 3 };

struct TPlacementRecord {
  int32_t kind;
  int32_t subtype;
  std::string name;
  gfx::V3d position;
  gfx::V3d right, up, at;
  int32_t startNumber;
  gfx::V3d triggerSize;
  int32_t respawnMode;
  uint32_t respawnValues[4];
  int32_t bonusValue;
  std::string model;
};

int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
float ReadF32(const uint8_t* p) {
  const uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
gfx::V3d ReadV3d(const uint8_t* p) { return {ReadF32(p), ReadF32(p + 4), ReadF32(p + 8)}; }
// A 64-byte name field; a name that fills it without its NUL ends with the field.
std::string ReadName(const uint8_t* p) {
  const void* nul = std::memchr(p, 0, 64);
  return std::string(reinterpret_cast<const char*>(p), nul ? static_cast<const uint8_t*>(nul) - p : 64);
}

TPlacementRecord ParseRecord(const uint8_t* p) {
  TPlacementRecord r;
  r.kind = ReadI32(p);
  r.subtype = ReadI32(p + 4);
  r.name = ReadName(p + 8);
  r.position = ReadV3d(p + 72);
  r.right = ReadV3d(p + 84);
  r.up = ReadV3d(p + 96);
  r.at = ReadV3d(p + 108);
  r.startNumber = ReadI32(p + 120);
  r.triggerSize = ReadV3d(p + 124);
  r.respawnMode = ReadI32(p + 136);
  for (int i = 0; i < 4; ++i) r.respawnValues[i] = ReadU32(p + 140 + 4 * i);
  r.bonusValue = ReadI32(p + 156);
  r.model = ReadName(p + 160);
  return r;
}

// The placement name comes from the race start or a script and becomes a path: each of its
// "\"-separated parts must be a plain name.
bool IsPlacementName(const std::string& name) {
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('\\', start);
    if (!IsPlainName(name.substr(start, end - start).c_str())) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Every record of the file, or false (logged) when the file is shorter than its count says: a
// file cut short creates nothing.
bool ReadRecords(void* file, const char* name, std::vector<TPlacementRecord>& records) {
  uint8_t bytes[kRecordSize];
  if (gFileInterface->read(bytes, 1, 4, file) != 4) {
    DebugPrintf("ERROR in TEntityManager::LoadObj(%s): no record count !", name);
    return false;
  }
  const int32_t count = ReadI32(bytes);
  if (count > kMaxRecords) {
    DebugPrintf("ERROR in TEntityManager::LoadObj(%s): %d records are more than a file holds !", name, count);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (gFileInterface->read(bytes, 1, kRecordSize, file) != kRecordSize) {
      DebugPrintf("ERROR in TEntityManager::LoadObj(%s): the file ends before its %d records !", name, count);
      return false;
    }
    records.push_back(ParseRecord(bytes));
  }
  return true;
}

// The record's place: its axes, and its position made relative to the world origin (interface
// objects are placed at a hundred times their position from the interface world's origin).
gfx::Matrix PlacementMatrix(const TPlacementRecord& r, bool interfaceObject) {
  gfx::Matrix m;
  m.right = r.right;
  m.up = r.up;
  m.at = r.at;
  const gfx::V3d origin =
      gTRenderEngine ? (interfaceObject ? gTRenderEngine->interfaceOrigin : gTRenderEngine->trackOrigin) : gfx::V3d{};
  m.pos = (interfaceObject ? r.position * 100 : r.position) + origin;
  gfx::UpdateMatrixFlags(m);
  return m;
}

// Start positions and bonuses stand on the track at the track's start height.
void LiftToStartHeight(gfx::Matrix& m) {
  if (gTrack) m.pos += m.at * (gTrack->startHeight - 0.5f);
}

constexpr const char* kBonusModels[] = {
    "life.dff",      "energy.dff",    "throwjump.dff", "noturn.dff",         "motorup.dff",
    "invisibility.dff", "mines.dff",  "steal.dff",     "cancel.dff",         "smoke.dff",
    "topspeed.dff",  "repulsion.dff", "inversecommand.dff", "blockmodule.dff", "blind.dff",
};
constexpr int32_t kFirstBonusSubtype = 2;
constexpr int32_t kLastBonusSubtype = 16;

// A record of a subtype the game does not know is left out; the modder learns which.
void SkipUnknownSubtype(const char* file, const TPlacementRecord& r) {
  DebugPrintf("ERROR in TEntityManager::LoadObj(%s): the %s %s has the unknown subtype %d, it is skipped", file,
              r.kind == kRecordTrigger ? "trigger" : "bonus", r.name.c_str(), r.subtype);
}

}  // namespace

int TEntityManager::LoadObj(const char* name) {
  if (!name) {
    DebugPrintf("ERROR in TEntityManager::LoadObj(%s) !!!", "(null)");
    return 0;
  }
  if (!IsPlacementName(name)) {
    DebugPrintf("ERROR in TEntityManager::LoadObj(%s): not a placement name !", name);
    return 0;
  }
  const bool race = this == gTEntityManager;
  const std::string path = std::string(race ? "CIRCUITS\\" : "INTERFACES\\") + name + ".MGR";
  void* file = gFileInterface->open(path.c_str(), "rb");
  if (!file) return 0;
  std::vector<TPlacementRecord> records;
  const bool read = ReadRecords(file, name, records);
  gFileInterface->close(file);
  if (!read) return 0;

  for (const TPlacementRecord& r : records) {
    gfx::Matrix m = PlacementMatrix(r, r.kind == kRecordObject && !race);
    switch (r.kind) {
      case kRecordTrigger: {
        if (r.subtype != 0 && r.subtype != 1) {
          SkipUnknownSubtype(name, r);
          break;
        }
        auto* trigger = static_cast<TEntityTrigger*>(
            CreateEntity(kEntityTrigger, r.name.c_str(), nullptr, r.name.c_str(), kEntityPlaced));
        if (trigger) trigger->InitTrigger(r.subtype == 0 ? kTriggerBox : kTriggerSphere, r.triggerSize, &m);
        break;
      }
      case kRecordBonus: {
        // A network game hosted without bonuses places none.
        if (TNetworkManager::isInitialized() && gNetHasCurrentGame && !gNetCurrentGame.bonus) break;
        if (r.subtype < kFirstBonusSubtype || r.subtype > kLastBonusSubtype) {
          SkipUnknownSubtype(name, r);
          break;
        }
        LiftToStartHeight(m);
        const std::string model = kBonusModels[r.subtype - kFirstBonusSubtype];
        const std::string script = model.substr(0, model.size() - 4);
        auto* bonus = static_cast<TEntityBonus*>(
            CreateEntity(kEntityBonus, r.name.c_str(), model.c_str(), script.c_str(), kEntityPlaced));
        // Life and energy help the pod that takes them; every other bonus is a malus to throw.
        if (bonus)
          bonus->InitBonus(static_cast<int8_t>(r.subtype - 1), r.respawnMode, r.respawnValues, r.bonusValue, &m,
                           r.subtype > kFirstBonusSubtype + 1 ? 1 : 0);
        break;
      }
      case kRecordObject: {
        const std::string model = r.model + ".dff";
        auto* object = static_cast<TEntityObject*>(CreateEntity(race ? kEntityObject : kEntityInterface,
                                                                r.name.c_str(), model.c_str(), r.name.c_str(),
                                                                kEntityPlaced | kEntityAnimated));
        if (!object) break;
        if (race) {
          object->ComputeBoundingSphere();
          if (object->phyObject) object->phyObject->SetMatrix(m);
        }
        if (object->clump && object->clump->GetFrame()) object->clump->GetFrame()->Transform(m, gfx::CombineOp::Replace);
        break;
      }
      case kRecordStart:
        if (!gTrack) break;
        LiftToStartHeight(m);
        gTrack->AddStartPosition(r.startNumber, m);
        break;
      default:
        // Loading stops here; what the records before it placed stays.
        DebugPrintf("ERROR in TEntityManager::LoadObj(%s): unknown type object !!!", name);
        return 0;
    }
  }
  return 1;
}
