#pragma once
#include <cstdint>
#include <memory>
#include <mutex>

#include "Network/Channel.h"
#include "Network/NetworkRef.h"

// A node's channels by number and its own network reference: its host's address and the port of every
// open channel.
class NodeNetwork {
 public:
  ~NodeNetwork();
  // Resolves the host name (null: the system's own) into the reference's address and host address.
  bool Init(const char* szHostName);
  Channel* CreateChannel(std::uint16_t usNumber, MessageHandler* pHandler);
  // The channel's port in the reference goes back to 0.
  void DeleteChannel(Channel* pChannel);
  Channel* GetChannel(std::uint16_t usNumber) const;
  // A copy: the channels' threads write the ports while others read.
  NetworkRef GetNetworkRef() const;

 private:
  std::unique_ptr<Channel> m_apChannels[NetworkRef::MAX_CHANNELS];
  void SetPort(std::uint16_t usNumber, std::uint16_t usPort);

  mutable std::mutex m_mutexRef;
  NetworkRef m_oRef;
};
