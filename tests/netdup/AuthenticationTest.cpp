/*
 * These tests check what a joiner sends to be admitted and how the receiver judges it. An
 * AuthenticationInfo is written to a Message, read back from that message's buffer and compared
 * with a local one on title checksum, versions and the program's own check. The game title is
 * global, so the order of SetGameTitle, Write and Compare decides which title each side stands
 * for. The join request, accept and denial messages are then read back, whole and broken.
 */
#include "Session/AuthenticationInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Cluster/ClusterSetupMessages.h"
#include "Utility/Buffer.h"
#include "Utility/Message.h"
#include "Utility/SystemError.h"

namespace {

// Moves a record through the wire as a joiner's title would make it.
AuthenticationInfo Received(const char* szTitle, AuthenticationInfo oSent = {}) {
  // The title must be set before Write, which puts its checksum in the record. oSent was built
  // earlier, under whatever title held then, and that does not matter.
  SetGameTitle(szTitle);
  Message oMessage;
  oSent.Write(oMessage);
  Message oIn(oMessage.GetBuffer());
  AuthenticationInfo oRead;
  EXPECT_TRUE(oRead.Read(oIn));
  return oRead;
}

// The title outlives a test, so it is reset after each one.
class Authentication : public ::testing::Test {
 protected:
  void TearDown() override { SetGameTitle(nullptr); }
};

TEST_F(Authentication, TitleChecksumCountsHighBytesNegative) {
  EXPECT_EQ(ComputeTitleChecksum(""), 0u);
  EXPECT_EQ(ComputeTitleChecksum(nullptr), 0u);
  EXPECT_EQ(ComputeTitleChecksum("AB"), 131u);
  // 0xE9 counts as the signed value -23, so the sum is 65 - 23 = 42 rather than 65 + 233 = 298.
  EXPECT_EQ(ComputeTitleChecksum("A\xE9"), std::uint32_t(65 - 23));
}

TEST_F(Authentication, TitlesCompareByChecksumEvenWithoutVersionCheck) {
  struct Case {
    const char* szRemote;
    bool bSkipVersions;
    bool bAdmitted;
  };
  // The checksum is a plain sum, so "ecaR" passes for "Race". Skipping the version check does not
  // excuse another title.
  const Case aCases[] = {
      {"Race", false, true}, {"Other", false, false}, {"Other", true, false}, {"ecaR", false, true},  // same letters
  };
  for (const Case& c : aCases) {
    AuthenticationInfo oRemote = Received(c.szRemote);
    // Received left the remote's title in place; the local side needs its own back before it
    // compares.
    SetGameTitle("Race");
    AuthenticationInfo oLocal;
    if (c.bSkipVersions) oLocal.SkipVersionCheck();
    EXPECT_EQ(oLocal.Compare(oRemote), c.bAdmitted) << c.szRemote;
  }
}

TEST_F(Authentication, VersionsAreComparedUnlessSkipped) {
  SetGameTitle("Race");
  Message oMessage;
  AuthenticationInfo().Write(oMessage);
  // Index 4 is the first payload byte, after the buffer's four leading bytes.
  oMessage.GetBuffer()->GetData()[4] = 2;  // structure version
  Message oIn(oMessage.GetBuffer());
  AuthenticationInfo oRemote;
  ASSERT_TRUE(oRemote.Read(oIn));
  AuthenticationInfo oLocal;
  EXPECT_FALSE(oLocal.Compare(oRemote));
  oLocal.SkipVersionCheck();
  EXPECT_TRUE(oLocal.Compare(oRemote));
}

TEST_F(Authentication, TheProgramsCheckSeesBothDataAndDecides) {
  AuthenticationInfo oSent;
  oSent.SetUserData(4, "key2", 4);
  AuthenticationInfo oRemote = Received("Race", oSent);
  EXPECT_EQ(oRemote.GetUserData().ulType, 4u);
  AuthenticationInfo oLocal;
  oLocal.SetUserData(4, "key1", 4);
  static int s_iCalls;
  // The counter is static, so it is set to zero here in case the test runs more than once in a
  // process.
  s_iCalls = 0;
  // The pointer given first comes back as the check's first argument, followed by the local and
  // then the remote data. Its result decides, since title and versions already agree.
  oLocal.SetUserCheck(&s_iCalls, [](void* p, const AuthenticationData& l, const AuthenticationData& r) {
    ++*static_cast<int*>(p);
    return l.vecBytes == r.vecBytes;
  });
  EXPECT_FALSE(oLocal.Compare(oRemote));
  oLocal.SetUserData(4, "key2", 4);
  EXPECT_TRUE(oLocal.Compare(oRemote));
  EXPECT_EQ(s_iCalls, 2);
}

TEST_F(Authentication, EmptyDataIsTypeAndSizeOnlyAndLiesAreRefused) {
  SetGameTitle("Race");
  Message oMessage;
  AuthenticationInfo().Write(oMessage);
  // Three single bytes and five 32-bit values make 23; empty user data adds nothing after its type
  // and size.
  EXPECT_EQ(oMessage.GetPayloadSize(), 3u + 5 * 4);
  // A size claiming more than the message holds, or more than any join request carries.
  for (std::uint32_t ulClaim : {1u, 0xFFFFFFFFu, AuthenticationInfo::MAX_USER_DATA + 1}) {
    Message oLie;
    AuthenticationInfo().Write(oLie);
    // The size is the last of the five values: 4 leading bytes, 3 single bytes and four values of
    // 4 bytes put it at offset 23. No data follows, so even a claim of 1 is too much.
    std::memcpy(oLie.GetBuffer()->GetData() + 4 + 3 + 16, &ulClaim, 4);
    Message oIn(oLie.GetBuffer());
    AuthenticationInfo oRead;
    // One byte is stored beforehand to show that a refused read leaves the record's data as it
    // was.
    oRead.SetUserData(1, "x", 1);
    EXPECT_FALSE(oRead.Read(oIn)) << ulClaim;
    EXPECT_EQ(oRead.GetUserData().vecBytes.size(), 1u);
  }
}

TEST(JoinMessages, RequestAndAnswersReadBackAndRefuseWhatIsBroken) {
  NetworkRef oJoiner;
  oJoiner.SetCurrentAddress(0x7F000001);
  oJoiner.SetPort(0, 4500);
  AuthenticationInfo oAuthentication;
  oAuthentication.SetUserData(2, "abc", 3);
  Message oRequest;
  WriteJoinRequest(oRequest, oJoiner, oAuthentication);
  Message oIn(oRequest.GetBuffer());
  std::uint32_t ulKey = 0, ulKind = 0;
  // The key and the kind come first and have to be extracted before a Read function is called, as
  // those start at the body.
  ASSERT_TRUE(oIn.ExtractULong(ulKey) && oIn.ExtractULong(ulKind));
  EXPECT_EQ(ulKey, std::uint32_t(ALGO_CLUSTER_SETUP));
  EXPECT_EQ(ulKind, std::uint32_t(JOIN_REQUEST));
  NetworkRef oRef;
  AuthenticationInfo oRead;
  ASSERT_TRUE(ReadJoinRequest(oIn, oRef, oRead));
  EXPECT_EQ(oRef, oJoiner);
  EXPECT_EQ(oRead.GetUserData().vecBytes.size(), 3u);

  // A redirection carries the primary; one that does not is no redirection.
  Message oDenial;
  WriteJoinDenial(oDenial, DENY_NOT_PRIMARY, &oJoiner);
  Message oDenialIn(oDenial.GetBuffer());
  oDenialIn.ExtractULong(ulKey), oDenialIn.ExtractULong(ulKind);
  // A value other than the expected reason, so the check below proves that the reason was read
  // from the message.
  std::uint32_t ulReason = 9;
  ASSERT_TRUE(ReadJoinDenial(oDenialIn, ulReason, oRef));
  EXPECT_EQ(ulReason, std::uint32_t(DENY_NOT_PRIMARY));
  Message oBare;
  WriteJoinDenial(oBare, DENY_NOT_PRIMARY, nullptr);
  Message oBareIn(oBare.GetBuffer());
  oBareIn.ExtractULong(ulKey), oBareIn.ExtractULong(ulKind);
  EXPECT_FALSE(ReadJoinDenial(oBareIn, ulReason, oRef));

  // An accept that assigns no ID.
  Message oAccept;
  WriteJoinAccept(oAccept, 0, oJoiner, 1);
  Message oAcceptIn(oAccept.GetBuffer());
  oAcceptIn.ExtractULong(ulKey), oAcceptIn.ExtractULong(ulKind);
  std::uint32_t ulID = 0, ulPrimary = 0;
  // An ID of 0 counts as none assigned, so an accept carrying it is refused.
  EXPECT_FALSE(ReadJoinAccept(oAcceptIn, ulID, oRef, ulPrimary));
}

TEST(JoinMessages, EveryDenialEndsTheJoinWithItsCode) {
  EXPECT_EQ(JoinDenialError(DENY_NO_REASON), SYSTEMERROR_DC_JOIN_DENIED);
  // Not being the primary gives 0, no error, because that denial names the primary to turn to. An
  // unknown reason such as 77 counts as a plain denial.
  EXPECT_EQ(JoinDenialError(DENY_NOT_PRIMARY), 0u);
  EXPECT_EQ(JoinDenialError(DENY_NOT_READY), SYSTEMERROR_DC_JOIN_FAILED);
  EXPECT_EQ(JoinDenialError(DENY_AUTHENTICATION), SYSTEMERROR_DC_JOIN_DENIED);
  EXPECT_EQ(JoinDenialError(77), SYSTEMERROR_DC_JOIN_DENIED);
}

}  // namespace
