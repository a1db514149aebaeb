#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>

// The process-wide trace log. A line is written when its level shares a bit with the mask;
// level 0 is never written.
class Trace {
 public:
  enum Device : std::int32_t { NO_DEVICE = 0, STDOUT_DEVICE = 1, DEBUGGER_DEVICE = 2, FILE_DEVICE = 3 };
  static constexpr std::size_t LINE_SIZE = 4096;

  static Trace* GetInstance();
  static void Release();

  void Output(std::uint32_t ulLevel, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));

  void EnableLevels(std::uint32_t ulMask) { m_ulLevelMask |= ulMask; }
  void DisableLevels(std::uint32_t ulMask) { m_ulLevelMask &= ~ulMask; }
  void ResetLevels() { m_ulLevelMask = 1; }
  std::uint32_t GetLevels() const { return m_ulLevelMask; }
  void EnableLineNumbers(bool bEnable) { m_ulLineCounter = bEnable ? 1 : 0; }
  void ShowProcessID(bool bShow) { m_bShowProcess = bShow; }
  void ShowThreadID(bool bShow) { m_bShowThread = bShow; }
  void UseStandardOutput() { SetDevice(STDOUT_DEVICE); }
  // There is no debugger output channel here: those lines go to standard error.
  void UseDebugger() { SetDevice(DEBUGGER_DEVICE); }
  void SetDevice(std::int32_t iDevice);
  bool OpenFile(const char* szPath);

 private:
  Trace() = default;
  ~Trace();
  void CloseFile();
  void Write(const char* szLine, std::size_t uiLength);

  std::atomic<std::int32_t> m_iDevice{STDOUT_DEVICE};
  std::atomic<std::uint32_t> m_ulLevelMask{1};
  std::atomic<std::uint32_t> m_ulLineCounter{0};
  std::atomic<bool> m_bShowThread{true};
  std::atomic<bool> m_bShowProcess{false};
  std::mutex m_mutexOutput;  // one line at a time, and the file
  std::FILE* m_fpDebugFile = nullptr;
};
