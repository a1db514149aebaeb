#include "physics/TCollisionListener.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/DebugLog.h"
#include "core/SaturatedCast.h"
#include "render/TRenderEngine.h"
#include "netgame/TNetworkManager.h"
#include "phys/Body.h"
#include "phys/Environment.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyMissileLink.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyPod.h"
#include "physics/TPhyRaceLink.h"
#include "physics/TPhyTrack.h"
#include "physics/TPhyWorld.h"

namespace {

constexpr int32_t kCameraCollision = 1;
constexpr int32_t kMsgContact = 26;
constexpr int32_t kMsgImpact = 13;
constexpr int32_t kMsgOtherPod = 30;
constexpr int32_t kNetFlag = 3;
constexpr int32_t kNetFox = 4;

const TPhyPartRecord* RecordOf(const phys::Body* body) {
  return body ? static_cast<const TPhyPartRecord*>(body->ClientData()) : nullptr;
}

TEntity* EntityOf(const phys::Body* body) {
  const TPhyPartRecord* record = RecordOf(body);
  return record ? gTPhyRaceLink->GetEntityByKey(record->nameHash[0], record->nameHash[1]) : nullptr;
}

TPhyObject* ObjectOf(TEntity* entity) { return entity ? gTPhyRaceLink->GetPhysicalObject(entity) : nullptr; }

// A missile learns that it touched something; a floating one rides over "_down" parts.
void MarkMissile(TEntity* entity, const phys::Body* other) {
  TPhyObject* body = ObjectOf(entity);
  if (!body || !body->IsMissile()) return;
  auto* missile = static_cast<TPhyMissile*>(body);
  if (missile->IsFloat() && other && std::strstr(other->Name(), "_down")) return;
  missile->collided = 1;
}

// The party a body belongs to: the entity or track part that its record names, else the body.
uint64_t PartyKey(const phys::Body* body) {
  if (const TPhyPartRecord* record = RecordOf(body))
    return (static_cast<uint64_t>(record->nameHash[1]) << 32) | record->nameHash[0];
  return reinterpret_cast<uintptr_t>(body);
}

bool EndsWithObject(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 7 && std::strcmp(name + length - 7, "_Object") == 0;
}

// The local player's pod loses the flag to the pod it touched (or that touched it).
void ExchangeFlag(TEntity* pod, TEntity* other) {
  if (!TNetworkManager::isInitialized()) return;
  if (gNetGameType != kNetFlag && gNetGameType != kNetFox) return;
  if (gNetFlagProtection > 0 || !gNetHasFlag) return;
  TEntity* taker;
  if (gTPhyRaceLink->GetEntityFlags(pod) & kPhyEntityPlayer1) taker = other;
  else if (gTPhyRaceLink->GetEntityFlags(other) & kPhyEntityPlayer1) taker = pod;
  else return;
  // Only pods of other stations carry a network number; no event names anyone else.
  int number = 0;
  if (std::sscanf(gTPhyRaceLink->GetEntityName(taker), "POD_NET%d", &number) != 1) return;
  TGameEvent event;
  event.kind = kGameEventGetFlag;
  event.values[1] = number;
  TNetworkManager::addEvent(event);
  gNetFlagHolder = number;
  gNetHasFlag = 0;
  if (!gNetFlagStopwatch.stopped) gNetFlagStopwatch.Stop();
  DebugTrace("I lose the flag");
}

}  // namespace

bool TCollisionListener::HasPlayer1Key(const phys::Body* body) const {
  const TPhyPartRecord* record = RecordOf(body);
  return record && record->nameHash[0] == player1Key[0] && record->nameHash[1] == player1Key[1];
}

void TCollisionListener::DamagePod(TEntity* pod, TPhyPod& phyPod, const Party& other, const phys::Contact& contact,
                                   float impact, bool exchangeFlag) {
  gTPhyRaceLink->StopModuleInAction(pod);
  const int32_t side = phyPod.GetSideOfPoint({contact.point.x, contact.point.y, contact.point.z});
  if (gTPhyMissileLink) gTPhyMissileLink->SetHitSide(pod, side);
  phyPod.MarkScrape();
  const float normal[3] = {contact.normal.x, contact.normal.y, contact.normal.z};

  int32_t damage = 0;
  if (!other.entity) {
    TPhyTrack* track = gTPhyWorld ? gTPhyWorld->track : nullptr;
    if (other.body && EndsWithObject(other.body->Name()) && track) {
      const TPhyPartRecord* otherRecord = RecordOf(other.body);
      const phys::Body* part =
          otherRecord ? track->FindPartByKey(otherRecord->nameHash[0], otherRecord->nameHash[1]) : nullptr;
      phyPod.ShockResponse(normal, track->params.CoefChocConstant, track->params.CoefChocAngle);
      const TPhyPartRecord* partRecord = RecordOf(part);
      // Landing on a hover surface in the air is a crash, unless the pod is flying a jump or a
      // track event sets it down there.
      if (partRecord && partRecord->hoverFlag != 0 && phyPod.airborne && !phyPod.IsInScriptedMotion() &&
          gTPhyRaceLink->GetCrashStage(pod) == 0 && !gTPhyRaceLink->ReenterJump(pod))
        phyPod.SignalCrash(nullptr);
    }
    damage = SaturatedCast<int32_t>(impact);
  } else {
    if (TPhyObject* otherObject = ObjectOf(other.entity))
      phyPod.ShockResponse(normal, otherObject->params.CoefChocConstant, otherObject->params.CoefChocAngle);
    const int32_t kind = gTPhyRaceLink->GetEntityKind(other.entity);
    if (kind != kPhyEntityKindMissile) {
      int32_t value = 0, multiplier = 0;
      gTPhyRaceLink->GetContactDamage(other.entity, &value, &multiplier);
      damage = SaturatedCast<int32_t>(static_cast<float>(multiplier) * impact + static_cast<float>(value));
    }
    if (kind == kPhyEntityKindPod) {
      gTPhyRaceLink->NotifyWithPartner(pod, other.entity, kMsgOtherPod, 0, 0);
      if (exchangeFlag) ExchangeFlag(pod, other.entity);
    }
  }
  // One impact is charged once, however many of the pod's bodies meet the party and however
  // often the contact breaks and forms again while the pod bounces off or grinds along it.
  phyPod.impacts.TellBlow(damage);
  if (gTPhyWorld && gTPhyWorld->environment)
    damage = phyPod.impacts.Charge(PartyKey(other.body), gTPhyWorld->environment->StepTime(), damage);
  gTPhyRaceLink->NotifyWithPartner(pod, other.entity, kMsgImpact, damage, side);
  gTPhyRaceLink->NotifyWithPartner(pod, nullptr, kMsgOtherPod, 0, 0);
}

void TCollisionListener::OnCollision(const phys::Contact& contact) {
  if (!gTPhyRaceLink) return;
  const phys::Vec3& n = contact.normal;
  const phys::Vec3& v = contact.relativeVelocity;
  const float impact = std::fabs(n.x * v.x + n.y * v.y + n.z * v.z) * 3.6f;
  TEntity* a = EntityOf(contact.a);
  TEntity* b = EntityOf(contact.b);
  // A message's script may delete either party, or make it again under its name, so that its
  // body's name gives another entity or none: the contact ends there.
  auto partyGone = [&] { return (a && EntityOf(contact.a) != a) || (b && EntityOf(contact.b) != b); };
  if (a) gTPhyRaceLink->NotifyWithPartner(a, b, kMsgContact, 0, 0);
  if (partyGone()) return;
  if (b) gTPhyRaceLink->NotifyWithPartner(b, a, kMsgContact, 0, 0);
  if (partyGone()) return;

  if (HasPlayer1Key(contact.a) || HasPlayer1Key(contact.b)) SendRaceCameraEvent(kCameraCollision, impact);

  TPhyObject* objectA = ObjectOf(a);
  TPhyObject* objectB = ObjectOf(b);
  if (objectA && objectA->IsPod())
    DamagePod(a, *static_cast<TPhyPod*>(objectA), {b, contact.b}, contact, impact, true);
  else if (objectB && objectB->IsPod())
    DamagePod(b, *static_cast<TPhyPod*>(objectB), {a, contact.a}, contact, impact, false);
  if (partyGone()) return;

  MarkMissile(a, contact.b);
  MarkMissile(b, contact.a);
  if (objectA && gTPhyRaceLink->TouchFallingObject(a)) return;
  if (objectB) gTPhyRaceLink->TouchFallingObject(b);
}
