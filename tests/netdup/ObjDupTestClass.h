#pragma once
// A user class declared the way generated class glue declares one, for the object-duplication tests: two
// datasets ("Position": two 32-bit integers; "Speed": one float) and two remote methods.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "ObjDup/DOClass.h"
#include "ObjDup/DOClassesTable.h"
#include "ObjDup/DOGroup.h"
#include "ObjDup/DuplicatedObject.h"
#include "ObjDup/MethodIDFactory.h"
#include "ObjDup/WKHandle.h"
#include "Utility/Message.h"

namespace netduptest {

inline constexpr std::uint32_t TEST_CLASSID = 7;

struct TestCar {
  static constexpr std::uint32_t CLASSID = TEST_CLASSID;
  DuplicatedObject base;
  std::int32_t alPosition[2] = {0, 0};
  float fSpeed = 0;
  int iRefreshes = 0;
  int iRefreshQuestions = 0;
  std::int64_t llLastSteer = 0;
  std::int32_t lLastGear = 0;
  int iCalls = 0;
  int iCallbacks = 0;
  // Refreshes and calls run on the update channel's thread while the station's own thread reads.
  std::mutex mutexFields;
  TestCar() { base.GetHandleRef().SetClassID(TEST_CLASSID); }

  static TestCar* From(DuplicatedObject* pDO) { return reinterpret_cast<TestCar*>(pDO); }
};

class TestCarClass : public DOClass {
 public:
  TestCarClass() : DOClass(TEST_CLASSID, {"Steer", "Honk"}) {}
  DuplicatedObject* CreateInstance() const override { return &(new TestCar)->base; }
  void DeleteInstance(DuplicatedObject* pDO) const override { delete TestCar::From(pDO); }
  bool IsAKindOf(std::uint32_t ulClassID) const override {
    return ulClassID == TEST_CLASSID || ulClassID == DuplicatedObject::ROOT_CLASSID;
  }
  std::uint8_t GetNbDataSets() const override { return 2; }
  // The speed alone asks for a refresh; every question is counted.
  bool NeedsRefresh(DuplicatedObject* pDO, std::uint8_t ucIndex) const override {
    ++TestCar::From(pDO)->iRefreshQuestions;
    return ucIndex == 0 || ucIndex == 2;
  }
  const char* GetDataSetName(std::uint8_t ucIndex) const override {
    return ucIndex == 1 ? "Position" : ucIndex == 2 ? "Speed" : nullptr;
  }
  bool AddDataSetToMessage(DuplicatedObject* pDO, Message& m, std::uint8_t ucIndex) const override {
    TestCar* p = TestCar::From(pDO);
    std::lock_guard lock(p->mutexFields);
    if (ucIndex == 1) m.AddLongArray(p->alPosition, 2);
    else if (ucIndex == 2) m.AddFloat(p->fSpeed);
    return ucIndex == 1 || ucIndex == 2;
  }
  void AddAllDataSetsToMessage(DuplicatedObject* pDO, Message& m) const override {
    AddDataSetToMessage(pDO, m, 1);
    AddDataSetToMessage(pDO, m, 2);
  }
  bool ExtractAllDataSetsFromMessage(DuplicatedObject* pDO, Message& m) const override {
    return ExtractDataSet(pDO, m, 1) && ExtractDataSet(pDO, m, 2);
  }
  // Fields are read into a copy first: a dataset cut short changes nothing.
  bool ExtractDataSet(DuplicatedObject* pDO, Message& m, std::uint8_t ucIndex) const override {
    TestCar* p = TestCar::From(pDO);
    std::lock_guard lock(p->mutexFields);
    if (ucIndex == 1) {
      std::int32_t al[2];
      if (!m.ExtractLongArray(al, 2)) return false;
      p->alPosition[0] = al[0];
      p->alPosition[1] = al[1];
    } else if (ucIndex == 2) {
      float f;
      if (!m.ExtractFloat(f)) return false;
      p->fSpeed = f;
    } else {
      return false;
    }
    ++p->iRefreshes;
    return true;
  }
  // The distance between two cars is the difference of their x; each computation is counted.
  static inline std::atomic<int> s_iDistances{0};
  double ComputeDistance(DuplicatedObject* pFrom, DuplicatedObject* pTo) const override {
    ++s_iDistances;
    const std::int32_t lFrom = TestCar::From(pFrom)->alPosition[0], lTo = TestCar::From(pTo)->alPosition[0];
    return lFrom > lTo ? double(lFrom - lTo) : double(lTo - lFrom);
  }
  // Local callback 5 answers the car's x.
  static constexpr std::uint32_t CALLBACK_X = 5;
  bool HasUserCallback(std::uint32_t ulID) const override { return ulID == CALLBACK_X; }
  bool InvokeUserCallback(DuplicatedObject* pDO, std::uint32_t ulID, std::uint32_t, std::uint32_t& ulResult) const override {
    TestCar* p = TestCar::From(pDO);
    std::lock_guard lock(p->mutexFields);
    ++p->iCallbacks;
    ulResult = std::uint32_t(p->alPosition[0]);
    return ulID == CALLBACK_X;
  }
  bool DispatchMethodCall(DuplicatedObject* pDO, std::uint32_t ulMethodID, Message& m) const override {
    TestCar* p = TestCar::From(pDO);
    std::lock_guard lock(p->mutexFields);
    switch (FindMethod(ulMethodID)) {
      case 0: {
        std::int64_t ll;
        std::int32_t l;
        if (!m.ExtractInt64(ll) || !m.ExtractLong(l)) return false;
        p->llLastSteer = ll;
        p->lLastGear = l;
        ++p->iCalls;
        return true;
      }
      case 1:
        ++p->iCalls;
        return true;
      default:
        return false;
    }
  }
};

// A fresh class table holding the test car's class (or one derived from it) and the group class, as a
// station that declared them sees it.
inline void DeclareTestClasses(DOClass* pCarClass) {
  DOClassesTable::Destroy();
  MethodIDFactory::GetInstance().Reset();
  DOClassesTable::Register(TEST_CLASSID, pCarClass);
  DOGroup::Declare();
}

// What DeclareTestClasses and a test's well-known handles and station left behind.
inline void ForgetTestClasses() {
  DOClassesTable::Destroy();
  WKHandle::ResetAll();
  DuplicatedObject::SetLocalStationID(0);
}

}  // namespace netduptest
