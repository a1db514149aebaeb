// The tests' own temporary folders: those of a process that ended without removing them go.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace {

// A process that makes a folder (the path makeFolder returns; empty: none) and waits to be killed,
// its path in *path once it is there.
pid_t StartFolderOwner(const std::function<std::string()>& makeFolder, std::string* path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t owner = fork();
  if (owner == 0) {
    const std::string made = makeFolder() + "\n";
    if (made.size() == 1 || write(pipeEnds[1], made.data(), made.size()) < 0) _exit(1);
    pause();
    _exit(0);
  }
  close(pipeEnds[1]);
  char c;
  while (owner > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') *path += c;
  close(pipeEnds[0]);
  return owner;
}

void KillAndCollect(pid_t owner) {
  kill(owner, SIGKILL);
  int status = 0;
  waitpid(owner, &status, 0);
}

// A node killed by its parent runs no destructor: its folder goes once the parent sweeps, and the
// folders of processes still running stay.
TEST(TestFolders, AKilledProcesssFolderGoesAndARunningOnesStays) {
  std::string path;
  const pid_t child = StartFolderOwner(
      [] {
        auto* dir = new testsupport::TempDir;  // never destroyed, as in a killed process
        return dir->Path().string();
      },
      &path);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(std::filesystem::is_directory(path));
  testsupport::TempDir mine;
  testsupport::RemoveFoldersOfEndedProcesses();
  EXPECT_TRUE(std::filesystem::is_directory(path)) << "its process still runs";
  KillAndCollect(child);
  // Every test program sweeps as it starts and ends: where others run beside this one, one of them
  // may hold the folder's lock while it removes the folder, and this sweep then passes it by.
  for (int i = 0; i < 200 && std::filesystem::exists(path); ++i) {
    testsupport::RemoveFoldersOfEndedProcesses();
    if (std::filesystem::exists(path)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::is_directory(mine.Path()));
}

// A program in another process namespace that shares the temporary folder (a container) has a
// process number that names no process here, or another one: its folder stays while it runs, and
// goes once it has ended. The stand-in makes its folder under a process number that cannot exist
// here and holds it as test folders are held.
TEST(TestFolders, AFolderStaysWhileItsOwnerHoldsItWhateverProcessNumberItsNameGives) {
  std::ifstream pidMax("/proc/sys/kernel/pid_max");
  long highest = 0;
  ASSERT_TRUE(pidMax >> highest);
  std::string path;
  const pid_t owner = StartFolderOwner(
      [highest] {
        std::string made = (std::filesystem::temp_directory_path() /
                            (std::string(testsupport::kTestFolderPrefix) + std::to_string(highest + 1) + "-XXXXXX"))
                               .string();
        if (!mkdtemp(made.data()) || testsupport::LockTestFolder(made) < 0) return std::string();
        return made;
      },
      &path);
  ASSERT_GT(owner, 0);
  ASSERT_TRUE(std::filesystem::is_directory(path));
  testsupport::RemoveFoldersOfEndedProcesses();
  const bool kept = std::filesystem::is_directory(path);
  KillAndCollect(owner);
  EXPECT_TRUE(kept) << "its owner still ran";
  testsupport::RemoveFoldersOfEndedProcesses();
  EXPECT_FALSE(std::filesystem::exists(path)) << "its owner had ended";
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// The sweep removes only this account's folders: one that another account made and left, unheld,
// stays, even for root, who could remove it. (Only root can make a folder of another account's.)
TEST(TestFolders, AnotherAccountsFolderStaysThoughNothingHoldsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a folder to another account";
  std::string path = (std::filesystem::temp_directory_path() /
                      (std::string(testsupport::kTestFolderPrefix) + "other-XXXXXX"))
                         .string();
  ASSERT_NE(mkdtemp(path.data()), nullptr);
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  testsupport::RemoveFoldersOfEndedProcesses();
  EXPECT_TRUE(std::filesystem::is_directory(path)) << "another account's folder was removed";
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace
