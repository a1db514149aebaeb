/*
 * Resolves entity names as scripts use them, and checks the selection list, the group and token
 * filter and the frame lookup built on the same entities. The fixture sets up a menu screen;
 * StartRace adds a race by filling gTEntityManager, and from then on lookups go to the race
 * instead of the screen. An unblocked popup is asked before either of them by GetEntityByName.
 * Several names exist in more than one set on purpose, so the returned pointer shows which set
 * answered.
 */
#include "script/EntityNames.h"

#include "render/ClumpFind.h"
#include "render/RpNamePlugins.h"
#include "gfx/Atomic.h"
#include "gfx/Clump.h"
#include "gfx/Frame.h"
#include "gfx/KitPtr.h"
#include "race/TEntity.h"
#include "race/TEntityManager.h"
#include "script/ScriptFixture.h"

namespace {
using scripttest::ScriptTest;

// A menu screen, an open popup and a race, each with its own entities.
class EntityNamesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gTInterfaceMenu = &menu;
    menu.interfaceManager = &screen;
    // This shares its name with a race pod, which lets the tests see whether the menu or the race
    // was searched.
    menuPlayer = screen.CreateEntity(kEntityObject, "Player1", "a.dff", nullptr, 0);
    menuButton = screen.CreateEntity(kEntityObject, "Button", "b.dff", nullptr, 0);
    screen.current = menuButton;
  }
  // The menu owns its sets; these are the test's.
  void TearDown() override {
    menu.interfaceManager = nullptr;
    menu.popupManager = nullptr;
    ScriptTest::TearDown();
  }
  void StartRace() {
    // A non-null gTEntityManager is what makes name lookups treat the game as being in a race, so
    // tests of menu behaviour leave this call out or make it late.
    gTEntityManager = new TEntityManager;
    pod1 = gTEntityManager->CreateEntity(kEntityPod, "Player1", "vul.dff", "vul", 0x01);
    pod2 = gTEntityManager->CreateEntity(kEntityPod, "Player2", "vul.dff", "vul", 0x02);
    trigger = gTEntityManager->CreateEntity(kEntityTrigger, "check_1", nullptr, nullptr, 0);
    bonus = gTEntityManager->CreateEntity(kEntityBonus, "bonus_life", nullptr, nullptr, 0);
    missile = gTEntityManager->CreateEntity(kEntityMissile, "Missile1", nullptr, nullptr, 0);
    rock = gTEntityManager->CreateEntity(kEntityObject, "Rock", nullptr, nullptr, 0);
  }
  TInterfaceMenu menu;
  TEntityManager screen;
  TEntity* menuPlayer = nullptr;
  TEntity* menuButton = nullptr;
  TEntity *pod1 = nullptr, *pod2 = nullptr, *trigger = nullptr, *bonus = nullptr, *missile = nullptr, *rock = nullptr;
};

// Without a race, CURRENT is the screen's current entity and other names are looked up in the
// screen's set. GetObjectByName follows the same route, while the pod, trigger, missile and bonus
// variants give null even for CURRENT.
TEST_F(EntityNamesTest, InTheMenusNamesAreTheScreensOwn) {
  EXPECT_EQ(GetEntityByName("CURRENT"), menuButton);
  EXPECT_EQ(GetEntityByName("Player1"), menuPlayer);  // no special meaning outside a race
  EXPECT_EQ(GetEntityByName("SELECTED"), nullptr);
  EXPECT_EQ(GetEntityByName("button"), nullptr);  // case matters
  EXPECT_EQ(GetEntityByName(nullptr), nullptr);
  EXPECT_EQ(GetObjectByName("Button"), menuButton);
  EXPECT_EQ(GetObjectByName("CURRENT"), menuButton);
  for (auto* variant : {GetPodByName, GetTriggerByName, GetMissileByName, GetBonusByName})
    EXPECT_EQ(variant("CURRENT"), nullptr);
  // The two missing links are tested in turn: first a menu without a screen, then no menu at all.
  // Either way the lookup gives null.
  menu.interfaceManager = nullptr;
  EXPECT_EQ(GetEntityByName("Button"), nullptr);
  gTInterfaceMenu = nullptr;
  EXPECT_EQ(GetEntityByName("Button"), nullptr);
}

TEST_F(EntityNamesTest, InARaceSpecialNamesAreTheRacesAndTheMenuIsNotSearched) {
  StartRace();
  // The screen still holds Button, so null here shows that a race replaces the menu's set and does
  // not fall back to it.
  EXPECT_EQ(GetEntityByName("Button"), nullptr);
  EXPECT_EQ(GetEntityByName("CURRENT"), nullptr);
  EXPECT_EQ(GetEntityByName("Player1"), nullptr);  // a special name whose entity is unset: no lookup
  // Special names read these fields of the race's manager, not the entities' own names:
  // PlayerLocal2 finds pod2 although that entity is called Player2.
  gTEntityManager->player1 = pod1;
  gTEntityManager->playerLocal2 = pod2;
  gTEntityManager->current = trigger;
  EXPECT_EQ(GetEntityByName("Player1"), pod1);
  EXPECT_EQ(GetEntityByName("PlayerLocal2"), pod2);
  EXPECT_EQ(GetEntityByName("CURRENT"), trigger);
  EXPECT_EQ(GetEntityByName("Rock"), rock);
  EXPECT_EQ(GetEntityByName("SELECTED"), nullptr);
  // SELECTED follows the selection list, so it gives null until something has been added.
  AddSelectedEntity(bonus);
  EXPECT_EQ(GetEntityByName("SELECTED"), bonus);
}

// CURRENT and SELECTED come back whatever their kind, here a trigger and an object. Ordinary names
// must be found in the variant's own kind, so GetPodByName does not find Rock. PlayerLocal2 is
// special for pods and gives null because that field is unset.
TEST_F(EntityNamesTest, PerKindVariantsLookInTheirListAndPassSpecialsThrough) {
  StartRace();
  gTEntityManager->player1 = pod1;
  gTEntityManager->current = trigger;
  AddSelectedEntity(rock);
  struct Case {
    TEntity* (*variant)(const char*);
    const char* name;
    TEntity* expected;
  };
  const Case cases[] = {
      {GetPodByName, "CURRENT", trigger},      // whatever kind CURRENT is
      {GetPodByName, "SELECTED", rock},
      {GetPodByName, "Player1", pod1},
      {GetPodByName, "PlayerLocal2", nullptr},
      {GetPodByName, "Player2", pod2},
      {GetPodByName, "Rock", nullptr},
      {GetTriggerByName, "check_1", trigger},
      {GetTriggerByName, "Player1", nullptr},  // "Player1" is only a name here
      {GetMissileByName, "Missile1", missile},
      {GetMissileByName, "SELECTED", rock},
      {GetBonusByName, "bonus_life", bonus},
      {GetBonusByName, "CURRENT", trigger},
      {GetObjectByName, "Rock", rock},
      {GetObjectByName, "Button", nullptr},
      {GetObjectByName, "Nothing", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(c.variant(c.name), c.expected) << c.name;
  for (auto* variant : {GetPodByName, GetTriggerByName, GetMissileByName, GetBonusByName, GetObjectByName})
    EXPECT_EQ(variant(nullptr), nullptr);
}

TEST_F(EntityNamesTest, AnOpenPopupIsSearchedFirstOnlyWhileItsScriptsRun) {
  TEntityManager popup;
  TEntity* ok = popup.CreateEntity(kEntityObject, "Ok", nullptr, nullptr, 0);
  popup.CreateEntity(kEntityObject, "Button", nullptr, nullptr, 0);
  popup.current = ok;
  menu.popupManager = &popup;
  // A zero here means the popup's scripts are the ones running, which puts the popup in front of
  // the screen. Setting it to 1 below takes the popup out of the search again.
  menu.mainInterfaceBlocked = 0;
  EXPECT_EQ(GetEntityByName("CURRENT"), ok);
  // The popup has its own Button, so a different pointer from the screen's shows that the popup
  // answered first.
  EXPECT_NE(GetEntityByName("Button"), menuButton);
  EXPECT_EQ(GetEntityByName("Player1"), menuPlayer);  // not in the popup: the screen's
  menu.mainInterfaceBlocked = 1;
  EXPECT_EQ(GetEntityByName("CURRENT"), menuButton);
  EXPECT_EQ(GetEntityByName("Ok"), nullptr);
  StartRace();
  gTEntityManager->current = pod2;
  menu.mainInterfaceBlocked = 0;
  // The popup also comes before the race. When it has no current entity, the next lookup falls
  // through to the race's CURRENT.
  EXPECT_EQ(GetEntityByName("CURRENT"), ok);
  popup.current = nullptr;
  EXPECT_EQ(GetEntityByName("CURRENT"), pod2);
  EXPECT_EQ(GetPodByName("CURRENT"), pod2);  // the variants never search the popup
}

TEST_F(EntityNamesTest, TheSelectionKeepsOneEntityPerNameAndNeverADeletedOne) {
  StartRace();
  EXPECT_EQ(AddSelectedEntity(pod1), 1);
  // The menu's entity is a different object but is also named Player1, and the list compares
  // names. The call returns 0 and pod1 stays at the head, as checked below.
  EXPECT_EQ(AddSelectedEntity(menuPlayer), 0);  // same name: the first stays
  EXPECT_EQ(AddSelectedEntity(pod2), 1);
  EXPECT_EQ(AddSelectedEntity(nullptr), 0);
  EXPECT_EQ(gSelectedEntities.head->value, pod1);
  // Deleting an entity also takes it out of the selection. The count drops from 2 to 1 and
  // SELECTED moves on to pod2 rather than keeping a pointer to freed memory.
  gTEntityManager->DeleteEntity("Player1");
  ASSERT_EQ(gSelectedEntities.count, 1);
  EXPECT_EQ(GetEntityByName("SELECTED"), pod2);
  // Destroying the whole manager must empty the selection too. The global is cleared by hand
  // because delete leaves it pointing at the old object.
  delete gTEntityManager;
  gTEntityManager = nullptr;
  EXPECT_EQ(gSelectedEntities.count, 0);
}

// Tokens are separated by '&' and each must occur in the entity's name: "Play&er1" matches
// Player1, while "Play&2" fails on its second token. Null or empty tokens accept any name if the
// group word fits, but with neither group nor tokens the answer is 0.
TEST_F(EntityNamesTest, TokensMustAllMatchTheGroupWord) {
  StartRace();
  struct Case {
    TEntity* entity;
    const char* group;
    const char* tokens;
    int32_t expected;
  };
  const Case cases[] = {
      {pod1, "ALL_PODS", nullptr, 1},        {pod1, "ALL_PODS", "", 1},
      {pod1, "ALL_PODS", "Play&er1", 1},     {pod1, "ALL_PODS", "Play&2", 0},
      {pod1, "ALL_TRIGGERS", "Player", 0},   {trigger, "ALL_ENTITIES", "check", 1},
      {bonus, "ALL_BONUS", "life", 1},       {rock, "ALL_OBJETS", "Ro&ck", 1},
      {pod1, "ALL_SOMETHING", nullptr, 0},   {pod1, nullptr, nullptr, 0},
      {pod1, nullptr, "Player", 1},          {pod1, nullptr, "Rock", 0},  // no group word: any kind
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOkToken(c.entity, c.group, c.tokens), c.expected)
        << c.entity->name << " " << (c.group ? c.group : "null") << " " << (c.tokens ? c.tokens : "null");
  // A null entity is refused with 0, and the refusal is logged.
  EXPECT_EQ(IsOkToken(nullptr, "ALL_PODS", nullptr), 0);
  EXPECT_TRUE(log.Contains("Error in IsOkToken: pentity is NULL !\n"));
}

// A pod model whose "canon" atomic hangs on a child frame, and a second atomic of that name.
gfx::KitPtr<gfx::Clump> PodModel(gfx::Frame** canonFrame) {
  // The function-local static runs the attach once for the process, however often this helper is
  // called, and before the first atomic is made here.
  static const bool attached = RpAtomicNamePluginAttach() == 1;
  EXPECT_TRUE(attached);
  gfx::KitPtr<gfx::Clump> clump(gfx::Clump::Create());
  gfx::Frame* root = gfx::Frame::Create();
  gfx::Frame* child = gfx::Frame::Create();
  root->AddChild(child);
  clump->SetFrame(root);
  // The child's atomic is added first, so a search in order meets it before the root's. That makes
  // the expected frame differ from the clump's root frame, and a wrong pick shows.
  for (gfx::Frame* frame : {child, root}) {
    gfx::Atomic* atomic = gfx::Atomic::Create();
    atomic->SetFrame(frame);
    RpAtomicSetName(atomic, "canon");
    clump->AddAtomic(atomic);
  }
  *canonFrame = child;
  return clump;
}

TEST_F(EntityNamesTest, EntityFramesComeFromTheTriggerOrTheModel) {
  StartRace();
  gfx::Frame* canon = nullptr;
  gfx::KitPtr<gfx::Clump> model = PodModel(&canon);
  // The pod borrows the clump while the KitPtr keeps ownership, which is why the pointers are
  // cleared at the end of the test before the entities go.
  pod1->clump = model.get();
  EXPECT_EQ(GetEntityFrame(pod1, "canon"), canon);  // the first of two atomics so named
  EXPECT_EQ(GetEntityFrame(pod1, "Canon"), nullptr);
  EXPECT_EQ(GetEntityFrame(pod1, "wing"), nullptr);
  // A null name asks for no particular atomic and gives the clump's root frame.
  EXPECT_EQ(GetEntityFrame(pod1, nullptr), model->GetFrame());
  EXPECT_EQ(GetEntityFrame(pod2, nullptr), nullptr);  // no model
  EXPECT_EQ(GetEntityFrame(nullptr, "canon"), nullptr);
  ASSERT_NE(trigger->triggerFrame, nullptr);  // made with the trigger
  trigger->clump = model.get();
  // A trigger answers with its own frame even when it has a model containing an atomic of that
  // name, so the kind is decided before the model is looked at.
  EXPECT_EQ(GetEntityFrame(trigger, "canon"), trigger->triggerFrame);
  trigger->clump = nullptr;
  EXPECT_EQ(ClumpFindAtomicByName(model.get(), nullptr), nullptr);
  EXPECT_EQ(ClumpFindAtomicByName(nullptr, "canon"), nullptr);
  pod1->clump = trigger->clump = nullptr;  // the model is the test's
}

}  // namespace
