// Two stations in two processes: this test and the peer program, over loopback.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Network/UDPEndPoint.h"
#include "TransportFixture.h"
#include "Utility/SystemError.h"

extern char** environ;

namespace {

using namespace netduptest;

// Starts the peer program with its standard output on a pipe.
struct PeerProcess {
  pid_t pid = -1;
  std::FILE* pOutput = nullptr;
  bool Start() {
    int aiPipe[2];
    if (pipe(aiPipe) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, aiPipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, aiPipe[0]);
    char szPath[] = NETDUP_TRANSPORT_PEER;
    char* argv[] = {szPath, nullptr};
    const int iResult = posix_spawn(&pid, szPath, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(aiPipe[1]);
    pOutput = fdopen(aiPipe[0], "r");
    return iResult == 0;
  }
  int Wait() {
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    std::fclose(pOutput);
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
  }
};

// This side's transport (started on the settings made so far) and the echoing peer in its own process.
class TwoProcessTest : public NetworkTest {
 protected:
  // Null when the peer did not start or answer.
  Connection* ConnectToPeer() {
    unsigned uPort = 0;
    if (!oPeer.Start() || std::fscanf(oPeer.pOutput, "%u", &uPort) != 1) return nullptr;
    StartListening();
    return pTransport->CreateConnection(Loopback(std::uint16_t(uPort)));
  }
  PeerProcess oPeer;
};

TEST_F(TwoProcessTest, TwoProcessesConnectEchoReliableMessagesAndDisconnect) {
  Connection* pConnection = ConnectToPeer();
  ASSERT_NE(pConnection, nullptr);
  constexpr int NB_MESSAGES = 500;
  for (int i = 0; i < NB_MESSAGES; ++i) {
    const std::string s = "echo " + std::to_string(i);
    Buffer* pPayload = new Buffer(64);
    pPayload->Write(s.data(), std::uint32_t(s.size()));
    ASSERT_TRUE(pConnection->Send(pPayload, true));
    pPayload->Release();
  }
  ASSERT_TRUE(oInbox.WaitFor(NB_MESSAGES, std::chrono::seconds(30)));
  const std::vector<Bytes> vecPayloads = oInbox.Payloads();
  for (int i = 0; i < NB_MESSAGES; ++i) {
    const std::string s = "echo " + std::to_string(i);
    EXPECT_EQ(vecPayloads[std::size_t(i)], Bytes(s.begin(), s.end()));
  }
  pTransport->DeleteConnection(pConnection);
  EXPECT_EQ(oPeer.Wait(), 0);  // the peer saw the disconnection as such
}

TEST_F(TwoProcessTest, AReceiverThatStopsAcknowledgingGetsEverySendTakenOnceItResumes) {
  NetworkSubsystem::SetSilenceTimeout(30000);  // this side's patience outlasts the pause
  Connection* pConnection = ConnectToPeer();
  ASSERT_NE(pConnection, nullptr);
  // The peer stops (acknowledging nothing) while this side goes on sending beyond its window's bound.
  ASSERT_EQ(kill(oPeer.pid, SIGSTOP), 0);
  int iStatus = 0;
  ASSERT_EQ(waitpid(oPeer.pid, &iStatus, WUNTRACED), oPeer.pid);
  ASSERT_TRUE(WIFSTOPPED(iStatus));
  std::vector<Bytes> vecTaken;
  std::size_t uiRefused = 0;
  for (std::uint32_t ul = 0; ul < UDPEndPoint::MAX_QUEUED + 1000; ++ul) {
    const std::string s = "m" + std::to_string(ul);
    Buffer* pPayload = new Buffer(16);
    pPayload->Write(s.data(), std::uint32_t(s.size()));
    SystemError::ClearLast();
    if (pConnection->Send(pPayload, true)) {
      vecTaken.emplace_back(s.begin(), s.end());
    } else {
      ++uiRefused;
      EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_INSUFFICIENT_MEMORY);
    }
    pPayload->Release();
  }
  ASSERT_EQ(kill(oPeer.pid, SIGCONT), 0);
  EXPECT_GT(uiRefused, 0u);  // what the peer acknowledged before it stopped made room for a few
  // Every send taken comes back from the peer's echo, in order, and nothing else.
  ASSERT_TRUE(oInbox.WaitFor(vecTaken.size(), std::chrono::seconds(60))) << oInbox.Size() << " of " << vecTaken.size();
  EXPECT_EQ(oInbox.Payloads(), vecTaken);
  pTransport->DeleteConnection(pConnection);
  EXPECT_EQ(oPeer.Wait(), 0);
}

}  // namespace
