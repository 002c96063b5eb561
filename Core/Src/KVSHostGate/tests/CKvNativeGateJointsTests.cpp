// Joints placed along a picked path (the native gate's slot 3), its pick sink and the listing's query
// record.
#include "EntityMonitorInputFixture.h"
#include "IGate/CJointPathSelector.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcEdResources.h>
#include <Host/Testing/InputTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/Afx.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::script;

// A joint as compared: position, direction, length and first flag.
struct Joint {
  KvGePoint3d position;
  KvGeVector3d direction;
  double length;
  bool operator==(const Joint&) const = default;
};

std::vector<Joint> Joints(const KvsArray<KvsJointPlacement>& placements) {
  std::vector<Joint> joints;
  for (int i = 0; i < placements.GetSize(); ++i) {
    EXPECT_EQ(placements[i].flag1, 0);
    joints.push_back({placements[i].position, placements[i].direction, placements[i].length});
  }
  return joints;
}

class JointPlacementTest : public kvs::testing::gate::EntityMonitorInputFixture {
 protected:
  void SetUp() override {
    EntityMonitorInputFixture::SetUp();
    m_work = acdbHostApplicationServices()->workingDatabase();
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_work);
    EntityMonitorInputFixture::TearDown();
  }

  // A line of the working drawing that the platform lists as an object of class classId.
  AcDbObjectId PlaceLine(const AcGePoint3d& start, const AcGePoint3d& end,
                         const GUID& classId = IID_IKvEntity) {
    AcAxDocLock lock(m_work);
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_work->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    auto* line = new AcDbLine(start, end);
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, line), Acad::eOk);
    line->close();
    space->close();
    const KvGePoint3d low(std::min(start.x, end.x), std::min(start.y, end.y), 0);
    const KvGePoint3d high(std::max(start.x, end.x), std::max(start.y, end.y), 0);
    kvs::testing::kvtyp::objManager().placeObject(gIdsManager.getKvsIdByAcadId(id, true), classId, low, high);
    return id;
  }
  // The path picked by two clicks, then slot 3.
  HRESULT Place(const AcGePoint3d& p1, const AcGePoint3d& p2, KvsArray<KvsJointPlacement>& placements) {
    script().add(host::Click(p1));
    script().add(host::Click(p2));
    return m_gate.GetJointPlacement(placements);
  }
  // The kvtyp.objmgr lines that start with the word.
  static std::vector<std::string> ManagerLines(const std::string& word) {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line.rfind(word, 0) == 0) lines.push_back(line);
    return lines;
  }

  CKvNativeGate m_gate;
  AcDbDatabase* m_work = nullptr;
};

TEST_F(JointPlacementTest, ZeroLengthPathGivesTheDefaultJointsDownwards) {
  PlaceLine(AcGePoint3d(4, -1, 0), AcGePoint3d(4, 1, 0));
  KvsArray<KvsJointPlacement> placements;
  placements.Add(KvsJointPlacement());  // emptied
  ASSERT_EQ(Place(AcGePoint3d(4, 0, 0), AcGePoint3d(4, 0, 0), placements), S_OK);
  const KvGeVector3d down(0, -1, 0);
  EXPECT_EQ(Joints(placements),
            (std::vector<Joint>{{KvGePoint3d(4, 0, 0), down, 30.0}, {KvGePoint3d(4, -30, 0), down, 25.0}}));
  EXPECT_TRUE(ManagerLines("ListObjects").empty()) << "nothing is listed for a point";
  EXPECT_EQ(placements[0].value1, -1) << "the fields the slot does not write keep a new record's values";
}

// Three distinct intersections (a fourth within 0.1 of one counts once) give two joints, each from
// one intersection with the length of the next from the path's start. Each intersection runs under
// mode 512, put back after it.
TEST_F(JointPlacementTest, IntersectionsInOrderFromTheStart) {
  for (double x : {8.0, 2.0, 5.0, 5.05}) PlaceLine(AcGePoint3d(x, -1, 0), AcGePoint3d(x, 1, 0));
  PlaceLine(AcGePoint3d(20, -1, 0), AcGePoint3d(20, 1, 0));  // outside the path's box: not listed
  PlaceLine(AcGePoint3d(3, -1, 0), AcGePoint3d(3, 1, 0), KvsPlatformGuid(0x00000099, KVS_GUID_GROUP_0004));
  kvs::testing::kvtyp::objManager().setModeWord(7);
  kvs::testing::journal("kvtyp.objmgr").clear();
  KvsArray<KvsJointPlacement> placements;
  ASSERT_EQ(Place(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), placements), S_OK);
  const KvGeVector3d right(1, 0, 0);
  EXPECT_EQ(Joints(placements),
            (std::vector<Joint>{{KvGePoint3d(2, 0, 0), right, 5.0}, {KvGePoint3d(5, 0, 0), right, 8.0}}));
  EXPECT_EQ(ManagerLines("ListObjects"), std::vector<std::string>{"ListObjects 42 3 1 4"});
  std::vector<std::string> modes = ManagerLines("SetMode");
  EXPECT_EQ(modes, (std::vector<std::string>{"SetMode 512", "SetMode 7", "SetMode 512", "SetMode 7",
                                             "SetMode 512", "SetMode 7", "SetMode 512", "SetMode 7"}));
}

TEST_F(JointPlacementTest, NoIntersectionGivesTheDefaultJointsAlongThePath) {
  PlaceLine(AcGePoint3d(2, 1, 0), AcGePoint3d(2, 5, 0));  // listed, but does not cross the path
  KvsArray<KvsJointPlacement> placements;
  ASSERT_EQ(Place(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 10, 0), placements), S_OK);
  const KvGeVector3d up(0, 1, 0);
  EXPECT_EQ(Joints(placements),
            (std::vector<Joint>{{KvGePoint3d(0, 0, 0), up, 30.0}, {KvGePoint3d(0, 30, 0), up, 25.0}}));
}

// A cancelled pick answers S_FALSE and leaves the output; the resource handle is the host's only
// while the slot runs.
TEST_F(JointPlacementTest, CancelledPickAndTheResourceHandle) {
  const HINSTANCE mine = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A300});
  const HINSTANCE before = AfxGetResourceHandle();
  AfxSetResourceHandle(mine);
  HINSTANCE during = nullptr;
  script().add(host::Click(AcGePoint3d(1, 1, 0)));
  script().add(host::Call([&] { during = AfxGetResourceHandle(); }));
  script().add(host::Escape());
  KvsArray<KvsJointPlacement> placements;
  placements.Add(KvsJointPlacement());
  EXPECT_EQ(m_gate.GetJointPlacement(placements), S_FALSE);
  EXPECT_EQ(placements.GetSize(), 1);
  EXPECT_EQ(during, acedGetAcadResourceInstance());
  EXPECT_EQ(AfxGetResourceHandle(), mine);
  AfxSetResourceHandle(before);
}

TEST(CJointPathSelector, EachStageTakesItsOwnPoint) {
  CJointPathSelector selector;
  EXPECT_EQ(selector.m_holder.p, nullptr);
  EXPECT_EQ(selector.m_pt1, KvGePoint3d(0, 0, 0));
  EXPECT_EQ(selector.m_pt2, KvGePoint3d(0, 0, 0));
  IUniEntMonitorSink& sink = selector;
  EXPECT_FALSE(sink._slot7());
  EM_Entity event;
  const struct {
    std::int32_t stage;
    KvGePoint3d point, first, second;
  } steps[] = {
      {0, KvGePoint3d(1, 2, 3), KvGePoint3d(1, 2, 3), KvGePoint3d(0, 0, 0)},
      {1, KvGePoint3d(4, 5, 6), KvGePoint3d(1, 2, 3), KvGePoint3d(4, 5, 6)},
      {2, KvGePoint3d(7, 8, 9), KvGePoint3d(1, 2, 3), KvGePoint3d(4, 5, 6)},
      {0, KvGePoint3d(-1, 0, 0), KvGePoint3d(-1, 0, 0), KvGePoint3d(4, 5, 6)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.stage);
    selector.m_stage = step.stage;
    event.point = step.point;
    sink.OnEntity(&event, nullptr);
    EXPECT_EQ(selector.m_pt1, step.first);
    EXPECT_EQ(selector.m_pt2, step.second);
  }
}

// A new record's values; an unfilled record frees nothing, a filled one frees what its fields took.
TEST(PlotRequest, ConstructionValuesAndFreeing) {
  const std::size_t before = kvs::testing::kt::liveBlocks().size();
  {
    PlotRequest request;
    EXPECT_EQ(request.mode, 32);
    EXPECT_EQ(request.flag1, 1);
    EXPECT_EQ(request.flag2, 1);
    EXPECT_FALSE(request.bounds.isValid());
    EXPECT_FALSE(request.bounds.isOrthogonal());
    EXPECT_EQ(request.further, 0);
    EXPECT_EQ(request.classIds.GetSize() + request.workIds.GetSize() + request.names.GetSize() +
                  request.secondClassIds.GetSize(),
              0);
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), before) << "nothing allocated";
    request.classIds.Add(IID_IKvEntity);
    request.workIds.Add(kvsWorkID());
    request.names.Add(KvsStringW(u"name"));
    request.secondClassIds.Add(IID_IKvEntity);
    EXPECT_GT(kvs::testing::kt::liveBlocks().size(), before);
  }
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
