/*
 * Cuts a message's buffer into parts for sending and joins received parts back into messages. The
 * first part of a message opens with a length field that counts the bytes after it; later parts
 * are raw continuation. MessageAssembler keeps one unfinished message per sender key and appends
 * until the announced length is reached. Parts carry no position, so those of one sender must be
 * added in order and without gaps.
 */
#include "Network/MessageParts.h"

#include <algorithm>
#include <cstring>

#include "Utility/SystemError.h"
#include "Utility/Trace.h"
#include "Utility/TraceLevels.h"


// Returns no parts for a message without a buffer or with an empty one. An unreliable message
// stays in one piece whatever its size.
std::vector<RefPtr<Buffer>> CutIntoParts(const Message& oMessage, bool bReliable) {
  std::vector<RefPtr<Buffer>> vecParts;
  const Buffer* pWhole = oMessage.GetBuffer();
  if (pWhole == nullptr) return vecParts;
  const std::uint32_t ulTotal = pWhole->GetContentSize();
  const bool bCut = bReliable && oMessage.GetHeaderLength() > MESSAGE_PART_SIZE;
  // An uncut message uses its full size as the step, so the loop runs once. When cut, a total of
  // two part sizes plus 10 bytes gives two full parts and one of 10.
  const std::uint32_t ulStep = bCut ? MESSAGE_PART_SIZE : std::max<std::uint32_t>(ulTotal, 1);
  for (std::uint32_t ulAt = 0; ulAt < ulTotal; ulAt += ulStep) {
    const std::uint32_t ulSize = std::min(ulStep, ulTotal - ulAt);
    RefPtr<Buffer> pPart = RefPtr<Buffer>::Adopt(new Buffer(ulSize));
    pPart->Write(pWhole->GetData() + ulAt, ulSize);
    vecParts.push_back(std::move(pPart));
  }
  return vecParts;
}

// Counts, traces and sets the last error, but leaves the pending map alone: a caller that has an
// entry there erases it itself.
bool MessageAssembler::Drop(const char* szWhy, std::uint32_t ulSize) {
  ++m_ulNbDropped;
  Trace::GetInstance()->Output(TRACE_ERRORS, "MessageAssembler dropped a message: %s (%u bytes)", szWhy, ulSize);
  SystemError::SetLast(SYSTEMERROR_NET_CORRUPTED_BUFFER);
  return false;
}

AssembledMessage MessageAssembler::Add(const Buffer& oPart, const SocketAddress* pSender, Time tReceived) {
  // Parts that come without a sender all share key 0, and so one pending message.
  const std::uint64_t ui64Key = pSender != nullptr ? pSender->GetKey() : 0;
  const std::uint32_t ulSize = oPart.GetContentSize();
  auto it = m_mapPending.find(ui64Key);
  if (it == m_mapPending.end()) {
    std::uint32_t ulExpected = 0;
    if (ulSize < Message::HEADER_SIZE || !oPart.Read(&ulExpected, Message::HEADER_SIZE, 0)) {
      Drop("part shorter than a length field", ulSize);
      return {};
    }
    // Tested before anything is stored, so an oversized length leaves no pending entry behind.
    if (ulExpected > MAX_MESSAGE_SIZE) {
      Drop("length field above the largest message", ulExpected);
      return {};
    }
    Pending oNew;
    // The first allocation is bounded by the part size or the part in hand, not by the announced
    // length, so a length field alone does not claim memory for a whole message.
    oNew.pBuffer = RefPtr<Buffer>::Adopt(new Buffer(std::max(ulSize, std::min(ulExpected, MESSAGE_PART_SIZE) + Message::HEADER_SIZE)));
    oNew.ulExpected = ulExpected;
    oNew.oHead.bHasSender = pSender != nullptr;
    if (pSender != nullptr) oNew.oHead.oSender = *pSender;
    // The finished message takes its reception time from its first part, not from its last.
    oNew.oHead.tReceived = tReceived;
    it = m_mapPending.emplace(ui64Key, std::move(oNew)).first;
    Trace::GetInstance()->Output(TRACE_NEVER, "In Dispatch %u %u/%u", ulSize, ulSize - Message::HEADER_SIZE, ulExpected);
  } else {
    Trace::GetInstance()->Output(TRACE_NEVER, "Appending a part %u %u/%u", ulSize,
                                 it->second.pBuffer->GetContentSize() - Message::HEADER_SIZE, it->second.ulExpected);
  }
  Pending& oPending = it->second;
  // The buffer holds the length field too, so HEADER_SIZE is added to the expected length in both
  // comparisons. With a length of 100, HEADER_SIZE + 100 bytes complete the message and one more
  // drops it. A length of 0 is complete with the first part.
  const std::uint64_t ui64After = std::uint64_t(oPending.pBuffer->GetContentSize()) + ulSize;
  if (ui64After > std::uint64_t(oPending.ulExpected) + Message::HEADER_SIZE) {
    m_mapPending.erase(it);
    Drop("part runs past the message's length", ulSize);
    return {};
  }
  oPending.pBuffer->Write(oPart.GetData(), ulSize);
  if (ui64After < std::uint64_t(oPending.ulExpected) + Message::HEADER_SIZE) return {};
  Trace::GetInstance()->Output(TRACE_NEVER, "Dispatching %u %u/%u", ulSize, oPending.ulExpected, oPending.ulExpected);
  // oPending refers to the map entry, so everything needed is taken out before the entry is
  // erased.
  AssembledMessage oDone = std::move(oPending.oHead);
  oDone.pMessage = std::make_unique<Message>(oPending.pBuffer.Get());
  oDone.pMessage->SetReceptionTime(oDone.tReceived);
  oDone.pMessage->Rewind();
  m_mapPending.erase(it);
  return oDone;
}

// Discards what was gathered for this sender; its next part is then read as the start of a new
// message. An unknown sender changes nothing.
void MessageAssembler::Forget(const SocketAddress& oSender) { m_mapPending.erase(oSender.GetKey()); }
