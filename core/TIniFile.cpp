#include "core/TIniFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"
#include "core/NameHash.h"

namespace {
constexpr int kTokenSize = 1024;

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '"'; }
}  // namespace

int32_t IniInt(float number) {
  if (std::isnan(number)) return 0;
  if (number >= 2147483648.0f) return INT32_MAX;
  if (number <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(number);
}

char* IniNextLine(const char* text) {
  if (!text) return nullptr;
  const char* lf = std::strchr(text, '\n');
  if (!lf) return nullptr;
  size_t length = static_cast<size_t>(lf - text);
  // Only a CR before the LF belongs to the line end; LF-only files keep every character.
  if (length > 0 && text[length - 1] == '\r') --length;
  char* line = static_cast<char*>(MemAlloc(length + 1));
  if (!line) return nullptr;
  std::memcpy(line, text, length);
  line[length] = '\0';
  return line;
}

const char* IniNextToken(const char* text, char* buffer, int bufferSize) {
  if (!text || !buffer || bufferSize <= 0) return nullptr;
  buffer[0] = '\0';
  bool quoted = false;
  while (IsSkipped(*text)) {
    quoted |= *text == '"';
    ++text;
  }
  if (*text == '\0') return nullptr;
  // A quoted token runs to its closing quote, so it may hold blanks; a plain one ends at the
  // first blank, tab or quote. A tab ends either.
  const char* end = text;
  while (*end && *end != '\t' && *end != '"' && (quoted || *end != ' ')) ++end;
  const size_t length = static_cast<size_t>(end - text);
  const size_t kept = length < static_cast<size_t>(bufferSize - 1) ? length : bufferSize - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  return *end ? end + 1 : end;
}

void TIniFile::Parse(const char* data, uint32_t length) {
  numbers.Clear();
  texts.Clear();
  // The contents are text: a NUL byte ends them, and the last line needs no line end.
  std::string content(data, strnlen(data, length));
  content += "\r\n";
  char key[kTokenSize];
  char value[kTokenSize];
  for (const char* pos = content.c_str(); *pos;) {
    char* line = IniNextLine(pos);
    if (!line) break;
    pos = std::strchr(pos, '\n') + 1;
    const char* next = IniNextToken(line, key, sizeof key);
    const bool valued = next && key[0] != '#' && IniNextToken(next, value, sizeof value);
    // A key without its value would read as 0 without a word: the modder hears of it.
    if (next && key[0] != '#' && !valued) DebugPrintf("TIniFile: the key '%s' has no value", key);
    if (valued) {
      const uint64_t hash = NameHash64(key);
      numbers.InsertUnique(hash, static_cast<float>(std::strtod(value, nullptr)));
      TIniText text{};
      // Longer values keep their first bytes as text; the number above was read from the whole value.
      std::memcpy(text.text, value, std::min(std::strlen(value), sizeof text.text - 1));
      if (!texts.InsertUnique(hash, text)) DebugTrace("erreur key %d", static_cast<int>(HashLow(hash)));
    }
    MemFree(line);
  }
}

int TIniFile::Load(const char* path) {
  void* file = gFileInterface->open(path, "rb");
  if (!file) return 0;
  const uint32_t length = GetFileLength(file);
  char* buffer = static_cast<char*>(MemAlloc(length + 1));
  if (!buffer) {
    gFileInterface->close(file);
    return 0;
  }
  const size_t got = gFileInterface->read(buffer, 1, length, file);
  gFileInterface->close(file);
  // Half a file would pass for a whole one with keys missing.
  if (got != length) {
    DebugPrintf("TIniFile::Load(%s): read %u of %u bytes, nothing kept", path, static_cast<unsigned>(got), length);
    MemFree(buffer);
    return 0;
  }
  Parse(buffer, length);
  MemFree(buffer);
  return 1;
}

int TIniFile::Get(const char* key, float* number, const char** text) const {
  const uint64_t hash = NameHash64(key);
  const auto* n = numbers.Find(hash);
  const auto* t = texts.Find(hash);
  if (n && t) {
    if (number) *number = n->value;
    if (text) *text = t->value.text;
    return 1;
  }
  if (number) *number = 0.0f;
  if (text) *text = nullptr;
  return 0;
}

float TIniFile::GetNumber(const char* key) const {
  float number = 0;
  Get(key, &number, nullptr);
  return number;
}
