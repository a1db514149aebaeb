#include "game/NoticeLine.h"

#include <cstdint>
#include <optional>

#include "core/PlayerNotices.h"
#include "core/Timer.h"
#include "frontend/TText.h"
#include "os/Path.h"

namespace {

constexpr int32_t kShownMs = 8000;
// When the oldest notice was first drawn; none while it waits for its first picture.
std::optional<int32_t> gShownSince;

}  // namespace

void QueueNoticeLine() {
  if (gShownSince && GetTimeMs() - *gShownSince >= kShownMs) {
    DropOldestNotice();
    gShownSince.reset();
  }
  if (PendingNotices().empty() || !gTText) return;
  const gfx::Rgba amber{255, 150, 70, 255};
  const std::string line = os::Utf8ToCp1252(PendingNotices().front());
  if (gTText->PrintString(line.c_str(), kDefaultFont, 12, 0, amber, amber, {8, 8}, nullptr) && !gShownSince)
    gShownSince = GetTimeMs();
}
