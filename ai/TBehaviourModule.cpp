/*
 * Turns the current activations of a module's input links into a decaying running total, and their
 * satisfaction into one flag, for the network to choose among modules.
 */
#include "ai/TBehaviourModule.h"

#include "ai/TBehaviourNetwork.h"

TBehaviourModuleBase::TBehaviourModuleBase(TBehaviourNetwork* network, int32_t actionId)
    : TBehaviourNode(network, actionId, NotAChild{}) {
  flags = 0;
}

TBehaviourModule::TBehaviourModule(TBehaviourNetwork* network, int32_t actionId)
    : TBehaviourModuleBase(network, actionId) {
  network->AddModule(this);
}

void TBehaviourModule::Update() {
  double sum = 0.0;
  for (const TBehaviourNode* link : inputs) sum += link->activation;
  const double mean = inputs.empty() ? 0.0 : sum / static_cast<double>(inputs.size());
  // From 1.0 with decay 0.25 and mean 0.5 this gives 1.0 - 0.25 + 0.5 = 1.25.
  activation = static_cast<float>(activation - activation * decay + mean);
  // With no inputs this stays 1.
  executable = 1;
  for (const TBehaviourNode* link : inputs) {
    if (!link->IsSatisfied()) {
      executable = 0;
      break;
    }
  }
}

bool TBehaviourModule::IsSelectable() const { return enabled == 1 && activation > threshold; }
