#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class TBehaviourNetwork;
class TBoolNode;
class TFuzzyProperty;
class TPropertyNode;

// What a computer pod's perception hands its brain each time it thinks: percentages and scores
// on 0..100 scales, counts, and true/false facts.
struct TBrainInputs {
  int32_t life = 0;              // percent of the maximum
  int32_t energy = 0;
  int32_t energyBonusScore = 0;  // of the bonus chosen on the plan; 0 when none
  int32_t lifeBonusScore = 0;
  int32_t closenessAhead = 0;    // of the pod ahead on the plan; 0 when none
  int32_t distanceBehind = 0;    // of the pod behind; 0 when none
  int32_t progress = 0;          // percent of the race
  int32_t rank = 0;
  int32_t podCount = 0;
  float turnAhead = 0;           // how the path turns a few nodes ahead
  bool inSmokeZone = false;
  bool inMineZone = false;
  int32_t motorUpScore = 0;      // motorup and invisibility
  int32_t noTurnScore = 0;       // noturn, steal, topspeed and blockmodule
  bool holdsMotorUp = false;
  bool holdsNoTurn = false;
  int32_t minesScore = 0;
  int32_t repulsionScore = 0;
  int32_t smokeScore = 0;
  int32_t cancelScore = 0;
  bool holdsMines = false;
  bool holdsRepulsion = false;
  bool holdsSmoke = false;
  bool holdsCancel = false;
  int32_t currentModule = 0;     // 24 speed, 25 attack, 26 defence
  bool suffersMalus = false;
};

// The module choices the brain outputs.
enum : int32_t {
  kBrainModuleNone = 0,
  kBrainModuleSpeed = 24,
  kBrainModuleAttack = 25,
  kBrainModuleDefence = 26,
};

// The behaviour brain of a computer pod: fuzzy properties and facts fed by the pod's
// perception, an action network (id 30) and a module-choice network (id 31) whose conditions
// name them. Its pod owns it and deletes it with itself.
class TPodAI {
 public:
  static constexpr int32_t kActionNetwork = 30;
  static constexpr int32_t kModuleNetwork = 31;

  // Built from the property file and the two behaviour files (action, module choice). A file
  // that cannot be read leaves its part empty; Complete() tells whether all three were read.
  TPodAI(int32_t id, const char* propertyFile, const char* actionFile, const char* moduleFile);
  virtual ~TPodAI();
  TPodAI(const TPodAI&) = delete;
  TPodAI& operator=(const TPodAI&) = delete;

  // Runs both networks on the inputs last set.
  virtual void Update();

  void SetInputs(const TBrainInputs& inputs);
  // The chosen module (0 none yet, 24 speed, 25 attack, 26 defence) and the action flags.
  void GetOutput(int32_t* module, int32_t* actions) const;
  // Only the action module with that id may win, or every one.
  void EnableOnly(int32_t actionId);
  void EnableAll();

  bool Complete() const { return complete; }
  // Which of the three files were read: property, action, module.
  const bool* FilesRead() const { return read; }
  TBehaviourNetwork& ActionNetwork() { return *actions; }
  TBehaviourNetwork& ModuleNetwork() { return *modules; }
  // A node of the action network (property or fact) or of the module network, by id; null when
  // the files did not make it.
  TPropertyNode* Property(int32_t id) const;
  TBoolNode* ActionFact(int32_t id) const;
  TBoolNode* ModuleFact(int32_t id) const;

  int32_t id;
  int32_t moduleOutput = kBrainModuleNone;
  int32_t currentModule = 0;
  int32_t actionResult = 0;
  bool lastSatisfied[3] = {};  // the mirrored states of properties 18, 19 and 20

 private:
  bool LoadProperties(const char* path);
  // Every mirror fact of the module network takes the state of its action-network property.
  void RefreshMirrors();
  void ChooseModule();

  std::unique_ptr<TBehaviourNetwork> actions;
  std::unique_ptr<TBehaviourNetwork> modules;
  std::vector<std::unique_ptr<TFuzzyProperty>> shapes;
  std::vector<std::unique_ptr<TPropertyNode>> properties;
  std::vector<std::unique_ptr<TBoolNode>> facts;
  bool complete = false;
  bool read[3] = {};
};
