// Socket addresses, their text and keys, and the text conversions.
#include <gtest/gtest.h>

#include <string>

#include "Network/SocketAddress.h"
#include "Network/StringConversion.h"
#include "Utility/SystemError.h"

namespace {

// ToText writes into the caller's buffer, which must hold TEXT_SIZE characters.
std::string Text(const SocketAddress& a) {
  char sz[SocketAddress::TEXT_SIZE];
  a.ToText(sz);
  return sz;
}

TEST(SocketAddress, HoldsHostOrderValuesAndGivesTextAndKey) {
  EXPECT_EQ(Text(SocketAddress()), "0.0.0.0:0");
  EXPECT_EQ(SocketAddress().GetKey(), 0u);
  const SocketAddress a(0x7F000001, 9103);
  EXPECT_EQ(Text(a), "127.0.0.1:9103");
  EXPECT_EQ(a.GetIP(), 0x7F000001u);
  EXPECT_EQ(a.GetPort(), 9103);
  // Network order read as little-endian numbers: 1.2.3.4 port 1.
  EXPECT_EQ(SocketAddress(0x01020304, 1).GetKey(), 0x0403020100000100ull);
  // The port takes part in the key: the address fills the upper 32 bits, and port 2 gives 0x0200
  // in the lower ones where port 1 gave 0x0100.
  EXPECT_NE(SocketAddress(0x01020304, 1).GetKey(), SocketAddress(0x01020304, 2).GetKey());
  SocketAddress b = a;
  b.SetPort(1);
  EXPECT_EQ(a.GetPort(), 9103);  // copies never share
}

TEST(SocketAddress, SetAddressTakesDottedTextOrANameAndKeepsThePort) {
  SocketAddress a(0, 4242);
  ASSERT_TRUE(a.SetAddress("10.0.0.7"));
  EXPECT_EQ(Text(a), "10.0.0.7:4242");
  ASSERT_TRUE(a.SetAddress("localhost"));
  EXPECT_EQ(a.GetIP(), 0x7F000001u);
  EXPECT_EQ(a.GetPort(), 4242);

  // Cleared first, so that the code read below can only come from this lookup.
  SystemError::ClearLast();
  EXPECT_FALSE(a.SetAddress("no-such-host.invalid"));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_NET_CONNECT);
  EXPECT_EQ(a.GetIP(), 0x7F000001u);  // unchanged
  // 300 letters exceed the 253 characters a DNS name may have; the call must fail and keep the old
  // IP.
  const std::string sLong(300, 'a');
  EXPECT_FALSE(a.SetAddress(sLong.c_str()));
  EXPECT_EQ(a.GetIP(), 0x7F000001u);
}

TEST(StringConversion, CopiesWithTheNulAndRefusesWhatDoesNotFit) {
  char sz[8];
  // The count includes the terminating NUL, so "abc" gives 4, which leaves 0 free to mean failure.
  EXPECT_EQ(StringConversion::NarrowToOwn("abc", sz), 4u);
  EXPECT_STREQ(sz, "abc");
  EXPECT_EQ(StringConversion::OwnToNarrow(nullptr, sz), 0u);
  wchar_t wsz[8];
  EXPECT_EQ(StringConversion::OwnToWide("abc", wsz, 8), 4u);
  EXPECT_EQ(std::wstring(wsz), L"abc");
  // Ten letters and the NUL need 11 places; with only 8 the answer is 0, not a cut text.
  EXPECT_EQ(StringConversion::OwnToWide("abcdefghij", wsz, 8), 0u);
  EXPECT_EQ(StringConversion::WideToOwn(L"xyz", sz, 8), 4u);
  EXPECT_STREQ(sz, "xyz");
}

}  // namespace
