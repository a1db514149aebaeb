#include "ai/TBehaviourFile.h"

#include <string>

#include "ai/GroupText.h"
#include "core/DebugLog.h"

namespace {
using Tokens = std::vector<std::string>;

// An action's keywords, in the only order they may come, each at most once.
const char* const kActionKeywords[] = {":condition-list", ":add-list", ":activate", ":decay"};
constexpr size_t kActionKeywordCount = sizeof kActionKeywords / sizeof kActionKeywords[0];

bool IsKeyword(const std::string& token) { return token[0] == ':'; }

// Reads the groups as the game's own reader does: a keyword that is not where it may stand is
// not recognised and, like any other stray token, skipped.
class TBehaviourFileParser {
 public:
  TBehaviourFileParser(const char* path, TBehaviourFile* out) : path(path), out(out) {}

  void Group(const Tokens& group) {
    if (group[0] == "action")
      Action(group);
    else if (group[0] == "parameter")
      Parameter(group);
    // other words are comments
  }

 private:
  void Action(const Tokens& group) {
    if (group.size() < 3) {
      DebugPrintf("TBehaviourFile::Load(%s): action without a name and an id skipped", path);
      return;
    }
    TBehaviourAction action;
    action.actionId = TokenInt(group[2]);
    size_t next = 0;  // the first keyword still allowed
    for (size_t i = 3; i < group.size();) {
      size_t k = next;
      while (k < kActionKeywordCount && group[i] != kActionKeywords[k]) ++k;
      if (k == kActionKeywordCount) {
        DebugPrintf("TBehaviourFile::Load(%s): action %d: \"%s\" not recognised here, skipped", path,
                    action.actionId, group[i].c_str());
        ++i;
        continue;
      }
      next = k + 1;
      ++i;
      if (k == 0 || k == 1) {
        for (; i < group.size() && !IsKeyword(group[i]); ++i)
          if (k == 0) action.conditions.push_back(Condition(group[i]));
      } else if (i < group.size()) {
        (k == 2 ? action.threshold : action.decay) = TokenReal(group[i]);
        ++i;
      }
    }
    out->actions.push_back(std::move(action));
  }

  static TBehaviourCondition Condition(const std::string& token) {
    const bool negated = token[0] == '!';
    return {TokenInt(token.substr(negated ? 1 : 0)), negated};
  }

  void Parameter(const Tokens& group) {
    TBehaviourParameters& p = out->parameters;
    int32_t* const integers[] = {&p.p0, &p.p1, &p.p2, &p.p3, nullptr, &p.p5};
    // Values past the sixth are ignored.
    for (size_t i = 1; i < group.size() && i <= 6; ++i) {
      if (integers[i - 1])
        *integers[i - 1] = TokenInt(group[i]);
      else
        p.p4 = TokenReal(group[i]);
    }
  }

  const char* path;
  TBehaviourFile* out;
};
}  // namespace

bool TBehaviourFile::Load(const char* path, const TBehaviourParameters& defaults) {
  actions.clear();
  parameters = defaults;
  TBehaviourFileParser parser(path, this);
  if (ReadGroupFile(path, "TBehaviourFile::Load", [&](const Tokens& group) { parser.Group(group); }) == 1)
    return true;
  actions.clear();
  parameters = defaults;
  return false;
}
