#pragma once
// A middleware node in a process of its own, driven line by line, for the tests over several processes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Network/UDPTransport.h"

extern char** environ;

namespace netduptest {

using Clock = std::chrono::steady_clock;

// A node process: commands in through its standard input, report lines back from its standard output.
// A thread of the test reads the lines as they come, so that a node never waits on a full pipe while
// the test waits on another node: a node that reports many lines (a racing game's positions) would
// otherwise stop in the middle of its frame, and its station fall silent for the others.
class NodeProcess {
 public:
  // szOption: one more argument after the title (or the trace switch), for the node programs that take one.
  // readyLimit: how long the node may take to start (its "READY"): a node that loads a whole game
  // takes longer than one that only starts the middleware.
  NodeProcess(const std::string& strProgram, const std::string& strTitle, bool bTrace = false,
              const char* szOption = nullptr, std::chrono::seconds readyLimit = std::chrono::seconds(20)) {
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
    m_reader = std::thread([this] { ReadAll(); });
    EXPECT_NE(WaitFor("READY", readyLimit), "") << strProgram << " did not start within " << readyLimit.count()
                                                  << " s";
  }
  ~NodeProcess() {
    if (m_pid > 0) Leave();
    if (m_iIn >= 0) close(m_iIn);
    // The node has ended: its output reaches its end.
    m_reader.join();
    close(m_iOut);
  }
  // Tells the node to leave and waits for its end; its last lines stay readable.
  void Leave() {
    Send("leave");
    close(m_iIn);
    m_iIn = -1;
    Reap(LEAVE_LIMIT);
  }
  void Send(const std::string& strCommand) {
    const std::string strLine = strCommand + "\n";
    EXPECT_EQ(write(m_iIn, strLine.data(), strLine.size()), ssize_t(strLine.size()));
  }
  // The first line from now on that starts with the prefix; empty after the limit, or once the node's
  // output has ended without it.
  std::string WaitFor(const std::string& strPrefix, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto tEnd = Clock::now() + limit;
    std::unique_lock lock(m_mutex);
    for (;;) {
      while (m_uiNext < m_vecLines.size())
        if (m_vecLines[m_uiNext++].rfind(strPrefix, 0) == 0) return m_vecLines[m_uiNext - 1];
      if (m_bEnded || m_cvLine.wait_until(lock, tEnd) == std::cv_status::timeout) {
        if (m_uiNext < m_vecLines.size()) continue;  // lines that came with the end
        return "";
      }
    }
  }
  std::string Ask(const std::string& strCommand, const std::string& strPrefix) {
    Send(strCommand);
    return WaitFor(strPrefix);
  }
  // Every line read so far.
  std::vector<std::string> Lines() const {
    std::lock_guard lock(m_mutex);
    return m_vecLines;
  }
  // After Leave: the node's exit status (a sanitizer's finding makes it non-zero); -1 when it was killed
  // or has not ended.
  int ExitCode() const { return m_iExitCode; }
  // Waits for a node that ends by itself, told nothing; its exit status as ExitCode gives it.
  int WaitForExit(std::chrono::milliseconds limit) {
    Reap(limit);
    return m_iExitCode;
  }
  void Kill() {
    kill(m_pid, SIGKILL);
    Reap(std::chrono::seconds(5));
  }
  // Stops the node as a debugger or a closed lid would (SIGSTOP), or wakes it (SIGCONT).
  void Signal(int iSignal) const { kill(m_pid, iSignal); }

 private:
  void ReadAll() {
    char acBuffer[4096];
    std::string strPending;
    for (;;) {
      const ssize_t n = read(m_iOut, acBuffer, sizeof acBuffer);
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard lock(m_mutex);
      if (n <= 0) {
        m_bEnded = true;
        m_cvLine.notify_all();
        return;
      }
      strPending.append(acBuffer, std::size_t(n));
      for (std::size_t ui; (ui = strPending.find('\n')) != std::string::npos;) {
        m_vecLines.push_back(strPending.substr(0, ui));
        strPending.erase(0, ui + 1);
      }
      m_cvLine.notify_all();
    }
  }
  // How long a node's leave may last. On each of the two channels a station closes as it leaves (the objects'
  // updates, then the cluster's), a link waits until its peer has acknowledged what the station sent last; a
  // peer that has cleaned the departure up already has forgotten the station and answers nothing, so that
  // only its one DISCONNECT, which a lossy line may lose, ends the wait before the transport gives up on the
  // link (UDPTransport::CONNECT_TIMEOUT). The channel's other links to peers that forgot the station have been
  // silent as long by then, and no node program lets a link be silent longer before it gives up on it.
  static constexpr std::chrono::milliseconds LEAVE_LIMIT{2 * UDPTransport::CONNECT_TIMEOUT};

  void Reap(std::chrono::milliseconds limit) {
    const auto tEnd = Clock::now() + limit;
    int iStatus = 0;
    while (waitpid(m_pid, &iStatus, WNOHANG) == 0) {
      if (Clock::now() > tEnd) {
        const std::vector<std::string> vecLines = Lines();
        std::string strLast;
        for (std::size_t ui = vecLines.size() > 40 ? vecLines.size() - 40 : 0; ui < vecLines.size(); ++ui)
          strLast += vecLines[ui] + "\n";
        ADD_FAILURE() << "node " << m_pid << " did not end; its last lines:\n" << strLast;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &iStatus, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_iExitCode = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    m_pid = -1;
    // The lines it wrote before its end are all in.
    std::unique_lock lock(m_mutex);
    m_cvLine.wait_for(lock, std::chrono::seconds(5), [this] { return m_bEnded; });
  }

  pid_t m_pid = -1;
  int m_iExitCode = -1;
  int m_iIn = -1, m_iOut = -1;
  mutable std::mutex m_mutex;
  std::condition_variable m_cvLine;
  std::vector<std::string> m_vecLines;
  bool m_bEnded = false;
  std::size_t m_uiNext = 0;
  std::thread m_reader;
};

// The index of the first line that holds the text; the number of lines when none does.
inline std::size_t IndexOf(const std::vector<std::string>& vecLines, const std::string& strText) {
  for (std::size_t ui = 0; ui < vecLines.size(); ++ui)
    if (vecLines[ui].find(strText) != std::string::npos) return ui;
  return vecLines.size();
}

}  // namespace netduptest
