#pragma once
#include <cstdint>
#include <vector>

class TBehaviourNetwork;
class TFuzzyProperty;

// A node of a behaviour network: conditions, links, action modules and networks themselves.
// Input and output lists only point at other nodes; nothing here owns them.
class TBehaviourNode {
 public:
  static constexpr uint8_t kFlagDetached = 0x40;

  // A node with an owner becomes one of the owner's children.
  TBehaviourNode(TBehaviourNetwork* owner, int32_t id);
  // Leaves its neighbours' lists (unless already detached) and its owner's children.
  virtual ~TBehaviourNode();
  TBehaviourNode(const TBehaviourNode&) = delete;
  TBehaviourNode& operator=(const TBehaviourNode&) = delete;

  virtual void Step() {}
  virtual bool IsSatisfied() const { return true; }
  // Recomputes the activation.
  virtual void Evaluate() {}
  // Returns the new number of outputs.
  virtual int AddOutput(TBehaviourNode* node);
  // Appends node to the inputs and makes this node one of node's outputs.
  virtual void AddInput(TBehaviourNode* node);
  // Leaves the input and output lists of all its inputs and outputs; with onlyLinks 0 its owner
  // and children drop it from theirs too, and the node is marked detached.
  virtual void Detach(int onlyLinks);
  // Removes node from the inputs, or else from the outputs.
  virtual void RemoveLink(TBehaviourNode* node);

  // The first child with that id, or null.
  TBehaviourNode* FindChild(int32_t wanted) const;

  TBehaviourNetwork* owner;
  std::vector<TBehaviourNode*> inputs;
  std::vector<TBehaviourNode*> outputs;
  int32_t id;
  float activation = 0.0f;
  uint8_t flags = 16;
  std::vector<TBehaviourNode*> children;

 protected:
  // For nodes that have an owner without being among its children (modules).
  struct NotAChild {};
  TBehaviourNode(TBehaviourNetwork* owner, int32_t id, NotAChild);
};

// A condition measured on a scale: satisfied and activated through its fuzzy property.
class TPropertyNode : public TBehaviourNode {
 public:
  // property may be null: the node is then never satisfied and its activation stays 0.
  TPropertyNode(TBehaviourNetwork* owner, int32_t id, const TFuzzyProperty* property);

  bool IsSatisfied() const override;
  void Evaluate() override;
  // Stores the value; with a property the activation follows at once.
  virtual void SetValue(int32_t newValue);

  int32_t value = 0;
  const TFuzzyProperty* property;
};

// A true/false fact.
class TBoolNode : public TBehaviourNode {
 public:
  static constexpr int kSetTrue = 8;
  static constexpr int kSetFalse = 9;

  TBoolNode(TBehaviourNetwork* owner, int32_t id);

  bool IsSatisfied() const override { return state != 0; }
  // kSetTrue: state 1, activation 1; kSetFalse: state 0, activation 0; other codes do nothing.
  void SetState(int code);

  int32_t state = 0;
};
