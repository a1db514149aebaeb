#pragma once
#include <cstdint>

#include "Utility/Message.h"

// What is left to read in a received message: a count read from it is checked against this before it
// is trusted.
inline std::uint32_t GetUnreadSize(const Message& oMessage) {
  const std::uint32_t ulEnd = Message::HEADER_SIZE + oMessage.GetPayloadSize();
  return oMessage.GetReadPosition() < ulEnd ? ulEnd - oMessage.GetReadPosition() : 0;
}
