/*
 * Copies a list's entity pointers into vectors recycled through a pool per thread, so that a walk
 * does not depend on the list's links.
 */
#include "race/EntitySnapshot.h"

#include "race/TEntity.h"

namespace {

// The storage of ended snapshots.
std::vector<std::vector<TEntity*>>& Pool() {
  thread_local std::vector<std::vector<TEntity*>> pool;
  return pool;
}

}  // namespace

Snapshot::Snapshot(const TKeyedList<TEntity*>& list) {
  std::vector<std::vector<TEntity*>>& pool = Pool();
  if (!pool.empty()) {
    entities_ = std::move(pool.back());
    pool.pop_back();
  }
  entities_.clear();
  for (auto* n = list.head; n; n = n->next) entities_.push_back(n->value);
}

Snapshot::~Snapshot() { Pool().push_back(std::move(entities_)); }

void ForEachLive(const TKeyedList<TEntity*>& list, const std::function<void(TEntity&)>& step) {
  // The deleted flag is read just before each step, so entities deleted during the walk must stay
  // allocated until it ends.
  for (TEntity* entity : Snapshot(list))
    if (!entity->deleted) step(*entity);
}
