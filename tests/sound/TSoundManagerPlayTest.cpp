/*
 * Loads the demo sounds and plays them flat or placed on an entity, checking the named instances
 * behind each play. A play creates an instance under a sound and a name; later calls find it by
 * that pair, and Update moves it with its entity and removes it once it has ended. Script
 * functions reach the same manager through gTSoundManager, so the fixture sets that pointer for
 * each test and clears it afterwards. Sounds run in real time here, so the tests wait for an end
 * by sleeping and updating in turn.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <string>
#include <thread>

#include "audio/Device.h"
#include "demodata/DemoSounds.h"
#include "gfx/Clump.h"
#include "race/TEntity.h"
#include "script/ScriptFncSound.h"
#include "sound/SoundManagerFixture.h"
#include "sound/WaveFiles.h"
#include "support/LogCapture.h"
#include "support/MountedArchives.h"

namespace {
using namespace soundtest;
using namespace std::chrono_literals;
using testsupport::LogCapture;

// An entity whose model is a bare frame at a position.
struct PlacedEntity {
  PlacedEntity(uint8_t kind, const char* name, gfx::V3d position) : entity(kind, name, nullptr, nullptr, 0) {
    entity.clump = gfx::Clump::Create();
    entity.clump->SetFrame(gfx::Frame::Create());
    Move(position);
  }
  // Runs before the entity member is destroyed, so the pointer is cleared to leave the entity no
  // freed clump.
  ~PlacedEntity() {
    gfx::Clump::Destroy(entity.clump);
    entity.clump = nullptr;
  }
  // Replace discards the earlier translation, so the position is absolute and moves do not add up.
  void Move(gfx::V3d position) { entity.clump->GetFrame()->Translate(position, gfx::CombineOp::Replace); }
  TEntity entity;
};

// The demo game's sounds as the game reads them, the listener on the interface camera at (1, 2, 3).
class SoundPlayTest : public SoundListenerTest {
 protected:
  void SetUp() override {
    SoundListenerTest::SetUp();
    ASSERT_TRUE(demodata::WriteDemoSounds(dir.Path().string()));
    manager.SetCameraAsListener();
    gTSoundManager = &manager;  // for the script functions
  }
  // The script pointer goes first, so no script function can reach the manager while it is cleared
  // and taken down.
  void TearDown() override {
    gTSoundManager = nullptr;
    manager.ClearAll();
    SoundListenerTest::TearDown();
  }
  // Leads from a sound and instance name to the library's record through the index. The name is
  // looked up anew on every call, so an instance that was removed gives null.
  SoundInstanceRecord* Record(const char* sound, const char* instance) {
    TSoundInstance* found = manager.GetSoundInst(sound, instance);
    return found ? manager.GetInstance(found->index) : nullptr;
  }
  // Gives 0 when there is no such instance.
  uint32_t Frequency(const char* sound, const char* instance) {
    uint32_t frequency = 0;
    SoundInstanceRecord* record = Record(sound, instance);
    if (record) record->buffer->GetFrequency(&frequency);
    return frequency;
  }
  // Waits until the sound has no instance left, running the frame's update.
  void UpdateUntilEnded(const char* sound) {
    // Sleeping alone would not do, as ended instances leave the list in Update. Gives up after 200
    // turns of 10 ms; the sound must be loaded, since the result of FindSound is not checked.
    for (int i = 0; i < 200 && !manager.FindSound(sound)->instances.empty(); ++i) {
      std::this_thread::sleep_for(10ms);
      manager.Update();
    }
  }

  testsupport::MountedArchives archives{dir.Path(), nullptr, nullptr};
};

TEST_F(SoundPlayTest, TheInternalSoundsOfTheDemoGameLoadWithTheirGroups) {
  LogCapture log;
  EXPECT_EQ(manager.LoadInternalSounds(), 1);
  for (const char* line : {"Load internal sounds ...", "\t - Various sounds: OK", "\t - Vantor comments: OK",
                           "\t - Start sounds: OK", "\t - Jingle sounds: OK", "\t - Timer sound: OK",
                           "\t - Sounds Groups: OK", "Internal sounds loaded !"})
    EXPECT_TRUE(log.Contains(line)) << line;
  // Missing ini files log a warning and not an error, so this holds although several sounds have
  // no file of their own.
  EXPECT_FALSE(log.Contains("SOUND ERROR"));
  for (const char* sound : {"PodEngine", "Glisse", "Cancel", "V_Fume1", "C_Depit5", "one", "go", "J_Badly", "Timer"})
    EXPECT_NE(manager.FindSound(sound), nullptr) << sound;
  const struct {
    const char* name;
    size_t entries;
  } groups[] = {{"JingleWin_grp", 5}, {"JingleLose_grp", 8}, {"player_is_shooted_grp", 2}, {"disappointed_shout_grp", 5}};
  for (const auto& g : groups) {
    ASSERT_NE(manager.FindGroup(g.name), nullptr) << g.name;
    EXPECT_EQ(manager.FindGroup(g.name)->entries.size(), g.entries) << g.name;
  }
  EXPECT_EQ(manager.FindGroup("JingleLose_grp")->entries.front().sound, "J_GO01");
  // Settings: the engine's own file, the others the default one (with a warning).
  const TSound* engine = manager.FindSound("PodEngine");
  EXPECT_FLOAT_EQ(engine->Min_freq, 11025);
  EXPECT_FLOAT_EQ(engine->Max_freq, 44100);
  EXPECT_FLOAT_EQ(engine->Volume, 70);
  // 5 comes from the default file. A sound with an ini file of its own falls back to the built-in
  // 1 for a bad value, as the next test shows.
  EXPECT_FLOAT_EQ(manager.FindSound("go")->Min_distance, 5);
  EXPECT_TRUE(log.Contains("SOUND WARNING in TSoundManager::ReadSoundIniFile(): Can't load the ini file 'VOICES\\go.ini' !"));
}

TEST_F(SoundPlayTest, TheWaveFileIsTheFallbackAndSettingsAreChecked) {
  // Only a wave file is written for this name, so loading has to get past the missing first
  // choice.
  dir.Write("SONS/Beep.wav", Wave(1, 22050, std::vector<int16_t>(2205, 3000)));
  dir.Write("SONS/Beep.ini", "Volume 150\nMin_distance -3\nOutside_volume 20\n");
  LogCapture log;
  TSound* sound = manager.LoadSound("Beep", 0);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(manager.LoadSound("Beep", 0), sound) << "loaded once";
  EXPECT_FLOAT_EQ(sound->Volume, 100);
  EXPECT_FLOAT_EQ(sound->Min_distance, 1);
  EXPECT_FLOAT_EQ(sound->Outside_volume, 20);
  EXPECT_FLOAT_EQ(sound->Max_distance, 100) << "a missing key keeps its default";
  EXPECT_TRUE(log.Contains("Internal volume '150' (set to default value 100) is out of range [0;100] !"));
  EXPECT_TRUE(log.Contains("Minimal distance '-3' (set to default value 1) is negative !"));
  // A refused volume changes nothing: 100 is still in force on the next line.
  EXPECT_EQ(manager.SetSoundVolume(101), 0);
  EXPECT_EQ(manager.GetSoundVolume(), 100);
  EXPECT_EQ(manager.SetSoundVolume(40), 1);
}

TEST_F(SoundPlayTest, SettingsThatAreNoNumbersOrFarOutOfRangeKeepTheirDefaultsAndStillPlay) {
  // NaN is neither below nor above a limit, so a test for values outside a range lets it through
  // unless it is looked for separately.
  dir.Write("SONS/Beep.wav", Wave(1, 22050, std::vector<int16_t>(2205, 3000)));
  dir.Write("SONS/Beep.ini",
            "Volume nan\nMin_distance -inf\nMax_distance nan\nOutside_volume 1e30\nIn_cone -1e30\nOut_cone nan\n"
            "Min_freq 1e30\nMax_freq 1e30\n");
  LogCapture log;
  TSound* sound = manager.LoadSound("Beep", 0);
  ASSERT_NE(sound, nullptr);
  EXPECT_FLOAT_EQ(sound->Volume, 100);
  EXPECT_FLOAT_EQ(sound->Min_distance, 1);
  EXPECT_FLOAT_EQ(sound->Max_distance, 100);
  EXPECT_FLOAT_EQ(sound->Outside_volume, 0);
  // 1e30 has no int value; the message shows it held at the largest one.
  EXPECT_TRUE(log.Contains("Out volume '2147483647' (set to default value 0) is out of range [0;100] !"));
  PlacedEntity pod(kEntityPod, "Pod1", {1, 2, 8});
  // The results are left open: what counts is that both plays return with frequency limits of 1e30
  // in force.
  manager.Play3DSound("Beep", "Pod1", &pod.entity, nullptr, 0, -1);
  manager.Play2DSound("Beep", "Flat", 0, -1);
}

// The engine sound on a pod in front of the listener reaches the mix.
TEST_F(SoundPlayTest, AThreeDEngineSoundOnAPodIsHeard) {
  ASSERT_NE(manager.LoadSound("PodEngine", 0), nullptr);
  // The listener is at (1, 2, 3), so the pod is 5 units away along z, just the minimal distance
  // checked below.
  PlacedEntity pod(kEntityPod, "Pod1", {1, 2, 8});
  TSound* engine = manager.Play3DSound("PodEngine", "Pod1", &pod.entity, nullptr, 1, -1);
  ASSERT_EQ(engine, manager.FindSound("PodEngine")) << manager.GetLastErrorText();
  SoundInstanceRecord* record = Record("PodEngine", "Pod1");
  ASSERT_NE(record, nullptr);
  EXPECT_NE(record->buffer3D, nullptr);
  EXPECT_FLOAT_EQ(record->params3D.params.position.z, 8);
  EXPECT_FLOAT_EQ(record->params3D.params.minDistance, 5);
  // Played again while it plays: the same instance goes on.
  EXPECT_EQ(manager.Play3DSound("PodEngine", nullptr, &pod.entity, nullptr, 1, -1), engine);
  EXPECT_EQ(engine->instances.size(), 1u);
  // Each update follows the pod; an entity that is no pod object keeps the lowest pitch.
  pod.Move({1, 2, 20});
  LogCapture log;
  EXPECT_EQ(manager.Update(), 1);
  EXPECT_FLOAT_EQ(record->params3D.params.position.z, 20);
  EXPECT_TRUE(log.Contains("SOUND ERROR in TSoundManager::Update(): 'Pod1' is not a pod !"));
  // Brought back to 3 units, so that the stretch recorded during the sleep is loud enough for the
  // peak checks.
  pod.Move({1, 2, 6});
  manager.Update();
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(manager.IsInstancePlaying(manager.GetSoundInst("PodEngine", "Pod1")->index), 1) << "it loops";
  // Instances and device are closed before the recording is read.
  manager.ClearAll();
  manager.Close();
  const auto mix = testsupport::WaveCapture::Get().Read();
  ASSERT_FALSE(mix.left.empty());
  EXPECT_GT(testsupport::Peak(mix.left, 0, mix.left.size()), 0.05);
  EXPECT_GT(testsupport::Peak(mix.right, 0, mix.right.size()), 0.05);
}

TEST_F(SoundPlayTest, NamedInstancesPlayOnceAndGoWhenTheyEnd) {
  ASSERT_NE(manager.LoadSound("Timer", 0), nullptr);
  TSound* timer = manager.FindSound("Timer");
  // Playing a name that still sounds starts nothing new and gives the sound back; the count of 1
  // below tells this from a second instance.
  EXPECT_EQ(manager.Play2DSound("Timer", "tick", 0, -1), timer);
  EXPECT_EQ(manager.Play2DSound("Timer", "tick", 0, -1), timer) << "still playing";
  EXPECT_EQ(timer->instances.size(), 1u);
  PlacedEntity pod(kEntityPod, "Pod1", {1, 2, 5});
  LogCapture log;
  // A name belongs to a flat or to a placed instance as long as it lives, and the other kind of
  // play is refused in both directions.
  EXPECT_EQ(manager.Play3DSound("Timer", "tick", &pod.entity, nullptr, 0, -1), nullptr);
  EXPECT_TRUE(log.Contains("The instance 'tick' of the sound 'Timer' is not a 3D sound instance !"));
  EXPECT_NE(manager.Play3DSound("Timer", "tock", &pod.entity, nullptr, 0, -1), nullptr);
  EXPECT_EQ(manager.Play2DSound("Timer", "tock", 0, -1), nullptr);
  EXPECT_TRUE(log.Contains("The instance 'tock' of the sound 'Timer' was found as a 3D sound instance !"));
  // An anonymous play gives no sound back.
  EXPECT_EQ(manager.Play2DSound("Timer", nullptr, 0, -1), nullptr);
  // Runs until the list is empty, which frees the name "tick" for the new play at the end.
  UpdateUntilEnded("Timer");
  EXPECT_TRUE(timer->instances.empty());
  EXPECT_EQ(StoppeSon("Timer", "tick"), 0) << "the finished instance was removed";
  EXPECT_EQ(manager.Play2DSound("Timer", "tick", 0, -1), timer);
  EXPECT_EQ(timer->instances.size(), 1u);
}

TEST_F(SoundPlayTest, ADurationStretchesTheSoundWithinTheFrequencyRange) {
  ASSERT_NE(manager.LoadSound("go", 1), nullptr);  // 0.5 s at 22050 Hz
  // Durations count hundredths of a second, and the frequency is 22050 x 0.5 s / duration. 25
  // gives 44100 and 100 gives 11025, both ends of the range and still allowed; 10 would need
  // 110250 and 0 has no answer, so both keep 22050 with a warning; -1 asks for no scaling.
  const struct {
    int32_t duration;
    uint32_t frequency;
  } cases[] = {{25, 44100}, {100, 11025}, {-1, 22050}, {10, 22050}, {0, 22050}};
  for (const auto& c : cases) {
    // A new capture for each case, so a warning from one does not count for the next.
    LogCapture log;
    // Each case needs its own name: a name that still plays would go on at its old frequency.
    const std::string name = "at" + std::to_string(c.duration);
    ASSERT_NE(manager.Play2DSound("go", name.c_str(), 0, c.duration), nullptr);
    EXPECT_EQ(Frequency("go", name.c_str()), c.frequency) << c.duration;
    EXPECT_EQ(log.Contains("SOUND WARNING in TSoundManager::Play2DSound(): Can't scale to new time !"),
              c.duration == 10 || c.duration == 0)
        << c.duration;
  }
}

TEST_F(SoundPlayTest, PauseContinueAndStopOfNamedInstances) {
  ASSERT_NE(manager.LoadSound("PodEngine", 0), nullptr);
  ASSERT_NE(manager.Play2DSound("PodEngine", "hum", 1, -1), nullptr);
  TSoundInstance* hum = manager.GetSoundInst("PodEngine", "hum");
  EXPECT_EQ(manager.PauseSound(hum), 1);
  // Update removes stopped instances, so a pause that counted as a stop would lose the instance
  // below.
  EXPECT_EQ(manager.IsSoundInstStopped(hum), 0) << "paused is not stopped";
  LogCapture log;
  EXPECT_EQ(manager.Play2DSound("PodEngine", "hum", 1, -1), nullptr);
  EXPECT_TRUE(log.Contains("The instance 'hum' of the sound 'PodEngine' is paused !"));
  manager.Update();
  EXPECT_EQ(manager.GetSoundInst("PodEngine", "hum"), hum) << "a paused instance stays";
  EXPECT_EQ(manager.ContinueSound(hum), 1);
  EXPECT_EQ(manager.IsInstancePlaying(hum->index), 1);
  // The script functions name no instance; their effect shows in the flag of this one.
  EXPECT_EQ(Pause(), 1);
  EXPECT_EQ(hum->paused, 1);
  EXPECT_EQ(Continue(), 1);
  EXPECT_EQ(hum->paused, 0);
  // The stop leaves the entry in place until the next update removes it. From then on hum points
  // at nothing valid and must not be used.
  EXPECT_EQ(StoppeSon("PodEngine", "hum"), 1);
  manager.Update();
  EXPECT_EQ(manager.GetSoundInst("PodEngine", "hum"), nullptr);
}

TEST_F(SoundPlayTest, WithSoundOffNothingPlaysAndLiveInstancesStop) {
  ASSERT_NE(manager.LoadSound("PodEngine", 0), nullptr);
  PlacedEntity pod(kEntityObject, "Crate", {1, 2, 5});
  ASSERT_NE(manager.Play3DSound("PodEngine", nullptr, &pod.entity, nullptr, 1, -1), nullptr);
  // The index is copied because the instance itself is gone after the update, while the library
  // can still be asked about the number.
  const int32_t index = manager.GetSoundInst("PodEngine", "Crate")->index;
  EXPECT_EQ(manager.SetSoundOn(0), 0);
  LogCapture log;
  EXPECT_EQ(manager.Play3DSound("PodEngine", "Other", &pod.entity, nullptr, 1, -1), nullptr);
  EXPECT_EQ(manager.Play2DSound("PodEngine", nullptr, 0, -1), nullptr);
  // Turned off, sound is no error: the plays give null without a log line. This is checked before
  // Update, so only the two plays are covered.
  EXPECT_TRUE(log.Lines().empty());
  // Switching off does not remove the live instance by itself; after this update it is gone and
  // its buffer silent.
  manager.Update();
  EXPECT_EQ(manager.GetSoundInst("PodEngine", "Crate"), nullptr);
  EXPECT_EQ(manager.IsInstancePlaying(index), 0);
  EXPECT_EQ(manager.SetSoundOn(1), 1);
  EXPECT_NE(manager.Play3DSound("PodEngine", nullptr, &pod.entity, nullptr, 1, -1), nullptr);
}

TEST_F(SoundPlayTest, TheCommentatorSpeaksOneRemarkAtATimeAndNotWithTheVoiceOff) {
  ASSERT_NE(manager.LoadSound("J_Vie", 1), nullptr);
  ASSERT_NE(manager.LoadSound("J_Doubl", 1), nullptr);
  manager.voicesOff = 1;
  EXPECT_EQ(PlayVantorComment("J_Vie"), 0);
  EXPECT_EQ(IsVantorSpeaking(), 0);
  manager.voicesOff = 0;
  EXPECT_EQ(PlayVantorComment("J_Vie"), 1);
  EXPECT_EQ(IsVantorSpeaking(), 1);
  EXPECT_EQ(PlayVantorComment("J_Doubl"), 0) << "a remark plays";
  // The next remark is accepted only after the first has ended and an update has removed its
  // instance.
  UpdateUntilEnded("J_Vie");
  EXPECT_EQ(IsVantorSpeaking(), 0);
  EXPECT_EQ(PlayVantorComment("J_Doubl"), 1);
  // An anonymous play hands back no sound, so the script function cannot report success.
  EXPECT_EQ(JoueSon2DNoInst("J_Vie", 0, -1), 0) << "even when it plays";
  // Script functions must cope with a missing manager. TearDown uses the member directly, so
  // clearing the pointer early does no harm.
  gTSoundManager = nullptr;
  EXPECT_EQ(PlayVantorComment("J_Doubl"), 0);
}

// Each end of the entry's play (here a stop) counts; the third moves the group on.
TEST_F(SoundPlayTest, AGroupEntryPlaysItsRepeatCountBeforeTheNext) {
  ASSERT_NE(manager.LoadSound("PodEngine", 0), nullptr);
  ASSERT_EQ(manager.AddSoundToGroup("g", "PodEngine", nullptr, "hum", 3), 1);
  // A silence follows so that the group has an entry to move on to. It lasts 1 s, so the stop at
  // the end finds a current entry; in a gap the stop would fail.
  ASSERT_EQ(manager.AddWhiteSoundToGroup("g", 100), 1);
  // The first entry is a real sound, so its sound is returned, where a silence would give null.
  EXPECT_EQ(manager.PlaySoundGroup("g", 1, 0, 0), manager.FindSound("PodEngine"));
  TSoundGroup& group = *manager.FindGroup("g");
  for (int32_t plays = 1; plays <= 3; ++plays) {
    ASSERT_EQ(group.current, group.entries.begin()) << plays;
    ASSERT_EQ(StoppeSon("PodEngine", "hum"), 1) << plays;
    // The update notices the stop, counts the play and, while fewer than 3 are done, starts the
    // same entry again; after the third the instance stays gone.
    manager.Update();
    EXPECT_EQ(group.entries.front().playsDone, plays);
    EXPECT_EQ(manager.GetSoundInst("PodEngine", "hum") != nullptr, plays < 3) << "played again";
  }
  EXPECT_EQ(group.current, std::next(group.entries.begin()));
  EXPECT_EQ(manager.StopSoundGroup("g"), 1);
}

}  // namespace
