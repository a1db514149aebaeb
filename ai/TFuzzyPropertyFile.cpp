#include "ai/TFuzzyPropertyFile.h"

#include <string>

#include "ai/GroupText.h"
#include "core/DebugLog.h"

namespace {
using Tokens = std::vector<std::string>;

// Reads one file's groups into shapes and properties; false at the first bad group (logged).
class TPropertyFileParser {
 public:
  TPropertyFileParser(const char* path, TFuzzyPropertyFile* out) : path(path), out(out) {}

  bool Group(const Tokens& group) {
    if (group[0] == "property") return Property(group);
    if (group[0] == "interval") return Shape(group, 0);
    return true;  // other words are comments
  }

 private:
  bool Bad(const char* what, const std::string& token) {
    DebugPrintf("TFuzzyPropertyFile::Load(%s): %s \"%s\"", path, what, token.c_str());
    return false;
  }

  // The token after the keyword at i, which must exist.
  bool Value(const Tokens& group, size_t i, std::string* value) {
    if (i + 1 >= group.size()) return Bad("no value after", group[i]);
    *value = group[i + 1];
    return true;
  }

  bool Property(const Tokens& group) {
    int32_t id = 0;
    if (group.size() < 2 || !ParseIntToken(group[1], &id))
      return Bad("property without a decimal id:", group.size() < 2 ? std::string() : group[1]);
    size_t i = 2;
    std::string type;
    std::string shapeName;
    if (i < group.size() && group[i] == ":type") {
      if (!Value(group, i, &type)) return false;
      i += 2;
    }
    const bool named = i < group.size() && group[i] == ":satisfied";
    if (named) {
      if (!Value(group, i, &shapeName)) return false;
      i += 2;
    }
    if (type == "int") {
      TFuzzyProperty* shape = named ? LastShape(shapeName) : nullptr;
      if (named && !shape)
        DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d: no shape \"%s\" defined before it", path, id,
                    shapeName.c_str());
      out->properties.push_back({id, shape});
    } else {
      DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d has type \"%s\": not created", path, id, type.c_str());
    }
    if (i < group.size() && group[i] == "interval") return Shape(group, i);
    if (i < group.size())
      DebugPrintf("TFuzzyPropertyFile::Load(%s): property %d: \"%s\" and after ignored", path, id, group[i].c_str());
    return true;
  }

  TFuzzyProperty* LastShape(const std::string& name) const {
    for (auto it = out->shapes.rbegin(); it != out->shapes.rend(); ++it)
      if ((*it)->Name() && name == (*it)->Name()) return it->get();
    return nullptr;
  }

  bool Shape(const Tokens& group, size_t start) {
    std::string name;
    if (!Value(group, start, &name)) return false;
    std::string type;
    std::string kind;
    std::vector<int32_t> values;
    for (size_t i = start + 2; i < group.size();) {
      const std::string& token = group[i];
      if (token == ":type" || token == ":shape") {
        if (!Value(group, i, token == ":type" ? &type : &kind)) return false;
        i += 2;
      } else if (token == ":values") {
        values.clear();
        for (++i; i < group.size() && group[i][0] != ':'; ++i) {
          int32_t v = 0;
          if (!ParseIntToken(group[i], &v)) return Bad("shape value is not a decimal integer:", group[i]);
          values.push_back(v);
        }
      } else {
        DebugPrintf("TFuzzyPropertyFile::Load(%s): shape \"%s\": \"%s\" skipped", path, name.c_str(), token.c_str());
        ++i;
      }
    }
    std::unique_ptr<TFuzzyProperty> shape;
    if (type == "int" && kind == "simple" && values.size() >= 2)
      shape = std::make_unique<TFuzzyInterval>(values[0], values[1], name.c_str());
    else if (type == "int" && kind == "trapeze" && values.size() >= 4)
      shape = std::make_unique<TFuzzyTrapeze>(values[0], values[1], values[2], values[3], name.c_str());
    if (shape)
      out->shapes.push_back(std::move(shape));
    else
      DebugPrintf("TFuzzyPropertyFile::Load(%s): shape \"%s\" (type \"%s\", shape \"%s\", %zu values) not created",
                  path, name.c_str(), type.c_str(), kind.c_str(), values.size());
    return true;
  }

  const char* path;
  TFuzzyPropertyFile* out;
};
}  // namespace

bool TFuzzyPropertyFile::Load(const char* path) {
  shapes.clear();
  properties.clear();
  TPropertyFileParser parser(path, this);
  if (ReadGroupFile(path, "TFuzzyPropertyFile::Load", [&](const Tokens& group) { return parser.Group(group); }) == 1)
    return true;
  shapes.clear();
  properties.clear();
  return false;
}
