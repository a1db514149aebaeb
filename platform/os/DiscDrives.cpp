/*
 * Finds mounted discs by reading the mount table afresh on each call and keeping the mount points
 * of disc file systems. A list set through SetDiscRoots, even an empty one, is returned instead.
 */
#include "os/DiscDrives.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace os {
namespace {
std::mutex gMutex;
std::optional<std::vector<std::string>> gInjected;

// Mount points escape blanks, tabs, newlines and backslashes as three octal digits.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three characters after the backslash; a shorter tail is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        // "\040" is octal 40, that is 32, a blank: "My\040Disc" gives "My Disc". The loop's own
        // step passes the backslash and i += 3 the digits.
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}
}  // namespace

std::vector<std::string> ParseDiscRoots(std::string_view mounts) {
  std::vector<std::string> roots;
  std::istringstream lines{std::string(mounts)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    if (!(fields >> device >> point >> type)) continue;
    if (type != "iso9660" && type != "udf") continue;
    std::string root = Unescape(point);
    if (!root.ends_with('/')) root += '/';
    roots.push_back(root);
  }
  return roots;
}

std::vector<std::string> DiscRoots() {
  {
    std::lock_guard lock(gMutex);
    if (gInjected) return *gInjected;
  }
  // A table that cannot be opened reads as empty text and so gives no roots.
  std::ifstream in("/proc/self/mounts");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseDiscRoots(text);
}

void SetDiscRoots(std::optional<std::vector<std::string>> roots) {
  std::lock_guard lock(gMutex);
  gInjected = std::move(roots);
}

}  // namespace os
