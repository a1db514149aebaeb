/*
 * Plays and loads sounds by path through a sound manager that can read members of an archive. The
 * fixture writes an archive with a short and a long tone, opens it and then opens the manager; a
 * test connects the two with SetArchive. From then on paths are rewritten to name the archive I/O
 * procedure, and loading needs both that procedure and the member. Playback runs in real time, so
 * tests poll until a sound has ended and, where length matters, measure the captured mix.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/CBigFile.h"
#include "bigfilewriter/BigFileWriter.h"
#include "sound/SoundFixture.h"
#include "sound/WaveFiles.h"
#include "support/TempDir.h"

// Sound files read by path: loose files, archive members through the archive I/O procedure, and
// sounds played once that free themselves.

namespace {
using namespace soundtest;
using namespace std::chrono_literals;

// Copies the bytes into 16-bit samples with memcpy, which is valid whatever the alignment of the
// source. An odd last byte is dropped.
std::vector<int16_t> Pcm(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
  return pcm;
}

class SoundArchiveTest : public OpenedSoundTest {
 protected:
  void SetUp() override {
    writer_.Add("SONS\\tone.wav", Wave(1, 22050, Pcm(Tone(300))));
    writer_.Add("SONS\\long.wav", Wave(1, 22050, Pcm(Tone(1500))));
    ASSERT_TRUE(writer_.Write(dir_.Path() / "BIGFILES/SOUNDS.BF"));
    ASSERT_EQ(archive_.Init(CBigFileDir::kVersion), 1);
    ASSERT_EQ(archive_.Open("BIGFILES\\SOUNDS.BF"), 1);
    OpenWith(kGameFlags);
  }
  // The manager belongs to the base class and outlives archive_, so its pointer is cleared before
  // the archive is destroyed.
  void TearDown() override { manager_.SetArchive(nullptr); }

  // Order matters here: cd_ is built from dir_ and is destroyed before it. The archive is opened
  // by a relative path, which resolves only while cd_ is in effect.
  testsupport::TempDir dir_;
  testsupport::ScopedCurrentDir cd_{dir_.Path()};
  bigfile::BigFileWriter writer_;
  CBigFile archive_{16};
};

TEST_F(SoundArchiveTest, ArchivePathsNameTheProcedureOnlyWhileAnArchiveIsSet) {
  char path[kSoundPathMax];
  ASSERT_EQ(manager_.MakeArchivePath("SONS\\boom.wav", path), 1);
  EXPECT_STREQ(path, "SONS\\boom.wav");
  manager_.SetArchive(&archive_);
  // Only a dot after the last backslash starts an extension. "SONS.D\boom" therefore keeps its
  // directory and gains ".OBFM+" with nothing after it, and in "a.b.apc" only the last dot is
  // replaced.
  const struct {
    const char* given;
    const char* rewritten;
  } cases[] = {{"SONS\\boom.wav", "SONS\\boom.OBFM+wav"},
               {"SONS.D\\boom", "SONS.D\\boom.OBFM+"},
               {"C:\\GAME\\SONS\\a.b.apc", "C:\\GAME\\SONS\\a.b.OBFM+apc"}};
  for (const auto& c : cases) {
    ASSERT_EQ(manager_.MakeArchivePath(c.given, path), 1);
    EXPECT_STREQ(path, c.rewritten);
  }
  // kSoundPathMax characters leave no room for the terminating null, so even before rewriting the
  // path cannot fit.
  const std::string tooLong(kSoundPathMax, 'a');
  EXPECT_EQ(manager_.MakeArchivePath(tooLong.c_str(), path), 0);
  ExpectError(-1360, 1);
}

TEST_F(SoundArchiveTest, ASoundAndAStreamPlayFromArchiveMembers) {
  manager_.SetArchive(&archive_);
  SoundRecord sound;
  ASSERT_EQ(manager_.LoadSoundFile("SONS\\tone.wav", &sound, kSoundDeferred), 1) << manager_.GetLastErrorText();
  EXPECT_STREQ(sound.name, "SONS\\tone.OBFM+wav");
  // A deferred sound is read again at each play, from the archive of its first open.
  manager_.SetArchive(nullptr);
  int32_t instance = -1;
  ASSERT_EQ(manager_.PlaySound2D(&sound, 0, &instance), 1) << manager_.GetLastErrorText();
  // Waits at most about 3 seconds, so a sound that never ends fails the test instead of hanging
  // it.
  for (int i = 0; i < 300 && manager_.IsInstancePlaying(instance); ++i) std::this_thread::sleep_for(10ms);
  // Leaves silence between the two sounds so that they are found as two bursts and not as one.
  std::this_thread::sleep_for(300ms);
  manager_.SetArchive(&archive_);
  SoundStreamRecord* stream = nullptr;
  ASSERT_EQ(manager_.OpenStreamFile("SONS\\long.wav", 0, &stream), 1) << manager_.GetLastErrorText();
  ASSERT_NE(stream->instance, nullptr) << "longer than one ring";
  int32_t total = 0;
  ASSERT_EQ(manager_.GetStreamTotalBytes(stream, &total), 1);
  // 1.5 seconds at 22050 samples of 2 bytes each is 66150 bytes.
  EXPECT_EQ(total, 22050 * 2 * 1500 / 1000);
  for (int i = 0; i < 300 && manager_.IsStreamPlaying(stream); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(manager_.CloseStream(stream), 1);
  manager_.FreeSound(&sound);
  manager_.Close();
  // Read after Close, with the deferred tone first and the stream second: about 0.3 and 1.5
  // seconds, as long as the members written in SetUp.
  const auto mix = testsupport::WaveCapture::Get().Read();
  const auto bursts = testsupport::FindBursts(mix.left, 0.05f, 8000);
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR(double(bursts[0].Length()) / testsupport::WaveCapture::kRate, 0.3, 0.03);
  EXPECT_NEAR(double(bursts[1].Length()) / testsupport::WaveCapture::kRate, 1.5, 0.05);
}

TEST_F(SoundArchiveTest, WithoutTheProcedureOrTheMemberNothingOpens) {
  // The procedure stays while any library object has it installed.
  { SoundManager second; }
  manager_.SetArchive(&archive_);
  SoundRecord sound;
  EXPECT_EQ(manager_.LoadSoundFile("SONS\\missing.wav", &sound, 0), 0);
  ExpectError(-1370, 0);
  // This load succeeds and the same path fails after the removal below, so the procedure is the
  // only difference between them. A second removal finds nothing installed and is an error.
  // Installing it again is enough to load once more, without another SetArchive.
  ASSERT_EQ(manager_.LoadSoundFile("SONS\\tone.wav", &sound, 0), 1);
  manager_.FreeSound(&sound);
  ASSERT_EQ(manager_.RemoveArchiveIOProc(), 1);
  EXPECT_EQ(manager_.LoadSoundFile("SONS\\tone.wav", &sound, 0), 0);
  ExpectError(-1370, 0);
  EXPECT_EQ(manager_.RemoveArchiveIOProc(), 0);
  ExpectError(-1520, 0);
  ASSERT_EQ(manager_.InstallArchiveIOProc(), 1);
  ASSERT_EQ(manager_.LoadSoundFile("SONS\\tone.wav", &sound, 0), 1);
  manager_.FreeSound(&sound);
}

TEST_F(SoundArchiveTest, ASoundPlayedOnceFreesItselfAtItsEnd) {
  // The reader callbacks get a pointer to this object, so it has to outlive the sound that reads
  // from it.
  MemoryReader tone{Tone(200)};
  ASSERT_EQ(manager_.PlaySoundOnceUser("once", MemoryReader::Info, MemoryReader::Read, MemoryReader::Close, &tone), 1)
      << manager_.GetLastErrorText();
  manager_.SetArchive(&archive_);
  ASSERT_EQ(manager_.PlaySoundOnceFile("SONS\\tone.wav"), 1) << manager_.GetLastErrorText();
  // Both buffers leave the pool once their sounds have played.
  auto live = [&] {
    int n = 0;
    for (int32_t i = 0; i < manager_.GetInstanceCount(); ++i) n += manager_.GetInstance(i) != nullptr;
    return n;
  };
  // Counted straight after both starts, while the 200 ms and 300 ms sounds are still playing.
  EXPECT_EQ(live(), 2);
  for (int i = 0; i < 300 && live() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(live(), 0);
  // A missing info callback is refused before anything is loaded, and the detail 2 tells this
  // -1360 from the one for an overlong path.
  EXPECT_EQ(manager_.PlaySoundOnceUser("once", nullptr, MemoryReader::Read, MemoryReader::Close, &tone), 0);
  ExpectError(-1360, 2);
  EXPECT_EQ(manager_.PlaySoundOnceFile("SONS\\missing.wav"), 0);
  EXPECT_EQ(live(), 0) << "a sound that did not load leaves nothing behind";
}

}  // namespace
