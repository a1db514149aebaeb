#pragma once
#include <cstdint>
#include <vector>

#include "ai/TBehaviourNetwork.h"

// One condition of an action: a node id of the network, negated by a leading "!".
struct TBehaviourCondition {
  int32_t id;
  bool negated;
};

// One "action" group of a behaviour file.
struct TBehaviourAction {
  int32_t actionId;
  std::vector<TBehaviourCondition> conditions;
  float threshold = 0.0f;
  float decay = 0.0f;
};

// A behaviour file "IA\<name>.txt", read whole before a network is built from it.
class TBehaviourFile {
 public:
  // True when read; false when missing or holding a group too long to read (logged), and then
  // nothing is kept. The parameters start from defaults; "parameter" groups replace the values
  // they give.
  bool Load(const char* path, const TBehaviourParameters& defaults);

  std::vector<TBehaviourAction> actions;  // in file order
  TBehaviourParameters parameters;
};
