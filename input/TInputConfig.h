#pragma once
#include <cstdint>
#include <string>

#include "input/InputTypes.h"

constexpr int32_t kConfigActionCount = 18;

// The keys of one keyboard or joystick for the eighteen actions of a player. A code is a key or
// button (0 or more), a stick direction (-2 to -5) or -1 for unset.
struct TInputConfig {
  std::string name;
  int32_t device = -1;
  input::Guid productGuid;
  input::Guid instanceGuid;
  int32_t actions[kConfigActionCount];
  TInputConfig* next = nullptr;
  TInputConfig* prev = nullptr;
};

// The configurations in creation order, which is the order of the devices.
struct TInputConfigList {
  TInputConfig* head = nullptr;
  TInputConfig* tail = nullptr;
  int32_t count = 0;
};
