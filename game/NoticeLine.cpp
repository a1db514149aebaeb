#include "game/NoticeLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerNotices.h"
#include "core/Timer.h"
#include "frontend/TText.h"
#include "gfx/Font2d.h"
#include "os/Path.h"

namespace {

constexpr int32_t kShownMs = 8000;
constexpr int32_t kSize = 12;
constexpr float kMargin = 8;
// When the oldest notice was first drawn; none while it waits for its first picture.
std::optional<int32_t> gShownSince;

// The notice in lines as wide as the screen holds between its margins, broken at a blank where
// there is one: what went wrong and why, and the file's whole path, are read to the end.
std::vector<std::string> Lines(const std::string& text, const gfx::Font2d* font) {
  const float width = 640 - 2 * kMargin;
  const auto fits = [&](size_t from, size_t count) {
    return !font || gfx::Font2dStringWidth(font, text.substr(from, count).c_str(), kSize) <= width;
  };
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t count = 1;
    while (start + count < text.size() && fits(start, count + 1)) ++count;
    size_t end = start + count;
    if (end < text.size()) {
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    lines.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(' ', end);
    if (start == std::string::npos) break;
  }
  return lines;
}

}  // namespace

void QueueNoticeLine() {
  if (gShownSince && GetTimeMs() - *gShownSince >= kShownMs) {
    DropOldestNotice();
    gShownSince.reset();
  }
  if (PendingNotices().empty() || !gTText) return;
  const gfx::Rgba amber{255, 150, 70, 255};
  const std::vector<std::string> lines =
      Lines(os::Utf8ToCp1252(PendingNotices().front()), gTText->GetFont(kDefaultFont));
  bool queued = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = kMargin + static_cast<float>((lines.size() - 1 - i) * (kSize + 2));
    queued |= gTText->PrintString(lines[i].c_str(), kDefaultFont, kSize, 0, amber, amber, {kMargin, y}, nullptr) != 0;
  }
  if (queued && !gShownSince) gShownSince = GetTimeMs();
}
