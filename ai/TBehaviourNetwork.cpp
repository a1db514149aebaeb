/*
 * Builds competing modules from a behaviour file and picks one of them as the current action.
 * Loading makes the modules first, then the links that join them to condition nodes, which must
 * already be among the network's children. EvaluateAll refreshes links and modules, and
 * SelectWinner compares the activations it left. Step runs only the selection, so fresh values
 * need an EvaluateAll before it.
 */
#include "ai/TBehaviourNetwork.h"

#include <cstddef>

#include "ai/TBehaviourFile.h"
#include "ai/TBehaviourLink.h"
#include "ai/TBehaviourModule.h"
#include "core/DebugLog.h"

// The null property keeps SetValue from touching the activation, which holds the winner's instead.
TBehaviourNetworkBase::TBehaviourNetworkBase(TBehaviourNetwork* owner, int32_t id)
    : TPropertyNode(owner, id, nullptr) {}

void TBehaviourNetworkBase::AddModule(TBehaviourModule* module) { modules.push_back(module); }

TBehaviourNetwork::TBehaviourNetwork(TBehaviourNetwork* owner, int32_t id, int32_t options, const char* path)
    : TBehaviourNetworkBase(owner, id), options(options) {
  flags = 21;
  if (path) Load(path);
  flags |= 0x01;
}

// Each deleted node takes itself out of its neighbours' lists and this network's children, so
// modules and links go while those lists still exist.
TBehaviourNetwork::~TBehaviourNetwork() {
  for (TBehaviourModule* module : modules) delete module;
  for (TBehaviourLink* link : links) delete link;
  modules.clear();
  links.clear();
  positiveLinks.clear();
  negativeLinks.clear();
}

void TBehaviourNetwork::AddLink(TBehaviourLink* link, LinkKind kind) {
  links.push_back(link);
  if (kind == kPositiveLinks) positiveLinks.push_back(link);
  if (kind == kNegativeLinks) negativeLinks.push_back(link);
}

void TBehaviourNetwork::EvaluateAll() {
  // Links go first so that the modules average this pass's values.
  for (TBehaviourLink* link : links) link->Evaluate();
  for (TBehaviourModule* module : modules) module->Update();
}

void TBehaviourNetwork::SelectWinner() {
  TBehaviourModule* best = nullptr;
  float bestActivation = 0.0f;
  for (TBehaviourModule* module : modules) {
    // The comparisons are strict: with thresholds at 0 and activations 0.5, 0.8 and 0.8, the
    // earlier 0.8 wins, and a module at 0 can't win.
    if (module->activation > bestActivation && module->activation > threshold && module->IsSelectable()) {
      best = module;
      bestActivation = module->activation;
    }
  }
  if (!best) return;
  activation = bestActivation;
  if (best != winner) {
    SetValue(best->ActionId());
    winner = best;
    best->Step();
  } else if (options & kOptionRestepWinner) {
    best->Step();
  }
}

int32_t TBehaviourNetwork::FirstExecutableId() const {
  for (const TBehaviourModule* module : modules)
    if (module->executable) return module->ActionId();
  return 0;
}

TBehaviourLink* TBehaviourNetwork::FindLink(const TBehaviourNode* source, LinkKind kind) const {
  const std::vector<TBehaviourLink*>& list =
      kind == kPositiveLinks ? positiveLinks : (kind == kNegativeLinks ? negativeLinks : links);
  for (TBehaviourLink* link : list)
    if (link->Source() == source) return link;
  return nullptr;
}

bool TBehaviourNetwork::Load(const char* path) {
  TBehaviourFile file;
  if (!file.Load(path, parameters)) return false;
  parameters = file.parameters;
  std::vector<TBehaviourModule*> created;
  // The order matters: BuildLinks pairs created[i] with file.actions[i].
  for (const TBehaviourAction& action : file.actions) created.push_back(new TBehaviourModule(this, action.actionId));
  BuildLinks(file, created);
  return true;
}

void TBehaviourNetwork::BuildLinks(const TBehaviourFile& file, const std::vector<TBehaviourModule*>& created) {
  for (std::size_t i = 0; i < created.size(); ++i) {
    const TBehaviourAction& action = file.actions[i];
    TBehaviourModule* module = created[i];
    module->threshold = action.threshold;
    module->decay = action.decay;
    for (const TBehaviourCondition& condition : action.conditions) {
      TBehaviourNode* node = FindChild(condition.id);
      if (!node) {
        DebugPrintf("TBehaviourNetwork::BuildLinks: network %d, action %d: no node %d, condition skipped", id,
                    action.actionId, condition.id);
        continue;
      }
      // Condition 5 in two actions shares one positive link, while !5 gets a negative link of its
      // own.
      TBehaviourLink* link = FindLink(node, condition.negated ? kNegativeLinks : kPositiveLinks);
      if (!link) {
        if (condition.negated)
          link = new TNegativeLink(this, node);
        else
          link = new TPositiveLink(this, node);
      }
      // A condition repeated within an action adds its link again and so counts twice in the
      // module's mean.
      module->AddInput(link);
      link->weight = linkWeight;
    }
  }
}
