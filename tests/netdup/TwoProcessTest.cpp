// Two stations in two processes: this test and the peer program, over loopback.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TransportFixture.h"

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

TEST_F(NetworkTest, TwoProcessesConnectEchoReliableMessagesAndDisconnect) {
  PeerProcess oPeer;
  ASSERT_TRUE(oPeer.Start());
  unsigned uPort = 0;
  ASSERT_EQ(std::fscanf(oPeer.pOutput, "%u", &uPort), 1);
  Start();
  Inbox oInbox;
  std::uint16_t usPort = 0;
  auto pTransport = Listening(&oInbox, usPort);
  Connection* pConnection = pTransport->CreateConnection(Loopback(std::uint16_t(uPort)));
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

}  // namespace
