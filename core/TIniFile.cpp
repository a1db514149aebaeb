#include "core/TIniFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/DebugLog.h"
#include "core/FileInterface.h"
#include "core/Memory.h"
#include "core/NameHash.h"
#include "core/SaturatedCast.h"

namespace {
constexpr int kTokenSize = 1024;

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '"'; }
}  // namespace

int32_t IniInt(float number) { return SaturatedCast<int32_t>(number); }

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
  while (IsSkipped(*text)) ++text;
  if (*text == '\0') return nullptr;
  // A token ends at the line's next quote when it has one, else at the first blank; a tab
  // before either ends it instead. So a blank before a quote stays in the token: a quoted value
  // goes after a tab (or after a quoted key).
  const char* end = std::strchr(text, '"');
  if (!end) end = text + std::strcspn(text, " ");
  const char* tab = static_cast<const char*>(std::memchr(text, '\t', static_cast<size_t>(end - text)));
  if (tab) end = tab;
  const size_t length = static_cast<size_t>(end - text);
  const size_t kept = length < static_cast<size_t>(bufferSize - 1) ? length : bufferSize - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  // Reading goes on after a closing quote, or at the blank or tab that ended the token.
  return *end == '"' ? end + 1 : end;
}

void TIniFile::Store(const char* key, const char* value) {
  const uint64_t hash = NameHash64(key);
  numbers.InsertUnique(hash, static_cast<float>(std::strtod(value, nullptr)));
  TIniText text{};
  // Longer values keep their first bytes as text; the number above was read from the whole value.
  std::memcpy(text.text, value, std::min(std::strlen(value), sizeof text.text - 1));
  if (!texts.InsertUnique(hash, text)) DebugTrace("erreur key %d", static_cast<int>(HashLow(hash)));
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
    const char* end = IniNextToken(line, key, sizeof key);
    if (end && key[0] != '#') {
      // The value starts one character after the key: past the blank or tab between them, or one
      // character into the text after a quote that ended the key. A key that ends its line takes
      // the line's end as its value.
      const bool alone = *end == '\0';
      if (alone) std::memcpy(value, "\n", 2);
      const bool valued = alone || IniNextToken(end + 1, value, sizeof value);
      // A key that reads as 0, or not at all, or under another name than the modder meant: the
      // modder hears of it.
      if (alone) DebugPrintf("TIniFile: the key '%s' stands alone on its line and reads as 0", key);
      if (!valued) DebugPrintf("TIniFile: the key '%s' has no value", key);
      const size_t keyLength = std::strlen(key);
      if (keyLength && key[keyLength - 1] == ' ')
        DebugPrintf("TIniFile: the key '%s' ends in a blank: a quoted value goes after a tab", key);
      if (valued) Store(key, value);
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
