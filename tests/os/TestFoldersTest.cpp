// The tests' own temporary folders: those of a process that ended without removing them go.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace {

TEST(TestFolders, TheOwnerIsReadOnlyFromATestFoldersName) {
  struct Case {
    const char* name;
    pid_t owner;
  };
  const Case cases[] = {{"sv3-test-4242-a1B2c3", 4242}, {"sv3-test-a1B2c3", 0}, {"sv3-test-123456", 0},
                        {"sv3-test--x", 0},              {"other-4242-a1B2c3", 0}};
  for (const Case& c : cases) EXPECT_EQ(testsupport::TestFolderOwner(c.name), c.owner) << c.name;
  testsupport::TempDir mine;
  EXPECT_EQ(testsupport::TestFolderOwner(mine.Path().filename().string()), getpid());
}

// A node killed by its parent runs no destructor: its folder goes once the parent sweeps, and the
// folders of processes still running stay.
TEST(TestFolders, AKilledProcesssFolderGoesAndARunningOnesStays) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* dir = new testsupport::TempDir;  // never destroyed, as in a killed process
    const std::string path = dir->Path().string() + "\n";
    if (write(pipeEnds[1], path.data(), path.size()) < 0) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string path;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') path += c;
  close(pipeEnds[0]);
  ASSERT_TRUE(std::filesystem::is_directory(path));
  testsupport::TempDir mine;
  testsupport::RemoveFoldersOfEndedProcesses();
  EXPECT_TRUE(std::filesystem::is_directory(path)) << "its process still runs";
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  testsupport::RemoveFoldersOfEndedProcesses();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_directory(mine.Path()));
}

}  // namespace
