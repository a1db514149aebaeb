#include "ai/TBehaviourLink.h"

#include "ai/TBehaviourNetwork.h"

TBehaviourLink::TBehaviourLink(TBehaviourNetwork* network, TBehaviourNode* source)
    : TBehaviourNode(network, kLinkId), source(source) {
  AddInput(source);
}

bool TBehaviourLink::IsSatisfied() const { return source->IsSatisfied(); }

TPositiveLink::TPositiveLink(TBehaviourNetwork* network, TBehaviourNode* source) : TBehaviourLink(network, source) {
  network->AddLink(this, TBehaviourNetwork::kPositiveLinks);
}

void TPositiveLink::Evaluate() { activation = source->activation * weight; }

TNegativeLink::TNegativeLink(TBehaviourNetwork* network, TBehaviourNode* source) : TBehaviourLink(network, source) {
  network->AddLink(this, TBehaviourNetwork::kNegativeLinks);
}

bool TNegativeLink::IsSatisfied() const { return !source->IsSatisfied(); }

void TNegativeLink::Evaluate() { activation = (1.0f - source->activation) * weight; }
