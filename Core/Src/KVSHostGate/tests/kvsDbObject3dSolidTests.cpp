// The module solid: its transformations, grips and stretch points, drawing, DWG and DXF records, its
// notifications as a persistent reactor and the placement write-back of the platform entity's update.
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/DeepCloneState.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"

#include <CKvDbEntity.h>
#include <KvsHostBridge.h>

#include "GateHostFixture.h"
#include "SolidSamples.h"

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbProxy.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UndoTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestShape;
using kvs::testing::gate::GripShape;

// Matrices compared entry by entry within 1e-9.
bool SameMatrix(const AcGeMatrix3d& a, const AcGeMatrix3d& b) {
  AcGeTol tol;
  tol.setEqualVector(1e-9);
  return a.isEqualTo(b, tol);
}
bool SameMatrix(const KvGeMatrix3d& a, const AcGeMatrix3d& b) { return SameMatrix(kv2ac(a), b); }

class SolidTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvsDbObject3dSolid::rxInit();
  }
  void TearDown() override {
    m_platform = nullptr;
    gEventsCaller.m_savingDbs.RemoveAll();
    gDeepCloneState.End();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A platform entity over a TestShape sink; the solid carrying it (a unit box for a body), appended to
  // model space and closed.
  AcDbObjectId AppendSolid(bool withPlatform = true) {
    auto* solid = new kvsDbObject3dSolid;
    EXPECT_EQ(solid->kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)), Acad::eOk);
    if (withPlatform) {
      m_platform = new CKvDbEntity;
      m_shape = kvs::testing::gate::AttachGripShape(static_cast<IKvDbObject*>(m_platform.p));
      solid->setDbObject(m_platform.p);
    }
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, solid), Acad::eOk);
    space->close();
    solid->close();
    return id;
  }
  GripShape* Shape() const { return m_shape; }

  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, mode), Acad::eOk);
    auto* solid = dynamic_cast<kvsDbObject3dSolid*>(object);
    EXPECT_NE(solid, nullptr);
    if (solid) use(solid);
    object->close();
  }

  MObjPtr<CKvDbEntity> m_platform;
  GripShape* m_shape = nullptr;  // held by the platform object
};

AcGeMatrix3d Translation(double x, double y, double z) { return AcGeMatrix3d::translation(AcGeVector3d(x, y, z)); }

// ---- Transformations ----

TEST_F(SolidTest, TransformsGoToThePlatformObjectFirst) {
  const AcDbObjectId id = AppendSolid();
  AcGeMatrix3d shear;
  shear(0, 1) = 0.5;
  AcGeMatrix3d stretch = AcGeMatrix3d::scaling(2.0);
  stretch(1, 1) = 1.0;
  const AcGeMatrix3d nearIdentity = Translation(1e-12, 0, 0);
  struct Row {
    const char* name;
    AcGeMatrix3d xform;
    bool platform;
    Acad::ErrorStatus status;
  };
  const Row unchanged[] = {
      {"shear", shear, true, Acad::eCannotScaleNonUniformly},
      {"non-uniform scale", stretch, true, Acad::eCannotScaleNonUniformly},
      {"identity within the tolerance", nearIdentity, true, Acad::eOk},
      {"no platform object", Translation(5, 0, 0), false, Acad::eOk},
  };
  for (const Row& row : unchanged) {
    SCOPED_TRACE(row.name);
    With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
      if (!row.platform) solid->setDbObject(nullptr);
      m_platform->m_lStatus &= ~KVS_DB_HOST_MARKED;
      EXPECT_EQ(solid->transformBy(row.xform), row.status);
      EXPECT_TRUE(SameMatrix(solid->placement(), AcGeMatrix3d()));
      EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), AcGeMatrix3d()));
      EXPECT_EQ(m_platform->m_lStatus & KVS_DB_HOST_MARKED, 0) << "the platform object untouched";
      if (!row.platform) solid->setDbObject(m_platform.p);
    });
  }

  // T1 then T2: the placement is T2·T1 times its former value, the body moved alike.
  const AcGeMatrix3d t1 = Translation(1, 2, 3);
  const AcGeMatrix3d t2 = AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(2.0);
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    EXPECT_EQ(solid->transformBy(t1), Acad::eOk);
    EXPECT_EQ(solid->transformBy(t2), Acad::eOk);
    EXPECT_TRUE(SameMatrix(solid->placement(), t2 * t1));
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), t2 * t1));
    EXPECT_NE(m_platform->m_lStatus & KVS_DB_HOST_MARKED, 0);
  });

  // A platform object that refuses leaves placement and body, and the host still hears eOk.
  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_FAIL;
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    EXPECT_EQ(solid->transformBy(Translation(9, 9, 9)), Acad::eOk);
    EXPECT_TRUE(SameMatrix(solid->placement(), t2 * t1));
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), t2 * t1));
  });
}

// ---- Grips, stretch points, explode, drawing ----

TEST_F(SolidTest, GripsAndStretchPointsComeFromTheSinkInOrder) {
  const AcDbObjectId id = AppendSolid();
  Shape()->gripPoints.Add(KvGePoint3d(1, 2, 3));
  Shape()->gripPoints.Add(KvGePoint3d(4, 5, 6));
  Shape()->stretchPoints.Add(KvGePoint3d(7, 8, 9));
  With(id, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    // Through the host's entity, as its commands and the grip session ask.
    AcDbEntity* entity = solid;
    kvs::testing::host::GripSession session;
    ASSERT_EQ(session.select(entity), 2);
    EXPECT_FALSE(session.hasGripData(entity));
    EXPECT_EQ(session.gripPoint(entity, 0), AcGePoint3d(1, 2, 3));
    EXPECT_EQ(session.gripPoint(entity, 1), AcGePoint3d(4, 5, 6));
    session.release(entity);
    AcGePoint3dArray stretch;
    EXPECT_EQ(entity->getStretchPoints(stretch), Acad::eOk);
    ASSERT_EQ(stretch.length(), 1);
    EXPECT_EQ(stretch[0], AcGePoint3d(7, 8, 9));
    AcDbGripDataPtrArray data;
    EXPECT_EQ(solid->getGripPoints(data, 1.0, 5, AcGeVector3d::kZAxis, 0), Acad::eNotImplementedYet);
    AcDbVoidPtrArray pieces;
    EXPECT_EQ(solid->explode(pieces), KVS_SOLID_NOT_EXPLODED);
    EXPECT_EQ(pieces.length(), 0);
  });
  // Without a sink: no points.
  const AcDbObjectId bare = AppendSolid(false);
  With(bare, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    EXPECT_EQ(solid->getGripPoints(grips, modes, ids), Acad::eOk);
    EXPECT_EQ(grips.length(), 0);
  });
}

TEST_F(SolidTest, GripMovesFollowTheSinkOrUpdateThePlatformObject) {
  const AcDbObjectId id = AppendSolid();
  Shape()->gripPoints.Add(KvGePoint3d(0, 0, 0));
  Shape()->placement = KvGeMatrix3d();
  AcDbIntArray first;
  first.append(0);
  const AcGeVector3d offset(2, 0, 0);

  // Without a work id: the body moves by the sink's change of placement; the accumulated placement stays.
  m_platform->m_ID = kvsWorkID();
  const std::size_t updates = kvs::testing::kvxctl::prototypeAnswers().updates.size();
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    kvs::testing::host::GripSession session;
    ASSERT_EQ(session.select(solid), 1);
    EXPECT_EQ(session.drag(solid, {0}, offset), Acad::eOk);
    session.release(solid);
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), Translation(2, 0, 0)));
    EXPECT_TRUE(SameMatrix(solid->placement(), AcGeMatrix3d()));
  });
  EXPECT_EQ(Shape()->gripPoints[0], KvGePoint3d(2, 0, 0));
  EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), updates);

  // With a work id: the platform object's update runs, the body stays. (Without a placement the
  // update's write-back leaves the solid alone.)
  Shape()->placement.reset();
  m_platform->m_ID.Generate();
  Shape()->stretchPoints.Add(KvGePoint3d(5, 0, 0));
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    // A stretch through the grip session reaches the sink's stretch move.
    AcDbEntity* entity = solid;
    kvs::testing::host::GripSession session;
    ASSERT_EQ(session.select(entity), 1);
    EXPECT_EQ(session.drag(entity, {0}, offset, true), Acad::eOk);
    session.release(entity);
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), Translation(2, 0, 0)));
    AcDbVoidPtrArray appData;
    EXPECT_EQ(entity->moveGripPointsAt(appData, offset, 0), Acad::eNotImplementedYet);
  });
  EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), updates + 1);
  EXPECT_EQ(Shape()->stretchPoints[0], KvGePoint3d(7, 0, 0));
  const std::vector<std::string> moves = kvs::testing::journal("kvxctl.samples").lines();
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "GripShape.move 0 1"), 1);
  EXPECT_EQ(std::count(moves.begin(), moves.end(), "GripShape.move 0 0"), 1);

  // A refused move changes nothing and still answers eOk.
  m_platform->m_ID = kvsWorkID();
  Shape()->moveAnswer = E_FAIL;
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    EXPECT_EQ(solid->moveGripPointsAt(first, offset), Acad::eOk);
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), Translation(2, 0, 0)));
  });
}

TEST_F(SolidTest, TheHostBodyIsDrawnAndAThrowingDrawIsCaught) {
  const AcDbObjectId id = AppendSolid();
  With(id, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    kvs::testing::host::GiRecorder recorder;
    EXPECT_TRUE(solid->worldDraw(&recorder.worldDraw()));
    EXPECT_EQ(recorder.primitives("polyline").size(), 12u) << "the box's edges";
    kvs::testing::faults().failAlways("host.solid.draw");
    EXPECT_FALSE(solid->worldDraw(&recorder.worldDraw()));
    solid->viewportDraw(&recorder.viewportDraw());
    kvs::testing::faults().clear();
  });
}

TEST_F(SolidTest, PartialUndoSetsTheFlagAndAnExceptionAnswers2) {
  const AcDbObjectId id = AppendSolid();
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    EXPECT_EQ(solid->applyPartialUndo(nullptr, kvsDbObject3dSolid::desc()), Acad::eOk);
    kvs::testing::host::throwInPartialUndoOnce();
    EXPECT_EQ(solid->applyPartialUndo(nullptr, kvsDbObject3dSolid::desc()), static_cast<Acad::ErrorStatus>(2));
    EXPECT_FALSE(solid->inPartialUndo());
  });
}

// ---- DWG ----

TEST_F(SolidTest, TheDwgRecordIsWrittenAndNeverReadBack) {
  for (const bool withPlatform : {true, false}) {
    SCOPED_TRACE(withPlatform);
    const AcDbObjectId id = AppendSolid(withPlatform);
    With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
      EXPECT_EQ(solid->transformBy(Translation(1, 0, 0)), withPlatform ? Acad::eOk : Acad::eOk);
      AcDbMemoryDwgFiler host, filer;
      ASSERT_EQ(solid->AcDbEntity::dwgOutFields(&host), Acad::eOk);
      ASSERT_EQ(solid->dwgOutFields(&filer), Acad::eOk);
      const std::size_t at = host.itemCount();
      ASSERT_GT(filer.itemCount(), at + 3);
      using ItemType = AcDbMemoryDwgFiler::ItemType;
      EXPECT_EQ(filer.typeAt(at), ItemType::kInt32);
      EXPECT_EQ(filer.typeAt(at + 1), ItemType::kBytes);
      EXPECT_EQ(filer.bytesLengthAt(at + 1), 128u);
      filer.seek(static_cast<Adesk::Int64>(at), 0);
      Adesk::Int32 version = 0;
      filer.readInt32(&version);
      EXPECT_EQ(version, 1);
      KvGeMatrix3d placement;
      filer.readBytes(&placement, sizeof placement);
      EXPECT_TRUE(SameMatrix(placement, withPlatform ? Translation(1, 0, 0) : AcGeMatrix3d()));
      // The block: its version, then the class id (16 zero bytes without a platform object).
      EXPECT_EQ(filer.typeAt(at + 2), ItemType::kInt32);
      EXPECT_EQ(filer.bytesLengthAt(at + 3), 16u);
      filer.rewind();
      EXPECT_EQ(solid->dwgInFields(&filer), Acad::eRecordNotReadable);
    });
  }
}

TEST_F(SolidTest, TheDeepCloneSetFollowsTheIdTranslation) {
  const AcDbObjectId id = AppendSolid();
  struct Row {
    const char* name;
    bool running;
    AcDb::FilerType type;
    bool filed;
  };
  const Row rows[] = {
      {"translation", true, AcDb::kIdXlateFiler, true},
      {"another filer", true, AcDb::kCopyFiler, false},
      {"no deep clone", false, AcDb::kIdXlateFiler, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gDeepCloneState.End();
    if (row.running) gDeepCloneState.Begin();
    With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
      AcDbMemoryDwgFiler filer(row.type);
      solid->dwgOutFields(&filer);
      EXPECT_EQ(gDeepCloneState.IsFiled(id), row.filed);
      gDeepCloneState.AddFiled(id);
      filer.rewind();
      solid->dwgInFields(&filer);
      EXPECT_EQ(gDeepCloneState.IsFiled(id), !row.filed);
    });
  }
}

TEST_F(SolidTest, ASavedSolidLoadsAsAProxyWhoseRecordWritesBackUnchanged) {
  const AcDbObjectId id = AppendSolid();
  const std::filesystem::path first = kvs::testing::scratch() / "solid-1.dwg";
  const std::filesystem::path second = kvs::testing::scratch() / "solid-2.dwg";
  ASSERT_EQ(m_db->saveAs(first.u16string().c_str()), Acad::eOk);
  std::vector<unsigned char> records[2];
  for (int pass = 0; pass < 2; ++pass) {
    auto* database = new AcDbDatabase(false, true);
    ASSERT_EQ(database->readDwgFile((pass == 0 ? first : second).u16string().c_str()), Acad::eOk);
    AcDbObjectId loaded;
    ASSERT_EQ(database->getAcDbObjectId(loaded, false, id.handle()), Acad::eOk);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, loaded, AcDb::kForRead), Acad::eOk);
    EXPECT_NE(AcDbProxyEntity::cast(object), nullptr);
    const AcDbKeptRecord* kept = kvsKeptRecord(object);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::u16string(kept->originalClassName()), u"kvsDbObject3dSolid");
    records[pass] = kept->originalRecord();
    object->close();
    if (pass == 0) {
      EXPECT_EQ(database->saveAs(second.u16string().c_str()), Acad::eOk);
    }
    delete database;
  }
  EXPECT_FALSE(records[0].empty());
  EXPECT_EQ(records[0], records[1]);
}

// ---- DXF ----

TEST_F(SolidTest, TheDxfRecordWritesTheMarkerVersionAndPairs) {
  const AcDbObjectId id = AppendSolid();
  m_platform->setProperty(KvsStringW(u"Count"), 0x2000, KVSVariant(std::int32_t(7)));
  With(id, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    AcDbMemoryDxfFiler host, filer;
    ASSERT_EQ(solid->AcDbEntity::dxfOutFields(&host), Acad::eOk);
    ASSERT_EQ(solid->dxfOutFields(&filer), Acad::eOk);
    const std::size_t at = host.itemCount();
    ASSERT_GE(filer.itemCount(), at + 2);
    EXPECT_EQ(filer.itemAt(at).code, 100);
    EXPECT_EQ(filer.itemAt(at).text, u"KVSOBJECT3DSOLID");
    EXPECT_EQ(filer.itemAt(at + 1).code, 90);
    EXPECT_EQ(filer.itemAt(at + 1).integer, 1);
    bool count = false;
    for (std::size_t i = at + 2; i + 1 < filer.itemCount(); ++i)
      if (filer.itemAt(i).code == 301 && filer.itemAt(i).text == u"Count") count = filer.itemAt(i + 1).integer == 7;
    EXPECT_TRUE(count);
  });
  const AcDbObjectId bare = AppendSolid(false);
  With(bare, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    AcDbMemoryDxfFiler filer;
    ASSERT_EQ(solid->dxfOutFields(&filer), Acad::eOk);
    EXPECT_EQ(filer.itemAt(filer.itemCount() - 1).code, 90) << "stops after the version";
  });
}

TEST_F(SolidTest, TheDxfReaderRefusesReportsAndUpdates) {
  const AcDbObjectId id = AppendSolid();
  auto record = [&](AcDbMemoryDxfFiler& filer, const std::function<void(AcDbMemoryDxfFiler&)>& tail) {
    With(id, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) { solid->AcDbEntity::dxfOutFields(&filer); });
    tail(filer);
    filer.rewind();
  };
  struct Row {
    const char* name;
    std::function<void(AcDbMemoryDxfFiler&)> tail;
    Acad::ErrorStatus status;
  };
  const Row rows[] = {
      {"a wrong marker", [](AcDbMemoryDxfFiler& f) { f.writeString(100, u"kvsDbObject"); }, Acad::eMissingSubclass},
      {"an empty record", [](AcDbMemoryDxfFiler& f) { f.writeString(100, u"KVSOBJECT3DSOLID"); },
       Acad::eRecordNotReadable},
      {"version 2",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"KVSOBJECT3DSOLID");
         f.writeInt32(90, 2);
       },
       Acad::eRecordNotReadable},
      {"another first group",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"KVSOBJECT3DSOLID");
         f.writeString(301, u"Count");
       },
       Acad::eRecordNotReadable},
      {"a bad pair is skipped",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"KVSOBJECT3DSOLID");
         f.writeInt32(90, 1);
         f.writeDouble(40, 2.0);
         f.writeString(301, u"Count");
         f.writeInt32(90, 3);
       },
       Acad::eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbMemoryDxfFiler filer;
    record(filer, row.tail);
    const std::size_t updates = kvs::testing::kvxctl::prototypeAnswers().updates.size();
    With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) { EXPECT_EQ(solid->dxfInFields(&filer), row.status); });
    EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size() - updates, row.status == Acad::eOk ? 1u : 0u);
  }
  KVSVariant count;
  m_platform->getProperty(KvsStringW(u"Count"), 0x2000, count);
  EXPECT_EQ(static_cast<std::int32_t>(count), 3);
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: rb.restype != AcDb::kDxfXTextString + 1 "));

  const AcDbObjectId bare = AppendSolid(false);
  AcDbMemoryDxfFiler filer;
  record(filer, [](AcDbMemoryDxfFiler& f) { f.writeString(100, u"KVSOBJECT3DSOLID"); });
  With(bare, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) {
    EXPECT_EQ(solid->dxfInFields(&filer), Acad::eRecordNotReadable);
  });
  EXPECT_TRUE(Logged("ERROR: Attempt to read an object from DXF format failed"));
}

// ---- Notifications as a persistent reactor ----

TEST_F(SolidTest, ReactorNoticesOfKinds1And2AndTheirSilences) {
  const AcDbObjectId id = AppendSolid();
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId lineId;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(lineId, line), Acad::eOk);
  space->close();
  ASSERT_EQ(line->addPersistentReactor(id), Acad::eOk);
  line->close();
  auto notices = [] {
    std::vector<std::string> lines;
    for (const std::string& l : kvs::testing::journal("kvtyp.objmgr").lines())
      if (l.rfind("OnDependency", 0) == 0) lines.push_back(l.substr(l.size() - 1));
    return lines;
  };
  auto touch = [&] {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, lineId, AcDb::kForWrite), Acad::eOk);
    object->assertWriteEnabled();
    object->close();
  };
  kvs::testing::journal("kvtyp.objmgr").clear();
  touch();
  EXPECT_EQ(notices(), std::vector<std::string>{"1"});

  gEventsCaller.m_savingDbs.Add(m_db);
  kvs::testing::journal("kvtyp.objmgr").clear();
  touch();
  EXPECT_TRUE(notices().empty()) << "a database being saved";
  gEventsCaller.m_savingDbs.RemoveAll();

  m_platform->m_lStatus |= KVS_DB_HOST_GONE;
  kvs::testing::journal("kvtyp.objmgr").clear();
  touch();
  EXPECT_TRUE(notices().empty()) << "bit 0x4";
  m_platform->m_lStatus &= ~KVS_DB_HOST_GONE;

  kvs::testing::journal("kvtyp.objmgr").clear();
  Erase(lineId);
  std::vector<std::string> erased = notices();
  EXPECT_EQ(std::count(erased.begin(), erased.end(), "2"), 1);
  kvs::testing::journal("kvtyp.objmgr").clear();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, lineId, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(object->erase(false), Acad::eOk);
  object->close();
  erased = notices();
  EXPECT_EQ(std::count(erased.begin(), erased.end(), "2"), 0) << "an unerase";
}

// ---- The platform entity's update ----

// The update writes the sink's placement into the solid: the body moves by the change.
TEST_F(SolidTest, ThePlatformEntitysUpdateWritesThePlacementBack) {
  const AcDbObjectId id = AppendSolid();
  MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
  entity->m_acadId = id;
  IKvObject* sink = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(entity.p), &sink), S_OK);
  TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(entity.p));
  With(id, AcDb::kForWrite, [&](kvsDbObject3dSolid* solid) { EXPECT_EQ(solid->transformBy(Translation(1, 0, 0)), Acad::eOk); });
  shape->placement = ac2kv(Translation(4, 0, 0));
  entity->m_lStatus |= KVS_DB_CHANGED;
  EXPECT_EQ(entity->update(), S_OK);
  With(id, AcDb::kForRead, [&](kvsDbObject3dSolid* solid) {
    EXPECT_TRUE(SameMatrix(solid->placement(), Translation(4, 0, 0)));
    EXPECT_TRUE(SameMatrix(solid->kvsBodyTransform(), Translation(4, 0, 0)));
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
