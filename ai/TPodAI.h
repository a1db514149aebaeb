#pragma once

// The behaviour brain of a computer pod. Its pod owns it and deletes it with itself.
class TPodAI {
 public:
  TPodAI() = default;
  virtual ~TPodAI() = default;
  TPodAI(const TPodAI&) = delete;
  TPodAI& operator=(const TPodAI&) = delete;
};
