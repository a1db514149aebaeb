/*
 * Refuses null too, and any ".." even inside a name like "a..b".
 */
#include "core/PlainName.h"

#include <cstring>

bool IsPlainName(const char* name) {
  return name && *name && !std::strpbrk(name, "\\/:") && !std::strstr(name, "..");
}
