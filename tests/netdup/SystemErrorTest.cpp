/*
 * Checks how error codes turn into texts and how the last error is kept. The text cases share a
 * fixture that puts three tables into facility slots 0, 1 and 3 before a case and takes them out
 * afterwards, so a case that changes a slot must leave it registered for the teardown. The cluster
 * texts and the system's own errors are looked up without that fixture. The remaining cases cover
 * the last error of a thread and the exception that carries a code.
 */
#include "Utility/SystemError.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Utility/ErrorTextTable.h"

namespace {

// The buffer is filled with 0x7F first, so the terminator has to come from GetErrorText. If none
// were written, find would return npos and the filler would come back with the text and fail the
// comparison.
std::string TextOf(std::uint32_t ulCode, std::size_t uiSize = 256) {
  std::string text(uiSize, '\x7f');
  SystemError::GetErrorText(ulCode, text.data(), uiSize);
  return text.substr(0, text.find('\0'));
}

// Registers the four stock tables, as the subsystems do while they exist.
class ErrorTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorTextTable::Register(&ErrorTextTable::s_etPlatform, 0);
    ErrorTextTable::Register(&ErrorTextTable::s_etNetwork, 1);
    ErrorTextTable::Register(&ErrorTextTable::s_etObjDup, 3);
  }
  void TearDown() override {
    ErrorTextTable::Unregister(0);
    ErrorTextTable::Unregister(1);
    ErrorTextTable::Unregister(3);
  }
};

TEST_F(ErrorTexts, KnownCodesOfEveryFacility) {
  const struct {
    std::uint32_t ulCode;
    const char* szText;
  } cases[] = {
      {SYSTEMERROR_GEN_INSUFFICIENT_MEMORY, "Insufficient Memory"},
      {SYSTEMERROR_GEN_ITEM_NOT_FOUND, "The item was not found"},
      {0xE0000006, "The item was not found"},  // severity plays no part
      {SYSTEMERROR_GEN_PARAMETER_OUT_OF_RANGE, "Parameter out of range"},
      {SYSTEMERROR_GEN_IO_ERROR, "IO error"},
      {SYSTEMERROR_NET_CONNECT, "Could not connect"},
      {SYSTEMERROR_NET_SIGNATURE_NOT_FOUND, "The network signature was not found on the lan"},
      {SYSTEMERROR_DC_BARRIER_TIMEOUT, "Barrier timeout"},
      {SYSTEMERROR_OBJDUP_CANNOT_EMIGRATE, "Duplicated object cannot emmigrate"},
      {SYSTEMERROR_OBJDUP_WKHANDLES_NOT_INITIALIZED, "Some well known handles are not initialized "},
      {SYSTEMERROR_FACADE_NOT_INITIALIZED, "The facade is not initialized"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextOf(c.ulCode), c.szText) << std::hex << c.ulCode;
}

// The facility sits in the bits from 16 up and the index in the low 16 bits: 0xE0020009 is
// facility 2, index 9.
TEST_F(ErrorTexts, UnknownCodesNeverReadOutsideATable) {
  EXPECT_EQ(TextOf(0xE0050000), "Unknown error code");  // no such facility
  EXPECT_EQ(TextOf(0xE0000011), "Unknown error code");  // the platform table's gap
  EXPECT_EQ(TextOf(0xE0000018), "Unknown error code");  // past the platform table
  EXPECT_EQ(TextOf(0xE0020009), "Unknown error code");  // past the cluster table
  // The facade facility has one code; any other writes nothing.
  char szBuffer[8] = "keep";
  // The buffer starts with a word in it, so an untouched buffer can be told from an emptied one.
  SystemError::GetErrorText(0xE0100001, szBuffer, sizeof szBuffer);
  EXPECT_STREQ(szBuffer, "keep");
}

TEST_F(ErrorTexts, CutToTheBufferAndAlwaysTerminated) {
  // Ten bytes hold nine characters and the terminator; a single byte holds the terminator alone.
  EXPECT_EQ(TextOf(SYSTEMERROR_NET_WINSOCK_INIT, 10), "Cannot in");
  EXPECT_EQ(TextOf(SYSTEMERROR_NET_WINSOCK_INIT, 1), "");
}

TEST_F(ErrorTexts, AFacilityHasTextsOnlyWhileRegistered) {
  ErrorTextTable::Unregister(1);
  EXPECT_EQ(TextOf(SYSTEMERROR_NET_CONNECT), "Unknown error code");
  ErrorTextTable::Register(&ErrorTextTable::s_etNetwork, 1);
  EXPECT_EQ(TextOf(SYSTEMERROR_NET_CONNECT), "Could not connect");
}

TEST(ErrorTextsAtStart, TheClusterTextsAreThereFromTheStart) {
  EXPECT_EQ(TextOf(SYSTEMERROR_DC_JOIN_DENIED), "Cluster join denied");
}

TEST(ErrorTextsOfTheSystem, CodesWithoutTheCustomerBitAreSystemErrors) {
  // The system words this text, so the case only requires that it is not the fallback.
  EXPECT_NE(TextOf(2), "Unknown error code");  // a known errno
  EXPECT_EQ(TextOf(0x1FFFFFFF), "Unknown error code");
}

TEST(LastError, IsPerThreadAndStartsAtZero) {
  SystemError::SetLast(SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA, 42);
  // Starts at 1, so the 0 expected below can only come from the new thread's own last error.
  std::uint32_t ulSeenByNewThread = 1;
  std::thread([&] { ulSeenByNewThread = SystemError::GetLast(); }).join();
  EXPECT_EQ(ulSeenByNewThread, 0u);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_ON_DUPLICA);
  EXPECT_EQ(SystemError::GetLastExtra(), 42u);
  SystemError::ClearLast();
  EXPECT_EQ(SystemError::GetLast(), 0u);
  EXPECT_EQ(SystemError::GetLastExtra(), 0u);
}

TEST(SystemErrorException, CarriesItsCode) {
  try {
    throw SystemError(SYSTEMERROR_FACADE_NOT_INITIALIZED, 7);
  } catch (const SystemError& seError) {
    EXPECT_EQ(seError.GetCode(), SYSTEMERROR_FACADE_NOT_INITIALIZED);
    EXPECT_EQ(seError.GetExtra(), 7u);
  }
}

}  // namespace
