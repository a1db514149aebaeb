#pragma once
#include <cstdint>

#include "core/TKeyedList.h"

// A value's text as the reader keeps it: at most 255 characters and a terminating zero.
struct TIniText {
  char text[256];
};

// Reader of the game's settings and parameter files: one key and one value per line,
// each value kept as a float and as text under the name hash of its key.
class TIniFile {
 public:
  TIniFile() = default;

  // 1 when the file was opened (through gFileInterface) and read; 0 leaves the reader as it was.
  int Load(const char* path);

  // 1 when the key is present: fills the float and points text at the stored value.
  // Otherwise 0, with 0 in the float and null in the text. Either result may be null.
  int Get(const char* key, float* number, const char** text) const;
  // The key's number; 0 when the key is missing.
  float GetNumber(const char* key) const;

  // Parses a whole file's contents (used by Load; exposed for readers of in-memory text).
  void Parse(const char* data, uint32_t length);

 private:
  // Keeps the value under the key's hash unless the key is there already.
  void Store(const char* key, const char* value);

  TKeyedList<float> numbers;
  TKeyedList<TIniText> texts;
};

// A setting's number as an integer: truncated toward zero, held at the ends of the range, 0 when
// it is not a number. Settings files may hold anything; a plain cast of such a value is undefined.
int32_t IniInt(float number);

// Line and token helpers of the reader. IniNextLine returns a newly allocated (MemAlloc)
// copy of the line starting at text, without its line end, or null when no LF follows.
char* IniNextLine(const char* text);
// Copies the next token of a line into buffer (bufferSize bytes, always terminated) and returns
// where reading goes on (just after the quote that ended the token, or at the blank or tab that
// ended it, or at the line's end), or null when no token is left.
const char* IniNextToken(const char* text, char* buffer, int bufferSize);
