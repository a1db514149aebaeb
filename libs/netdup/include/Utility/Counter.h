#pragma once
#include <atomic>
#include <cstdint>

// A named event counter. Counted by the thread that owns its subject and read by any other (reports,
// statistics), so its figures are atomic.
class Counter {
 public:
  static constexpr std::uint32_t NAME_SIZE = 80;

  Counter(std::uint32_t ulMask, const char* szName);
  virtual ~Counter() = default;

  virtual std::uint32_t GetValue() { return m_ulValue; }
  std::uint32_t GetMaximum() const { return m_ulMaximum; }
  const char* GetName() const { return m_szName; }

  void Increment() { Add(1); }
  void Add(std::uint32_t ulCount);

  void SetTraceChanges(bool bTrace) { m_bTraceChanges = bTrace; }
  void SetReport(bool bReport) { m_bReport = bReport; }
  void SelectTrace(std::uint32_t ulFlags) { m_bTraceChanges = (ulFlags & m_ulMask) != 0; }
  void SelectReport(std::uint32_t ulFlags) { m_bReport = (ulFlags & m_ulMask) != 0; }
  void Report(bool bReport);

 private:
  char m_szName[NAME_SIZE];
  std::atomic<std::uint32_t> m_ulValue{0};
  std::atomic<std::uint32_t> m_ulMaximum{0};
  std::uint32_t m_ulMask;
  bool m_bTraceChanges = false;
  bool m_bReport = false;
};
