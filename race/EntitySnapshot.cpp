#include "race/EntitySnapshot.h"

#include "race/TEntity.h"

void ForEachLive(const TKeyedList<TEntity*>& list, const std::function<void(TEntity&)>& step) {
  for (TEntity* entity : Snapshot(list))
    if (!entity->deleted) step(*entity);
}
