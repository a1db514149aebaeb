/*
 * Writes placement files, has an entity manager load them and checks the entities, start positions
 * and log lines that come of it. PlacementFile turns records into bytes, LoadRaceFile stores them
 * where the race's manager looks for Demo\DemomgrA, and LoadObj answers 1 for a file read to its
 * end and 0 for one refused or stopped. Entities go to the manager that loads, start positions to
 * the track in gTrack. A file too short for its count is refused before anything is placed, while
 * a record of an unknown kind stops the load midway and leaves the earlier ones standing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "EntityFixture.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "netgame/NetGameRecord.h"
#include "netgame/TNetSessionHandler.h"
#include "netgame/TNetworkManager.h"
#include "placementwriter/PlacementWriter.h"
#include "race/TEntity.h"
#include "race/TEntityBonus.h"
#include "race/TEntityManager.h"
#include "race/TEntityObject.h"
#include "race/TEntityTrigger.h"
#include "race/TTrack.h"
#include "support/VectorExpect.h"

namespace {

using placementwriter::PlacementFile;
using placementwriter::PlacementRecord;

// The components all differ, so a missing, swapped or mistaken origin shows up in the expected
// positions.
constexpr gfx::V3d kTrackOrigin{10, 20, 30};
constexpr gfx::V3d kInterfaceOrigin{1, 2, 3};

// The entity fixture's game folder and engine with its world origins set and a few models, its
// manager as the race's, and a track without a world whose start height lifts things by one unit.
class PlacementLoad : public EntityFixture {
 protected:
  void SetUp() override {
    EntityFixture::SetUp();
    engine->trackOrigin = kTrackOrigin;
    engine->interfaceOrigin = kInterfaceOrigin;
    for (const char* model : {"BONUS/life.dff", "BONUS/mines.dff", "OBJETS3D/rock.dff", "INTERFACES/btn.dff"})
      Model(model);
    // The manager set in gTEntityManager reads race files; the last test loads through a second
    // manager, which reads interface files instead.
    race = &*manager;
    gTEntityManager = race;
    track.startHeight = 1.5f;
    gTrack = &track;
  }
  void TearDown() override {
    // Both globals point at what this fixture holds, so they are cleared before the manager and
    // the track go away.
    gTrack = nullptr;
    gTEntityManager = nullptr;
    EntityFixture::TearDown();
  }

  void Model(const std::string& relative) {
    std::filesystem::create_directories((dir.Path() / relative).parent_path());
    WriteModel((dir.Path() / relative).string());
  }
  // The race's file of the Demo track in the Arcade mode.
  int LoadRaceFile(const std::string& bytes) {
    // The backslash in the name becomes a folder under CIRCUITS, and the loader adds the .MGR
    // extension.
    dir.Write("CIRCUITS/Demo/DemomgrA.MGR", bytes);
    return race->LoadObj("Demo\\DemomgrA");
  }
  int LoadRace(const std::vector<PlacementRecord>& records) { return LoadRaceFile(PlacementFile(records)); }
  void ExpectNothingCreated() const {
    // Start positions are not entities, so the entity count alone would miss them.
    EXPECT_EQ(race->entities.count, 0);
    EXPECT_EQ(track.startPositions.count, 0);
  }

  TEntityManager* race = nullptr;
  TTrack track;
};

TEST_F(PlacementLoad, EveryKindOfRecordIsPlacedRelativeToTheWorldOrigin) {
  PlacementRecord box = PlacementRecord::Trigger("check_1", 0, {1, 2, 3}, {10, 4, 6});
  box.right = {0, 1, 0};  // turned a quarter about z
  box.up = {-1, 0, 0};
  PlacementRecord lifeRecord = PlacementRecord::Bonus("bonus_life", 2, {4, 4, 4});
  lifeRecord.respawnMode = kRespawnFixedDelay;
  lifeRecord.respawnValues = {5000, 2, 3, 4};
  lifeRecord.bonusValue = 25;
  PlacementRecord start2 = PlacementRecord::Start(2, {5, 0, 0});
  // The default at axis is z. Turning this one to y shows that the lift follows the record's own
  // axis and not the world's up.
  start2.at = {0, 1, 0};
  ASSERT_EQ(LoadRace({box, PlacementRecord::Trigger("zone", 1, {0, 0, 0}, {7, 1, 1}),
                      lifeRecord,
                      PlacementRecord::Bonus("bonus_mines", 8, {0, 0, 0}),
                      PlacementRecord::Object("rock_1", "rock", {0, 0, 0}), PlacementRecord::Start(1, {0, 0, 0}),
                      start2}),
            1);

  auto* check = static_cast<TEntityTrigger*>(race->GetTrigger("check_1"));
  ASSERT_NE(check, nullptr);
  // Triggers and objects take their record's name as script name; the bonuses below take their
  // model's name without the extension.
  EXPECT_EQ(check->scriptName, "check_1");
  EXPECT_TRUE(check->modelFile.empty());
  EXPECT_EQ(check->flags, kEntityPlaced);
  EXPECT_EQ(check->triggerType, kTriggerBox);
  // The record's position plus the track origin, with no lift: 1 + 10, 2 + 20, 3 + 30.
  testsupport::ExpectNear(check->position[0], gfx::V3d{11, 22, 33});
  // Half the diagonal of the 10 x 4 x 6 box: the root of 25 + 4 + 9 = 38.
  EXPECT_NEAR(check->boundingSphere->radius, 6.164414f, 1e-5f);
  // The box keeps its own axes: 10 long along the world's y once turned.
  EXPECT_EQ(check->IsVertexIn({11, 22 + 4.9f, 33}), 1);
  EXPECT_EQ(check->IsVertexIn({11 + 4.9f, 22, 33}), 0);

  auto* zone = static_cast<TEntityTrigger*>(race->GetTrigger("zone"));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->triggerType, kTriggerSphere);
  // A sphere's radius is the first size as it stands, not half of it.
  EXPECT_FLOAT_EQ(zone->boundingSphere->radius, 7);

  auto* life = static_cast<TEntityBonus*>(race->GetBonus("bonus_life"));
  ASSERT_NE(life, nullptr);
  EXPECT_EQ(life->modelFile, "life.dff");
  EXPECT_EQ(life->scriptName, "life");
  EXPECT_EQ(life->flags, kEntityPlaced);
  EXPECT_EQ(life->type, kBonusLife);
  EXPECT_EQ(life->negative, 0);
  EXPECT_EQ(life->respawnMode, kRespawnFixedDelay);
  EXPECT_EQ(life->respawnValues[0], 5000u);
  EXPECT_EQ(life->respawnValues[3], 4u);
  EXPECT_EQ(life->bonusValue, 25);
  // Bonuses are lifted like start positions, along their own at axis.
  testsupport::ExpectNear(life->position[0], gfx::V3d{14, 24, 35});
  auto* mines = static_cast<TEntityBonus*>(race->GetBonus("bonus_mines"));
  ASSERT_NE(mines, nullptr);
  EXPECT_EQ(mines->modelFile, "mines.dff");
  EXPECT_EQ(mines->scriptName, "mines");
  EXPECT_EQ(mines->type, kBonusMines);
  // Mines count as a negative bonus, life above does not.
  EXPECT_EQ(mines->negative, 1);

  TEntity* rock = race->GetObject("rock_1");
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->kind, kEntityObject);
  EXPECT_EQ(rock->modelFile, "rock.dff");
  EXPECT_EQ(rock->scriptName, "rock_1");
  EXPECT_EQ(rock->flags, kEntityPlaced | kEntityAnimated);
  ASSERT_NE(rock->clump, nullptr);
  // The record sits at zero, so the frame stands on the origin itself: objects are not lifted.
  testsupport::ExpectNear(rock->clump->GetFrame()->GetMatrix().pos, kTrackOrigin);
  EXPECT_NE(rock->boundingSphere, nullptr);

  // Start positions are lifted along their own at axis by HauteurStart - 0.5.
  ASSERT_EQ(track.startPositions.count, 2);
  // Start 1 rises along z, 30 + 1 = 31. Start 2 rises along y: 5 + 10 = 15, 20 + 1 = 21, and z
  // stays 30.
  testsupport::ExpectNear(track.GetStartPosition(1)->pos, gfx::V3d{10, 20, 31});
  testsupport::ExpectNear(track.GetStartPosition(2)->pos, gfx::V3d{15, 21, 30});
  // Seven records make five entities, as the two start positions go to the track.
  EXPECT_EQ(race->entities.count, 5);
}

TEST_F(PlacementLoad, StartHeightHalfLeavesStartPositionsWhereTheFilePutsThem) {
  // 0.5 - 0.5 gives no lift, which leaves the record's position plus the origin.
  track.startHeight = 0.5f;
  ASSERT_EQ(LoadRace({PlacementRecord::Start(1, {1, 1, 1})}), 1);
  testsupport::ExpectNear(track.GetStartPosition(1)->pos, gfx::V3d{11, 21, 31});
}

TEST_F(PlacementLoad, RecordsThatCannotBeUsedAreSkippedAndTheRestRead) {
  // Bonus subtypes 1 and 17 lie just outside the range and 16 is its last usable value. Skipped
  // records do not fail the load, so it still answers 1.
  ASSERT_EQ(LoadRace({PlacementRecord::Trigger("t_bad", 2, {}, {1, 1, 1}), PlacementRecord::Bonus("b_low", 1, {}),
                      PlacementRecord::Bonus("b_high", 17, {}), PlacementRecord::Trigger("same", 0, {}, {1, 1, 1}),
                      PlacementRecord::Object("same", "rock", {}), PlacementRecord::Start(1, {1, 0, 0}),
                      PlacementRecord::Start(1, {2, 0, 0}), PlacementRecord::Bonus("b_last", 16, {})}),
            1);
  // The trigger called same and b_last. The second record called same is an object, so a name is
  // taken across kinds and not just within one.
  EXPECT_EQ(race->entities.count, 2);
  ASSERT_NE(race->GetTrigger("same"), nullptr) << "the first of two records of one name stays";
  EXPECT_EQ(race->GetObject("same"), nullptr);
  EXPECT_TRUE(log.Contains("Erreur TEntityManager::CreateEntity(same) , l'entitée existe déja"));
  // The model follows from the subtype, here 16, and not from the record's name. The bonus exists
  // even though blind.dff is not among the models SetUp writes.
  EXPECT_EQ(race->GetBonus("b_last")->modelFile, "blind.dff");
  for (const char* skipped : {"trigger t_bad has the unknown subtype 2", "bonus b_low has the unknown subtype 1",
                              "bonus b_high has the unknown subtype 17"}) {
    const std::string line = std::string("ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): the ") + skipped +
                             ", it is skipped";
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  EXPECT_FALSE(log.Contains("b_last has the unknown subtype"));
  ASSERT_EQ(track.startPositions.count, 1);
  // The first record's x of 1 plus 10; the second would have given 12.
  EXPECT_FLOAT_EQ(track.GetStartPosition(1)->pos.x, 11) << "the first start position of a number stays";
}

TEST_F(PlacementLoad, WithoutATrackStartPositionsAreSkippedAndBonusesStayUnlifted) {
  // The track holds the start positions and the height of the lift. Without one the load must
  // still reach the bonus after the start record and answer 1.
  gTrack = nullptr;
  PlacementRecord bonus = PlacementRecord::Bonus("b", 3, {0, 0, 0});
  ASSERT_EQ(LoadRace({PlacementRecord::Start(1, {}), bonus}), 1);
  EXPECT_EQ(track.startPositions.count, 0);
  EXPECT_NE(race->GetBonus("b"), nullptr);
}

TEST_F(PlacementLoad, AnEmptyFileCreatesNothing) {
  EXPECT_EQ(LoadRace({}), 1);
  // The second argument is written as the count in place of the real number. One record does
  // follow it and is left unread.
  EXPECT_EQ(LoadRaceFile(PlacementFile({PlacementRecord::Start(1, {})}, -3)), 1) << "a negative count holds no records";
  ExpectNothingCreated();
}

TEST_F(PlacementLoad, AFileCutShortIsRejectedWithItsLogLineAndNothingCreated) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;
  };
  const std::vector<PlacementRecord> good = {PlacementRecord::Trigger("t", 0, {}, {1, 1, 1}),
                                             PlacementRecord::Start(1, {})};
  const std::string whole = PlacementFile(good);
  // Two records stand under a count of 3, then the last byte of a whole file is missing. The file
  // with 65536 is too short as well, yet it gets its own line, so the count's limit is tested
  // before the length.
  const Case cases[] = {
      {"no count", "\x01\x00", "ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): no record count !"},
      {"one record short", PlacementFile(good, 3),
       "ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): the file ends before its 3 records !"},
      {"a record cut", whole.substr(0, whole.size() - 1),
       "ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): the file ends before its 2 records !"},
      {"too many records", PlacementFile(good, 65536),
       "ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): 65536 records are more than a file holds !"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so that a line logged by an earlier one cannot satisfy the
    // check.
    testsupport::LogCapture lines;
    dir.Write("CIRCUITS/Demo/DemomgrA.MGR", c.bytes);
    EXPECT_EQ(race->LoadObj("Demo\\DemomgrA"), 0) << c.what;
    EXPECT_TRUE(lines.Contains(c.line)) << c.what;
    // Holds even where the first records are complete: the length is checked before the first one
    // is placed.
    ExpectNothingCreated();
  }
}

// A record of a kind the game does not know stops the loading with its log line and 0; what the
// records before it placed stays, and the records after it place nothing.
TEST_F(PlacementLoad, AnUnknownKindStopsTheLoadKeepingWhatCameBefore) {
  // A good start record with just its kind changed, so nothing else can be what stops the load.
  PlacementRecord unknown = PlacementRecord::Start(2, {});
  unknown.kind = 4;
  EXPECT_EQ(LoadRace({PlacementRecord::Trigger("before", 0, {}, {1, 1, 1}), PlacementRecord::Bonus("life", 2, {}),
                      PlacementRecord::Start(1, {}), unknown, PlacementRecord::Trigger("after", 0, {}, {1, 1, 1}),
                      PlacementRecord::Start(3, {})}),
            0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityManager::LoadObj(Demo\\DemomgrA): unknown type object !!!"));
  EXPECT_NE(race->GetTrigger("before"), nullptr);
  EXPECT_NE(race->GetBonus("life"), nullptr);
  EXPECT_EQ(race->GetTrigger("after"), nullptr);
  EXPECT_EQ(race->entities.count, 2);
  EXPECT_EQ(track.startPositions.count, 1);
  EXPECT_NE(track.GetStartPosition(1), nullptr);
}

// A station that hosts a network game with or without bonuses, on a session of the test's making.
class TPlacementHostLink : public TNetLink {
 public:
  // A lone station whose number is also the master's, which makes it the host. The sending methods
  // report success without sending, so the game needs no second station.
  bool IsPrimary() override { return true; }
  uint32_t NbStations() override { return 1; }
  uint32_t GetStationID() override { return 1; }
  uint32_t GetMasterStationID() override { return 1; }
  bool SendUserMessage(uint32_t, const void*, uint32_t) override { return true; }
  bool BroadcastUserMessage(const void*, uint32_t) override { return true; }
  bool CreateApplication(const char*) override { return true; }
};

// The host's game record says whether bonuses are in play; the race start reads the network file
// of its mode and type (Arcade SOLO: "mgrAS"). Without bonuses its bonus records are skipped and
// the records after them read on, up to a record of an unknown kind, which still stops the load.
TEST_F(PlacementLoad, ANetworkGameHostedWithoutBonusesPlacesNone) {
  TNetLink* (*const factory)() = gNetLinkFactory;
  // The network manager gets its link from this factory, so it is replaced before init and put
  // back after the last terminate.
  gNetLinkFactory = [] { return static_cast<TNetLink*>(new TPlacementHostLink); };
  PlacementRecord unknown = PlacementRecord::Start(9, {});
  // This record makes LoadObj answer 0 in both passes; the skipped bonuses do not.
  unknown.kind = -1;
  for (const int32_t bonus : {0, 1}) {
    SCOPED_TRACE(bonus);
    ASSERT_EQ(TNetworkManager::init(), 1);
    TNetGameRecord game;
    std::snprintf(game.title, sizeof game.title, "Friday");
    game.mode = 1;
    game.type = 1;
    game.protocol = 1;
    game.maxPlayers = 4;
    game.bonus = bonus;
    ASSERT_EQ(TNetworkManager::createGame(game, ""), 1);
    // Both passes load into the same manager and track, so the names and start numbers carry the
    // pass: life0 and start 1, then life1 and start 2.
    const std::string n = std::to_string(bonus);
    dir.Write("CIRCUITS/Demo/DemomgrAS.MGR",
              PlacementFile({PlacementRecord::Bonus("life" + n, 2, {}), PlacementRecord::Trigger("t" + n, 0, {}, {1, 1, 1}),
                             PlacementRecord::Bonus("mines" + n, 8, {}), PlacementRecord::Start(bonus + 1, {}), unknown,
                             PlacementRecord::Trigger("after" + n, 0, {}, {1, 1, 1})}));
    // Must come out as the DemomgrAS written above. A missing file gives 0 too, so it is the
    // trigger and the start position that show the file was read.
    const std::string file = std::string("Demo\\Demomgr") + "A" + NetGameTypeLetter();
    EXPECT_EQ(race->LoadObj(file.c_str()), 0);
    EXPECT_EQ(race->GetBonus(("life" + n).c_str()) != nullptr, bonus == 1);
    EXPECT_EQ(race->GetBonus(("mines" + n).c_str()) != nullptr, bonus == 1);
    EXPECT_NE(race->GetTrigger(("t" + n).c_str()), nullptr);
    EXPECT_NE(track.GetStartPosition(bonus + 1), nullptr);
    EXPECT_EQ(race->GetTrigger(("after" + n).c_str()), nullptr);
    TNetworkManager::terminate();
  }
  gNetLinkFactory = factory;
  // The pass without bonuses leaves t0; the one with them leaves life1, t1 and mines1.
  EXPECT_EQ(race->entities.count, 4);
}

TEST_F(PlacementLoad, NamesThatCannotBeReadGiveZero) {
  EXPECT_EQ(race->LoadObj("Demo\\Missing"), 0);
  // Has to come before the calls below, which do log.
  EXPECT_TRUE(log.Lines().empty()) << "a missing file is not logged";
  EXPECT_EQ(race->LoadObj(nullptr), 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityManager::LoadObj((null)) !!!"));
  // The file really exists one folder above CIRCUITS, so the 0 comes from refusing the name and
  // not from finding nothing.
  dir.Write("secret.MGR", PlacementFile({PlacementRecord::Start(1, {})}));
  EXPECT_EQ(race->LoadObj("..\\secret"), 0);
  EXPECT_TRUE(log.Contains("ERROR in TEntityManager::LoadObj(..\\secret): not a placement name !"));
  ExpectNothingCreated();
}

TEST_F(PlacementLoad, AnotherManagerReadsInterfaceFilesAndPlacesObjectsInTheInterfaceWorld) {
  TEntityManager menu;
  dir.Write("INTERFACES/Menu.MGR",
            PlacementFile({PlacementRecord::Object("button", "btn", {1, 0, 0}),
                                              PlacementRecord::Trigger("area", 1, {1, 0, 0}, {2, 0, 0})}));
  ASSERT_EQ(menu.LoadObj("Menu"), 1);
  TEntity* button = menu.GetObject("button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->kind, kEntityInterface);
  EXPECT_EQ(button->modelFile, "btn.dff");
  ASSERT_NE(button->clump, nullptr);
  // The interface world scales by 100 before adding its origin: 1 x 100 + 1 = 101, while the zeros
  // leave 2 and 3.
  testsupport::ExpectNear(button->clump->GetFrame()->GetMatrix().pos, gfx::V3d{101, 2, 3});
  // Only objects take the interface world's scale and origin.
  testsupport::ExpectNear(static_cast<TEntityTrigger*>(menu.GetTrigger("area"))->position[0], gfx::V3d{11, 20, 30});
  // What the menu's manager loads stays out of the race's.
  EXPECT_EQ(race->entities.count, 0);
}

}  // namespace
