/*
 * Copies and converts strings between the library's own char text and narrow or wide strings,
 * writing into buffers the caller provides. The narrow pair copies bytes as they are, while the
 * wide pair converts through the C library's current locale. A result counts the terminator, so 0
 * means failure, not an empty string.
 */
#include "Network/StringConversion.h"

#include <cstdlib>
#include <cstring>

#include "Utility/SystemCheck.h"

namespace StringConversion {

std::size_t NarrowToOwn(const char* szSource, char* szDestination) {
  if (!SYSTEMCHECK(szSource && szDestination, "szASrc && szTDest")) return 0;
  // No capacity is passed: the destination must hold the terminator too, so "abc" takes and
  // returns 4.
  const std::size_t uiSize = std::strlen(szSource) + 1;
  std::memmove(szDestination, szSource, uiSize);
  return uiSize;
}

std::size_t OwnToNarrow(const char* szSource, char* szDestination) {
  if (!SYSTEMCHECK(szDestination && szSource, "szADest && szTSrc")) return 0;
  const std::size_t uiSize = std::strlen(szSource) + 1;
  std::memmove(szDestination, szSource, uiSize);
  return uiSize;
}

std::size_t OwnToWide(const char* szSource, wchar_t* szDestination, std::size_t uiCapacity) {
  if (!SYSTEMCHECK(szSource && szDestination, "szTSrc && szWDest")) return 0;
  const std::size_t uiLength = std::mbstowcs(nullptr, szSource, 0);
  // The call above only measures. Five characters need a capacity of 6; with 5, nothing is
  // written.
  if (uiLength == std::size_t(-1) || uiLength + 1 > uiCapacity) return 0;
  std::mbstowcs(szDestination, szSource, uiLength + 1);
  return uiLength + 1;
}

std::size_t WideToOwn(const wchar_t* szSource, char* szDestination, std::size_t uiCapacity) {
  if (!SYSTEMCHECK(szDestination && szSource, "szTDest && szWSrc")) return 0;
  const std::size_t uiLength = std::wcstombs(nullptr, szSource, 0);
  if (uiLength == std::size_t(-1) || uiLength + 1 > uiCapacity) return 0;
  std::wcstombs(szDestination, szSource, uiLength + 1);
  return uiLength + 1;
}

}  // namespace StringConversion
