#pragma once
// A middleware node in a process of its own, driven line by line, for the tests over several processes.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace netduptest {

using Clock = std::chrono::steady_clock;

// A node process: commands in through its standard input, report lines back from its standard output.
class NodeProcess {
 public:
  // szOption: one more argument after the title (or the trace switch), for the node programs that take one.
  NodeProcess(const std::string& strProgram, const std::string& strTitle, bool bTrace = false,
              const char* szOption = nullptr) {
    int aiIn[2], aiOut[2];
    EXPECT_EQ(pipe(aiIn), 0);
    EXPECT_EQ(pipe(aiOut), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, aiIn[0], 0);
    posix_spawn_file_actions_adddup2(&actions, aiOut[1], 1);
    posix_spawn_file_actions_addclose(&actions, aiIn[1]);
    posix_spawn_file_actions_addclose(&actions, aiOut[0]);
    std::string strPath = strProgram, strTrace = "--trace";
    std::string strTitleArg = strTitle;
    std::string strOption = szOption != nullptr ? szOption : "";
    std::vector<char*> vArgs = {strPath.data(), strTitleArg.data()};
    if (bTrace) vArgs.push_back(strTrace.data());
    if (szOption != nullptr) vArgs.push_back(strOption.data());
    vArgs.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&m_pid, strPath.c_str(), &actions, nullptr, vArgs.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(aiIn[0]);
    close(aiOut[1]);
    m_iIn = aiIn[1];
    m_iOut = aiOut[0];
    EXPECT_NE(WaitFor("READY"), "");
  }
  ~NodeProcess() {
    if (m_pid > 0) Leave();
    close(m_iOut);
  }
  // Tells the node to leave and waits for its end; its last lines stay readable.
  void Leave() {
    Send("leave");
    close(m_iIn);
    Reap(std::chrono::seconds(20));
  }
  void Send(const std::string& strCommand) {
    const std::string strLine = strCommand + "\n";
    EXPECT_EQ(write(m_iIn, strLine.data(), strLine.size()), ssize_t(strLine.size()));
  }
  // The first line from now on that starts with the prefix; empty after the limit.
  std::string WaitFor(const std::string& strPrefix, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto tEnd = Clock::now() + limit;
    for (;;) {
      while (m_uiNext < m_vecLines.size())
        if (m_vecLines[m_uiNext++].rfind(strPrefix, 0) == 0) return m_vecLines[m_uiNext - 1];
      const auto iLeft = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
      if (iLeft <= 0 || !ReadMore(int(iLeft))) return "";
    }
  }
  std::string Ask(const std::string& strCommand, const std::string& strPrefix) {
    Send(strCommand);
    return WaitFor(strPrefix);
  }
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return m_vecLines; }
  // After Leave: the node's exit status (a sanitizer's finding makes it non-zero); -1 when it was killed
  // or has not ended.
  int ExitCode() const { return m_iExitCode; }
  void Kill() {
    kill(m_pid, SIGKILL);
    Reap(std::chrono::seconds(5));
  }

 private:
  bool ReadMore(int iLimitMs) {
    pollfd oItem{m_iOut, POLLIN, 0};
    if (poll(&oItem, 1, iLimitMs) <= 0) return false;
    char acBuffer[4096];
    const ssize_t n = read(m_iOut, acBuffer, sizeof acBuffer);
    if (n <= 0) return false;
    m_strPending.append(acBuffer, std::size_t(n));
    for (std::size_t ui; (ui = m_strPending.find('\n')) != std::string::npos;) {
      m_vecLines.push_back(m_strPending.substr(0, ui));
      m_strPending.erase(0, ui + 1);
    }
    return true;
  }
  void Reap(std::chrono::seconds limit) {
    const auto tEnd = Clock::now() + limit;
    int iStatus = 0;
    while (waitpid(m_pid, &iStatus, WNOHANG) == 0) {
      if (Clock::now() > tEnd) {
        std::string strLast;
        for (std::size_t ui = m_vecLines.size() > 40 ? m_vecLines.size() - 40 : 0; ui < m_vecLines.size(); ++ui)
          strLast += m_vecLines[ui] + "\n";
        ADD_FAILURE() << "node " << m_pid << " did not end; its last lines:\n" << strLast;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &iStatus, 0);
        break;
      }
      ReadMore(50);
    }
    m_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    m_pid = -1;
  }

  pid_t m_pid = -1;
  int m_iExitCode = -1;
  int m_iIn = -1, m_iOut = -1;
  std::string m_strPending;
  std::vector<std::string> m_vecLines;
  std::size_t m_uiNext = 0;
};

}  // namespace netduptest
