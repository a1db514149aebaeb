#pragma once
#include <cstdint>
#include <vector>

#include "ai/TBehaviourNode.h"

class TBehaviourFile;
class TBehaviourLink;
class TBehaviourModule;

// A network's value is the action id of its current winner; its activation, the winner's.
class TBehaviourNetworkBase : public TPropertyNode {
 public:
  virtual void AddModule(TBehaviourModule* module);
  // The current winning module, or null.
  virtual TBehaviourModule* GetWinner() const { return winner; }

  std::vector<TBehaviourModule*> modules;

 protected:
  TBehaviourNetworkBase(TBehaviourNetwork* owner, int32_t id);
  TBehaviourModule* winner = nullptr;
};

// The "parameter" group of a behaviour file.
struct TBehaviourParameters {
  int32_t p0 = 0;
  int32_t p1 = 0;
  int32_t p2 = 0;
  int32_t p3 = 0;
  float p4 = 1.0f;
  int32_t p5 = 0;
};

// Chooses one action among competing modules. Owns its modules and links.
class TBehaviourNetwork : public TBehaviourNetworkBase {
 public:
  // Run the winner's Step again when it wins again.
  static constexpr int32_t kOptionRestepWinner = 0x02;
  enum LinkKind { kAllLinks = 0, kPositiveLinks = 1, kNegativeLinks = 2 };

  // Loads path when given (null: an empty network to load later).
  TBehaviourNetwork(TBehaviourNetwork* owner, int32_t id, int32_t options, const char* path);
  ~TBehaviourNetwork() override;

  void Step() override { SelectWinner(); }

  // Evaluate on every link in creation order, then Update on every module in list order.
  virtual void EvaluateAll();
  // Reads a behaviour file and builds its modules and links. False, with the network left as it
  // was, when the file is missing or bad (logged).
  virtual bool Load(const char* path);
  // Registers a link in the list of all links and in the list of its kind.
  virtual void AddLink(TBehaviourLink* link, LinkKind kind);

  // Makes the module with the greatest activation above the thresholds the winner; without
  // one the previous winner stays.
  void SelectWinner();
  // Action id of the first executable module, or 0.
  int32_t FirstExecutableId() const;
  // The first link of that list whose source is node, or null.
  TBehaviourLink* FindLink(const TBehaviourNode* source, LinkKind kind) const;

  int32_t options;
  float threshold = 0.0f;
  float linkWeight = 1.0f;
  std::vector<TBehaviourLink*> links;
  std::vector<TBehaviourLink*> positiveLinks;
  std::vector<TBehaviourLink*> negativeLinks;
  TBehaviourParameters parameters;

 private:
  // Sets each created module's threshold and decay and links it to its conditions, sharing one
  // link per condition node and sign.
  void BuildLinks(const TBehaviourFile& file, const std::vector<TBehaviourModule*>& created);
};
