/*
 * Replaces the race side of the physics with plain records that a test fills in and reads back.
 * Queries from the physics are answered from a FakeEntity's fields, while notifications are
 * appended to messages, values and crashes for later checks. An entity travels through the
 * interface as an opaque TEntity pointer that is really a FakeEntity. The maps and lists only
 * point at entities, so the test must keep these alive and at fixed addresses.
 */
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "gfx/Matrix.h"
#include "physics/TPhyRaceLink.h"

namespace physics_test {

// A race world of named entities, standing in for the entity manager.
struct FakeEntity {
  std::string name;
  TPhyObject* object = nullptr;
  std::string event;
  int32_t flags = 0;
  int wrongWayBlocked = 0;
  int hitSide = 0;
  int crashStage = 0;
  int nearPath = 0;  // 1: the pod has a nearest path node
  float pathAngle = 0;
};
// The handle is only a relabelled address: it may be compared and cast back with FromEntity, but
// must not be used as a real TEntity.
inline TEntity* AsEntity(FakeEntity* e) { return reinterpret_cast<TEntity*>(e); }
inline FakeEntity* FromEntity(TEntity* e) { return reinterpret_cast<FakeEntity*>(e); }

// Installs itself as the physics' race link for its lifetime.
struct FakeRace : TPhyRaceLink {
  // The global link has a single slot, and the destructor sets it to null rather than to an
  // earlier link, so two of these must not overlap in lifetime.
  FakeRace() { gTPhyRaceLink = this; }
  ~FakeRace() override { gTPhyRaceLink = nullptr; }

  std::map<std::string, FakeEntity*> byName;
  std::vector<FakeEntity*> pods;
  std::vector<std::string> messages;
  std::vector<int32_t> values;  // of the messages with a partner

  TEntity* GetEntity(const char* name) override {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : AsEntity(it->second);
  }
  TEntity* GetEntityByKey(uint32_t low, uint32_t high) override {
    // The key is the 64-bit name hash in two halves, joined as high << 32 | low. The names are
    // hashed afresh on each lookup.
    for (auto& [name, e] : byName)
      if (NameHash64(name.c_str()) == (uint64_t(high) << 32 | low)) return AsEntity(e);
    return nullptr;
  }
  TPhyObject* GetPhysicalObject(TEntity* e) override { return FromEntity(e)->object; }
  void GetPods(std::vector<TEntity*>* out) override {
    // Appends without clearing, so the caller's list keeps what it already held.
    for (FakeEntity* pod : pods) out->push_back(AsEntity(pod));
  }
  int NotifyWithPartner(TEntity* e, TEntity* partner, int32_t id, int32_t value, int32_t) override {
    // The text reads "name id partner", as in "Near 5 M1", with "-" for a null partner.
    messages.push_back(FromEntity(e)->name + " " + std::to_string(id) + " " +
                       (partner ? FromEntity(partner)->name : "-"));
    // Race events add a message but no value, so indices in the two lists match only while no race
    // event has come.
    values.push_back(value);
    return 1;
  }
  const char* GetAlternateCollisionEventName(TEntity* e) override {
    return FromEntity(e)->event.empty() ? nullptr : FromEntity(e)->event.c_str();
  }
  void NotifyRaceEvent(int32_t kind, const char* name) override {
    messages.push_back("race " + std::to_string(kind) + " " + name);
  }
  int32_t GetEntityFlags(TEntity* e) override { return FromEntity(e)->flags; }
  const char* GetEntityName(TEntity* e) override { return FromEntity(e)->name.c_str(); }
  int IsWrongWayBlocked(TEntity* e) override { return FromEntity(e)->wrongWayBlocked; }
  void ClearHitSide(TEntity* e) override { FromEntity(e)->hitSide = 0; }
  int GetCrashStage(TEntity* e) override { return FromEntity(e)->crashStage; }
  int GetPathAngle(TEntity* e, float* angle) override {
    // Without a near path node the caller's angle is left untouched.
    if (!FromEntity(e)->nearPath) return 0;
    *angle = FromEntity(e)->pathAngle;
    return 1;
  }
  // Each crash message, with the respawn pose when one came.
  void NotifyCrash(TEntity* e, const gfx::Matrix* pose) override {
    // The pose is copied, so the record outlives the caller's matrix; without one, hasPose is
    // false and pose is just a default matrix.
    crashes.push_back({FromEntity(e)->name, pose != nullptr, pose ? *pose : gfx::Matrix{}});
  }
  int32_t GetEntityKind(TEntity*) override { return 0; }
  void GetContactDamage(TEntity*, int32_t* damage, int32_t* multiplier) override { *damage = 0, *multiplier = 1; }
  void StopModuleInAction(TEntity*) override {}
  int ReenterJump(TEntity*) override { return 0; }
  int TouchFallingObject(TEntity*) override { return 0; }
  struct Crash {
    std::string pod;
    bool hasPose;
    gfx::Matrix pose;
  };
  std::vector<Crash> crashes;
};

}  // namespace physics_test
