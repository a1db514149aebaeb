#pragma once

// Archives find their members without regard to case, on the ASCII letters only: names are
// Windows-1252 bytes, whose other letters stay as they are.
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Either slash separates the folders of a member's path.
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
