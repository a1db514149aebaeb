#include "physics/TCollisionListener.h"

#include <cstring>

#include "phys/Body.h"
#include "physics/TPhyMissile.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyRaceLink.h"

namespace {

TEntity* EntityOf(const phys::Body* body) {
  const auto* record = static_cast<const TPhyPartRecord*>(body->ClientData());
  if (!record) return nullptr;
  return gTPhyRaceLink->GetEntityByKey(record->nameHash[0], record->nameHash[1]);
}

// A missile learns that it touched something; a floating one rides over "_down" parts.
void MarkMissile(TEntity* entity, const phys::Body* other) {
  TPhyObject* body = entity ? gTPhyRaceLink->GetPhysicalObject(entity) : nullptr;
  if (!body || !body->IsMissile()) return;
  auto* missile = static_cast<TPhyMissile*>(body);
  if (missile->IsFloat() && other && std::strstr(other->Name(), "_down")) return;
  missile->collided = 1;
}

}  // namespace

void TCollisionListener::OnCollision(const phys::Contact& contact) {
  if (!gTPhyRaceLink) return;
  TEntity* a = EntityOf(contact.a);
  TEntity* b = EntityOf(contact.b);
  if (a) gTPhyRaceLink->NotifyWithPartner(a, b, 26, 0, 0);
  if (b) gTPhyRaceLink->NotifyWithPartner(b, a, 26, 0, 0);
  MarkMissile(a, contact.b);
  MarkMissile(b, contact.a);
}
