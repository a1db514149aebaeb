/*
 * Emulates links as chained queues whose items carry a release time. Forward moves due items from
 * a device to its outputs, and a reader at the end of the chain uses Peek, which first pulls data
 * through the devices upstream. Subclasses change what Push does: add a delay, drop when full, or
 * hold a single item that may be paced. A Push that returns false leaves the item with the sender.
 */
#include "Network/VirtualQueuingDevice.h"

#include <algorithm>
#include <atomic>

#include "Network/LinkSettings.h"
#include "Network/NetworkSubsystem.h"
#include "Utility/LocalClock.h"
#include "Utility/SystemCheck.h"

void TimedQueue::PopFront() {
  if (!SYSTEMCHECK(!m_oQueue.empty(), "m_oQueue.size()>0")) return;
  m_oQueue.pop_front();
  Publish();
}

namespace {
// The latest reading of the clock: a release time at or before it is due without reading the clock again
// (the clock never goes back), which is every item of a device without emulation.
std::atomic<std::uint64_t> s_ui64LastNow{0};
}  // namespace

Time VirtualQueuingDevice::Now() {
  const Time tNow = LocalClock::GetInstance()->GetTime();
  s_ui64LastNow.store(tNow.GetUInt64(), std::memory_order_relaxed);
  return tNow;
}

// Items count as due up to half a tick early: with a period of 10, one set for 1005 is due at
// 1000. The stored reading is tried first, and the clock is read only if that does not settle it.
bool VirtualQueuingDevice::IsDue(Time tRelease) {
  const std::int64_t i64HalfTick = std::int64_t(NetworkSubsystem::GetTickPeriod() / 2);
  if (tRelease <= Time(s_ui64LastNow.load(std::memory_order_relaxed)) + i64HalfTick) return true;
  return tRelease <= Now() + i64HalfTick;
}

VirtualQueuingDevice::~VirtualQueuingDevice() {
  m_oDeviceDataQueue.Clear();
  for (VirtualQueuingDevice* pOutput : m_oConnectedOutputDevice) std::erase(pOutput->m_vecInputs, this);
  for (VirtualQueuingDevice* pInput : m_vecInputs) std::erase(pInput->m_oConnectedOutputDevice, this);
}

void VirtualQueuingDevice::ConnectOutput(VirtualQueuingDevice* pOutput) {
  for (VirtualQueuingDevice* p : m_oConnectedOutputDevice)
    if (!SYSTEMCHECK(p != pOutput, "(*it)!=pVirtualDevice")) return;
  if (!SYSTEMCHECK(pOutput != this, "(*it)!=this")) return;
  m_oConnectedOutputDevice.push_back(pOutput);
  pOutput->m_vecInputs.push_back(this);
}

void VirtualQueuingDevice::DisconnectOutput(VirtualQueuingDevice* pOutput) {
  std::erase(m_oConnectedOutputDevice, pOutput);
  std::erase(pOutput->m_vecInputs, this);
}

bool VirtualQueuingDevice::Push(const DeviceData& oData, Time t) {
  m_oDeviceDataQueue.PushBack(oData, t);
  Forward();
  return true;
}

bool VirtualQueuingDevice::PushFront(const DeviceData& oData, Time t) {
  m_oDeviceDataQueue.PushFront(oData, t);
  Forward();
  return true;
}

void VirtualQueuingDevice::Pop() { m_oDeviceDataQueue.PopFront(); }

void VirtualQueuingDevice::Clear() { m_oDeviceDataQueue.Clear(); }

void VirtualQueuingDevice::Forward() {
  if (m_oConnectedOutputDevice.empty()) return;
  while (!m_oDeviceDataQueue.Empty() && IsDue(m_oDeviceDataQueue.Front().tRelease)) {
    const DeviceData oData = m_oDeviceDataQueue.Front().oData;
    bool bAccepted = true;
    // Push stands before the &&, so each output is offered the item even after another refused it.
    // A refusal leaves the item in front and stops the loop, which keeps the order.
    for (VirtualQueuingDevice* pOutput : m_oConnectedOutputDevice) bAccepted = pOutput->Push(oData, Now()) && bAccepted;
    if (!bAccepted) return;
    Pop();
  }
}

void VirtualQueuingDevice::CatchUp() {
  for (VirtualQueuingDevice* pInput : m_vecInputs) pInput->CatchUp();
  Forward();
}

const DeviceData* VirtualQueuingDevice::Peek(Time* pRelease) {
  if (!SYSTEMCHECK(m_oConnectedOutputDevice.empty(), "m_oConnectedOutputDevice.size()==0")) return nullptr;
  CatchUp();
  if (m_oDeviceDataQueue.Empty() || !IsDue(m_oDeviceDataQueue.Front().tRelease)) return nullptr;
  if (pRelease != nullptr) *pRelease = m_oDeviceDataQueue.Front().tRelease;
  return &m_oDeviceDataQueue.Front().oData;
}

bool VirtualLatency::Push(const DeviceData& oData, Time) {
  // A push at 1000 with latency 50 and jitter 7 is released at 1057; the time passed in is not
  // used.
  const std::int64_t i64Delay = std::int64_t(m_pSettings->GetLatency()) + std::int64_t(m_pSettings->DrawJitter());
  return VirtualQueuingDevice::Push(oData, Now() + i64Delay);
}

// Clears here because the base destructor empties the queue without giving the reserved space back
// to the settings.
VirtualRouter::~VirtualRouter() { Clear(); }

bool VirtualRouter::Push(const DeviceData& oData, Time) {
  // A full router still reports true; with false the sender would keep the packet and offer it
  // again instead of losing it.
  if (!m_pSettings->Reserve(oData.pBuffer->GetContentSize())) return true;  // full: dropped
  return VirtualQueuingDevice::Push(oData, Now());
}

void VirtualRouter::Pop() {
  if (m_oDeviceDataQueue.Empty() || !SYSTEMCHECK(IsDue(m_oDeviceDataQueue.Front().tRelease), "false")) return;
  m_pSettings->Release(m_oDeviceDataQueue.Front().oData.pBuffer->GetContentSize());
  VirtualQueuingDevice::Pop();
}

void VirtualRouter::Clear() {
  m_oDeviceDataQueue.ForEach([this](const TimedQueue::Item& i) { m_pSettings->Release(i.oData.pBuffer->GetContentSize()); });
  VirtualQueuingDevice::Clear();
}

bool VirtualSocket::Push(const DeviceData& oData, Time) {
  Forward();
  // One item at a time: a refused sender keeps its own, and the pacer is asked only about an item
  // that is taken.
  if (!m_oDeviceDataQueue.Empty()) return false;
  const Time tRelease =
      m_pEmulationDevice != nullptr ? m_pEmulationDevice->GetPacer().NextIOTime(oData.pBuffer->GetContentSize()) : Now();
  m_oDeviceDataQueue.PushBack(oData, tRelease);
  Forward();
  return true;
}
