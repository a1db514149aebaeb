/*
 * Turns the token groups of a text file into shapes and property definitions. Load empties both
 * lists and has ReadGroupFile pass each group to a parser, which appends to them directly. A
 * property holds a plain pointer to its shape, looked up among those read so far, so a shape must
 * come before the property that uses it.
 */
#include "ai/TFuzzyPropertyFile.h"

#include <string>

#include "ai/GroupText.h"
#include "core/DebugLog.h"

namespace {
using Tokens = std::vector<std::string>;

// Reads one file's groups into shapes and properties, as the game's own reader does: a keyword
// that is not where it may stand is not recognised, and a missing value reads as empty.
class TPropertyFileParser {
 public:
  TPropertyFileParser(const char* path, TFuzzyPropertyFile* out) : path(path), out(out) {}

  void Group(const Tokens& group) {
    if (group[0] == "property")
      Property(group);
    else if (group[0] == "interval")
      Shape(group, 0);
    // other words are comments
  }

 private:
  // The token at i, or an empty one past the group's end.
  static const std::string& At(const Tokens& group, size_t i) {
    static const std::string kNone;
    return i < group.size() ? group[i] : kNone;
  }

  void Property(const Tokens& group) {
    if (group.size() < 2) {
      DebugPrintf("TFuzzyPropertyFile::Load(%s): property without an id skipped", path);
      return;
    }
    const int32_t id = TokenInt(group[1]);
    size_t i = 2;
    std::string type;
    std::string shapeName;
    // The options are positional. With ":satisfied" ahead of ":type", the type stays empty and the
    // property is not created.
    if (At(group, i) == ":type") {
      type = At(group, i + 1);
      i += 2;
    }
    const bool named = At(group, i) == ":satisfied";
    if (named) {
      shapeName = At(group, i + 1);
      i += 2;
    }
    if (type == "int") {
      TFuzzyProperty* shape = named ? LastShape(shapeName) : nullptr;
      if (named && !shape)
        DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d: no shape \"%s\" defined before it", path, id,
                    shapeName.c_str());
      // A property whose shape was not found is still recorded, with a null shape.
      out->properties.push_back({id, shape});
    } else {
      DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d has type \"%s\": not created", path, id, type.c_str());
    }
    // An interval inside the property's own group is read after the lookup above, so only later
    // properties can use it.
    if (At(group, i) == "interval") {
      Shape(group, i);
    } else if (i < group.size()) {
      DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d: \"%s\" and after ignored", path, id, group[i].c_str());
    }
  }

  TFuzzyProperty* LastShape(const std::string& name) const {
    // Searching from the back makes the latest definition of a repeated name win; properties read
    // earlier keep the shape they found.
    for (auto it = out->shapes.rbegin(); it != out->shapes.rend(); ++it)
      if ((*it)->Name() && name == (*it)->Name()) return it->get();
    return nullptr;
  }

  void Shape(const Tokens& group, size_t start) {
    const std::string name = At(group, start + 1);
    std::string type;
    std::string kind;
    std::vector<int32_t> values;
    for (size_t i = start + 2; i < group.size();) {
      const std::string& token = group[i];
      if (token == ":type" || token == ":shape") {
        (token == ":type" ? type : kind) = At(group, i + 1);
        i += 2;
      } else if (token == ":values") {
        // A second ":values" replaces the first list instead of extending it.
        values.clear();
        // Values run up to the next token starting with ':', which the outer loop then handles as
        // a keyword.
        for (++i; i < group.size() && group[i][0] != ':'; ++i) values.push_back(TokenInt(group[i]));
      } else {
        DebugPrintf("TFuzzyPropertyFile::Load(%s): shape \"%s\": \"%s\" skipped", path, name.c_str(), token.c_str());
        ++i;
      }
    }
    std::unique_ptr<TFuzzyProperty> shape;
    // Surplus values are ignored: "simple" with three values uses the first two. Too few create no
    // shape.
    if (type == "int" && kind == "simple" && values.size() >= 2)
      shape = std::make_unique<TFuzzyInterval>(values[0], values[1], name.c_str());
    else if (type == "int" && kind == "trapeze" && values.size() >= 4)
      shape = std::make_unique<TFuzzyTrapeze>(values[0], values[1], values[2], values[3], name.c_str());
    if (shape)
      out->shapes.push_back(std::move(shape));
    else
      DebugPrintf("TFuzzyPropertyFile::Load(%s): shape \"%s\" (type \"%s\", shape \"%s\", %zu values) not created",
                  path, name.c_str(), type.c_str(), kind.c_str(), values.size());
  }

  const char* path;
  TFuzzyPropertyFile* out;
};
}  // namespace

bool TFuzzyPropertyFile::Load(const char* path) {
  shapes.clear();
  properties.clear();
  TPropertyFileParser parser(path, this);
  if (ReadGroupFile(path, "TFuzzyPropertyFile::Load", [&](const Tokens& group) { parser.Group(group); }) == 1)
    return true;
  // Groups handled before the failure have already been appended, so they are dropped again.
  shapes.clear();
  properties.clear();
  return false;
}
