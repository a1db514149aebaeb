#pragma once
#include <functional>
#include <vector>

#include "core/TKeyedList.h"

class TEntity;

// The entities of a list as they stand: a walk over the copy survives scripts that delete
// entities on the way. The copy's storage goes back to a pool when the snapshot ends, for the
// next one, so that the frame's walks allocate nothing once the pool has grown; snapshots nest.
class Snapshot {
 public:
  explicit Snapshot(const TKeyedList<TEntity*>& list);
  ~Snapshot();
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  std::vector<TEntity*>::const_iterator begin() const { return entities_.begin(); }
  std::vector<TEntity*>::const_iterator end() const { return entities_.end(); }
  operator const std::vector<TEntity*>&() const { return entities_; }

 private:
  std::vector<TEntity*> entities_;
};

// The step for each entity of the list as it stands, but for those that an earlier step's
// scripts deleted on the way.
void ForEachLive(const TKeyedList<TEntity*>& list, const std::function<void(TEntity&)>& step);
