#pragma once
#include <cstdint>

class Message;

// What the fan-out needs of the object that stands for a station in a duplication space: the station it
// names, whether a peer link to it is up, and a send on that link (false when the send was refused).
class StationLink {
 public:
  virtual std::uint32_t GetStationID() = 0;
  virtual bool IsConnected() = 0;
  virtual bool SendMessage(const Message& oMessage, bool bReliable) = 0;

 protected:
  ~StationLink() = default;
};
