/*
 * Reads text files made of parenthesised groups: each group is cut into blank-separated tokens and
 * handed to the caller's handler, and two converters turn tokens into numbers held within range.
 * Text outside the parentheses is skipped.
 */
#include "ai/GroupText.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdint>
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
  // Line breaks are dropped, not turned into blanks, so "(12", a newline and "34)" give the single
  // token 1234.
  for (; *pos && *pos != ')'; ++pos)
    if (*pos != '\r' && *pos != '\n') group += *pos;
  SplitTokens(group.c_str(), tokens);
  *tooLong = group.size() > kGroupTextMax;
  for (const std::string& token : *tokens) *tooLong |= token.size() > kGroupTokenMax;
  // An unclosed group runs to the end of the text; the pointer then rests on the final NUL, where
  // the next call finds no group.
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
  // SplitTokens appends, so the tokens are cleared between groups.
  for (int number = 1; (pos = ReadGroup(pos, &tokens, &tooLong)) != nullptr; ++number, tokens.clear()) {
    if (tooLong) {
      DebugPrintf("%s(%s): group %d is longer than %zu characters or holds a token longer than %zu", caller, path,
                  number, kGroupTextMax, kGroupTokenMax);
      // The groups before this one have already been handled.
      return -1;
    }
    // An empty group ends the reading with success, whatever follows it.
    if (tokens.empty()) break;
    handle(tokens);
  }
  return 1;
}

int32_t TokenInt(const std::string& token) {
  const long long value = std::strtoll(token.c_str(), nullptr, 10);  // held at its own ends past them
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

float TokenReal(const std::string& token) {
  const char* number = token.c_str();
  while (std::isspace(static_cast<unsigned char>(*number))) ++number;
  if (*number == '-' || *number == '+') ++number;
  const bool hexadecimal = number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
  // strtof would also accept hexadecimal, "inf" and "nan"; here they read as 0.
  if (!(std::isdigit(static_cast<unsigned char>(*number)) || *number == '.') || hexadecimal) return 0.0f;
  // A number too large for a float comes back infinite, so 1e50 ends up as FLT_MAX.
  return std::clamp(std::strtof(token.c_str(), nullptr), -FLT_MAX, FLT_MAX);
}
