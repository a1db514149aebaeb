#pragma once
#include <cstdint>

// The send control of a fan-out: asked before each station, told of each send and skip. The default sends
// to every station and counts.
class SendCounter {
 public:
  virtual ~SendCounter() = default;
  virtual void Begin() {
    m_ulSent = 0;
    m_ulSkipped = 0;
  }
  virtual bool ShouldSend(std::uint32_t /*ulStation*/) { return true; }
  virtual void Sent(std::uint32_t /*ulStation*/) { ++m_ulSent; }
  virtual void Skipped(std::uint32_t /*ulStation*/) { ++m_ulSkipped; }
  virtual void End() {}

  std::uint32_t GetSent() const { return m_ulSent; }
  std::uint32_t GetSkipped() const { return m_ulSkipped; }

 private:
  std::uint32_t m_ulSent = 0;
  std::uint32_t m_ulSkipped = 0;
};
