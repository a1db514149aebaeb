/*
 * Serves fixed texts by id, cut to the buffer: with size 5 the title becomes "Skyv" and 4 is
 * returned.
 */
#include "game/Resources.h"

#include <cstring>

int LoadStringResource(int id, char* buffer, int size) {
  const char* text = id == IDS_APP_TITLE ? "Skyvolta 3" : id == IDC_SKYVOLTA3 ? "SKYVOLTA3" : "";
  if (!buffer || size <= 0) return 0;
  const int length = static_cast<int>(strnlen(text, static_cast<size_t>(size) - 1));
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = '\0';
  return length;
}
