#pragma once
#include "ai/TBehaviourNode.h"

// A link from a condition node to the modules that use it; registered with its network.
class TBehaviourLink : public TBehaviourNode {
 public:
  static constexpr int32_t kLinkId = 100;

  // The node it reads; null once that node is gone (it then passes nothing and never holds).
  TBehaviourNode* Source() const { return inputs.empty() ? nullptr : inputs.front(); }
  bool IsSatisfied() const override;

  float weight = 1.0f;

 protected:
  TBehaviourLink(TBehaviourNetwork* network, TBehaviourNode* source);
  float SourceActivation() const;
};

// Passes its source's activation, times the weight.
class TPositiveLink : public TBehaviourLink {
 public:
  TPositiveLink(TBehaviourNetwork* network, TBehaviourNode* source);
  void Evaluate() override;
};

// Passes the complement of its source's activation, and holds while the source does not.
class TNegativeLink : public TBehaviourLink {
 public:
  TNegativeLink(TBehaviourNetwork* network, TBehaviourNode* source);
  bool IsSatisfied() const override;
  void Evaluate() override;
};
