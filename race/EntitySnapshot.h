#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "core/TKeyedList.h"

class TEntity;

// The entities of a list as they stand: a walk over the copy survives scripts that delete
// entities on the way.
inline std::vector<TEntity*> Snapshot(const TKeyedList<TEntity*>& list) {
  std::vector<TEntity*> entities;
  entities.reserve(static_cast<std::size_t>(list.count));
  for (auto* n = list.head; n; n = n->next) entities.push_back(n->value);
  return entities;
}

// The step for each entity of the list as it stands, but for those that an earlier step's
// scripts deleted on the way.
void ForEachLive(const TKeyedList<TEntity*>& list, const std::function<void(TEntity&)>& step);
