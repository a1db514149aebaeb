/*
 * Loads the demo's own property file and both behaviour files, then drives the module-choice
 * network through its facts to see which action wins. SetUp makes the condition nodes first and a
 * test loads a behaviour file after that, so the log and the check for empty module inputs show
 * whether conditions found their nodes. Module counts and a few parameters pin what the data files
 * must yield.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/TBehaviourModule.h"
#include "ai/TBehaviourNetwork.h"
#include "ai/TFuzzyPropertyFile.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// The demo's property file and default behaviour pair, with their condition nodes made as a
// brain makes them: property nodes and facts in the action network, mirror facts in the
// module-choice network.
class DemoBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(file.Load("IA\\script.txt"));
    for (const TPropertyDefinition& p : file.properties)
      nodes.push_back(std::make_unique<TPropertyNode>(&actions, p.id, p.shape));
    for (int32_t id : {27, 28, 29, 31, 33, 34, 35, 37, 21, 22, 23})
      nodes.push_back(std::make_unique<TBoolNode>(&actions, id));
    for (int32_t id : {13, 15, 17, 9, 10, 12, 18, 19, 20, 54, 56})
      nodes.push_back(std::make_unique<TBoolNode>(&modules, id));
  }

  TBoolNode* Mirror(int32_t id) { return dynamic_cast<TBoolNode*>(modules.FindChild(id)); }

  testsupport::ScopedCurrentDir cd{SV_DEMO_DATA};
  testsupport::LogCapture log;
  TFuzzyPropertyFile file;
  TBehaviourNetwork actions{nullptr, 30, 0, nullptr};
  TBehaviourNetwork modules{nullptr, 31, 0, nullptr};
  // Declared last so that the nodes are destroyed first, while the networks they were created with
  // still exist.
  std::vector<std::unique_ptr<TBehaviourNode>> nodes;
};

TEST_F(DemoBehaviour, EveryPropertyHasItsShapeAndEveryConditionItsNode) {
  for (const TPropertyDefinition& p : file.properties) EXPECT_NE(p.shape, nullptr) << "property " << p.id;
  for (int32_t id : {3, 5, 6, 7, 9, 10, 12, 13, 15, 17, 18, 20, 51, 52, 53, 54, 55, 56, 59})
    EXPECT_NE(actions.FindChild(id), nullptr) << "property " << id;
  ASSERT_TRUE(actions.Load("IA\\IA_Neutre.txt"));
  ASSERT_TRUE(modules.Load("IA\\Moden.txt"));
  EXPECT_EQ(actions.modules.size(), 17u);
  EXPECT_EQ(modules.modules.size(), 6u);
  EXPECT_FALSE(log.Contains("condition skipped"));
  EXPECT_FALSE(log.Contains("not created"));
  for (const TBehaviourModule* m : actions.modules) EXPECT_FALSE(m->inputs.empty()) << "action " << m->ActionId();
  EXPECT_EQ(actions.parameters.p0, 80);
  EXPECT_FLOAT_EQ(actions.parameters.p4, 0.5f);
}

TEST_F(DemoBehaviour, AChasedPodDefendsAndAnUnthreatenedOneRaces) {
  ASSERT_TRUE(modules.Load("IA\\Moden.txt"));
  // Each round evaluates the modules before a winner is picked. With no winner the result is 0,
  // which matches neither expected action.
  const auto think = [&] {
    for (int i = 0; i < 6; ++i) {
      modules.EvaluateAll();
      modules.SelectWinner();
    }
    return modules.GetWinner() ? modules.GetWinner()->ActionId() : 0;
  };
  Mirror(12)->SetState(TBoolNode::kSetTrue);  // healthy, alone on the track
  EXPECT_EQ(think(), 24);
  // Fact 12 stays set and the network is not reset, so action 26 has to displace the earlier
  // winner, 24, rather than start from nothing.
  Mirror(56)->SetState(TBoolNode::kSetTrue);
  Mirror(20)->SetState(TBoolNode::kSetTrue);  // a pod close behind
  EXPECT_EQ(think(), 26);
}

}  // namespace
