/*
 * Builds trace lines with an optional prefix and writes them to one chosen device: none, standard
 * output, standard error or a file. A single instance is made on first use and lasts until
 * Release. Output formats the whole line in a stack buffer, and Write sends it out under
 * m_mutexOutput, so lines from several threads do not mix.
 */
#include "Utility/Trace.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>

#include "Utility/SystemCheck.h"
#include "Utility/SystemError.h"

namespace {

std::atomic<Trace*> s_pTrace{nullptr};
std::mutex s_mutexTrace;

}  // namespace

// The acquire load pairs with the release store, so a thread that sees the pointer also sees the
// finished object. The second load, under the mutex, catches an instance made while this thread
// waited for the lock.
Trace* Trace::GetInstance() {
  Trace* pTrace = s_pTrace.load(std::memory_order_acquire);
  if (pTrace != nullptr) return pTrace;
  std::lock_guard lock(s_mutexTrace);
  pTrace = s_pTrace.load(std::memory_order_relaxed);
  if (pTrace == nullptr) {
    pTrace = new Trace();
    s_pTrace.store(pTrace, std::memory_order_release);
  }
  return pTrace;
}

// Pointers handed out earlier are invalid after this, and the next GetInstance makes a new
// instance.
void Trace::Release() {
  std::lock_guard lock(s_mutexTrace);
  delete s_pTrace.exchange(nullptr);
}

Trace::~Trace() { CloseFile(); }

void Trace::CloseFile() {
  std::lock_guard lock(m_mutexOutput);
  if (m_fpDebugFile != nullptr) std::fclose(m_fpDebugFile);
  m_fpDebugFile = nullptr;
}

void Trace::SetDevice(std::int32_t iDevice) {
  // An unknown device is refused: writing to it would trace the failure to itself without end.
  if (SYSTEMCHECK(iDevice <= FILE_DEVICE, "iDevice<=FILE_DEVICE") && iDevice >= NO_DEVICE) m_iDevice = iDevice;
}

bool Trace::OpenFile(const char* szPath) {
  // The earlier file is closed even if the new one cannot be opened; the device is then set to
  // none.
  CloseFile();
  std::FILE* fp = std::fopen(szPath, "w");
  if (fp == nullptr) {
    m_iDevice = NO_DEVICE;
    SystemError::SetLast(SYSTEMERROR_GEN_IO_ERROR, static_cast<std::uint32_t>(errno));
    return false;
  }
  {
    std::lock_guard lock(m_mutexOutput);
    m_fpDebugFile = fp;
  }
  m_iDevice = FILE_DEVICE;
  return true;
}

void Trace::Output(std::uint32_t ulLevel, const char* szFormat, ...) {
  if ((ulLevel & m_ulLevelMask) == 0) return;
  char szLine[LINE_SIZE];
  std::size_t uiLength = 0;
  auto append = [&](const char* szFmt, unsigned long ulValue) {
    int iWritten = std::snprintf(szLine + uiLength, LINE_SIZE - uiLength, szFmt, ulValue);
    if (iWritten > 0) uiLength += static_cast<std::size_t>(iWritten);
  };
  szLine[uiLength++] = '(';
  if (m_bShowProcess) append("%lx,", static_cast<unsigned long>(getpid()));
  if (m_bShowThread) append("%lx,", static_cast<unsigned long>(gettid()));
  // A counter of 0 means unnumbered lines; one that starts at 1 numbers them 1, 2, 3.
  if (m_ulLineCounter != 0) append("%lu ", m_ulLineCounter++);
  // With no prefix parts the lone parenthesis is dropped. Otherwise the last separator becomes the
  // closing one: "(1a2b,7 " turns into "(1a2b,7) ".
  if (uiLength == 1) {
    uiLength = 0;
  } else {
    szLine[uiLength - 1] = ')';
    szLine[uiLength++] = ' ';
  }
  // Room is kept for the line feed and the NUL; a longer text is cut.
  va_list args;
  va_start(args, szFormat);
  int iWritten = std::vsnprintf(szLine + uiLength, LINE_SIZE - 1 - uiLength, szFormat, args);
  va_end(args);
  // vsnprintf returns the length the uncut text would have had, so it is capped at the characters
  // that were really stored.
  if (iWritten > 0) uiLength += std::min<std::size_t>(static_cast<std::size_t>(iWritten), LINE_SIZE - 2 - uiLength);
  szLine[uiLength++] = '\n';
  szLine[uiLength] = '\0';
  Write(szLine, uiLength);
}

void Trace::Write(const char* szLine, std::size_t uiLength) {
  std::int32_t iDevice = m_iDevice;
  std::lock_guard lock(m_mutexOutput);
  switch (iDevice) {
    case NO_DEVICE:
      break;
    case STDOUT_DEVICE:
      std::fwrite(szLine, 1, uiLength, stdout);
      std::fflush(stdout);
      break;
    case DEBUGGER_DEVICE:
      std::fwrite(szLine, 1, uiLength, stderr);
      break;
    case FILE_DEVICE:
      // A failed check here would trace into this same device again, so a missing file drops the line.
      if (m_fpDebugFile == nullptr) break;
      std::fwrite(szLine, 1, uiLength, m_fpDebugFile);
      std::fflush(m_fpDebugFile);
      break;
  }
}
