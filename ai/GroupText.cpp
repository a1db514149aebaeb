#include "ai/GroupText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/DebugLog.h"
#include "core/FileInterface.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void SplitTokens(const char* text, std::vector<std::string>* tokens) {
  while (*text) {
    while (IsBlank(*text)) ++text;
    const char* end = text;
    while (*end && !IsBlank(*end)) ++end;
    if (end != text) tokens->emplace_back(text, end);
    text = end;
  }
}

const char* ReadGroup(const char* text, std::vector<std::string>* tokens, bool* tooLong) {
  *tooLong = false;
  const char* open = std::strchr(text, '(');
  if (!open) return nullptr;
  std::string group;
  const char* pos = open + 1;
  for (; *pos && *pos != ')'; ++pos)
    if (*pos != '\r' && *pos != '\n') group += *pos;
  SplitTokens(group.c_str(), tokens);
  *tooLong = group.size() > kGroupTextMax;
  for (const std::string& token : *tokens) *tooLong |= token.size() > kGroupTokenMax;
  return *pos ? pos + 1 : pos;
}

int ReadGroupFile(const char* path, const char* caller, const GroupHandler& handle) {
  void* file = gFileInterface->open(path, "rb");
  if (!file) {
    DebugPrintf("%s(%s): cannot open the file", caller, path);
    return 0;
  }
  const uint32_t length = GetFileLength(file);
  std::string content(length, '\0');
  const size_t got = gFileInterface->read(content.data(), 1, length, file);
  gFileInterface->close(file);
  // The contents are text: a NUL byte ends them.
  content.resize(strnlen(content.c_str(), got));
  const char* pos = content.c_str();
  std::vector<std::string> tokens;
  bool tooLong = false;
  for (int number = 1; (pos = ReadGroup(pos, &tokens, &tooLong)) != nullptr; ++number, tokens.clear()) {
    if (tooLong) {
      DebugPrintf("%s(%s): group %d is longer than %zu characters or holds a token longer than %zu", caller, path,
                  number, kGroupTextMax, kGroupTokenMax);
      return -1;
    }
    if (tokens.empty()) break;
    if (!handle(tokens)) return -1;
  }
  return 1;
}

bool ParseIntToken(const std::string& token, int32_t* value) {
  const char* text = token.c_str();
  const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
  if (*digits < '0' || *digits > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (*end || errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

bool ParseRealToken(const std::string& token, float* value) {
  const char* text = token.c_str();
  const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
  // Decimal only: no hexadecimal, infinity or NaN spellings.
  if (!((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
  if (token.find_first_of("xXnN") != std::string::npos) return false;
  char* end = nullptr;
  const float parsed = std::strtof(text, &end);
  if (*end || end == text || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}
