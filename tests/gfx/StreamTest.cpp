/*
 * Checks the binary stream on memory and on files: version stamps, nested read limits, chunk
 * search, strings and file names. Reads advance a shared position, so the checks within a test
 * depend on their order. Streams that open are closed by the test that opened them.
 */
#include "gfx/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {
using gfx::Stream;

// In the newer stamps here the top byte is four times the minor version (0x10 for 3.4, 0x18 for
// 3.6) and the next byte is the last digit. The old form is shifted back: 0x310 becomes 0x31000.
TEST(Stream, VersionStampsOfEvery3xLayout) {
  struct Case {
    uint32_t stamp;
    uint32_t version;
  } cases[] = {
      {0x1003FFFF, 0x34003},  // 3.4.0.3
      {0x0C02FFFF, 0x33002},  // 3.3.0.2
      {0x0800FFFF, 0x32000},
      {0x00000310, 0x31000},  // old form: the version shifted right by 8
      {0x1803FFFF, 0x36003},
      {0x00000200, 0},         // 2.x is not read
  };
  for (const Case& c : cases) EXPECT_EQ(gfx::VersionFromStamp(c.stamp), c.version) << std::hex << c.stamp;
  EXPECT_EQ(gfx::VersionStamp(gfx::kStreamVersion), 0x1003FFFFu);
}

TEST(Stream, LimitsStopReadsAtTheChunkEnd) {
  const uint8_t data[] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  Stream* s = Stream::OpenMemory(data, sizeof data);
  // Limits count from the current position, so reading may go up to byte 6.
  ASSERT_TRUE(s->PushLimit(6));
  uint32_t v;
  EXPECT_TRUE(s->ReadU32(v));
  EXPECT_EQ(v, 1u);
  EXPECT_FALSE(s->ReadU32(v));  // would cross the limit
  // The refused read consumed nothing.
  EXPECT_EQ(s->Position(), 4u);
  // From position 4 this would end at 7, past the outer limit of 6.
  EXPECT_FALSE(s->PushLimit(3));  // an inner limit cannot reach past the outer one
  EXPECT_TRUE(s->PopLimit());     // skips the rest of the limited part
  EXPECT_EQ(s->Position(), 6u);
  EXPECT_FALSE(s->PushLimit(100));
  Stream::Close(s);
}

TEST(Stream, FindChunkSkipsOtherChunksAndStringsEndAtNulOrData) {
  std::vector<uint8_t> bytes;
  Stream* w = Stream::OpenMemoryWrite(&bytes);
  w->WriteChunkHeader(0x22, 2);
  w->Write("xx", 2);
  gfx::WriteStringChunk(*w, "name");
  w->WriteChunkHeader(gfx::kChunkString, 3);
  w->Write("abc", 3);  // no NUL
  Stream::Close(w);
  // Each header takes 12 bytes. "name" and its NUL are padded from 5 to 8 bytes, while the
  // hand-written "abc" stays at 3.
  EXPECT_EQ(bytes.size(), 14u + 20u + 15u);

  Stream* r = Stream::OpenMemory(bytes.data(), bytes.size());
  gfx::ChunkHeader h;
  ASSERT_TRUE(r->FindChunk(gfx::kChunkString, &h));
  EXPECT_EQ(h.size, 8u);
  EXPECT_EQ(h.version, gfx::kStreamVersion);
  Stream::Close(r);

  // Starts at the first string chunk, past the 14 bytes of the unrelated one.
  r = Stream::OpenMemory(bytes.data() + 14, bytes.size() - 14);
  std::string text;
  ASSERT_TRUE(gfx::ReadStringChunk(*r, text));
  EXPECT_EQ(text, "name");
  ASSERT_TRUE(gfx::ReadStringChunk(*r, text));
  EXPECT_EQ(text, "abc");
  EXPECT_FALSE(r->FindChunk(gfx::kChunkClump, nullptr));
  Stream::Close(r);
}

TEST(Stream, FilesGoThroughTheFileTableAndKnowTheirLength) {
  testsupport::TempDir dir;
  testsupport::ScopedCurrentDir cd(dir.Path());
  Stream* w = Stream::OpenFile("MODELS\\a.dff", Stream::Access::Write);
  EXPECT_EQ(w, nullptr);  // the folder does not exist
  // Writing a file creates the folder, which the next open finds despite the different case.
  dir.Write("Models/keep", "");
  w = Stream::OpenFile("MODELS\\a.dff", Stream::Access::Write);
  ASSERT_NE(w, nullptr);
  w->WriteU32(0xDEADBEEF);
  Stream::Close(w);
  Stream* r = Stream::OpenFile("models\\A.DFF", Stream::Access::Read);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Remaining(), 4u);
  uint32_t v;
  EXPECT_TRUE(r->ReadU32(v));
  EXPECT_EQ(v, 0xDEADBEEFu);
  uint16_t past;
  // The four bytes are used up, so the read fails at the end of the file.
  EXPECT_FALSE(r->ReadU16(past));
  Stream::Close(r);
}

}  // namespace
