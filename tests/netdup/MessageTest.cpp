/*
 * Pins down the byte layout of Message and the storage rules of the Buffer under it. A message
 * writes typed values behind a 4-byte header that holds the payload length; the tests read them
 * back through Received, which puts the same payload into a new buffer as if it had arrived.
 * Nothing in the payload marks the types, so values must be extracted in the order they were
 * added. A failed extract reports through SystemError, a failed add through the message's own
 * error.
 */
#include "Utility/Message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utility/Buffer.h"
#include "Utility/SystemError.h"

namespace {

// Leaves out the header, so that tests can compare the payload alone.
std::vector<std::uint8_t> Payload(const Message& oMessage) {
  const Buffer* pBuffer = oMessage.GetBuffer();
  return {pBuffer->GetData() + Message::HEADER_SIZE, pBuffer->GetData() + pBuffer->GetContentSize()};
}

// A received message over the given payload bytes.
struct Received {
  // Writes a header that matches the payload, then hands the buffer to the message. The release
  // must come after the message has taken its own reference, or the buffer would be freed under
  // it.
  explicit Received(const std::vector<std::uint8_t>& vPayload) {
    const std::uint32_t ulHeader = std::uint32_t(vPayload.size());
    pBuffer->Write(&ulHeader, 4);
    pBuffer->Write(vPayload.data(), std::uint32_t(vPayload.size()));
    oMessage = std::make_unique<Message>(pBuffer);
    pBuffer->Release();  // the message holds the only reference now
  }
  // Starts with its creator's reference, which the constructor gives up; afterwards the pointer is
  // good only while oMessage lives. Payloads above 12 bytes make the buffer grow.
  Buffer* pBuffer = new Buffer(16);
  std::unique_ptr<Message> oMessage;
};

TEST(Message, SizesAndHeaderAfterEachTypedAdd) {
  Message oMessage;
  EXPECT_EQ(oMessage.GetBuffer()->GetContentSize(), 4u);
  EXPECT_EQ(oMessage.GetHeaderLength(), 0u);
  // Each add with the bytes it must take on the wire. AddLong and AddULong take 4 whatever the
  // platform's long is, and a bool takes 1.
  const struct {
    std::function<void(Message&)> fAdd;
    std::uint32_t ulWidth;
  } cases[] = {
      {[](Message& m) { m.AddShort(-2); }, 2},
      {[](Message& m) { m.AddUChar(0xAB); }, 1},
      {[](Message& m) { m.AddChar('x'); }, 1},
      {[](Message& m) { m.AddBool(true); }, 1},
      {[](Message& m) { m.AddUShort(0xBEEF); }, 2},
      {[](Message& m) { m.AddInt(-7); }, 4},
      {[](Message& m) { m.AddUInt(7); }, 4},
      {[](Message& m) { m.AddLong(-70000); }, 4},
      {[](Message& m) { m.AddULong(70000); }, 4},
      {[](Message& m) { m.AddFloat(1.5f); }, 4},
      {[](Message& m) { m.AddInt64(-(std::int64_t(1) << 40)); }, 8},
      {[](Message& m) { m.AddUInt64(std::uint64_t(1) << 63); }, 8},
      {[](Message& m) { m.AddDouble(2.25); }, 8},
      {[](Message& m) { m.AddTime(Time(123456789012)); }, 8},
      {[](Message& m) {
         const float af[3] = {1, 2, 3};
         m.AddFloatArray(af, 3);
       },
       12},
      {[](Message& m) {
         const bool ab[2] = {false, true};
         m.AddBoolArray(ab, 2);
       },
       2},
  };
  std::uint32_t ulExpected = 0;
  for (const auto& c : cases) {
    c.fAdd(oMessage);
    ulExpected += c.ulWidth;
    // The header is kept up to date by each add, and values are packed without padding: after the
    // short and the unsigned char it reads 3, and after the last case 73.
    EXPECT_EQ(oMessage.GetHeaderLength(), ulExpected);
    EXPECT_EQ(oMessage.GetPayloadSize(), ulExpected);
    EXPECT_EQ(oMessage.GetBuffer()->GetContentSize(), ulExpected + 4);
  }
  // Everything reads back in order from a received copy.
  Received oReceived(Payload(oMessage));
  Message& m = *oReceived.oMessage;
  std::int16_t s;
  unsigned char uc;
  char c;
  bool b;
  std::uint16_t us;
  std::int32_t i, l;
  std::uint32_t ui, ul;
  float f;
  std::int64_t i64;
  std::uint64_t ui64;
  double d;
  Time t;
  float af[3];
  bool ab[2];
  // The order must be that of the table above. One extract out of place would shift the bytes of
  // all that follow.
  ASSERT_TRUE(m.ExtractShort(s) && m.ExtractUChar(uc) && m.ExtractChar(c) && m.ExtractBool(b) && m.ExtractUShort(us) &&
              m.ExtractInt(i) && m.ExtractUInt(ui) && m.ExtractLong(l) && m.ExtractULong(ul) && m.ExtractFloat(f) &&
              m.ExtractInt64(i64) && m.ExtractUInt64(ui64) && m.ExtractDouble(d) && m.ExtractTime(t) &&
              m.ExtractFloatArray(af, 3) && m.ExtractBoolArray(ab, 2));
  EXPECT_EQ(s, -2);
  EXPECT_EQ(uc, 0xAB);
  EXPECT_EQ(c, 'x');
  EXPECT_TRUE(b);
  EXPECT_EQ(us, 0xBEEF);
  EXPECT_EQ(i, -7);
  EXPECT_EQ(ui, 7u);
  EXPECT_EQ(l, -70000);
  EXPECT_EQ(ul, 70000u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(i64, -(std::int64_t(1) << 40));
  EXPECT_EQ(ui64, std::uint64_t(1) << 63);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(t.GetUInt64(), 123456789012u);
  EXPECT_EQ(af[2], 3.0f);
  EXPECT_FALSE(ab[0]);
  EXPECT_TRUE(ab[1]);
}

TEST(Message, LittleEndianBytesOnTheWire) {
  Message oMessage;
  oMessage.AddUShort(0x0102).AddUInt(0x03040506);
  EXPECT_EQ(Payload(oMessage), (std::vector<std::uint8_t>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03}));
  // The header is little-endian too, and counts the 6 payload bytes without its own 4.
  const std::uint8_t* pHeader = oMessage.GetBuffer()->GetData();
  EXPECT_EQ(std::vector<std::uint8_t>(pHeader, pHeader + 4), (std::vector<std::uint8_t>{6, 0, 0, 0}));
}

TEST(Message, StringEncodings) {
  Message oMessage;
  oMessage.AddString("abc").AddString(nullptr).AddString("");
  // The 2-byte length counts the NUL: "abc" has length 4, the empty string 1. Length 0 is thus
  // free to mean a null pointer, which has no bytes after it.
  EXPECT_EQ(Payload(oMessage), (std::vector<std::uint8_t>{4, 0, 'a', 'b', 'c', 0, 0, 0, 1, 0, 0}));

  Received oReceived(Payload(oMessage));
  char szText[8] = "zzzzzzz";
  ASSERT_TRUE(oReceived.oMessage->ExtractString(szText));
  EXPECT_STREQ(szText, "abc");
  // A known text in the destination shows that reading a null string does not write to it.
  std::strcpy(szText, "keep");
  ASSERT_TRUE(oReceived.oMessage->ExtractString(szText));  // null: unchanged, 2 bytes consumed
  EXPECT_STREQ(szText, "keep");
  // The read position counts from the start of the buffer: 4 header bytes, 6 for "abc", 2 for the
  // null string.
  EXPECT_EQ(oReceived.oMessage->GetReadPosition(), 4u + 6 + 2);
  ASSERT_TRUE(oReceived.oMessage->ExtractString(szText));
  EXPECT_STREQ(szText, "");
}

TEST(Message, AStringLongerThanItsMaximumMakesTheMessageInert) {
  Message oMessage;
  oMessage.AddString("abcde", 3);
  EXPECT_EQ(oMessage.GetError(), SYSTEMERROR_NET_STRING_TOO_LONG);
  // After the first failure further adds are ignored, even valid ones, and the first error stays,
  // so a sender can chain its adds and check once at the end.
  oMessage.AddInt(5).AddString("x");
  EXPECT_EQ(oMessage.GetPayloadSize(), 0u);
  EXPECT_EQ(oMessage.GetError(), SYSTEMERROR_NET_STRING_TOO_LONG);
  Message oLimit;
  oLimit.AddString("abc", 4);  // the NUL counts
  EXPECT_EQ(oLimit.GetError(), 0u);
  // Given no maximum, AddString still refuses a string this long.
  const std::string huge(Message::MAX_STRING_LENGTH + 1, 'h');
  oLimit.AddString(huge.c_str());
  EXPECT_EQ(oLimit.GetError(), SYSTEMERROR_NET_STRING_TOO_LONG);
}

TEST(Message, GrowsPastItsFirstBlock) {
  Message oMessage;
  std::vector<std::uint8_t> vBytes(5000);
  for (std::size_t ui = 0; ui < vBytes.size(); ++ui) vBytes[ui] = std::uint8_t(ui * 7);
  oMessage.AddUCharArray(vBytes.data(), std::uint32_t(vBytes.size()));
  // Header and payload need 5004 bytes, which the buffer holds in 8192.
  EXPECT_EQ(oMessage.GetBuffer()->GetBufferSize(), 8192u);
  EXPECT_EQ(oMessage.GetHeaderLength(), 5000u);
  EXPECT_EQ(Payload(oMessage), vBytes);
}

TEST(Message, ReadingPastTheEndFailsAndStaysFailed) {
  Received oReceived({0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  Message& m = *oReceived.oMessage;
  std::uint32_t ul = 0;
  ASSERT_TRUE(m.ExtractUInt(ul));
  EXPECT_EQ(ul, 0x44332211u);
  SystemError::ClearLast();
  ul = 99;
  EXPECT_FALSE(m.ExtractUInt(ul));  // 2 bytes left
  EXPECT_EQ(ul, 99u);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
  // The failed extract still moves the position by its 4 bytes, from 8 to 12, past the end at 10.
  // That is why the single byte asked for next fails too, although 2 bytes were left unread.
  EXPECT_EQ(m.GetReadPosition(), 12u);
  std::uint8_t uc = 7;
  EXPECT_FALSE(m.ExtractUChar(uc));
  EXPECT_EQ(uc, 7);
  EXPECT_EQ(m.GetError(), 0u);  // extracts leave the message's own error alone
  // Rewind goes back to the first payload byte, and reading works again.
  m.Rewind();
  EXPECT_TRUE(m.ExtractUChar(uc));
  EXPECT_EQ(uc, 0x11);
}

TEST(Message, MalformedStringsNeverOverrunTheirDestination) {
  // Bytes missing from the message are reported before a destination too small: the first case's
  // length of 9 exceeds both the 2 bytes left and the 4 of szText, and gives the out of bound
  // code.
  const struct {
    std::vector<std::uint8_t> vPayload;
    std::uint32_t ulCode;
  } cases[] = {
      {{9, 0, 'a', 'b'}, SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND},                       // longer than what is left
      {{9, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0}, SYSTEMERROR_NET_STRING_TOO_LONG},  // longer than the array
      {{0xFF, 0xFF}, SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND},
      {{1}, SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND},  // not even a length
  };
  for (const auto& c : cases) {
    Received oReceived(c.vPayload);
    char szText[4] = "old";
    SystemError::ClearLast();
    EXPECT_FALSE(oReceived.oMessage->ExtractString(szText));
    EXPECT_EQ(SystemError::GetLast(), c.ulCode);
    // A refused string leaves the destination as it was, with no partial copy.
    EXPECT_STREQ(szText, "old");
  }
  // A string skipped as too long leaves the values after it in step.
  Received oReceived({6, 0, 'a', 'b', 'c', 'd', 'e', 0, 42});
  char szSmall[4];
  // The 6 bytes do not fit into 4, but the position moves past them all the same, to the 42.
  EXPECT_FALSE(oReceived.oMessage->ExtractString(szSmall));
  std::uint8_t uc = 0;
  EXPECT_TRUE(oReceived.oMessage->ExtractUChar(uc));
  EXPECT_EQ(uc, 42);
  // A string whose last byte is no NUL still ends with one.
  Received oUnterminated({3, 0, 'a', 'b', 'c'});
  char szText[8];
  EXPECT_TRUE(oUnterminated.oMessage->ExtractString(szText));
  // The NUL takes the place of the last byte counted by the length, so the 'c' is lost.
  EXPECT_STREQ(szText, "ab");
}

TEST(Message, AReceivedMessageKeepsItsHeaderAndItsBuffer) {
  Buffer* pBuffer = new Buffer(8);
  const std::uint32_t ulHeader = 100;  // more is still to come
  pBuffer->Write(&ulHeader, 4);
  {
    Message oMessage(pBuffer);
    EXPECT_TRUE(oMessage.IsReceived());
    // One reference is the creator's, the other the message's own.
    EXPECT_EQ(pBuffer->GetRefCount(), 2u);
    oMessage.AddUShort(5);
    // On a received message the header is what the sender announced, so adding leaves it at 100
    // while the payload size follows the bytes really there.
    EXPECT_EQ(oMessage.GetHeaderLength(), 100u);
    EXPECT_EQ(oMessage.GetPayloadSize(), 2u);
  }
  // The message gave back its reference at the end of the block; the Release below drops the last
  // one.
  EXPECT_EQ(pBuffer->GetRefCount(), 1u);
  pBuffer->Release();
}

TEST(Message, BoolBytesOtherThanOneReadAsTrue) {
  Received oReceived({0, 1, 0x7F});
  bool ab[3];
  // Each byte has to be converted, not copied: 0x7F placed directly in a bool would be a value no
  // bool may hold.
  ASSERT_TRUE(oReceived.oMessage->ExtractBoolArray(ab, 3));
  EXPECT_FALSE(ab[0]);
  EXPECT_TRUE(ab[1]);
  EXPECT_TRUE(ab[2]);
}

TEST(Buffer, WriteReadAndGrowth) {
  Buffer oBuffer(4096);
  std::vector<std::uint8_t> vBytes(4097, 1);
  ASSERT_TRUE(oBuffer.Write(vBytes.data(), 4096));
  EXPECT_EQ(oBuffer.GetBufferSize(), 4096u);
  // One byte beyond the capacity doubles it; filling it exactly, as above, does not.
  ASSERT_TRUE(oBuffer.Write(vBytes.data(), 1));
  EXPECT_EQ(oBuffer.GetBufferSize(), 8192u);
  EXPECT_EQ(oBuffer.GetContentSize(), 4097u);
  const std::uint8_t ab[2] = {9, 8};
  ASSERT_TRUE(oBuffer.Write(ab, 2, 10));  // inside: overwrites
  EXPECT_EQ(oBuffer.GetContentSize(), 4097u);
  std::uint8_t abOut[2] = {};
  ASSERT_TRUE(oBuffer.Read(abOut, 2, 10));
  EXPECT_EQ(abOut[0], 9);
  // Only one byte of content lies at 4096. Reads are bounded by the content of 4097, not by the
  // capacity of 8192.
  EXPECT_FALSE(oBuffer.Read(abOut, 2, 4096));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INDEX_OUT_OF_BOUND);
  // Writing a part of itself while growing.
  Buffer oSmall(4);
  oSmall.Write("abcd", 4);
  // The source lies in the buffer's own storage, so growing must not free the old block before
  // these bytes are copied out of it.
  ASSERT_TRUE(oSmall.Write(oSmall.GetData(), 4));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(oSmall.GetData()), 8), "abcdabcd");
  Buffer oEmpty(0);
  ASSERT_TRUE(oEmpty.Write("xyz", 3));
  // From a capacity of 0, which doubling could not raise, the buffer takes exactly the 3 bytes
  // needed.
  EXPECT_EQ(oEmpty.GetBufferSize(), 3u);
}

TEST(Buffer, BytesThatJoinTheContentReadAsZero) {
  Buffer oBuffer(64);
  oBuffer.Write("a", 1, 5);  // past the content: the gap is cleared
  // The explicit length of 6 is needed, as a string built from the literal alone would end at its
  // first NUL.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(oBuffer.GetData()), 6), std::string("\0\0\0\0\0a", 6));
  // Asking for an element beyond the content extends the content to include it, here from 6 to 21
  // bytes.
  EXPECT_EQ(*oBuffer.ElementAt(20), 0);
  EXPECT_EQ(oBuffer.GetContentSize(), 21u);
  oBuffer.SetContentSize(30);
  for (std::uint32_t ul = 21; ul < 30; ++ul) EXPECT_EQ(oBuffer.GetData()[ul], 0);
}

TEST(Buffer, CopiesAppendsAndCompares) {
  Buffer oFirst(16);
  oFirst.Write("hello", 5);
  Buffer oCopy(oFirst);
  EXPECT_TRUE(oCopy == oFirst);
  Buffer oSmall(2);
  // The 5 bytes do not fit the capacity of 2, so CopyFrom has to grow its target.
  oSmall.CopyFrom(oFirst);
  EXPECT_TRUE(oSmall == oFirst);
  oSmall.Append(oFirst);
  EXPECT_EQ(oSmall.GetContentSize(), 10u);
  EXPECT_FALSE(oSmall == oFirst);
  // Index 8 is past the 5 bytes of content but within the capacity of 16, so the call succeeds and
  // the content becomes 9.
  EXPECT_EQ(oFirst.ElementAt(8), oFirst.GetData() + 8);
  EXPECT_EQ(oFirst.GetContentSize(), 9u);
  // ElementAt extends the content but never the capacity: the first index beyond it gives null.
  EXPECT_EQ(oFirst.ElementAt(16), nullptr);
  oFirst.Clear();
  EXPECT_EQ(oFirst.GetContentSize(), 0u);
}

TEST(Buffer, Checksum) {
  // The content is summed as 32-bit little-endian words, a short tail included, and the four bytes
  // of that sum are added up and cut to 8 bits. In the last case two words of 0xFFFFFFFF wrap to
  // 0xFFFFFFFE, whose bytes add up to 0x3FB, hence 0xFB; a plain sum of the eight bytes would end
  // in 0xF8.
  const struct {
    std::vector<std::uint8_t> vContent;
    std::uint8_t ucChecksum;
  } cases[] = {
      {{}, 0},
      {{1, 2, 3}, 6},
      {{1, 0, 0, 0, 5}, 6},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFB},  // the word sum wraps at 32 bits
  };
  for (const auto& c : cases) {
    Buffer oBuffer(16);
    oBuffer.Write(c.vContent.data(), std::uint32_t(c.vContent.size()));
    EXPECT_EQ(oBuffer.ComputeChecksum(), c.ucChecksum);
    oBuffer.AppendChecksum();
    EXPECT_TRUE(oBuffer.VerifyChecksum());
    // A successful check also takes the checksum byte off again, so the content is back to its
    // size before AppendChecksum.
    EXPECT_EQ(oBuffer.GetContentSize(), c.vContent.size());
  }
  Buffer oCorrupt(16);
  // The first three bytes add up to 6, so a final 7 cannot be their checksum.
  oCorrupt.Write("\x01\x02\x03\x07", 4);
  EXPECT_FALSE(oCorrupt.VerifyChecksum());
  Buffer oEmpty(4);
  // Without content there is no checksum byte to compare, and the check fails.
  EXPECT_FALSE(oEmpty.VerifyChecksum());
}

}  // namespace
