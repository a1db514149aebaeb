#pragma once
#include "ai/TBehaviourNode.h"

// An action of a behaviour network; its node id is its action id. Its owner is the network,
// but it is not among the network's children.
class TBehaviourModuleBase : public TBehaviourNode {
 public:
  int32_t ActionId() const { return id; }

 protected:
  TBehaviourModuleBase(TBehaviourNetwork* network, int32_t actionId);
};

// An action module that accumulates the activation of its condition links with a decay.
class TBehaviourModule : public TBehaviourModuleBase {
 public:
  // Registers itself in the network's module list.
  TBehaviourModule(TBehaviourNetwork* network, int32_t actionId);

  // activation += mean input activation - activation x decay; executable while every
  // input link is satisfied.
  void Update();
  // Enabled and above its threshold.
  bool IsSelectable() const;

  uint8_t enabled = 1;
  uint8_t executable = 0;
  float threshold = 0.0f;
  float decay = 0.0f;
};
