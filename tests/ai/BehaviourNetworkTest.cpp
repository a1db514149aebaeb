/*
 * Tests the behaviour network from file text to chosen action. Condition nodes feed positive or
 * negative links, links feed modules, EvaluateAll updates the activations and SelectWinner picks a
 * module from them. The fixture creates the nodes before loading a file, because conditions are
 * bound to existing nodes by id while the file is loaded. Further tests cover the reader's
 * treatment of stray text, failed loads, and how nodes, links and network forget each other when
 * one of them is deleted or detached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/TBehaviourFile.h"
#include "ai/TBehaviourLink.h"
#include "ai/TBehaviourModule.h"
#include "ai/TBehaviourNetwork.h"
#include "ai/TFuzzyProperty.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

// A network with its condition nodes, built the way a brain builds them: nodes first, then the
// behaviour file, whose conditions name the nodes by id.
class Network : public ::testing::Test {
 protected:
  // The fixture keeps ownership in facts; the returned pointer is for changing the state later in
  // the test.
  TBoolNode* Fact(int32_t id, bool state) {
    facts.push_back(std::make_unique<TBoolNode>(&net, id));
    facts.back()->SetState(state ? TBoolNode::kSetTrue : TBoolNode::kSetFalse);
    return facts.back().get();
  }
  TPropertyNode* Property(int32_t id, const TFuzzyProperty* shape, int32_t value) {
    properties.push_back(std::make_unique<TPropertyNode>(&net, id, shape));
    properties.back()->SetValue(value);
    return properties.back().get();
  }
  bool Load(const std::string& text) {
    dir.Write("IA/Test.txt", text);
    return net.Load("IA\\Test.txt");
  }
  // Null when no module has this action id, so a test that misspells an id crashes on its next
  // access.
  TBehaviourModule* Module(int32_t actionId) const {
    for (TBehaviourModule* m : net.modules)
      if (m->ActionId() == actionId) return m;
    return nullptr;
  }
  // One step of a brain: evaluate, then choose.
  int32_t Think() {
    // The order matters: SelectWinner compares the activations that EvaluateAll has just computed.
    // A result of 0 means that there is no winner yet.
    net.EvaluateAll();
    net.SelectWinner();
    return net.GetWinner() ? net.GetWinner()->ActionId() : 0;
  }

  TempDir dir;
  ScopedCurrentDir cd{dir.Path()};
  // Full membership up to 20, falling to 0 at 40: a value of 30 gives (40 - 30) / 20 = 0.5, and 35
  // gives 0.25.
  TFuzzyTrapeze lowLife{0, 0, 20, 40, "lowlife"};
  // Declared before the nodes, so the nodes go first, as in a brain.
  TBehaviourNetwork net{nullptr, 30, 0, nullptr};
  std::vector<std::unique_ptr<TBoolNode>> facts;
  std::vector<std::unique_ptr<TPropertyNode>> properties;
};

TEST_F(Network, ModuleActivationAccumulatesWithDecay) {
  Fact(5, true);
  ASSERT_TRUE(Load("(action go 1 :condition-list 5 :decay 0.1)"));
  // Each step keeps 1 - decay of the old activation and adds the input of 1: 1 * 0.9 + 1 = 1.9,
  // then 1.9 * 0.9 + 1 = 2.71.
  const float expected[] = {1.0f, 1.9f, 2.71f, 3.439f};
  for (float e : expected) {
    net.EvaluateAll();
    EXPECT_NEAR(Module(1)->activation, e, 1e-5f);
  }
  // The distance to the limit 1 / 0.1 = 10 shrinks by a tenth per step, so 200 more steps bring it
  // far below the tolerance.
  for (int i = 0; i < 200; ++i) net.EvaluateAll();
  EXPECT_NEAR(Module(1)->activation, 10.0f, 1e-3f) << "the activation settles at input / decay";
}

TEST_F(Network, FullDecayGivesTheMeanInputAndNoInputOnlyDecays) {
  Fact(5, true);
  Property(6, &lowLife, 30);  // membership 0.5
  ASSERT_TRUE(
      Load("(action mean 1 :condition-list 5 6 :decay 1)"
           "(action none 2 :decay 0.5)"));
  // With no input only the decay acts: 8, 4, 2, 1 over the three steps. Module 1 has decay 1 and
  // carries nothing over, so it shows the plain mean (1 + 0.5) / 2 = 0.75.
  Module(2)->activation = 8.0f;
  for (int i = 0; i < 3; ++i) net.EvaluateAll();
  EXPECT_FLOAT_EQ(Module(1)->activation, 0.75f);
  EXPECT_FLOAT_EQ(Module(2)->activation, 1.0f);
  EXPECT_EQ(Module(2)->executable, 1) << "a module without conditions stays executable";
}

TEST_F(Network, LinksPassActivationBySign) {
  TBoolNode* on = Fact(1, true);
  TBoolNode* off = Fact(2, false);
  TPropertyNode* quarter = Property(3, &lowLife, 35);  // membership 0.25, inside the shape
  TPropertyNode* outside = Property(4, &lowLife, 60);  // membership 0, outside
  TPropertyNode* shapeless = Property(5, nullptr, 10);
  ASSERT_TRUE(Load("(action plain 1 :condition-list 1 2 3 4 5)(action negated 2 :condition-list !1 !2 !3 !4 !5)"));
  net.EvaluateAll();
  // The two links of a source add up to 1. Whether a link holds is a separate question from its
  // activation: for quarter the positive link holds at 0.25 while the negative one does not at
  // 0.75.
  const struct {
    TBehaviourNode* source;
    float positive;
    bool positiveHolds;
    float negative;
  } cases[] = {
      {on, 1.0f, true, 0.0f},       {off, 0.0f, false, 1.0f},       {quarter, 0.25f, true, 0.75f},
      {outside, 0.0f, false, 1.0f}, {shapeless, 0.0f, false, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source->id);
    TBehaviourLink* positive = net.FindLink(c.source, TBehaviourNetwork::kPositiveLinks);
    TBehaviourLink* negative = net.FindLink(c.source, TBehaviourNetwork::kNegativeLinks);
    ASSERT_NE(positive, nullptr);
    ASSERT_NE(negative, nullptr);
    EXPECT_FLOAT_EQ(positive->activation, c.positive);
    EXPECT_FLOAT_EQ(negative->activation, c.negative);
    EXPECT_EQ(positive->IsSatisfied(), c.positiveHolds);
    EXPECT_EQ(negative->IsSatisfied(), !c.positiveHolds);
  }
  // Each module has at least one link that does not hold, which is enough to make it not
  // executable, though its activation is above 0.
  EXPECT_EQ(Module(1)->executable, 0);
  EXPECT_EQ(Module(2)->executable, 0);
  // The mean counts all five links, those at 0 too: 1 + 0 + 0.25 + 0 + 0 = 1.25 for the positive
  // ones, 0 + 1 + 0.75 + 1 + 1 = 3.75 for the negative ones.
  EXPECT_FLOAT_EQ(Module(1)->activation, 1.25f / 5);
  EXPECT_FLOAT_EQ(Module(2)->activation, 3.75f / 5);
}

TEST_F(Network, OneLinkPerConditionNodeAndSign) {
  TBoolNode* node = Fact(13, true);
  ASSERT_TRUE(Load("(action a 1 :condition-list !13)(action b 2 :condition-list 13)(action c 3 :condition-list 13)"));
  // Three conditions name node 13 but need only two links, one per sign; actions b and c share the
  // positive one.
  EXPECT_EQ(net.links.size(), 2u);
  ASSERT_EQ(net.positiveLinks.size(), 1u);
  ASSERT_EQ(net.negativeLinks.size(), 1u);
  EXPECT_EQ(Module(1)->inputs, std::vector<TBehaviourNode*>{net.negativeLinks[0]});
  EXPECT_EQ(Module(2)->inputs, std::vector<TBehaviourNode*>{net.positiveLinks[0]});
  EXPECT_EQ(Module(3)->inputs, Module(2)->inputs);
  EXPECT_EQ(net.positiveLinks[0]->outputs.size(), 2u);
  // A search over both signs returns the link made first, here the negative one of action a.
  EXPECT_EQ(net.FindLink(node, TBehaviourNetwork::kAllLinks), net.negativeLinks[0]);
  EXPECT_EQ(node->outputs.size(), 2u);
}

TEST_F(Network, WinnerIsTheGreatestSelectableActivation) {
  // The modules have no conditions and EvaluateAll is not called, so the activations are exactly
  // what the test assigns.
  ASSERT_TRUE(Load("(action first 10)(action second 20)(action guarded 30 :activate 5)"));
  TBehaviourModule* first = Module(10);
  TBehaviourModule* second = Module(20);
  TBehaviourModule* guarded = Module(30);

  // Nothing above 0: no winner, and the network's value stays.
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), nullptr);
  EXPECT_EQ(net.value, 0);

  first->activation = 2.0f;
  second->activation = 2.0f;
  // The greatest of the three, but below the module's own threshold of 5, so it is passed over.
  guarded->activation = 4.0f;
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), first)
      << "a tie goes to the earlier module; a module at or below its threshold never wins";
  // The network takes over the winner's action id as its value and the winner's activation as its
  // own.
  EXPECT_EQ(net.value, 10);
  EXPECT_FLOAT_EQ(net.activation, 2.0f);

  guarded->activation = 5.5f;
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), guarded);
  EXPECT_EQ(net.value, 30);

  // Its activation stays at 5.5, the greatest, so only the enabled flag can keep it from winning.
  guarded->enabled = 0;
  second->activation = 3.0f;
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), second) << "a disabled module is not chosen";

  // Equal to the activation of second, and a winner has to be above it, not at it.
  net.threshold = 3.0f;
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), second) << "nothing above the network threshold: the winner stays";
  EXPECT_EQ(net.value, 20);

  for (TBehaviourModule* m : net.modules) m->activation = -1.0f;
  net.SelectWinner();
  EXPECT_EQ(net.GetWinner(), second);
  EXPECT_EQ(net.value, 20);
  // Still the activation from the last successful choice, not the -1 the winner has now.
  EXPECT_FLOAT_EQ(net.activation, 3.0f);
}

// A small action network in the shape of a pod's: bonus pick-ups driven by life, mines used
// when a pod follows closely.
constexpr char kActions[] =
    "Actions of a test pod.\n"
    "(parameter 80 100 50 100 0.5 110 999)\n"
    "(action go-life 1 :condition-list 9 :activate 0.3 :decay 0.5)\n"
    "(action use-mines 65536 :condition-list 31 20 :add-list 8 :activate 0.3 :decay 0.5)\n"
    "(action cruise 8192 :condition-list !9 !31 :activate 1.2 :decay 0.5)\n";

// Runs one network through three situations without resetting it, so each new action has to
// overcome what the earlier ones have accumulated.
TEST_F(Network, ABehaviourFileChoosesTheActionForTheInputs) {
  TFuzzyInterval close{1, 30, "close"};
  TPropertyNode* life = Property(9, &lowLife, 100);
  TBoolNode* holdsMines = Fact(31, false);
  TPropertyNode* behind = Property(20, &close, 0);
  ASSERT_TRUE(Load(kActions));
  EXPECT_EQ(net.parameters.p0, 80);
  EXPECT_EQ(net.parameters.p3, 100);
  EXPECT_FLOAT_EQ(net.parameters.p4, 0.5f);
  EXPECT_EQ(net.parameters.p5, 110);

  // Both negated conditions of cruise give 1, so it stands at 1.0 after the first step, under its
  // threshold of 1.2, and at 1.0 * 0.5 + 1 = 1.5 after the second.
  EXPECT_EQ(Think(), 0) << "cruise builds up over its threshold first";
  EXPECT_EQ(Think(), 8192);
  EXPECT_EQ(net.FirstExecutableId(), 8192);

  life->SetValue(10);  // low life: pick up a life bonus
  // The change is not immediate: after one step go-life is at 1.0 and cruise still at 1.5 * 0.5 +
  // 0.5 = 1.25. The extra steps let the old activation fade.
  for (int i = 0; i < 4; ++i) Think();
  EXPECT_EQ(Think(), 1);
  EXPECT_EQ(net.FirstExecutableId(), 1);

  // Life 90 lies outside lowLife again, while 20 lies within the bounds 1 and 30 of close, so both
  // conditions of use-mines now hold.
  life->SetValue(90);
  holdsMines->SetState(TBoolNode::kSetTrue);
  behind->SetValue(20);
  for (int i = 0; i < 4; ++i) Think();
  EXPECT_EQ(Think(), 65536);
  EXPECT_EQ(net.FirstExecutableId(), 65536);
  // Its condition !31 fails as soon as the pod holds mines.
  EXPECT_EQ(Module(8192)->executable, 0);
}

// Only the first two values are given; p2 and p4 show the defaults 0 and 1.
TEST_F(Network, ParametersKeepTheValuesAGroupLeavesOut) {
  ASSERT_TRUE(Load("(parameter 5 6)"));
  EXPECT_EQ(net.parameters.p0, 5);
  EXPECT_EQ(net.parameters.p1, 6);
  EXPECT_EQ(net.parameters.p2, 0);
  EXPECT_FLOAT_EQ(net.parameters.p4, 1.0f);
}

TEST_F(Network, ConditionsNamingNoNodeAreSkipped) {
  testsupport::LogCapture log;
  Fact(1, true);
  ASSERT_TRUE(Load("(action a 7 :condition-list 1 !44 45)"));
  // Nodes 44 and 45 do not exist, and their conditions leave neither a link nor an input behind.
  EXPECT_EQ(Module(7)->inputs.size(), 1u);
  EXPECT_EQ(net.links.size(), 1u);
  EXPECT_TRUE(log.Contains("TBehaviourNetwork::BuildLinks: network 30, action 7: no node 44, condition skipped"));
}

// Files written for the game's reader rely on how it reads them: numbers as atoi and atof read
// them, and a keyword out of its order, repeated or misspelt is not recognised and skipped with
// any stray token; the rest of the group and of the file is read on.
TEST_F(Network, StrayTextIsReadAsTheGamesReaderReadsIt) {
  // The read column is what the loop below prints: action id, conditions in brackets,
  // threshold/decay, then P and the parameters if p0 is not 0. So x1 reads as 0, 3x as 3 and a
  // lone ! as !0; 1e999 is held at the greatest float and 99999999999 at the greatest int32_t. An
  // :activate after :decay is out of order and dropped, which leaves the threshold at 0.
  const struct {
    std::string text;
    const char* read;
  } cases[] = {
      {"(action a x1)", "0()0/0"},
      {"(action a 1 :condition-list 1 two 3x ! !2y)", "1(1 0 3 !0 !2)0/0"},
      {"(action a 1 :activate)", "1()0/0"},
      {"(action a 1 :decay fast)", "1()0/0"},
      {"(action a 1 :decay 0.5 :activate 1)", "1()0/0.5"},
      {"(action a 1 :activate 1 :activate 2)", "1()1/0"},
      {"(action a 1 stray :condition-list 5 :activat 2 :activate 0.5x :decay 1e999)", "1(5)0.5/3.40282e+38"},
      {"(action a)", ""},
      {"(parameter 1.5 2e3 99999999999 -4 half 6)", "P1 2 2147483647 -4 0 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The group under test stands between two good ones, which shows that reading goes on after
    // it.
    dir.Write("IA/Test.txt", "(action ok 5 :condition-list 1)" + c.text + "(action last 9)");
    TBehaviourFile file;
    ASSERT_TRUE(file.Load("IA\\Test.txt", TBehaviourParameters{}));
    ASSERT_GE(file.actions.size(), 2u);
    EXPECT_EQ(file.actions.back().actionId, 9) << "the groups after are read";
    std::ostringstream read;
    // Skips the first and last actions, the two good groups. For "(action a)", which yields no
    // action, the loop does not run and the text stays empty.
    for (size_t i = 1; i + 1 < file.actions.size(); ++i) {
      const TBehaviourAction& action = file.actions[i];
      read << action.actionId << "(";
      for (size_t k = 0; k < action.conditions.size(); ++k)
        read << (k ? " " : "") << (action.conditions[k].negated ? "!" : "") << action.conditions[k].id;
      read << ")" << action.threshold << "/" << action.decay;
    }
    const TBehaviourParameters& p = file.parameters;
    if (p.p0 != 0) read << "P" << p.p0 << " " << p.p1 << " " << p.p2 << " " << p.p3 << " " << p.p4 << " " << p.p5;
    EXPECT_EQ(read.str(), c.read);
  }
}

TEST_F(Network, AnOverlongGroupLeavesTheNetworkAsItWas) {
  Fact(1, true);
  testsupport::LogCapture log;
  // The first two groups are well formed, yet neither their parameters nor their action reach the
  // network: a failed load applies nothing.
  EXPECT_FALSE(Load("(parameter 9 9 9 9 9 9)(action ok 5 :condition-list 1)(action c " + std::string(1100, '3') + ")"));
  EXPECT_TRUE(net.modules.empty());
  EXPECT_TRUE(net.links.empty());
  EXPECT_EQ(net.parameters.p0, 0);
  EXPECT_TRUE(log.Contains("TBehaviourFile::Load(IA\\Test.txt): group 3 is longer"));
}

TEST_F(Network, MissingFileLeavesAnEmptyNetworkWithoutWinner) {
  testsupport::LogCapture log;
  // Given a path, the constructor loads the file itself; a failure shows only in the log and the
  // empty network.
  TBehaviourNetwork missing(nullptr, 31, 0, "IA\\Nothing.txt");
  EXPECT_TRUE(missing.modules.empty());
  missing.EvaluateAll();
  missing.SelectWinner();
  EXPECT_EQ(missing.GetWinner(), nullptr);
  EXPECT_EQ(missing.FirstExecutableId(), 0);
  EXPECT_TRUE(log.Contains("TBehaviourFile::Load(IA\\Nothing.txt): cannot open the file"));
}

TEST(BehaviourNodes, DeletingNodesInEitherOrderLeavesNoDanglingNeighbour) {
  TFuzzyInterval any{0, 100, "any"};
  {
    // A condition deleted before its network, as a brain deletes its conditions.
    auto net = std::make_unique<TBehaviourNetwork>(nullptr, 30, 0, nullptr);
    auto fact = std::make_unique<TBoolNode>(net.get(), 1);
    TBehaviourModule* module = new TBehaviourModule(net.get(), 2);
    TPositiveLink* link = new TPositiveLink(net.get(), fact.get());
    module->AddInput(link);
    fact->SetState(TBoolNode::kSetTrue);
    net->EvaluateAll();
    EXPECT_FLOAT_EQ(module->activation, 1.0f);
    // Deleting the condition clears the link's source and takes the node out of the network, but
    // the link and the module stay and can still be evaluated.
    fact.reset();
    EXPECT_EQ(link->Source(), nullptr);
    EXPECT_EQ(net->FindChild(1), nullptr);
    net->EvaluateAll();  // the link has nothing to read any more
    EXPECT_FLOAT_EQ(link->activation, 0.0f);
    EXPECT_EQ(module->executable, 0);
  }
  {
    // A network deleted first: its conditions outlive it and forget it.
    auto net = std::make_unique<TBehaviourNetwork>(nullptr, 30, 0, nullptr);
    auto node = std::make_unique<TPropertyNode>(net.get(), 9, &any);
    new TNegativeLink(net.get(), node.get());
    EXPECT_EQ(node->outputs.size(), 1u);
    // The reverse order: the node is still owned by the test, so it must lose both its owner
    // pointer and the link in its outputs before it is deleted itself.
    net.reset();
    EXPECT_EQ(node->owner, nullptr);
    EXPECT_TRUE(node->outputs.empty());
  }
}

TEST(BehaviourNodes, DetachRemovesANodeFromItsNeighbours) {
  TBehaviourNetwork net(nullptr, 30, 0, nullptr);
  TBoolNode fact(&net, 1);
  TBehaviourModule* module = new TBehaviourModule(&net, 2);
  TPositiveLink* link = new TPositiveLink(&net, &fact);
  module->AddInput(link);
  // Cuts the link on both sides, from the outputs of fact and from the inputs of module. The link
  // object itself remains, as its flags are read below.
  link->Detach(0);
  EXPECT_TRUE(fact.outputs.empty());
  EXPECT_TRUE(module->inputs.empty());
  EXPECT_TRUE(link->flags & TBehaviourNode::kFlagDetached);
  module->RemoveLink(link);  // nothing left to remove: harmless
  // Detaching the link does not remove its source from the network.
  EXPECT_EQ(net.FindChild(1), &fact);
}

}  // namespace
