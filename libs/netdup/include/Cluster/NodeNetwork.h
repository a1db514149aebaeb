#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "Network/Channel.h"
#include "Network/NetworkRef.h"
#include "Utility/Counter.h"

// A node's channels by number, its own network reference (its host's address and the port of every open
// channel), and the counts of the packets and bytes its channels' transports send and receive.
class NodeNetwork : public TrafficCounter {
 public:
  ~NodeNetwork() override;
  // Resolves the host name (null: the system's own) into the reference's address and host address.
  bool Init(const char* szHostName);
  Channel* CreateChannel(std::uint16_t usNumber, MessageHandler* pHandler);
  // The channel's port in the reference goes back to 0.
  void DeleteChannel(Channel* pChannel);
  Channel* GetChannel(std::uint16_t usNumber) const;
  // A copy: the channels' threads write the ports while others read.
  NetworkRef GetNetworkRef() const;

  // Every packet of every channel, with its length (header and payload, not the checksum byte).
  void CountSent(std::uint32_t ulBytes) override;
  void CountReceived(std::uint32_t ulBytes) override;
  std::uint32_t GetPacketsSent() { return Read(m_oPacketsSent); }
  std::uint32_t GetBytesSent() { return Read(m_oBytesSent); }
  std::uint32_t GetPacketsReceived() { return Read(m_oPacketsReceived); }
  std::uint32_t GetBytesReceived() { return Read(m_oBytesReceived); }

 private:
  std::unique_ptr<Channel> m_apChannels[NetworkRef::MAX_CHANNELS];
  void SetPort(std::uint16_t usNumber, std::uint16_t usPort);
  std::uint32_t Read(Counter& oCounter);

  mutable std::mutex m_mutexRef;
  NetworkRef m_oRef;
  std::mutex m_mutexCounters;  // the transports of channel 0 and 1 count from their own threads
  Counter m_oBytesReceived{0x40000, "BytesReceived"};
  Counter m_oPacketsReceived{0x80000, "PacketsReceived"};
  Counter m_oBytesSent{0x10000, "BytesSent"};
  Counter m_oPacketsSent{0x20000, "PacketsSent"};
};
