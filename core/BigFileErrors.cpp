/*
 * Turns a BigFile error code and its detail number into a message in one static buffer. Each
 * formatted message overwrites the last, so a caller that wants to keep one must copy it.
 */
#include "core/BigFileErrors.h"

#include <cstdio>

namespace {
char gErrorText[256];

const char* Format(int32_t code) {
  switch (code) {
    case BF_ERR_UNDEFINED: return "%sUndefined error (%x).";
    case BF_ERR_OPEN: return "%sFile cannot be opened.(%x).";
    case BF_ERR_IO: return "%sFile i/o error (%x).";
    case BF_ERR_MEMORY: return "%sMemory allocation error (%x).";
    case BF_ERR_FATAL: return "%sFatal error (%x).";
    case BF_ERR_BAD_PARAMETER: return "%sBad parameter (%x).";
    case BF_ERR_STACK_FULL: return "%sDirectory stack is full (%x).";
    case BF_ERR_STACK_EMPTY: return "%sDirectory stack is empty (%x).";
    case BF_ERR_NO_MORE_ENTRIES: return "%sNo more entries in directory (%x).";
    case BF_ERR_INVALID_BIGFILE: return "%sSpecified big file error is invalid (%x).";
    case BF_ERR_SEEK: return "%sSeek file error (%x).";
    case BF_ERR_BAD_HANDLE: return "%sbad big file handle (%x).";
    case BF_ERR_CRITICAL_SECTION: return "%scannot initialize critical section handle (%x).";
    // This text has no %x, so the detail passed along with it is a surplus argument, which printf
    // ignores.
    default: return "%sUndefined error.";
  }
}
}  // namespace

const char* BigFileErrorText(int32_t code, int32_t detail) {
  if (code == BF_ERR_NONE) return gErrorText;
  char prefix[32];
  // Code -5100 with detail 2 ends up as "BigFile Error -5100", a tab, then "File cannot be
  // opened.(2).".
  std::snprintf(prefix, sizeof prefix, "BigFile Error %4d\t", static_cast<int>(code));
  std::snprintf(gErrorText, sizeof gErrorText, Format(code), prefix, static_cast<unsigned>(detail));
  return gErrorText;
}
