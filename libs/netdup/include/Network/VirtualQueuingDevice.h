#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Network/SocketAddress.h"
#include "Utility/Buffer.h"
#include "Utility/RefPtr.h"
#include "Utility/Time.h"

class LinkSettings;

// One queued datagram: its bytes, the peer's address (destination or source) and an error code.
struct DeviceData {
  RefPtr<Buffer> pBuffer;
  SocketAddress oAddress;
  std::uint32_t ulError = 0;
};

// Items with their release times, in the order they were put in (not sorted by time).
class TimedQueue {
 public:
  struct Item {
    DeviceData oData;
    Time tRelease;
  };
  void PushBack(const DeviceData& oData, Time t) {
    m_oQueue.push_back(Item{oData, t});
    Publish();
  }
  void PushFront(const DeviceData& oData, Time t) {
    m_oQueue.push_front(Item{oData, t});
    Publish();
  }
  const Item& Front() const { return m_oQueue.front(); }
  void PopFront();
  void Clear() {
    m_oQueue.clear();
    Publish();
  }
  // Also read from other threads than the socket's (how much a connection still has to send).
  std::size_t Size() const { return m_uiSize; }
  // The front item's release time as other threads may read it (how long the oldest item has waited);
  // false when the queue is empty.
  bool SharedFrontTime(Time& tFront) const {
    const std::uint64_t ui64Front = m_ui64Front;
    if (ui64Front == NO_FRONT) return false;
    tFront = Time(ui64Front);
    return true;
  }
  bool Empty() const { return m_oQueue.empty(); }
  template <class F>
  void ForEach(F f) const {
    for (const Item& i : m_oQueue) f(i);
  }

 private:
  static constexpr std::uint64_t NO_FRONT = ~std::uint64_t(0);
  // What other threads read of the queue, set by its own thread after each change.
  void Publish() {
    m_uiSize = m_oQueue.size();
    m_ui64Front = m_oQueue.empty() ? NO_FRONT : m_oQueue.front().tRelease.GetUInt64();
  }

  std::deque<Item> m_oQueue;
  std::atomic<std::size_t> m_uiSize{0};
  std::atomic<std::uint64_t> m_ui64Front{NO_FRONT};
};

// A stage of a socket's chain of queues. Items pass to the stage's outputs as they fall due; the end of a
// chain is read with Peek, which first lets every stage behind it catch up. Items are due from half a tick
// before their release time, so that the tick that pulls them is never one period late.
class VirtualQueuingDevice {
 public:
  VirtualQueuingDevice() = default;
  virtual ~VirtualQueuingDevice();
  VirtualQueuingDevice(const VirtualQueuingDevice&) = delete;
  VirtualQueuingDevice& operator=(const VirtualQueuingDevice&) = delete;

  virtual bool Push(const DeviceData& oData, Time t);
  virtual bool PushFront(const DeviceData& oData, Time t);
  // The front item when it is due (and its release time), else null; only at the end of a chain.
  const DeviceData* Peek(Time* pRelease = nullptr);
  virtual void Pop();
  virtual void Clear();

  void ConnectOutput(VirtualQueuingDevice* pOutput);
  void DisconnectOutput(VirtualQueuingDevice* pOutput);
  std::size_t Size() const { return m_oDeviceDataQueue.Size(); }
  // The release time of the front item, from any thread: false when empty.
  bool SharedFrontTime(Time& tFront) const { return m_oDeviceDataQueue.SharedFrontTime(tFront); }

  static Time Now();
  static bool IsDue(Time tRelease);

 protected:
  void Forward();
  void CatchUp();

  TimedQueue m_oDeviceDataQueue;
  std::vector<VirtualQueuingDevice*> m_vecInputs;
  std::vector<VirtualQueuingDevice*> m_oConnectedOutputDevice;
};

// Holds each item for the link's latency and a random part of its jitter.
class VirtualLatency : public VirtualQueuingDevice {
 public:
  explicit VirtualLatency(LinkSettings* pSettings) : m_pSettings(pSettings) {}
  bool Push(const DeviceData& oData, Time t) override;

 private:
  LinkSettings* m_pSettings;
};

// A router of limited byte capacity: what does not fit is dropped without a word.
class VirtualRouter : public VirtualQueuingDevice {
 public:
  explicit VirtualRouter(LinkSettings* pSettings) : m_pSettings(pSettings) {}
  ~VirtualRouter() override;
  bool Push(const DeviceData& oData, Time t) override;
  void Pop() override;
  void Clear() override;

 private:
  LinkSettings* m_pSettings;
};

// The line itself: one item in flight, leaving at the link's bandwidth (at once without settings).
class VirtualSocket : public VirtualQueuingDevice {
 public:
  explicit VirtualSocket(LinkSettings* pSettings) : m_pEmulationDevice(pSettings) {}
  bool Push(const DeviceData& oData, Time t) override;

 private:
  LinkSettings* m_pEmulationDevice;
};
