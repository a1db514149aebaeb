#include "os/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace os {
namespace {

// Code points of 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes UTF-8. A byte that does not start a valid sequence (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a code point beyond Unicode) stands for itself when
// `keepBadBytes`, as in names on disk written in an 8-bit encoding, and is dropped otherwise.
std::u32string DecodeUtf8(std::string_view s, bool keepBadBytes) {
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};  // by length: shorter forms are overlong
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    ok = ok && cp >= kLeast[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!ok) {
      if (keepBadBytes) out += b;
      i += 1;
    } else {
      out += cp;
      i += len;
    }
  }
  return out;
}

// The Windows-1252 byte of code point `cp`, or -1 when the code page has none.
int Cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

// Case folding for ASCII and the Latin letters that Windows-1252 holds.
char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x160 || c == 0x152 || c == 0x17D) return c + 1;
  if (c == 0x178) return 0xFF;
  return c;
}

bool SameName(const std::u32string& a, const std::u32string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool Exists(const std::string& path) {
  struct stat st{};
  return lstat(path.c_str(), &st) == 0;
}

// Finds the entry of folder `dir` named `name` (UTF-8) regardless of case; empty when none.
std::string FindEntry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const std::u32string wanted = DecodeUtf8(name, true);
  std::string found;
  while (dirent* e = readdir(d)) {
    if (SameName(DecodeUtf8(e->d_name, true), wanted)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t cp = b;
    if (b >= 0x80 && b < 0xA0) cp = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
    AppendUtf8(out, cp);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : DecodeUtf8(text, true)) {
    const int byte = Cp1252Byte(cp);
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string TypedUtf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : DecodeUtf8(text, false))
    if (const int byte = Cp1252Byte(cp); byte >= 0) out += static_cast<char>(byte);
  return out;
}

std::string ResolvePath(std::string_view gamePath) {
  std::string path(gamePath);
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() >= 2 && path[0] == '.' && path[1] == '/') path.erase(0, 2);

  std::vector<std::string> parts;
  std::string result = path.starts_with('/') ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }

  bool searching = true;  // once a folder is missing, nothing below it can be matched
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& raw = parts[i];
    std::string piece = raw;
    if (searching && raw != "." && raw != "..") {
      const std::string utf8 = Cp1252ToUtf8(raw);
      if (Exists(result + raw)) {
        piece = raw;
      } else if (Exists(result + utf8)) {
        piece = utf8;
      } else {
        std::string entry = FindEntry(result, utf8);
        if (entry.empty() && utf8 != raw) entry = FindEntry(result, raw);
        searching = !entry.empty();
        piece = searching ? entry : utf8;
      }
    } else if (!searching) {
      piece = Cp1252ToUtf8(raw);
    }
    result += piece;
    if (i + 1 < parts.size()) result += '/';
  }
  if (path.ends_with('/') && !result.ends_with('/')) result += '/';
  return result;
}

}  // namespace os
