/*
 * Carries a condition node's state to the modules fed by it: the base constructor makes the link
 * an output of its source, the subclass then registers it with the network, and Evaluate scales
 * the source's activation or its complement.
 */
#include "ai/TBehaviourLink.h"

#include "ai/TBehaviourNetwork.h"

TBehaviourLink::TBehaviourLink(TBehaviourNetwork* network, TBehaviourNode* source) : TBehaviourNode(network, kLinkId) {
  AddInput(source);
}

bool TBehaviourLink::IsSatisfied() const { return Source() && Source()->IsSatisfied(); }

float TBehaviourLink::SourceActivation() const { return Source() ? Source()->activation : 0.0f; }

TPositiveLink::TPositiveLink(TBehaviourNetwork* network, TBehaviourNode* source) : TBehaviourLink(network, source) {
  network->AddLink(this, TBehaviourNetwork::kPositiveLinks);
}

void TPositiveLink::Evaluate() { activation = SourceActivation() * weight; }

TNegativeLink::TNegativeLink(TBehaviourNetwork* network, TBehaviourNode* source) : TBehaviourLink(network, source) {
  network->AddLink(this, TBehaviourNetwork::kNegativeLinks);
}

bool TNegativeLink::IsSatisfied() const { return !TBehaviourLink::IsSatisfied(); }

// A source at 0.25 with weight 1 passes 0.75.
void TNegativeLink::Evaluate() { activation = (1.0f - SourceActivation()) * weight; }
