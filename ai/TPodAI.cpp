/*
 * Chooses a pod's module and action flags from its perception. SetInputs adjusts the inputs,
 * writes them into property nodes and facts, and restricts which action modules may win. Update
 * then copies property states to the module network, picks a module, reports that choice back as
 * facts and picks an action. GetOutput only reads the stored results, so the order is SetInputs,
 * Update, GetOutput.
 */
#include "ai/TPodAI.h"

#include <algorithm>
#include <limits>
#include <cmath>

#include "ai/TBehaviourModule.h"
#include "ai/TBehaviourNetwork.h"
#include "ai/TFuzzyPropertyFile.h"

namespace {

// The facts of the action network: the stock, the malus and the module chosen.
enum : int32_t {
  kFactHoldsNoTurn = 27,
  kFactHoldsMotorUp = 28,
  kFactNever = 29,
  kFactHoldsMines = 31,
  kFactHoldsRepulsion = 33,
  kFactHoldsSmoke = 34,
  kFactHoldsCancel = 35,
  kFactMalus = 37,
  kFactSpeedChosen = 21,
  kFactAttackChosen = 22,
  kFactDefenceChosen = 23,
};
constexpr int32_t kActionFacts[] = {kFactHoldsNoTurn,  kFactHoldsMotorUp, kFactNever,       kFactHoldsMines,
                                    kFactHoldsRepulsion, kFactHoldsSmoke, kFactHoldsCancel, kFactMalus,
                                    kFactSpeedChosen,  kFactAttackChosen, kFactDefenceChosen};
// The action-network properties that the module network sees as facts of the same id.
constexpr int32_t kMirrored[] = {13, 15, 17, 9, 10, 12, 18, 19, 20, 54, 56};

// The actions the brain keeps to itself in a smoke or mine zone while it holds the bonus for it.
constexpr int32_t kActionUseSmoke = 0x100000;
constexpr int32_t kActionUseMines = 0x10000;

// Facts do not exist when the property file could not be read, so null is skipped.
void SetFact(TBoolNode* fact, bool state) {
  if (fact) fact->SetState(state ? TBoolNode::kSetTrue : TBoolNode::kSetFalse);
}

TBoolNode* FindFact(const std::vector<std::unique_ptr<TBoolNode>>& facts, const TBehaviourNetwork* network,
                    int32_t id) {
  // Both networks' facts share one vector, so the owner must match as well as the id.
  for (const auto& fact : facts)
    if (fact->owner == network && fact->id == id) return fact.get();
  return nullptr;
}

}  // namespace

TPodAI::TPodAI(int32_t id, const char* propertyFile, const char* actionFile, const char* moduleFile)
    : id(id),
      actions(std::make_unique<TBehaviourNetwork>(nullptr, kActionNetwork, 0, nullptr)),
      modules(std::make_unique<TBehaviourNetwork>(nullptr, kModuleNetwork, 0, nullptr)) {
  // Each result goes into its own variable so that one failed file does not stop the others from
  // being tried. The property file comes first, so its nodes exist before the behaviour files that
  // name them are loaded.
  const bool properties = LoadProperties(propertyFile);
  const bool action = actions->Load(actionFile);
  const bool module = modules->Load(moduleFile);
  read[0] = properties;
  read[1] = action;
  read[2] = module;
  complete = properties && action && module;
}

TPodAI::~TPodAI() = default;

bool TPodAI::LoadProperties(const char* path) {
  TFuzzyPropertyFile file;
  if (!file.Load(path)) return false;
  for (const TPropertyDefinition& definition : file.properties)
    properties.push_back(std::make_unique<TPropertyNode>(actions.get(), definition.id, definition.shape));
  // Moving the vector hands over ownership without moving the shapes themselves, so the pointers
  // just given to the nodes stay valid after file is destroyed.
  shapes = std::move(file.shapes);
  for (int32_t fact : kActionFacts) facts.push_back(std::make_unique<TBoolNode>(actions.get(), fact));
  for (int32_t fact : kMirrored) facts.push_back(std::make_unique<TBoolNode>(modules.get(), fact));
  return true;
}

TPropertyNode* TPodAI::Property(int32_t wanted) const {
  for (const auto& node : properties)
    if (node->id == wanted) return node.get();
  return nullptr;
}

TBoolNode* TPodAI::ActionFact(int32_t wanted) const { return FindFact(facts, actions.get(), wanted); }
TBoolNode* TPodAI::ModuleFact(int32_t wanted) const { return FindFact(facts, modules.get(), wanted); }

void TPodAI::SetInputs(const TBrainInputs& given) {
  // Works on a copy, because several inputs are overridden before they reach the nodes.
  TBrainInputs in = given;
  const TBehaviourParameters& p = actions->parameters;
  const int32_t g = in.progress;
  // Late in the race a healthy pod plays as if it had less to lose.
  if (p.p0 <= g && g < p.p1 && 0.8f * static_cast<float>(in.life) / 100 + 0.2f * static_cast<float>(in.energy) / 100 > p.p4) {
    // The file's number may lie anywhere in 32 bits: the cap is worked out without overflow.
    const auto cap = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{p.p5} - g, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    // Life 90 and energy 50 weigh 0.72 + 0.10 = 0.82. If that exceeds p4, with p5 = 100 and
    // progress 80, the cap is 20 and both drop to 20. Values already below the cap stay.
    in.life = std::min(in.life, cap);
    in.energy = std::min(in.energy, cap);
  }
  // Holding mines in the front part of the field counts as being in a mine zone, which can
  // restrict the actions below. The halving is on integers: 7 pods give rank < 3.
  if (p.p2 <= g && g < p.p3 && in.rank < in.podCount / 2 && in.holdsMines) in.inMineZone = true;
  // Past 90 percent, a distance behind of 70 or more blanks both neighbours; 0 is also the value
  // for no pod.
  if (g > 90 && in.distanceBehind >= 70) {
    in.closenessAhead = 0;
    in.distanceBehind = 0;
  }

  // One input may feed several properties, as life does for 9, 10 and 12. The turn loses its sign
  // and fraction: -2.7 becomes 2.
  const struct {
    int32_t id;
    int32_t value;
  } values[] = {
      {9, in.life},          {10, in.life},          {12, in.life},
      {13, in.energy},       {15, in.energy},        {17, in.energy},
      {18, in.closenessAhead}, {54, in.closenessAhead},
      {20, in.distanceBehind}, {56, in.distanceBehind},
      {3, in.lifeBonusScore}, {5, in.energyBonusScore}, {7, in.motorUpScore}, {6, in.noTurnScore},
      {51, in.minesScore},   {52, in.repulsionScore}, {53, in.smokeScore},  {59, in.cancelScore},
      {8, 0},                {55, static_cast<int32_t>(std::fabs(in.turnAhead))},
  };
  // Ids that the property file did not define are passed over.
  for (const auto& v : values)
    if (TPropertyNode* node = Property(v.id)) node->SetValue(v.value);
  currentModule = in.currentModule;
  SetFact(ActionFact(kFactHoldsNoTurn), in.holdsNoTurn);
  SetFact(ActionFact(kFactHoldsMotorUp), in.holdsMotorUp);
  SetFact(ActionFact(kFactNever), false);
  SetFact(ActionFact(kFactHoldsMines), in.holdsMines);
  SetFact(ActionFact(kFactHoldsRepulsion), in.holdsRepulsion);
  SetFact(ActionFact(kFactHoldsSmoke), in.holdsSmoke);
  SetFact(ActionFact(kFactHoldsCancel), in.holdsCancel);
  SetFact(ActionFact(kFactMalus), in.suffersMalus);

  // The smoke zone takes precedence: inside it, a pod without smoke gets all actions even if it is
  // also in a mine zone. The last branch also lifts a restriction left by an earlier call.
  if (in.inSmokeZone && in.holdsSmoke) {
    EnableOnly(kActionUseSmoke);
  } else if (!in.inSmokeZone && in.inMineZone && in.holdsMines) {
    EnableOnly(kActionUseMines);
  } else {
    EnableAll();
  }
}

void TPodAI::EnableOnly(int32_t actionId) {
  // If no module has this id, all of them end up disabled.
  for (TBehaviourModule* module : actions->modules) module->enabled = module->ActionId() == actionId ? 1 : 0;
}

void TPodAI::EnableAll() {
  for (TBehaviourModule* module : actions->modules) module->enabled = 1;
}

void TPodAI::RefreshMirrors() {
  for (int32_t mirrored : kMirrored) {
    const TPropertyNode* property = Property(mirrored);
    // A property missing from the file counts as not satisfied.
    const bool satisfied = property && property->IsSatisfied();
    SetFact(ModuleFact(mirrored), satisfied);
    // Ids 18, 19 and 20 map to indexes 0, 1 and 2.
    if (mirrored >= 18 && mirrored <= 20) lastSatisfied[mirrored - 18] = satisfied;
  }
}

void TPodAI::ChooseModule() {
  modules->EvaluateAll();
  modules->SelectWinner();
  const TBehaviourModule* winner = modules->GetWinner();
  // Without a winner, or with one whose id is not listed below, the previous choice and its facts
  // stay in force.
  if (!winner) return;
  int32_t chosen;
  switch (winner->ActionId()) {
    case 23:
    case 24: chosen = kBrainModuleSpeed; break;
    case 25:
    case 28: chosen = kBrainModuleAttack; break;
    case 26:
    case 27: chosen = kBrainModuleDefence; break;
    default: return;
  }
  // All three facts are rewritten, so exactly one is true after a choice.
  SetFact(ActionFact(kFactSpeedChosen), chosen == kBrainModuleSpeed);
  SetFact(ActionFact(kFactAttackChosen), chosen == kBrainModuleAttack);
  SetFact(ActionFact(kFactDefenceChosen), chosen == kBrainModuleDefence);
  moduleOutput = chosen;
}

void TPodAI::Update() {
  // The order matters: the module network reads the mirrors, and the action network reads the
  // chosen-module facts. Evaluating actions earlier would use the previous choice.
  RefreshMirrors();
  ChooseModule();
  actions->EvaluateAll();
  actions->SelectWinner();
  // With no winner, the last action is kept.
  if (const TBehaviourModule* winner = actions->GetWinner()) actionResult = winner->ActionId();
}

void TPodAI::GetOutput(int32_t* module, int32_t* flags) const {
  *module = moduleOutput;
  // The first executable id is added to the winner's unless they are the same, which would double
  // it. A result of 0x10000 with first 2 gives 0x10002.
  const int32_t first = actions->FirstExecutableId();
  // The ids are output bits: their sum wraps as 32-bit flags do, whatever ids a file gives.
  *flags = actionResult == first ? actionResult
                                 : static_cast<int32_t>(static_cast<uint32_t>(actionResult) + static_cast<uint32_t>(first));
}
