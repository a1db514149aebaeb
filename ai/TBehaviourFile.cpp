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

class TBehaviourFileParser {
 public:
  TBehaviourFileParser(const char* path, TBehaviourFile* out) : path(path), out(out) {}

  bool Group(const Tokens& group) {
    if (group[0] == "action") return Action(group);
    if (group[0] == "parameter") return Parameter(group);
    return true;  // other words are comments
  }

 private:
  bool Bad(const char* what, const std::string& token) {
    DebugPrintf("TBehaviourFile::Load(%s): %s \"%s\"", path, what, token.c_str());
    return false;
  }

  bool Action(const Tokens& group) {
    TBehaviourAction action;
    if (group.size() < 3) return Bad("action without a name and an id:", group.back());
    if (!ParseIntToken(group[2], &action.actionId)) return Bad("action id is not a decimal integer:", group[2]);
    size_t next = 0;  // the first keyword still allowed
    for (size_t i = 3; i < group.size();) {
      size_t k = next;
      while (k < kActionKeywordCount && group[i] != kActionKeywords[k]) ++k;
      if (k == kActionKeywordCount) return Bad("unexpected token in an action (out of order or repeated):", group[i]);
      next = k + 1;
      ++i;
      if (k == 0 || k == 1) {
        for (; i < group.size() && !IsKeyword(group[i]); ++i)
          if (k == 0 && !Condition(group[i], &action)) return false;
      } else {
        if (i >= group.size()) return Bad("no value after", group[i - 1]);
        float* value = k == 2 ? &action.threshold : &action.decay;
        if (!ParseRealToken(group[i], value)) return Bad("not a decimal number:", group[i]);
        ++i;
      }
    }
    out->actions.push_back(std::move(action));
    return true;
  }

  bool Condition(const std::string& token, TBehaviourAction* action) {
    TBehaviourCondition condition{0, token[0] == '!'};
    if (!ParseIntToken(token.substr(condition.negated ? 1 : 0), &condition.id))
      return Bad("condition is not a node id:", token);
    action->conditions.push_back(condition);
    return true;
  }

  bool Parameter(const Tokens& group) {
    TBehaviourParameters& p = out->parameters;
    int32_t* const integers[] = {&p.p0, &p.p1, &p.p2, &p.p3, nullptr, &p.p5};
    // Values past the sixth are ignored.
    for (size_t i = 1; i < group.size() && i <= 6; ++i) {
      const bool ok = integers[i - 1] ? ParseIntToken(group[i], integers[i - 1]) : ParseRealToken(group[i], &p.p4);
      if (!ok) return Bad("parameter is not a number of its kind:", group[i]);
    }
    return true;
  }

  const char* path;
  TBehaviourFile* out;
};
}  // namespace

bool TBehaviourFile::Load(const char* path, const TBehaviourParameters& defaults) {
  actions.clear();
  parameters = defaults;
  TBehaviourFileParser parser(path, this);
  if (ReadGroupFile(path, "TBehaviourFile::Load", [&](const Tokens& group) { return parser.Group(group); }) == 1)
    return true;
  actions.clear();
  parameters = defaults;
  return false;
}
