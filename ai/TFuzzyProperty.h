#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A named fuzzy property of a computer pod's situation: a shape over an integer scale.
class TFuzzyProperty {
 public:
  // A null name leaves the property unnamed.
  explicit TFuzzyProperty(const char* name);
  virtual ~TFuzzyProperty() = default;
  TFuzzyProperty(const TFuzzyProperty&) = delete;
  TFuzzyProperty& operator=(const TFuzzyProperty&) = delete;

  // Copies the name with its NUL into destination (size bytes; a longer name is cut to fit and
  // still ends with a NUL) and returns its length + 1; without a name copies "UNNAMED" (as far
  // as it fits) and returns 0.
  virtual int GetName(char* destination, size_t size) const;
  virtual bool IsIn(float x) const = 0;
  // Degree of membership of x, in [0, 1].
  virtual float Membership(float x) const = 0;

  // The name, or null when there is none.
  const char* Name() const { return hasName ? name.c_str() : nullptr; }

 private:
  std::string name;
  bool hasName;
};

// Shape "simple": a crisp interval [low, high].
class TFuzzyInterval : public TFuzzyProperty {
 public:
  TFuzzyInterval(int32_t low, int32_t high, const char* name);
  bool IsIn(float x) const override;
  float Membership(float x) const override;

  int32_t low;
  int32_t high;
};

// Shape "trapeze": rises from a to b, holds 1 from b to c, falls from c to d.
class TFuzzyTrapeze : public TFuzzyProperty {
 public:
  TFuzzyTrapeze(int32_t a, int32_t b, int32_t c, int32_t d, const char* name);
  bool IsIn(float x) const override;
  float Membership(float x) const override;

  int32_t a;
  int32_t b;
  int32_t c;
  int32_t d;
};
