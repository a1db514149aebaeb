// The helpers a class declaration offers its users: a new object, the object of a well-known handle, and
// publication, each through the user control interface of the current context.
#include <gtest/gtest.h>

#include <memory>

#include "ObjDup/DOClassGlue.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DuplicatedObjectStore.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDupTestClass.h"

namespace {

using netduptest::TEST_CLASSID;
using netduptest::TestCar;

class DOClassGlueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    netduptest::DeclareTestClasses(new netduptest::TestCarClass);
    DuplicatedObject::SetLocalStationID(9);
  }
  void TearDown() override {
    m_pUser.reset();
    m_pStore.reset();
    netduptest::ForgetTestClasses();
  }
  void Bind() {
    m_pUser = std::make_unique<UserDOCtrlInterface>();
    m_pUser->SetDOS(m_pStore.get());
  }

  std::unique_ptr<DuplicatedObjectStore> m_pStore = std::make_unique<DuplicatedObjectStore>();
  std::unique_ptr<UserDOCtrlInterface> m_pUser;
};

TEST_F(DOClassGlueTest, AWellKnownObjectIsMadeOnlyFromAHandleOfItsClassAndPublishedThroughTheUserInterface) {
  static WKHandle s_whCar, s_whGroup;
  s_whCar.Init(TEST_CLASSID);
  s_whGroup.Init(DOGroup::CLASSID);
  Bind();

  SystemError::ClearLast();
  EXPECT_EQ(DOClassGlue<TestCar>::Create(s_whGroup), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_INVALID_CONSTRUCTION);
  EXPECT_FALSE(s_whGroup.IsCreated());

  TestCar* pCar = DOClassGlue<TestCar>::Create(s_whCar);
  ASSERT_NE(pCar, nullptr);
  EXPECT_EQ(pCar->base.GetHandleRef(), s_whCar.GetHandle());
  EXPECT_TRUE(s_whCar.IsCreated());
  ASSERT_TRUE(DOClassGlue<TestCar>::Publish(pCar));
  EXPECT_TRUE(m_pStore->Contains(s_whCar.GetHandle()));
  // Published once only.
  EXPECT_FALSE(DOClassGlue<TestCar>::Publish(pCar));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_OBJDUP_ALREADY_PUBLISHED);

  // A plain object of the class, which outside a session cannot be published.
  TestCar* pOther = DOClassGlue<TestCar>::Create();
  ASSERT_NE(pOther, nullptr);
  EXPECT_EQ(pOther->base.GetClassID(), TEST_CLASSID);
  EXPECT_FALSE(DOClassGlue<TestCar>::Publish(pOther));
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_DC_NOT_INITIALIZED);
  DOClassesTable::Get(TEST_CLASSID)->DeleteInstance(&pOther->base);
}

TEST_F(DOClassGlueTest, WithoutAUserInterfaceNothingIsMade) {
  SystemError::ClearLast();
  EXPECT_EQ(DOClassGlue<TestCar>::Create(), nullptr);
  EXPECT_EQ(SystemError::GetLast(), SYSTEMERROR_GEN_NETDUP_NOT_INITIALIZED);
}

}  // namespace
