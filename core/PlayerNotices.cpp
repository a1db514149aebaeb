#include "core/PlayerNotices.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<std::string> gNotices;
}  // namespace

void SayOnStandardError(const std::string& line) { std::fprintf(stderr, "skyvolta3: %s\n", line.c_str()); }

void TellPlayer(const std::string& line) {
  SayOnStandardError(line);
  // A save that fails each time an option changes would otherwise fill the screen's line for minutes.
  if (std::find(gNotices.begin(), gNotices.end(), line) == gNotices.end()) gNotices.push_back(line);
}

const std::vector<std::string>& PendingNotices() { return gNotices; }

void DropOldestNotice() {
  if (!gNotices.empty()) gNotices.erase(gNotices.begin());
}
