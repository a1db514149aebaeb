#include "core/PlayerNotices.h"

#include <cstdio>

namespace {
std::vector<std::string> gNotices;
}  // namespace

void TellPlayer(const std::string& line) {
  std::fprintf(stderr, "skyvolta3: %s\n", line.c_str());
  gNotices.push_back(line);
}

const std::vector<std::string>& PendingNotices() { return gNotices; }

void DropOldestNotice() {
  if (!gNotices.empty()) gNotices.erase(gNotices.begin());
}
