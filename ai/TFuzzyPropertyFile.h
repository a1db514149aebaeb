#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/TFuzzyProperty.h"

// A property the file declares with type "int": its id and the shape named by ":satisfied"
// (one of the file's shapes), or null when no shape of that name was defined before it.
struct TPropertyDefinition {
  int32_t id;
  TFuzzyProperty* shape;
};

// The fuzzy property file "IA\script.txt": shapes and the properties that use them.
class TFuzzyPropertyFile {
 public:
  // Reads the file through the file table. True when it was read; false when it is missing or
  // holds a group too long to read (logged), and then it holds no shape and no property.
  bool Load(const char* path);

  // In file order. The shapes are owned here until moved out.
  std::vector<std::unique_ptr<TFuzzyProperty>> shapes;
  std::vector<TPropertyDefinition> properties;
};
