#pragma once
#include <string>
#include <string_view>

namespace os {

// Windows-1252 bytes (the game's texts and paths) to UTF-8 (the file system, titles, logs).
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 (names on disk) back to Windows-1252 bytes; a character that has no byte becomes '?'.
std::string Utf8ToCp1252(std::string_view text);

// UTF-8 (typed text) to Windows-1252 bytes as Utf8ToCp1252 converts it, except that a character
// the code page has no byte for, and bytes that are not UTF-8, are left out rather than stood in for.
std::string TypedUtf8ToCp1252(std::string_view text);

// Maps a game path onto the file system: '\' becomes '/', a leading ".\" is dropped, and each
// component is matched against the folder's entries without regard to case, the game's
// Windows-1252 bytes matching the UTF-8 names on disk. Components that do not exist (a file
// about to be created) are kept as written, converted to UTF-8. Relative paths stay relative
// to the current directory, which is the game's data root.
std::string ResolvePath(std::string_view gamePath);

}  // namespace os
