#pragma once
#include <cstdint>
#include <vector>

#include "ai/TPathNode.h"

// The ids of a list's nodes, in its order.
inline std::vector<int32_t> Ids(const TList<TPathNode*>& nodes) {
  std::vector<int32_t> ids;
  for (auto* n = nodes.head; n; n = n->next) ids.push_back(n->value->identifier);
  return ids;
}
