#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Network/SocketAddress.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/RefPtr.h"
#include "Utility/Time.h"

// A reliable message whose body exceeds this travels in parts of this size (its length field included
// in the first); every other message travels whole.
constexpr std::uint32_t MESSAGE_PART_SIZE = 3072;

// The payloads that carry a message: its whole byte string, or consecutive parts of MESSAGE_PART_SIZE
// bytes (the last one shorter) when it is reliable and its body is above MESSAGE_PART_SIZE.
std::vector<RefPtr<Buffer>> CutIntoParts(const Message& oMessage, bool bReliable);

// A message joined back from its parts, with where and when its first part came.
struct AssembledMessage {
  std::unique_ptr<Message> pMessage;
  SocketAddress oSender;
  bool bHasSender = false;
  Time tReceived;
};

// Joins the parts each sender sends back into messages. Parts of one sender arrive in order (the reliable
// endpoint sees to it), but parts of two senders may interleave, so each sender has a reassembly of its
// own. The length field of a first part is a peer's claim: a claim above MAX_MESSAGE_SIZE, a first part
// shorter than a length field, or a part that runs past its message's length drops the message and counts
// it, and the sender's next part starts afresh.
class MessageAssembler {
 public:
  static constexpr std::uint32_t MAX_MESSAGE_SIZE = 16 * 1024 * 1024;

  // The whole message when this part completes one; empty otherwise. No sender: a message of this node.
  AssembledMessage Add(const Buffer& oPart, const SocketAddress* pSender, Time tReceived);
  // A sender gone: its unfinished message goes.
  void Forget(const SocketAddress& oSender);
  std::size_t NbPending() const { return m_mapPending.size(); }
  std::uint32_t GetNbDropped() const { return m_ulNbDropped; }

 private:
  struct Pending {
    RefPtr<Buffer> pBuffer;
    std::uint32_t ulExpected = 0;  // the length field: body bytes
    AssembledMessage oHead;        // sender and time of the first part
  };
  bool Drop(const char* szWhy, std::uint32_t ulSize);

  std::map<std::uint64_t, Pending> m_mapPending;  // by sender; key 0 for messages of this node
  std::uint32_t m_ulNbDropped = 0;
};
