// Local interfaces, their texts, and where a broadcast goes.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <span>
#include <string>
#include <vector>

#include "Network/Broadcast.h"
#include "Network/NetworkSubsystem.h"
#include "Utility/SystemError.h"
#include "net/Host.h"
#include "net/Poll.h"
#include "net/Socket.h"

namespace {

// Takes address and mask in host order and stores them in network order. The broadcast address is
// the address with its host bits set: 0xC0A80105 under 0xFFFFFF00 gives 0xC0A801FF. The name stays
// unset, so a test that needs one must set it.
InterfaceInfo Make(std::uint32_t ulAddress, std::uint32_t ulMask, std::uint32_t ulFlags) {
  InterfaceInfo o;
  o.SetAddress(htonl(ulAddress));
  o.SetSubnetMask(htonl(ulMask));
  o.SetBroadcastAddress(htonl(ulAddress | ~ulMask));
  o.SetFlags(ulFlags);
  return o;
}

TEST(InterfaceInfo, GivesItsTextsAndRefusesASmallBuffer) {
  InterfaceInfo o = Make(0xC0A80105, 0xFFFFFF00, InterfaceInfo::BROADCAST | InterfaceInfo::LOOPBACK);
  char sz[32];
  // No name has been set yet, so asking for one fails even though the buffer is large enough.
  EXPECT_FALSE(o.GetName(sz, sizeof sz));
  o.SetName("eth0");
  ASSERT_TRUE(o.GetName(sz, sizeof sz));
  EXPECT_STREQ(sz, "eth0");
  ASSERT_TRUE(o.GetAddressText(sz, sizeof sz));
  EXPECT_STREQ(sz, "192.168.1.5");
  ASSERT_TRUE(o.GetBroadcastText(sz, sizeof sz));
  EXPECT_STREQ(sz, "192.168.1.255");
  ASSERT_TRUE(o.GetMaskText(sz, sizeof sz));
  EXPECT_STREQ(sz, "255.255.255.0");
  o.GetFlagsText(sz, sizeof sz);
  // The text follows its own order, not the order in which the flags were combined, and leaves a
  // space after each word, the last included.
  EXPECT_STREQ(sz, "LOOPBACK BROADCAST ");
  EXPECT_FALSE(o.GetAddressText(sz, 5));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_ILLEGAL_MEMORY_ACCESS);
}

TEST(Broadcast, GoesToEachBroadcastCapableInterfaceOrOnceEverywhere) {
  // Only the first entry qualifies: the second can broadcast but is point-to-point, and the third
  // lacks the BROADCAST flag.
  const InterfaceInfo a[] = {Make(0xC0A80105, 0xFFFFFF00, InterfaceInfo::BROADCAST),
                             Make(0x0A000001, 0xFF000000, InterfaceInfo::BROADCAST | InterfaceInfo::POINT_TO_POINT),
                             Make(0x7F000001, 0xFF000000, InterfaceInfo::LOOPBACK)};
  const auto vecTargets = Broadcast::Targets(a, 3, false, 9103);
  ASSERT_EQ(vecTargets.size(), 1u);
  EXPECT_EQ(vecTargets[0], SocketAddress(0xC0A801FF, 9103));
  const auto vecGlobal = Broadcast::Targets(a, 3, true, 9103);
  ASSERT_EQ(vecGlobal.size(), 1u);
  EXPECT_EQ(vecGlobal[0], SocketAddress(0xFFFFFFFF, 9103));
}

TEST(Broadcast, TheLocalAddressIsTheFirstInterfaceABroadcastGoesOutOn) {
  // The three trailing flags are broadcast, loopback and point-to-point, in that order; addresses
  // are in host order.
  const net::Interface oLoopback{"lo", 0x7F000001, 0xFF000000, false, true, false};
  const net::Interface oTunnel{"ppp0", 0x0A000001, 0xFFFFFFFF, true, false, true};
  const net::Interface oFirst{"eth0", 0xC0A80105, 0xFFFFFF00, true, false, false};
  const net::Interface oSecond{"eth1", 0xC0A80205, 0xFFFFFF00, true, false, false};
  EXPECT_EQ(Broadcast::LocalAddress({oLoopback, oTunnel, oFirst, oSecond}), 0xC0A80105u);
  // Zero means that no interface qualifies, as for an empty list.
  EXPECT_EQ(Broadcast::LocalAddress({oLoopback, oTunnel}), 0u);
  EXPECT_EQ(Broadcast::LocalAddress({}), 0u);
}

TEST(Broadcast, AHostWithMoreInterfacesThanTheListHoldsBroadcastsOnTheFirstOnes) {
  // Twelve broadcast-capable interfaces 127.0.0.1 to 127.0.0.12, each its own broadcast address, with a
  // listener on each.
  std::vector<net::Interface> vecInterfaces;
  std::vector<net::Socket> vecListeners;
  std::uint16_t usPort = 0;
  for (std::uint32_t ul = 1; ul <= 12; ++ul) {
    // A full mask leaves no host bits, so each broadcast address is the interface's own and
    // reaches just its listener.
    vecInterfaces.push_back(net::Interface{"if" + std::to_string(ul), 0x7F000000 + ul, 0xFFFFFFFF, true, false, false});
    vecListeners.push_back(net::Socket::OpenUdp());
    ASSERT_TRUE(vecListeners.back().Bind(net::Ipv4Endpoint{0x7F000000 + ul, usPort}));
    net::Ipv4Endpoint oLocal;
    ASSERT_TRUE(vecListeners.back().LocalEndpoint(&oLocal));
    // The first bind asks for port 0 and gets a free one; the later listeners reuse it, since one
    // send goes to a single port.
    usPort = oLocal.port;
  }
  net::Socket oSender = net::Socket::OpenUdp();
  ASSERT_TRUE(oSender.Bind(net::Ipv4Endpoint{net::kLoopbackAddress, 0}));
  const char szProbe[] = "probe";
  // Leaving out the surplus interfaces does not count as a failure.
  EXPECT_EQ(Broadcast::Send(oSender, szProbe, sizeof szProbe, usPort, vecInterfaces), 0);
  for (std::size_t ui = 0; ui < vecListeners.size(); ++ui) {
    SCOPED_TRACE(ui);
    net::PollItem oItem{vecListeners[ui].Handle(), true};
    // Listeners past the limit should hear nothing, so they get a shorter wait. The cut is only
    // exercised while MAX_INTERFACES is below 12.
    const bool bHeard = net::Poll(std::span(&oItem, 1), ui < Broadcast::MAX_INTERFACES ? 2000 : 100) == net::PollStatus::kReady;
    EXPECT_EQ(bHeard, ui < Broadcast::MAX_INTERFACES);
  }
}

TEST(Broadcast, ListsTheLocalInterfacesWithinTheRoomGiven) {
  InterfaceInfo a[Broadcast::MAX_INTERFACES];
  // The count goes in as the room in the array and comes back as the number of entries filled, so
  // it is set again before the second call.
  std::uint32_t ulCount = 0;
  EXPECT_FALSE(NetworkSubsystem::GetInterfaceList(a, ulCount));
  ulCount = Broadcast::MAX_INTERFACES;
  ASSERT_TRUE(NetworkSubsystem::GetInterfaceList(a, ulCount));
  bool bLoopback = false;
  for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    if (a[ul].GetAddress() == htonl(0x7F000001)) bLoopback = (a[ul].GetFlags() & InterfaceInfo::LOOPBACK) != 0;
  EXPECT_TRUE(bLoopback);
}

}  // namespace
