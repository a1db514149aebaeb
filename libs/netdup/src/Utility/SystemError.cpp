/*
 * Keeps the last error code and an extra value apart for each thread, so one thread's failure does
 * not overwrite another's, and turns a code into text. Bit 29 of the code chooses where the text
 * comes from: clear means the operating system, set means a lookup by the facility and index
 * packed into the code.
 */
#include "Utility/SystemError.h"

#include <cstring>

#include "Utility/ErrorTextTable.h"

namespace {

struct LastError {
  std::uint32_t ulCode = 0;
  std::uint32_t ulExtra = 0;
};

thread_local LastError t_leLast;

const char* const UNKNOWN_ERROR_TEXT = "Unknown error code";

void CopyTruncated(const char* szText, char* szBuffer, std::size_t uiSize) {
  // Besides sparing a missing buffer, this keeps uiSize - 1 below from wrapping round at size 0.
  if (szBuffer == nullptr || uiSize == 0) return;
  std::size_t uiLength = std::strlen(szText);
  if (uiLength > uiSize - 1) uiLength = uiSize - 1;
  std::memcpy(szBuffer, szText, uiLength);
  szBuffer[uiLength] = '\0';
}

}  // namespace

void SystemError::SetLast(std::uint32_t ulCode, std::uint32_t ulExtra) {
  t_leLast.ulCode = ulCode;
  t_leLast.ulExtra = ulExtra;
}

std::uint32_t SystemError::GetLast() { return t_leLast.ulCode; }

std::uint32_t SystemError::GetLastExtra() { return t_leLast.ulExtra; }

void SystemError::ClearLast() { SetLast(0, 0); }

// A place to break on after a failure; nothing is written.
void SystemError::TraceLast(std::uint32_t) {}

void SystemError::GetErrorText(std::uint32_t ulCode, char* szBuffer, std::size_t uiSize) {
  if ((ulCode & 0x20000000u) == 0) {
    // Without the customer bit the code is an operating-system error number.
    const char* szSystem = strerrordesc_np(static_cast<int>(ulCode));
    CopyTruncated(szSystem != nullptr ? szSystem : UNKNOWN_ERROR_TEXT, szBuffer, uiSize);
    return;
  }
  // Bits 16 to 27 are the facility and the low 16 bits the index: 0x20030005 gives facility 3,
  // index 5.
  const std::uint32_t uiFacility = (ulCode >> 16) & 0xFFF;
  const std::uint32_t uiIndex = ulCode & 0xFFFF;
  if (uiFacility == SYSTEMERROR_FACILITY_FACADE) {
    if (ulCode == SYSTEMERROR_FACADE_NOT_INITIALIZED) CopyTruncated("The facade is not initialized", szBuffer, uiSize);
    return;
  }
  const ErrorTextTable* pTable = ErrorTextTable::GetRegistered(uiFacility);
  const char* szText = pTable != nullptr ? pTable->GetText(uiIndex) : nullptr;
  CopyTruncated(szText != nullptr ? szText : UNKNOWN_ERROR_TEXT, szBuffer, uiSize);
}
