/*
 * Drives script clocks with a time source moved by hand. A script starts a clock with a delay in
 * seconds and a parameter, and UpdateClocks calls the Clock function of the owner's script object
 * once the delay has passed. The Pod script appends its name and the parameter to the Lua global
 * `fired`, so "Pod11;" is Pod1 with parameter 1, and tests read order and number of calls from
 * that text. Time moves only through Advance, so two passes without it see the same millisecond.
 */
#include "race/TEntity.h"
#include "script/ScriptFixture.h"
#include "script/TScriptObject.h"
#include "support/FakeClock.h"

namespace {
using scripttest::ScriptTest;

// Functions registered with Lua take no captures, so they reach the fixture's clock and pod
// through these globals.
testsupport::FakeClock* gClock = nullptr;
TEntity* gPod = nullptr;

// Clocks on the race's pods, driven by an injected clock.
class ClockTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gClock = &clock;
    StartHost("fired = ''\nfunction note(t) fired = fired .. t .. ';' end\n");
    // The file has to be written before MakePod creates script objects from it. OnClock is an
    // optional hook that a test sets on one pod's table.
    WriteScript("PODS/Pod.lua",
                "Pod = {Clock = function(self, p) note(self.name .. p); if self.OnClock then self.OnClock(p) end end}");
    gTEntityManager = new TEntityManager;
    pod = MakePod("Pod1");
    other = MakePod("Pod2");
    lua_register(L(), "Advance", [](lua_State* L) {
      gClock->Advance(static_cast<uint64_t>(lua_tonumber(L, 1)));
      return 0;
    });
    gPod = pod;
    // Reads the deleted pod: AddressSanitizer reports it if the pod was freed under the script.
    lua_register(L(), "NameOfDeletedPod", [](lua_State* L) {
      lua_pushstring(L, gPod->name.c_str());
      return 1;
    });
    lua_register(L(), "Delete", [](lua_State* L) {
      gTEntityManager->DeleteEntity(lua_tostring(L, 1));
      return 0;
    });
  }
  void TearDown() override {
    // The base goes first, since scripts that run while it tears down may still call Advance,
    // which needs gClock.
    ScriptTest::TearDown();
    gClock = nullptr;
  }
  TEntity* MakePod(const char* name) {
    TEntity* entity = gTEntityManager->CreateEntity(1, name, "vul.dff", "Pod", 0);
    // Objects are numbered as they are created, so Pod1's table is obj1 and Pod2's is obj2; the
    // tests rely on these names.
    entity->scriptObject = gTScriptManager->CreateScriptObject("Pod", "PODS\\");
    Run(std::string(entity->scriptObject->globalName) + ".name = '" + name + "'");
    return entity;
  }
  testsupport::FakeClock clock{5000};
  TEntity* pod = nullptr;
  TEntity* other = nullptr;
};

TEST_F(ClockTest, AClockFiresOnceOnTheFirstPassAfterItsDelay) {
  ASSERT_EQ(Run("StartClock('Pod1', 0, 1); StartClock('Pod1', 1.5, 2)"), "");
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "");  // delay 0 is not due in the millisecond the clock was made
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod11;");
  clock.Advance(1498);  // 1499 ms
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod11;");
  clock.Advance(1);  // 1500 ms: 1500 x 0.001 in single precision is above 1.5
  gTScriptManager->UpdateClocks();
  // Long after both delays nothing is added, so a clock that has fired is gone.
  clock.Advance(5000);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod11;Pod12;");
}

TEST_F(ClockTest, DueClocksFireInCreationOrderWithTheirEntityAsCurrent) {
  // All three are due at 600 ms. They fire in the order of the StartClock calls and not by their
  // delays of 0.5, 0.1 and 0 seconds.
  Run("StartClock('Pod2', 0.5, 1); StartClock('Pod1', 0.1, 2); StartClock('Pod2', 0, 3)");
  Run("obj1.OnClock = function(p) current = GetLuaObject('CURRENT') == obj1 end");
  clock.Advance(600);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod21;Pod12;Pod23;");
  EXPECT_EQ(Eval("current"), "true");
  EXPECT_EQ(gTEntityManager->current, other);  // not put back
}

TEST_F(ClockTest, AClockMadeInsideClockWaitsForTheNextPass) {
  // Moving the time inside the callback makes the new clock due while the pass is still going on.
  // It must wait all the same, or a clock that restarts itself could keep one pass busy without
  // end. The second pass fires it with no further Advance.
  Run("obj1.OnClock = function(p) if p == 1 then StartClock('Pod1', 0, 2); Advance(10) end end");
  Run("StartClock('Pod1', 0, 1)");
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod11;");
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod11;Pod12;");
}

TEST_F(ClockTest, DeletingAnEntityDropsItsClocks) {
  // Pod1's clocks stand on both sides of Pod2's, so removal has to drop them all and leave the one
  // between.
  Run("StartClock('Pod1', 0, 1); StartClock('Pod2', 0, 2); StartClock('Pod1', 0, 3)");
  gTEntityManager->DeleteEntity("Pod1");
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod22;");
}

TEST_F(ClockTest, AnEntityDeletedByItsOwnClockGoesOnceTheScriptReturns) {
  // Pod1 is deleted while its own function is still running, so it has to stay readable until that
  // returns. Pod2 is deleted in the same call, with its clock still waiting in the current pass.
  Run("obj1.OnClock = function(p) Delete('Pod1'); Delete('Pod2'); stillThere = NameOfDeletedPod() end");
  Run("StartClock('Pod1', 0, 1); StartClock('Pod2', 0, 2); StartClock('Pod1', 0, 3)");
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  // The running script finished; the deleted entities' other clocks never fire.
  EXPECT_EQ(Eval("fired"), "Pod11;");
  EXPECT_EQ(Eval("stillThere"), "Pod1");
  EXPECT_EQ(gTEntityManager->GetEntity("Pod1"), nullptr);
  EXPECT_EQ(gTEntityManager->entities.count, 0);
  EXPECT_EQ(Eval("GetLuaObject('Pod1')"), "nil");
}

TEST_F(ClockTest, EndScriptsMayDeleteEntitiesWhileTheirManagerGoes) {
  // obj1.End runs while the manager's destructor is going through its entities, and deletes both
  // of them. Pod2, removed this way, does not run its own End, so "end2;" is not noted.
  Run("obj1.End = function(self) Delete('Pod2'); Delete('Pod1') end; obj2.End = function(self) note('end2') end");
  delete gTEntityManager;
  gTEntityManager = nullptr;
  EXPECT_EQ(Eval("fired"), "");  // Pod2 went before its turn to end
}

TEST_F(ClockTest, UnknownEntitiesAndMissingTracksStartNoClock) {
  // Parameters 1 to 5 belong to calls without a target: an unknown entity, no track, then a track
  // without script objects. Only 6 and 7 find one, through the track's own object and its global
  // one.
  Run("StartClock('Nobody', 0, 1); StartClockTrack(0, 2); StartClockTrackGlobal(0, 3)");
  TTrack track;
  gTrack = &track;
  Run("StartClockTrack(0, 4); StartClockTrackGlobal(0, 5)");
  track.scriptObject = pod->scriptObject;
  track.globalScriptObject = other->scriptObject;
  Run("StartClockTrack(0, 6); StartClockTrackGlobal(0, 7)");
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  EXPECT_EQ(Eval("fired"), "Pod16;Pod27;");
  EXPECT_EQ(gTEntityManager->current, nullptr);  // track clocks have no entity
}

TEST_F(ClockTest, ARestartDropsPendingClocks) {
  Run("StartClock('Pod1', 0, 1)");
  const size_t logged = log.Lines().size();  // the pods' construction reports their missing files
  gTScriptManager->Close();
  gTScriptManager->Init();
  // The script objects belonged to the closed manager session, so the pods' pointers are cleared
  // before anything can follow them.
  pod->scriptObject = other->scriptObject = nullptr;
  clock.Advance(1);
  gTScriptManager->UpdateClocks();
  // An unchanged number of log lines shows that the pass tried no call for the dropped clock.
  EXPECT_EQ(log.Lines().size(), logged);
}

}  // namespace
