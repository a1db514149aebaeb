#include "physics/TCollisionListener.h"

#include "phys/Body.h"
#include "physics/TPhyObject.h"
#include "physics/TPhyRaceLink.h"

namespace {

TEntity* EntityOf(const phys::Body* body) {
  const auto* record = static_cast<const TPhyPartRecord*>(body->ClientData());
  if (!record) return nullptr;
  return gTPhyRaceLink->GetEntityByKey(record->nameHash[0], record->nameHash[1]);
}

}  // namespace

void TCollisionListener::OnCollision(const phys::Contact& contact) {
  if (!gTPhyRaceLink) return;
  TEntity* a = EntityOf(contact.a);
  TEntity* b = EntityOf(contact.b);
  if (a) gTPhyRaceLink->NotifyWithPartner(a, b, 26, 0, 0);
  if (b) gTPhyRaceLink->NotifyWithPartner(b, a, 26, 0, 0);
}
