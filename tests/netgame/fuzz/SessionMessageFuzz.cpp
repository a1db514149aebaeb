// The session's message and authentication readers on arbitrary peer bytes.
#include <cstddef>
#include <cstdint>

#include "netgame/NetGameRecord.h"
#include "netgame/TNetSessionHandler.h"

namespace {

class TFuzzLink : public TNetLink {
 public:
  bool IsPrimary() override { return primary; }
  uint32_t NbStations() override { return 3; }
  uint32_t GetStationID() override { return primary ? 1 : 2; }
  uint32_t GetMasterStationID() override { return 1; }
  bool SendUserMessage(uint32_t, const void*, uint32_t) override { return true; }
  bool BroadcastUserMessage(const void*, uint32_t) override { return true; }
  bool primary = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte steers the run and the rest is the payload, so two bytes are the least that
  // leave a payload.
  if (size < 2) return 0;
  static TFuzzLink link;
  // Built once and kept, so state left by one input carries into the next.
  static TNetSessionHandler handler(&link);
  link.primary = data[0] & 1;
  // Bits 1 and 2 pick sender 1 to 4; a first byte of 6 gives 4, one more than the link's three
  // stations.
  const uint32_t sender = 1 + (data[0] >> 1) % 4;
  handler.ReceiveMessages(sender, static_cast<uint32_t>(size - 1), data + 1);
  handler.Authenticate(1, data[0] & 2 ? 1 : 2, data + 1, static_cast<uint32_t>(size - 1));
  TNetGameRecord record;
  ReadNetGameRecord(data + 1, static_cast<uint32_t>(size - 1), &record);
  return 0;
}
