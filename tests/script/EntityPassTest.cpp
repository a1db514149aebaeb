/*
 * Runs the entity manager's per-frame Update, its InitScripts and an entity's CallScriptFnc1, and
 * checks which scripts ran and in what order. The scripts share one function that appends its own
 * entity's name and the CURRENT entity's name to the Lua string ran. An entry such as P1/P1
 * therefore shows both the call and that CURRENT pointed at the right entity.
 */
#include "race/TEntity.h"
#include "script/ScriptFixture.h"
#include "script/TScriptObject.h"

namespace {
using scripttest::ScriptTest;

// The per-frame entity pass and the scripts it runs.
class EntityPassTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartHost("ran = ''\n");
    // Each Update and Init notes its entity's name and the CURRENT entity's, and may delete an
    // entity.
    WriteScript("SCRIPTS/Thing.lua",
                "local function note(self) ran = ran .. self.name .. '/' .. GetCurrentName() .. ';'"
                " if self.kill then Delete(self.kill) end end\n"
                "Thing = {Update = note, Init = note, Fnc1 = note}");
    // The lambda captures nothing because Lua takes a plain C function pointer. Its return value
    // is the number of results pushed for the script, so 0 here and 1 in GetCurrentName.
    lua_register(L(), "Delete", [](lua_State* L) {
      gTEntityManager->DeleteEntity(lua_tostring(L, 1));
      return 0;
    });
    lua_register(L(), "GetCurrentName", [](lua_State* L) {
      TEntity* current = gTEntityManager->current;
      lua_pushstring(L, current ? current->name.c_str() : "none");
      return 1;
    });
    gTEntityManager = new TEntityManager;
  }
  TEntity* Make(uint8_t kind, const char* name) {
    TEntity* entity = gTEntityManager->CreateEntity(kind, name, nullptr, "Thing", 0);
    // The script object is attached by hand, then the entity's name is written into its Lua table
    // through the global name. Without that field the shared note function could not build its
    // string from self.name.
    entity->scriptObject = gTScriptManager->CreateScriptObject("Thing", nullptr);
    Run(std::string(entity->scriptObject->globalName) + ".name = '" + name + "'");
    return entity;
  }
};

TEST_F(EntityPassTest, PodsTriggersThenObjectsRunTheirScriptsWithCurrentOnThemselves) {
  // The creation order deliberately differs from the expected run order, so the result shows
  // grouping by kind. Within a kind, T1 still runs before T2 as created.
  Make(kEntityObject, "O1");
  Make(kEntityPod, "P1");
  Make(kEntityTrigger, "T1");
  Make(kEntityBonus, "B1");
  Make(kEntityTrigger, "T2");
  gTEntityManager->CreateEntity(kEntityObject, "NoScript", nullptr, nullptr, 0);
  EXPECT_EQ(gTEntityManager->Update(0.02f), 1);
  EXPECT_EQ(Eval("ran"), "P1/P1;T1/T1;T2/T2;O1/O1;") << "bonuses run no script in the pass";
  EXPECT_EQ(gTEntityManager->current, nullptr);
}

TEST_F(EntityPassTest, AScriptThatDeletesItselfOrALaterEntityStopsNothingElse) {
  TEntity* t1 = Make(kEntityTrigger, "T1");
  Make(kEntityTrigger, "T2");
  Make(kEntityTrigger, "T3");
  Make(kEntityObject, "O1");
  // T1 deletes T2 while the pass is on the trigger list. The pass must skip the removed entity and
  // still reach T3 and O1.
  Run(std::string(t1->scriptObject->globalName) + ".kill = 'T2'");
  gTEntityManager->Update(0.02f);
  EXPECT_EQ(Eval("ran"), "T1/T1;T3/T3;O1/O1;");
  EXPECT_EQ(gTEntityManager->GetEntity("T2"), nullptr);
}

// The dead flag stops an object's Update but not a trigger's: O1 is missing from the result while
// T1 is there.
TEST_F(EntityPassTest, DeadObjectsAreSkippedAndDeadTriggersNot) {
  Make(kEntityObject, "O1")->dead = 1;
  Make(kEntityTrigger, "T1")->dead = 1;
  Make(kEntityObject, "O2");
  gTEntityManager->Update(0.02f);
  EXPECT_EQ(Eval("ran"), "T1/T1;O2/O2;");
}

TEST_F(EntityPassTest, InitScriptsRunsEveryInitInCreationOrderWithCurrentOnItsEntity) {
  TEntity* pod = Make(kEntityPod, "P1");
  Make(kEntityTrigger, "T1");
  gTEntityManager->CreateEntity(kEntityObject, "NoScript", nullptr, nullptr, 0);
  Make(kEntityObject, "O1");
  Make(kEntityBonus, "B1");
  // P1's Init deletes O1 before its turn comes. Unlike in Update, the bonus B1 does get its call
  // here.
  Run(std::string(pod->scriptObject->globalName) + ".kill = 'O1'");
  EXPECT_EQ(gTEntityManager->InitScripts(), 1);
  EXPECT_EQ(Eval("ran"), "P1/P1;T1/T1;B1/B1;") << "an entity deleted by an earlier Init gets none";
  EXPECT_EQ(gTEntityManager->current, gTEntityManager->GetEntity("B1")) << "CURRENT stays on the last";
}

TEST_F(EntityPassTest, Fnc1RunsWithCurrentOnItsEntityAndPutsCurrentBack) {
  TEntity* missile = Make(kEntityMissile, "M1");
  TEntity* pod = Make(kEntityPod, "P1");
  gTEntityManager->current = pod;
  missile->CallScriptFnc1();
  // CURRENT was the missile during the call and is the pod again afterwards, so a caller in the
  // middle of something else keeps its entity.
  EXPECT_EQ(Eval("ran"), "M1/M1;");
  EXPECT_EQ(gTEntityManager->current, pod);
  // An entity without a script object makes the call do nothing, and ran stays as it was.
  gTEntityManager->CreateEntity(kEntityObject, "NoScript", nullptr, nullptr, 0)->CallScriptFnc1();
  EXPECT_EQ(Eval("ran"), "M1/M1;");
}

TEST_F(EntityPassTest, ScriptsOfAClosedInterpreterAreNotCalled) {
  Make(kEntityObject, "O1");
  // The entity outlives the interpreter its script object was made in. The new interpreter needs
  // its own ran variable, and the following Update must leave it empty instead of calling into the
  // old script.
  gTScriptManager->Close();
  gTScriptManager->Init();
  Run("ran = ''");
  gTEntityManager->Update(0.02f);
  EXPECT_EQ(Eval("ran"), "");
}

}  // namespace
