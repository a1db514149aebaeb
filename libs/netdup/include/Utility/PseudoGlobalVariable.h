#pragma once
#include <cstdint>

#include "Utility/InstanceTable.h"

// A variable with one value per instantiation context. All of them are listed, so that a new
// context could be given its values.
class PseudoGlobalVariableRoot {
 public:
  PseudoGlobalVariableRoot();
  virtual ~PseudoGlobalVariableRoot();
  PseudoGlobalVariableRoot(const PseudoGlobalVariableRoot&) = delete;
  PseudoGlobalVariableRoot& operator=(const PseudoGlobalVariableRoot&) = delete;

  PseudoGlobalVariableRoot* GetNext() const { return m_pNext; }
  void SetNext(PseudoGlobalVariableRoot* pNext) { m_pNext = pNext; }

 private:
  PseudoGlobalVariableRoot* m_pNext = nullptr;
};

// The process's list of pseudo-global variables.
class PseudoGlobalVariableList {
 public:
  static void Add(PseudoGlobalVariableRoot* pVariable);
  static void Remove(PseudoGlobalVariableRoot* pVariable);
  static PseudoGlobalVariableRoot* GetVariable(std::uint32_t uiIndex);
  // The variable's position, or 0xFFFF when it is not listed.
  static std::uint32_t IndexOf(const PseudoGlobalVariableRoot* pVariable);
  static std::uint32_t GetNbOfVariables();
};

// Only the default context exists here, so the value is the default context's.
template <class T>
class PseudoGlobalVariable : public PseudoGlobalVariableRoot {
 public:
  explicit PseudoGlobalVariable(const T& tInitial = T()) : m_tDefaultValue(tInitial) {}

  const T& Get() const { return m_tDefaultValue; }
  void Set(const T& tValue) { m_tDefaultValue = tValue; }

 private:
  T m_tDefaultValue;
};
