/*
 * Keeps the graph of a behaviour network consistent as nodes come and go. An edge is stored twice,
 * as an input of one node and an output of the other: AddInput writes both sides and Detach clears
 * both. Ownership is kept apart from the edges, in the owner's children list. The property and
 * bool nodes turn a stored value or state into the activation and satisfaction that links read.
 */
#include "ai/TBehaviourNode.h"

#include <algorithm>

#include "ai/TBehaviourNetwork.h"
#include "ai/TFuzzyProperty.h"

namespace {
// Drops every occurrence, since the same node may be listed more than once.
void Erase(std::vector<TBehaviourNode*>& list, const TBehaviourNode* node) {
  list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

void EraseFromLinks(TBehaviourNode* from, const TBehaviourNode* node) {
  Erase(from->inputs, node);
  Erase(from->outputs, node);
}
}  // namespace

TBehaviourNode::TBehaviourNode(TBehaviourNetwork* owner, int32_t id) : owner(owner), id(id) {
  if (owner) owner->children.push_back(this);
}

TBehaviourNode::TBehaviourNode(TBehaviourNetwork* owner, int32_t id, NotAChild) : owner(owner), id(id) {}

TBehaviourNode::~TBehaviourNode() {
  if (!(flags & kFlagDetached)) Detach(1);
  // Nobody may keep a pointer to a deleted node: its owner forgets it, and its children forget
  // their owner.
  if (owner) Erase(owner->children, this);
  for (TBehaviourNode* child : children) child->owner = nullptr;
}

int TBehaviourNode::AddOutput(TBehaviourNode* node) {
  outputs.push_back(node);
  return static_cast<int>(outputs.size());
}

void TBehaviourNode::AddInput(TBehaviourNode* node) {
  inputs.push_back(node);
  node->AddOutput(this);
}

void TBehaviourNode::Detach(int onlyLinks) {
  // The neighbours have to be visited before this node's own lists are cleared, since those lists
  // say who they are.
  for (TBehaviourNode* node : inputs) EraseFromLinks(node, this);
  for (TBehaviourNode* node : outputs) EraseFromLinks(node, this);
  inputs.clear();
  outputs.clear();
  if (onlyLinks) return;
  if (owner) EraseFromLinks(owner, this);
  for (TBehaviourNode* child : children) EraseFromLinks(child, this);
  flags |= kFlagDetached;
}

// Removes one occurrence, on this side only; the other node keeps its entry for this one.
void TBehaviourNode::RemoveLink(TBehaviourNode* node) {
  const auto in = std::find(inputs.begin(), inputs.end(), node);
  if (in != inputs.end()) {
    inputs.erase(in);
    return;
  }
  const auto out = std::find(outputs.begin(), outputs.end(), node);
  if (out != outputs.end()) outputs.erase(out);
}

TBehaviourNode* TBehaviourNode::FindChild(int32_t wanted) const {
  for (TBehaviourNode* child : children)
    if (child->id == wanted) return child;
  return nullptr;
}

TPropertyNode::TPropertyNode(TBehaviourNetwork* owner, int32_t id, const TFuzzyProperty* property)
    : TBehaviourNode(owner, id), property(property) {}

bool TPropertyNode::IsSatisfied() const { return property && property->IsIn(static_cast<float>(value)); }

// Without a property the activation keeps what was set elsewhere, as a network's does with its
// winner's.
void TPropertyNode::Evaluate() {
  if (property) activation = property->Membership(static_cast<float>(value));
}

void TPropertyNode::SetValue(int32_t newValue) {
  value = newValue;
  if (property) Evaluate();
}

TBoolNode::TBoolNode(TBehaviourNetwork* owner, int32_t id) : TBehaviourNode(owner, id) {}

void TBoolNode::SetState(int code) {
  if (code == kSetTrue) {
    state = 1;
    activation = 1.0f;
  } else if (code == kSetFalse) {
    state = 0;
    activation = 0.0f;
  }
}
