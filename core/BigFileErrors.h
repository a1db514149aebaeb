#pragma once
#include <cstdint>

// Error codes of the BigFile library; each failure also records a detail number (0 to 5) that
// tells the failing place.
enum BigFileErrorCode : int32_t {
  BF_ERR_NONE = -5000,
  BF_ERR_UNDEFINED = -5050,
  BF_ERR_OPEN = -5100,
  BF_ERR_IO = -5110,
  BF_ERR_MEMORY = -5120,
  BF_ERR_FATAL = -5130,
  BF_ERR_BAD_PARAMETER = -5360,
  BF_ERR_STACK_FULL = -5500,
  BF_ERR_STACK_EMPTY = -5510,
  BF_ERR_NO_MORE_ENTRIES = -5520,
  BF_ERR_INVALID_BIGFILE = -5530,
  BF_ERR_SEEK = -5540,
  BF_ERR_BAD_HANDLE = -5550,
  BF_ERR_CRITICAL_SECTION = -5560,
};

// "BigFile Error %4d\t" and the code's text, formatted into one program-wide buffer, which is
// returned. BF_ERR_NONE returns the buffer as it stands.
const char* BigFileErrorText(int32_t code, int32_t detail);
