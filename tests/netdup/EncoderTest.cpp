// Packet encryption and the three compression kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Network/EncryptionKey.h"
#include "Network/PacketCompression.h"
#include "Network/PacketEncryption.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An empty sample skips the write, because data() of an empty vector may be null. The capacity of
// 4096 is also the size of the largest sample.
Buffer MakeBuffer(const Bytes& b) {
  Buffer o(4096);
  if (!b.empty()) o.Write(b.data(), std::uint32_t(b.size()));
  return o;
}

Bytes Content(const Buffer& o) { return Bytes(o.GetData(), o.GetData() + o.GetContentSize()); }

TEST(RC4Encryption, MatchesThePublishedVectorsAndDecryptsInAnyOrder) {
  struct Vector {
    const char* szKey;
    const char* szPlain;
    Bytes expected;
  };
  const Vector aVectors[] = {
      {"Key", "Plaintext", {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}},
      {"Wiki", "pedia", {0x10, 0x21, 0xBF, 0x04, 0x20}},
      {"Secret", "Attack at dawn",
       {0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B, 0xF5}},
  };
  for (const Vector& v : aVectors) {
    const EncryptionKey oKey(reinterpret_cast<const std::uint8_t*>(v.szKey), std::uint32_t(std::strlen(v.szKey)));
    RC4Encryption oRC4(&oKey);
    Buffer oFirst = MakeBuffer(FromText(v.szPlain));
    Buffer oSecond = MakeBuffer(FromText(v.szPlain));
    oRC4.EncryptBuffer(oFirst);
    oRC4.EncryptBuffer(oSecond);  // every packet starts from the same keystream
    EXPECT_EQ(Content(oFirst), v.expected) << v.szKey;
    EXPECT_EQ(Content(oSecond), v.expected) << v.szKey;
    // Only the second buffer is decrypted while the first stays encrypted, so a keystream that ran
    // on from packet to packet would not give the plain text back.
    oRC4.DecryptBuffer(oSecond);
    EXPECT_EQ(Content(oSecond), FromText(v.szPlain));
  }
}

TEST(RC4Encryption, AnEmptyKeyLeavesTheDataAndTheBaseXorsAFixedByte) {
  const EncryptionKey oEmpty(0u);
  RC4Encryption oRC4(&oEmpty);
  Buffer oData = MakeBuffer(FromText("plain"));
  oRC4.EncryptBuffer(oData);
  EXPECT_EQ(Content(oData), FromText("plain"));

  // oData still holds the plain text after the empty-key pass and serves as the source. XOR with
  // one fixed byte is its own inverse, so decrypting the copy restores it.
  PacketEncryption oBase;
  Buffer oCopy(16);
  oBase.EncryptCopy(oData, oCopy);
  EXPECT_EQ(oCopy.GetData()[0], std::uint8_t('p' ^ PacketEncryption::XOR_BYTE));
  oBase.DecryptBuffer(oCopy);
  EXPECT_EQ(Content(oCopy), FromText("plain"));
}

// Samples every codec must carry through unchanged: empty, one byte, runs, text, noise, the largest packet.
std::vector<Bytes> Samples() {
  // The fixed seed gives the same bytes at every call, so each kind is tried on identical samples.
  std::mt19937 oRandom(7);
  Bytes noise(4096);
  for (auto& b : noise) b = std::uint8_t(oRandom());
  Bytes text;
  while (text.size() < 3000) {
    // The number follows the length so far, so phrases repeat without all being identical. A
    // phrase has at most 28 characters, which keeps the text under 3028 bytes.
    const std::string s = "station " + std::to_string(text.size() % 97) + " joined the race; ";
    text.insert(text.end(), s.begin(), s.end());
  }
  Bytes mixed(4096);
  for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] = std::uint8_t(i % 300 < 150 ? 0x20 : oRandom() % 4);
  // The single 0x80 equals the byte LZRW puts before stored data and must not be mistaken for it.
  // Noise stops at 3000 bytes to leave room for growth: with a flag bit per literal, LZSS needs
  // about 3375 bytes for it, while 4096 would need 4608 and be refused.
  return {{}, {0x80}, Bytes(20, 'x'), Bytes(4096, 0), FromText("abcabc"), text,
          Bytes(noise.begin(), noise.begin() + 3000), mixed};
}

std::unique_ptr<PacketCompression> MakeKind(int iKind) {
  switch (iKind) {
    case 1: return std::make_unique<LZSSCompression>();
    case 2: return std::make_unique<LZRWCompression>();
    default: return std::make_unique<SplayCompression>();
  }
}

TEST(PacketCompression, EveryKindRoundTripsAndShrinksRedundantData) {
  for (int iKind = 1; iKind <= 3; ++iKind) {
    // One object handles all samples in turn, so state wrongly carried from one packet into the
    // next would show as a broken round trip.
    auto pCompression = MakeKind(iKind);
    for (const Bytes& sample : Samples()) {
      Buffer oBuffer = MakeBuffer(sample);
      ASSERT_TRUE(pCompression->CompressBuffer(oBuffer)) << "kind " << iKind << " size " << sample.size();
      if (sample == Bytes(4096, 0)) {
        EXPECT_LT(oBuffer.GetContentSize(), 1000u) << "kind " << iKind;
      }
      ASSERT_TRUE(pCompression->DecompressBuffer(oBuffer)) << "kind " << iKind;
      EXPECT_EQ(Content(oBuffer), sample) << "kind " << iKind << " size " << sample.size();
    }
    EXPECT_GT(pCompression->GetRatio(), 0) << "kind " << iKind;
  }
}

TEST(PacketCompression, GivesTheKnownBytesOfSmallExamples) {
  LZSSCompression oLZSS;
  Buffer o = MakeBuffer(FromText("abcabc"));
  // In the result, flag byte 0x07 has a set bit for each literal and a clear one for the
  // reference. 0xEE and the high half of 0xF0 make 0xFEE; the low half, 0, means length 3.
  ASSERT_TRUE(oLZSS.CompressBuffer(o));
  // Three literals and a reference to ring position 4078 (0xFEE) of length 3.
  EXPECT_EQ(Content(o), (Bytes{0x07, 'a', 'b', 'c', 0xEE, 0xF0}));
  Buffer oEmpty(16);
  ASSERT_TRUE(oLZSS.CompressBuffer(oEmpty));
  EXPECT_EQ(oEmpty.GetContentSize(), 0u);

  LZRWCompression oLZRW;
  Buffer oRun = MakeBuffer(Bytes(20, 'x'));
  ASSERT_TRUE(oLZRW.CompressBuffer(oRun));
  EXPECT_EQ(Content(oRun), (Bytes{0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'x'}));
  Buffer oOne = MakeBuffer({0x42});
  ASSERT_TRUE(oLZRW.CompressBuffer(oOne));
  // A single byte comes back without a marker, unlike the eight below, which gain 0x80 in front.
  EXPECT_EQ(Content(oOne), Bytes{0x42});
  Buffer oNoise = MakeBuffer({1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(oLZRW.CompressBuffer(oNoise));
  EXPECT_EQ(Content(oNoise), (Bytes{0x80, 1, 2, 3, 4, 5, 6, 7, 8}));  // stored when coding does not pay
}

TEST(PacketCompression, NeverWritesBeyondAPacketBufferAndRefusesDamagedInput) {
  std::mt19937 oRandom(11);
  Bytes noise(4096);
  for (auto& b : noise) b = std::uint8_t(oRandom());
  for (int iKind = 1; iKind <= 3; ++iKind) {
    auto pCompression = MakeKind(iKind);
    // Incompressible: LZSS and splay would grow past 4096 bytes, LZRW stores it with one more byte.
    Buffer oFull = MakeBuffer(noise);
    EXPECT_FALSE(pCompression->CompressBuffer(oFull)) << "kind " << iKind;
    EXPECT_EQ(Content(oFull), noise);  // left as it was
    // Random bytes as coded input: whatever they decode to fits the buffer or is refused.
    for (int i = 0; i < 200; ++i) {
      Bytes junk(1 + oRandom() % 600);
      for (auto& b : junk) b = std::uint8_t(oRandom());
      // 0x40 starts the coded run in the test above, so 100 of the 200 inputs look like LZRW
      // output, which a random first byte seldom would. The length is at least 1, so junk[0]
      // exists.
      if (i % 2 == 0) junk[0] = 0x40;
      Buffer oJunk = MakeBuffer(junk);
      if (pCompression->DecompressBuffer(oJunk)) {
        EXPECT_LE(oJunk.GetContentSize(), 4096u);
      }
    }
  }
}

}  // namespace
