// The pseudo-primitives: their DWG record (versions, the old reader, a saved and reopened drawing), DXF,
// the host's answers outside a database, the carried object's drawing, transform, copy, explode, erase,
// close and hand-over, the per-class answers, the line's extension, the circle's grips and the hatch's
// preparation.
#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "LegacyRecordSample.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/CBaseStdGeometry.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSEntity/KvHatchCache.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "Pseudo/PseudoPrimitives.h"
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include <CKvDbEntity.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::legacy_record;
using kvs::testing::TestShape;
using kvs::testing::gate::WithObject;

constexpr PseudoKind kKinds[] = {PseudoKind::Line,    PseudoKind::Circle, PseudoKind::Arc,  PseudoKind::Polyline,
                                 PseudoKind::Ellipse, PseudoKind::Spline, PseudoKind::Hatch};

std::string Name(PseudoKind kind) { return kvs::standin::ToUtf8(PseudoClassName(kind)); }

// A user-defined hatch (spacing 0.5) of one closed rectangular contour in the XY plane.
kvsHatch RectangleHatch(const KvGePoint3d& corner, double width, double height) {
  kvsHatch hatch;
  kvsPline3d rectangle;
  for (const KvGePoint3d& vertex : {corner, corner + KvGeVector3d(width, 0, 0), corner + KvGeVector3d(width, height, 0),
                                    corner + KvGeVector3d(0, height, 0)})
    rectangle.addVertex(vertex);
  rectangle.setClosed(true);
  hatch.contours.Add(rectangle);
  hatch.patternType = 0;
  hatch.patternSpacing = 0.5;
  return hatch;
}

// The gate's standard geometry object as the entity part of a platform object the manager makes.
HRESULT CreateStdGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* geometry = new kvs::gate::CBaseStdGeometry;
  geometry->attachTo(owner);
  *sink = geometry;
  return S_OK;
}

HRESULT CreateGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new TestShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

// A TestShape that moves its current list when transformed (the sample keeps the shared body, which
// transforms nothing), so a transform that reaches the platform object shows in its geometry.
class MovingShape : public TestShape {
 public:
  HRESULT transformBy(const KvGeMatrix3d& matrix) override {
    covering().transformBy(matrix);
    return S_OK;
  }
};

HRESULT CreateMovingShapeSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new MovingShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

KvsEntityGeometry LineItem(double x0, double y0, double x1, double y1) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0)));
}

// The first point of the first item of a list.
KvGePoint3d FirstStart(const kvsGeomEntArray& list) {
  KvGePoint3d low, high;
  list.getBoundBlock(0).getMinMaxPoints(low, high);
  return low;
}

class PseudoPrimitivesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    kvs::testing::kvtyp::objManager().registerEntityClass(IID_IKvGeometry, &CreateGeometrySink);
    kvs::testing::journal("kvtyp.context").clear();
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
    UnregisterPseudoClasses();
  }

  // A platform object (a TestShape with one line item) made by the object manager, with its own work id.
  static MObjPtr<IKvDbObject> NewPlatformObject() {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made, 1), S_OK);
    MObjPtr<IKvDbObject> object(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
    if (made) made->Release();
    if (object) {
      object->m_ID.Generate();
      kvs::testing::testShapeOf(object.p)->covering().Add(LineItem(0, 0, 4, 0));
    }
    return object;
  }

  // A new pseudo-primitive of the kind with host geometry of its own (a polyline of three vertices),
  // carrying platform when given; not resident.
  static AcDbEntity* NewPseudo(PseudoKind kind, IKvDbObject* platform = nullptr) {
    AcDbEntity* entity = MakePseudoPrimitive(kind);
    EXPECT_NE(entity, nullptr);
    if (!entity) return nullptr;
    if (auto* line = AcDbLine::cast(entity)) {
      line->setStartPoint(AcGePoint3d(1, 2, 0));
      line->setEndPoint(AcGePoint3d(5, 2, 0));
    } else if (auto* circle = AcDbCircle::cast(entity)) {
      circle->setCenter(AcGePoint3d(1, 1, 0));
      circle->setRadius(2);
    } else if (auto* arc = AcDbArc::cast(entity)) {
      arc->setRadius(2);
      arc->setEndAngle(std::numbers::pi / 2);
    } else if (auto* polyline = AcDbPolyline::cast(entity)) {
      for (unsigned i = 0; i < 3; ++i) polyline->addVertexAt(i, AcGePoint2d(i, i % 2));
    }
    if (platform) GetKVSEntity2(entity)->setDbObject(platform);
    return entity;
  }

  static std::vector<std::string> ContextLines() { return kvs::testing::journal("kvtyp.context").lines(); }
};

// A pseudo-primitive of a class derived from a pseudo class is none.
class KinPseudoLine : public kvsPseudoLine {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvTestKinPseudoLine"); }
};

// The seven classes are pseudo-primitives by their exact class; the carrier's explode and the lists ask
// the same function.
TEST_F(PseudoPrimitivesTest, ExactClassesArePseudoPrimitives) {
  for (const PseudoKind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    std::unique_ptr<AcDbEntity> entity(MakePseudoPrimitive(kind));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(kvs::standin::ToUtf8(entity->isA()->name()), Name(kind));
    EXPECT_EQ(entity->isA()->myParent()->name(), std::u16string(PseudoBaseClassName(kind)));
    EXPECT_TRUE(IsKvsPseudoEntity(entity.get()));
    EXPECT_NE(GetKVSEntity2(entity.get()), nullptr);
  }
  newAcRxClass(u"KvTestKinPseudoLine", u"kvsPseudoLine");
  acrxBuildClassHierarchy();
  KinPseudoLine kin;
  AcDbLine plain;
  EXPECT_FALSE(IsKvsPseudoEntity(&kin));
  EXPECT_FALSE(IsKvsPseudoEntity(&plain));
  deleteAcRxClass(acrxFindAcRxClass(u"KvTestKinPseudoLine"));
}

// ---- DWG record ----

// Every class and version: 2, 0 and below (not the spline's) read the block, 1 the old reader; 3, and
// the spline's 0 and below, are reported and refused. The polyline keeps its vertices.
TEST_F(PseudoPrimitivesTest, DwgRecordVersionsPerClass) {
  const Record old = Data([](Record& r) { Entity(r, 1); }, 1);
  for (const PseudoKind kind : kKinds) {
    MObjPtr<IKvDbObject> platform = NewPlatformObject();
    const AcDbObjectId source = Append(NewPseudo(kind, platform.p));
    for (const Adesk::Int32 version : {-1, 0, 1, 2, 3}) {
      SCOPED_TRACE(Name(kind) + " version " + std::to_string(version));
      kvs::testing::journal("kvtyp.context").clear();
      AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
      WithObject<AcDbEntity>(source, AcDb::kForRead, [&](AcDbEntity* entity) {
        if (auto* polyline = AcDbPolyline::cast(entity))
          ASSERT_EQ(polyline->AcDbPolyline::dwgOutFields(&filer), Acad::eOk);
        else
          ASSERT_EQ(entity->AcDbEntity::dwgOutFields(&filer), Acad::eOk);
        filer.writeInt32(version);
        if (version == 1)
          old.Write(filer);
        else
          ASSERT_EQ(static_cast<const CKVSEntity2*>(GetKVSEntity2(entity))->dwgOutFields(&filer, entity), S_OK);
      });
      const AcDbObjectId target = Append(MakePseudoPrimitive(kind));
      filer.rewind();
      Acad::ErrorStatus status = Acad::eNotApplicable;
      WithObject<AcDbEntity>(target, AcDb::kForWrite, [&](AcDbEntity* entity) {
        status = entity->dwgInFields(&filer);
        const bool refused = version == 3 || (kind == PseudoKind::Spline && version <= 0);
        EXPECT_EQ(status, refused ? Acad::eRecordNotReadable : Acad::eOk);
        const std::string report = "ReportUnreadableRecord " + Name(kind) + " " + std::to_string(version);
        const std::vector<std::string> lines = ContextLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), report), refused ? 1 : 0);
        IKvDbObject* object = GetKVSEntity2(entity)->dbObject();
        EXPECT_EQ(object != nullptr, !refused);
        if (refused || !object) return;
        TestShape* shape = kvs::testing::testShapeOf(object);
        ASSERT_NE(shape, nullptr);
        // The old reader fills the cached list; the block carries the source's item.
        EXPECT_EQ(shape->m_2dOriginalCache.GetSize(), version == 1 ? 1 : 0);
        EXPECT_EQ(shape->covering().GetSize(), 1);
        if (auto* polyline = AcDbPolyline::cast(entity)) {
          EXPECT_EQ(polyline->numVerts(), 3u);
        }
      });
    }
  }
}

// A record cut anywhere after the entity's fields (before the version, before the block, at every item
// of an old record) answers 301 and leaves the entity's own properties as they were.
TEST_F(PseudoPrimitivesTest, CutRecordRefusedUnchanged) {
  const Record old = Data([](Record& r) { Entity(r, 1); }, 1);
  std::unique_ptr<AcDbEntity> source(NewPseudo(PseudoKind::Circle));
  source->setColorIndex(2);
  auto attempt = [&](const std::function<void(AcDbDwgFiler&)>& rest) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    ASSERT_EQ(source->AcDbEntity::dwgOutFields(&filer), Acad::eOk);
    rest(filer);
    filer.rewind();
    std::unique_ptr<AcDbEntity> target(MakePseudoPrimitive(PseudoKind::Circle));
    target->setColorIndex(5);
    EXPECT_EQ(target->dwgInFields(&filer), Acad::eRecordNotReadable);
    EXPECT_EQ(target->colorIndex(), 5);
    EXPECT_EQ(GetKVSEntity2(target.get())->dbObject(), nullptr);
  };
  attempt([](AcDbDwgFiler&) {});
  attempt([](AcDbDwgFiler& f) { f.writeInt32(2); });
  for (std::size_t cut = 0; cut < old.size(); ++cut) {
    SCOPED_TRACE(cut);
    attempt([&](AcDbDwgFiler& f) {
      f.writeInt32(1);
      old.Write(f, cut);
    });
  }
}

// Saved and reopened, the pseudo-primitives come back of their classes with their platform objects;
// the polyline keeps its vertices. The line's host geometry is not filed: it is filled from the
// platform item read back.
TEST_F(PseudoPrimitivesTest, SavedDrawingReopensThePseudoPrimitives) {
  for (const PseudoKind kind : {PseudoKind::Line, PseudoKind::Circle, PseudoKind::Polyline})
    Append(NewPseudo(kind, NewPlatformObject().p));
  const std::u16string path = (kvs::testing::scratch() / "pseudo.dwg").u16string();
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);

  auto reopened = std::make_unique<AcDbDatabase>(false, true);
  ASSERT_EQ(reopened->readDwgFile(path.c_str()), Acad::eOk);
  std::vector<std::string> classes;
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, reopened->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->newIterator(iterator), Acad::eOk);
  for (; !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(iterator->getEntity(entity, AcDb::kForRead), Acad::eOk);
    classes.push_back(kvs::standin::ToUtf8(entity->isA()->name()));
    EXPECT_TRUE(IsKvsPseudoEntity(entity));
    CKVSEntity2* part = GetKVSEntity2(entity);
    ASSERT_NE(part, nullptr);
    TestShape* shape = kvs::testing::testShapeOf(part->dbObject());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->covering().GetSize(), 1);
    if (auto* polyline = AcDbPolyline::cast(entity)) {
      EXPECT_EQ(polyline->numVerts(), 3u);
    }
    if (auto* line = AcDbLine::cast(entity)) {
      EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
      EXPECT_EQ(line->endPoint(), AcGePoint3d(4, 0, 0));
    }
    entity->close();
  }
  delete iterator;
  space->close();
  EXPECT_EQ(classes, (std::vector<std::string>{"kvsPseudoLine", "kvsPseudoCircle", "kvsPseudoPolyline"}));
  gIdsManager.PurgeDatabase(reopened.get());
}

// A geometry item's kind and box, as text.
std::string Outline(const KvsEntityGeometry& item) {
  KvGePoint3d low, high;
  item.getBoundBlock().getMinMaxPoints(low, high);
  char text[200];
  std::snprintf(text, sizeof text, "kind %d (%.6f %.6f %.6f)-(%.6f %.6f %.6f)", int(item.geometryType()), low.x,
                low.y, low.z, high.x, high.y, high.z);
  return text;
}

// Reopened, a pseudo-primitive over a standard geometry object whose host geometry is not filed keeps
// its platform geometry through a host edit: the colour change closes it with the sync flag, and the
// sync takes the host copy filled from the platform item, not an empty one.
TEST_F(PseudoPrimitivesTest, ReopenedStdGeometryKeepsItsShapeThroughAHostEdit) {
  const kvsHatch hatch = RectangleHatch(KvGePoint3d(1, 1, 0), 4, 3);
  const KvGeVector3d z(0, 0, 1), x(1, 0, 0);
  struct Row {
    PseudoKind kind;
    const IID* classId;
    KvsEntityGeometry item;
  };
  const Row rows[] = {
      {PseudoKind::Line, &IID_IKvLine, KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(1, 2, 0), KvGePoint3d(7, 5, 0)))},
      {PseudoKind::Circle, &IID_IKvCircle, KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(3, 4, 0), z, 2.5))},
      {PseudoKind::Arc, &IID_IKvArc,
       KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(3, 4, 0), z, x, 2.5, 0, std::numbers::pi / 2))},
      {PseudoKind::Ellipse, &IID_IKvEllipticArc,
       KvsEntityGeometry(KvGeEllipArc3d(KvGePoint3d(2, 1, 0), x, KvGeVector3d(0, 1, 0), 4, 2, 0, std::numbers::pi))},
      {PseudoKind::Spline, &IID_IKvSpline,
       KvsEntityGeometry(KvGeNurbCurve3d(3, {0, 0, 0, 0, 1, 1, 1, 1},
                                         {KvGePoint3d(0, 0, 0), KvGePoint3d(2, 3, 0), KvGePoint3d(5, 3, 0),
                                          KvGePoint3d(7, 0, 0)}))},
      {PseudoKind::Hatch, &IID_IKvHatch, KvsEntityGeometry(hatch)},
  };
  // The platform object of each, as the drawing's reader makes it again: a database entity over the
  // gate's standard geometry object.
  for (const Row& row : rows)
    kvs::testing::kvtyp::objManager().registerEntityClass(*row.classId, &CreateStdGeometrySink);

  // Host copy and platform item alike, as when a plain entity becomes a pseudo-primitive; the item as
  // the append's sync leaves it is what must come back.
  std::vector<KvsEntityGeometry> written;
  for (const Row& row : rows) {
    SCOPED_TRACE(Name(row.kind));
    AcDbEntity* entity = MakePseudoPrimitive(row.kind);
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(CEntCvt::ConvertGeom(entity, row.item, nullptr, m_db), S_OK);
    IKvObject* made = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(*row.classId, &made, 1), S_OK);
    MObjPtr<IKvDbObject> platform(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
    made->Release();
    ASSERT_NE(platform.p, nullptr);
    platform->m_ID.Generate();
    auto* geometry = dynamic_cast<kvs::gate::CBaseStdGeometry*>(platform->m_pSink.p);
    ASSERT_NE(geometry, nullptr);
    geometry->item() = row.item;
    geometry->covering().Add(row.item);
    GetKVSEntity2(entity)->setDbObject(platform.p);
    Append(entity);
    written.push_back(geometry->item());
    EXPECT_EQ(*geometry->getTypeID(), *row.classId);
  }
  const std::u16string path = (kvs::testing::scratch() / "pseudo-std.dwg").u16string();
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);

  auto reopened = std::make_unique<AcDbDatabase>(false, true);
  ASSERT_EQ(reopened->readDwgFile(path.c_str()), Acad::eOk);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, reopened->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  std::vector<AcDbObjectId> ids;
  for (const AcDbObjectId& id : AcDbBlockTableRecord::cast(space)->kvsEntityIds()) ids.push_back(id);
  space->close();
  ASSERT_EQ(ids.size(), std::size(rows));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(Name(rows[i].kind));
    WithObject<AcDbEntity>(ids[i], AcDb::kForWrite,
                           [](AcDbEntity* entity) { EXPECT_EQ(entity->setColorIndex(3), Acad::eOk); });
    WithObject<AcDbEntity>(ids[i], AcDb::kForRead, [&](AcDbEntity* entity) {
      IKvDbObject* platform = GetKVSEntity2(entity)->dbObject();
      ASSERT_NE(platform, nullptr);
      auto* geometry = dynamic_cast<kvs::gate::CBaseStdGeometry*>(platform->m_pSink.p);
      ASSERT_NE(geometry, nullptr);
      const KvsEntityGeometry& item = geometry->item();
      EXPECT_NE(item.color(), written[i].color()) << "the edit reached the platform item";
      EXPECT_EQ(Outline(item), Outline(written[i]));
      if (rows[i].kind == PseudoKind::Line) {
        EXPECT_EQ(item.line().startPoint(), KvGePoint3d(1, 2, 0));
        EXPECT_EQ(item.line().endPoint(), KvGePoint3d(7, 5, 0));
      }
      if (rows[i].kind == PseudoKind::Circle) {
        EXPECT_EQ(item.circarc().center(), KvGePoint3d(3, 4, 0));
        EXPECT_EQ(item.circarc().radius(), 2.5);
      }
    });
  }
  gIdsManager.PurgeDatabase(reopened.get());
}

// ---- DXF ----

// The base groups, then 100 with the class's DXF name (the polyline's own groups included); reading
// is refused without reading.
TEST_F(PseudoPrimitivesTest, DxfWritesTheMarkerAndRefusesToRead) {
  for (const PseudoKind kind : kKinds) {
    SCOPED_TRACE(Name(kind));
    std::unique_ptr<AcDbEntity> entity(NewPseudo(kind, NewPlatformObject().p));
    AcDbMemoryDxfFiler filer(AcDb::kFileFiler, m_db);
    ASSERT_EQ(entity->dxfOutFields(&filer), Acad::eOk);
    ASSERT_GT(filer.itemCount(), 0u);
    const AcDbMemoryDxfFiler::Item& last = filer.itemAt(filer.itemCount() - 1);
    EXPECT_EQ(last.code, 100);
    EXPECT_NE(last.text.find(u"PSEUDO"), std::u16string::npos);
    EXPECT_EQ(last.text, entity->isA()->dxfName());
    bool polylineGroups = false;
    for (std::size_t i = 0; i < filer.itemCount(); ++i)
      polylineGroups |= filer.itemAt(i).code == 100 && filer.itemAt(i).text == u"AcDbPolyline";
    EXPECT_EQ(polylineGroups, kind == PseudoKind::Polyline);
    filer.rewind();
    EXPECT_EQ(entity->dxfInFields(&filer), Acad::eRecordNotReadable);
    EXPECT_EQ(filer.readPosition(), 0u) << "nothing read";
  }
}

// ---- Behaviour ----

// The plain host entity of a kind's base class with the same geometry as NewPseudo gives it.
std::unique_ptr<AcDbEntity> PlainTwin(PseudoKind kind) {
  std::unique_ptr<AcDbEntity> plain(AcDbEntity::cast(acrxFindAcRxClass(PseudoBaseClassName(kind))->create()));
  if (auto* line = AcDbLine::cast(plain.get())) {
    line->setStartPoint(AcGePoint3d(1, 2, 0));
    line->setEndPoint(AcGePoint3d(5, 2, 0));
  } else if (auto* circle = AcDbCircle::cast(plain.get())) {
    circle->setCenter(AcGePoint3d(1, 1, 0));
    circle->setRadius(2);
  }
  return plain;
}

std::vector<std::string> Drawn(AcDbEntity* entity) {
  kvs::testing::host::GiRecorder recorder;
  entity->worldDraw(&recorder.worldDraw());
  return recorder.lines();
}

// Outside a database a pseudo-primitive draws and answers sub-entities and intersections as its host
// base does; in one, it draws its platform object and the mix-in answers.
TEST_F(PseudoPrimitivesTest, HostAnswersOutsideADatabaseMixInInside) {
  for (const PseudoKind kind : {PseudoKind::Line, PseudoKind::Circle}) {
    SCOPED_TRACE(Name(kind));
    AcDbEntity* pseudo = NewPseudo(kind, NewPlatformObject().p);
    const std::unique_ptr<AcDbEntity> plain = PlainTwin(kind);
    AcDbLine crossing(AcGePoint3d(2, -5, 0), AcGePoint3d(2, 5, 0));
    AcDbFullSubentPath path(AcDb::kEdgeSubentType, 1);

    EXPECT_EQ(Drawn(pseudo), Drawn(plain.get()));
    int count = 0;
    AcDbFullSubentPath* paths = nullptr;
    EXPECT_EQ(pseudo->getSubentPathsAtGsMarker(AcDb::kEdgeSubentType, 1, AcGePoint3d(), AcGeMatrix3d(), count, paths),
              Acad::eOk);
    EXPECT_EQ(count, 1);
    delete[] paths;
    std::unique_ptr<AcDbEntity> edge(pseudo->subentPtr(path));
    EXPECT_NE(edge, nullptr);
    AcGePoint3dArray hostPoints, points;
    plain->intersectWith(&crossing, AcDb::kOnBothOperands, hostPoints);
    pseudo->intersectWith(&crossing, AcDb::kOnBothOperands, points);
    EXPECT_EQ(points.length(), hostPoints.length());

    const AcDbObjectId id = Append(pseudo);
    WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) {
      EXPECT_NE(Drawn(entity), Drawn(plain.get()));
      paths = nullptr;
      EXPECT_EQ(entity->getSubentPathsAtGsMarker(AcDb::kEdgeSubentType, 1, AcGePoint3d(), AcGeMatrix3d(), count,
                                                 paths),
                Acad::eInvalidInput)
          << "markers below the renderer's first name nothing";
      delete[] paths;
    });
  }
}

// The host's save-graphics pass reaches the pseudo polyline's saveAs: a save in an older form draws the
// platform object as the world drawing does; the proxy graphics are left to the host (nothing drawn).
// Another pseudo-primitive keeps the host's saveAs, which draws for both save types.
TEST_F(PseudoPrimitivesTest, PolylineSaveGraphicsThroughTheHostPass) {
  const auto saved = [](const AcDbObjectId& id, AcDb::SaveType type) {
    kvs::testing::host::GiRecorder recorder;
    EXPECT_EQ(kvs::testing::host::saveGraphics(id, type, recorder), Acad::eOk);
    return recorder.lines();
  };
  const auto drawn = [](const AcDbObjectId& id) {
    kvs::testing::host::GiRecorder recorder;
    recorder.setRegenType(kAcGiSaveWorldDrawForProxy);
    WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) { entity->worldDraw(&recorder.worldDraw()); });
    return recorder.lines();
  };
  const AcDbObjectId polyline = Append(NewPseudo(PseudoKind::Polyline, NewPlatformObject().p));
  const AcDbObjectId line = Append(NewPseudo(PseudoKind::Line, NewPlatformObject().p));
  ASSERT_FALSE(drawn(polyline).empty());
  EXPECT_EQ(saved(polyline, AcDb::kSaveOlderForm), drawn(polyline));
  EXPECT_TRUE(saved(polyline, AcDb::kSaveProxyGraphics).empty());
  EXPECT_EQ(saved(line, AcDb::kSaveProxyGraphics), drawn(line));
}

// Per class: planar, closed, periodic, the start parameter and the spline form; where the class keeps
// the host's answer it equals the plain host entity's. The mix-in sees the linetype scale 1.0.
TEST_F(PseudoPrimitivesTest, PerClassAnswers) {
  enum Answer { Host = -1, No = 0, Yes = 1 };
  struct Row {
    PseudoKind kind;
    Answer planar, closed, periodic, startParamZero, splineRefused;
  };
  const Row rows[] = {
      {PseudoKind::Line, Yes, No, No, Yes, Host},        {PseudoKind::Circle, Yes, Yes, Yes, Yes, Host},
      {PseudoKind::Arc, Yes, No, No, Host, Host},        {PseudoKind::Polyline, Yes, Host, Host, Yes, Yes},
      {PseudoKind::Ellipse, Host, Host, Host, Host, Host}, {PseudoKind::Spline, Host, Host, Host, Host, Host},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Name(row.kind));
    std::unique_ptr<AcDbEntity> pseudo(NewPseudo(row.kind));
    const std::unique_ptr<AcDbEntity> plain = PlainTwin(row.kind);
    auto* curve = AcDbCurve::cast(pseudo.get());
    auto* host = AcDbCurve::cast(plain.get());
    ASSERT_NE(curve, nullptr);
    auto expect = [](Answer answer, bool actual, bool hostAnswer) {
      EXPECT_EQ(actual, answer == Host ? hostAnswer : answer == Yes);
    };
    expect(row.planar, curve->isPlanar(), host->isPlanar());
    expect(row.closed, curve->isClosed(), host->isClosed());
    expect(row.periodic, curve->isPeriodic(), host->isPeriodic());
    double param = 7.0, hostParam = 7.0;
    const Acad::ErrorStatus start = curve->getStartParam(param);
    const Acad::ErrorStatus hostStart = host->getStartParam(hostParam);
    if (row.startParamZero == Yes) {
      EXPECT_EQ(start, Acad::eOk);
      EXPECT_EQ(param, 0.0);
    } else {
      EXPECT_EQ(start, hostStart);
    }
    AcDbSpline* spline = nullptr;
    AcDbSpline* hostSpline = nullptr;
    const Acad::ErrorStatus splineStatus = curve->getSpline(spline);
    const Acad::ErrorStatus hostSplineStatus = host->getSpline(hostSpline);
    EXPECT_EQ(splineStatus, row.splineRefused == Yes ? Acad::eNotApplicable : hostSplineStatus);
    delete spline;
    delete hostSpline;

    ASSERT_EQ(pseudo->setLinetypeScale(2.5), Acad::eOk);
    EXPECT_EQ(GetKVSEntity2(pseudo.get())->linetypeScale(), 1.0);
  }
  kvsPseudoHatch hatch;
  EXPECT_TRUE(hatch.isPlanar());
}

// Transform reaches the platform object and the host entity; the transformed copy is a clone of the
// class carrying a transformed platform object, the source unchanged.
TEST_F(PseudoPrimitivesTest, TransformAndTransformedCopy) {
  // The platform objects made here, and the copy's made while it is read, move their geometry.
  kvs::testing::kvtyp::objManager().registerEntityClass(kvs::testing::CLSID_TestShape, &CreateMovingShapeSink);
  MObjPtr<IKvDbObject> platform = NewPlatformObject();
  const AcDbObjectId id = Append(NewPseudo(PseudoKind::Line, platform.p));
  AcGeMatrix3d up;
  up.setToTranslation(AcGeVector3d(0, 10, 0));
  WithObject<AcDbLine>(id, AcDb::kForWrite, [&](AcDbLine* line) {
    ASSERT_EQ(line->transformBy(up), Acad::eOk);
    EXPECT_EQ(line->startPoint(), AcGePoint3d(1, 12, 0));
  });
  EXPECT_NEAR(FirstStart(kvs::testing::testShapeOf(platform.p)->covering()).y, 10.0, 1e-9);
  EXPECT_NE(platform->m_lStatus & 0x2, 0);

  WithObject<AcDbLine>(id, AcDb::kForRead, [&](AcDbLine* line) {
    AcDbEntity* copy = nullptr;
    ASSERT_EQ(line->getTransformedCopy(up, copy), Acad::eOk);
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<AcDbEntity> owned(copy);
    EXPECT_EQ(copy->isA(), kvsPseudoLine::desc());
    EXPECT_TRUE(copy->objectId().isNull());
    IKvDbObject* copied = GetKVSEntity2(copy)->dbObject();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, platform.p);
    EXPECT_NEAR(FirstStart(kvs::testing::testShapeOf(copied)->covering()).y, 20.0, 1e-9);
    EXPECT_NEAR(FirstStart(kvs::testing::testShapeOf(platform.p)->covering()).y, 10.0, 1e-9);
    GetKVSEntity2(copy)->setDbObject(nullptr);
  });
}

// Explode gives the platform object's entities; without a platform object the host's own explode.
TEST_F(PseudoPrimitivesTest, ExplodeFallsBackToTheHost) {
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "platform object" : "none");
    std::unique_ptr<AcDbEntity> polyline(NewPseudo(PseudoKind::Polyline, carried ? NewPlatformObject().p : nullptr));
    polyline->setDatabaseDefaults(m_db);
    AcDbVoidPtrArray set;
    ASSERT_EQ(polyline->explode(set), Acad::eOk);
    EXPECT_EQ(set.length(), carried ? 1 : 2) << "the platform's one line, or the host's two segments";
    for (int i = 0; i < set.length(); ++i) delete static_cast<AcDbEntity*>(set[i]);
  }
}

// Erase and unerase reach the platform object; a host edit of the circle's radius reaches its standard
// geometry at the close; a hand-over moves the platform object's identity to the successor.
TEST_F(PseudoPrimitivesTest, EraseCloseAndHandOver) {
  MObjPtr<CKvDbEntity> platform(new CKvDbEntity);
  auto* geometry = new kvs::gate::CBaseStdGeometry;
  geometry->attachTo(static_cast<IKvDbObject*>(platform.p));
  const AcDbObjectId id = Append(NewPseudo(PseudoKind::Circle, platform.p));
  WithObject<AcDbEntity>(id, AcDb::kForRead,
                         [&](AcDbEntity* circle) { ASSERT_EQ(KvGetEntityStyle(geometry->item(), circle), S_OK); });

  WithObject<AcDbCircle>(id, AcDb::kForWrite, [](AcDbCircle* entity) { EXPECT_EQ(entity->setRadius(5), Acad::eOk); });
  ASSERT_EQ(geometry->item().geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_NEAR(geometry->item().circarc().radius(), 5.0, 1e-9);

  Erase(id);
  EXPECT_NE(platform->m_lStatus & 0x2, 0);
  WithObject<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) { EXPECT_EQ(entity->erase(false), Acad::eOk); },
                         true);
  EXPECT_EQ(platform->m_lStatus & 0x2, 0);

  const kvsWorkID before = platform->m_ID;
  AcDbObject* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForWrite), Acad::eOk);
  auto* successor = new kvsDbObject;
  ASSERT_EQ(open->handOverTo(successor), Acad::eObjectToBeDeleted);
  delete open;
  EXPECT_NE(platform->m_ID, before) << "the platform object got a new work id";
  successor->close();
}

// ---- The line's extension and the circle's grips ----

TEST_F(PseudoPrimitivesTest, LineExtend) {
  struct Case {
    const char* name;
    bool start;
    AcGePoint3d to;
    Acad::ErrorStatus status;
    AcGePoint3d newStart, newEnd;
  };
  const AcGePoint3d s(1, 2, 0), e(5, 2, 0);
  const Case cases[] = {
      {"start onto the end", true, AcGePoint3d(5.00005, 2, 0), Acad::eInvalidInput, s, e},
      {"start nearer the end", true, AcGePoint3d(4, 2, 0), Acad::eInvalidInput, s, e},
      {"end nearer the start", false, AcGePoint3d(1.5, 2, 0), Acad::eInvalidInput, s, e},
      {"start moved out", true, AcGePoint3d(-1, 2, 0), Acad::eOk, AcGePoint3d(-1, 2, 0), e},
      {"start moved in", true, AcGePoint3d(2, 2, 0), Acad::eOk, AcGePoint3d(2, 2, 0), e},
      {"end moved out", false, AcGePoint3d(9, 2, 0), Acad::eOk, s, AcGePoint3d(9, 2, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(NewPseudo(PseudoKind::Line));
    auto* line = static_cast<kvsPseudoLine*>(entity.get());
    EXPECT_EQ(line->extend(c.start, c.to), c.status);
    EXPECT_EQ(line->startPoint(), c.newStart);
    EXPECT_EQ(line->endPoint(), c.newEnd);
  }
  kvsPseudoCircle circle;
  EXPECT_EQ(circle.extend(1.0), Acad::eNotApplicable);
  EXPECT_EQ(circle.extend(true, AcGePoint3d(1, 0, 0)), Acad::eNotApplicable);
}

TEST_F(PseudoPrimitivesTest, CircleGrips) {
  struct Case {
    const char* name;
    std::vector<int> grips;
    AcGeVector3d offset;
    AcGePoint3d center;
    double radius;
  };
  const AcGePoint3d c0(1, 1, 0);
  const Case cases[] = {
      {"none", {}, AcGeVector3d(3, 0, 0), c0, 2.0},
      {"centre", {0}, AcGeVector3d(3, 0, 0), AcGePoint3d(4, 1, 0), 2.0},
      {"0 and 3: +y quadrant", {0, 3}, AcGeVector3d(0, 1, 0), c0, 3.0},
      {"-x quadrant", {2}, AcGeVector3d(-2, 0, 0), c0, 4.0},
      {"last nonzero wins", {4, 1, 0}, AcGeVector3d(1, 0, 0), c0, 3.0},
      {"unknown", {7}, AcGeVector3d(3, 0, 0), c0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(NewPseudo(PseudoKind::Circle));
    auto* circle = static_cast<kvsPseudoCircle*>(entity.get());
    AcDbIntArray grips;
    for (int g : c.grips) grips.append(g);
    EXPECT_EQ(circle->moveGripPointsAt(grips, c.offset), Acad::eOk);
    EXPECT_EQ(circle->center(), c.center);
    EXPECT_NEAR(circle->radius(), c.radius, 1e-12);
  }

  // A tilted circle: a quadrant grip moved gives the radius the host's own grip point moved gives.
  const AcGeVector3d tilted = AcGeVector3d(0, 0.6, 0.8);
  const AcGeVector3d offset(0.3, -0.7, 0.4);
  struct Quadrant {
    int pseudoGrip, hostGrip;
  };
  for (const Quadrant q : {Quadrant{1, 1}, Quadrant{3, 2}, Quadrant{2, 3}, Quadrant{4, 4}}) {
    SCOPED_TRACE(q.pseudoGrip);
    kvsPseudoCircle circle(c0, tilted, 2.0);
    AcDbCircle host(c0, tilted, 2.0);
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    ASSERT_EQ(host.getGripPoints(points, modes, ids), Acad::eOk);
    ASSERT_EQ(points.length(), 5);
    AcDbIntArray grips;
    grips.append(q.pseudoGrip);
    ASSERT_EQ(circle.moveGripPointsAt(grips, offset), Acad::eOk);
    EXPECT_NEAR(circle.radius(), (points[q.hostGrip] + offset).distanceTo(c0), 1e-12);
  }
}

// ---- The hatch ----

// One item with property 256 unset gets 1 before drawing (and its host hatch reaches the cache); an
// item with a key keeps it, and two items are left alone.
TEST_F(PseudoPrimitivesTest, HatchItemKeyBeforeDrawing) {
  struct Case {
    const char* name;
    int items;
    std::int32_t key;  // -1: none set
    std::int32_t expected;
  };
  const Case cases[] = {{"one unset", 1, -2, 1}, {"one set to -1", 1, -1, 1}, {"one keyed", 1, 7, 7},
                        {"two", 2, -2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<IKvDbObject> platform = NewPlatformObject();
    kvsGeomEntArray& list = kvs::testing::testShapeOf(platform.p)->covering();
    list.RemoveAll();
    for (int i = 0; i < c.items; ++i) {
      KvsEntityGeometry item(LineItem(0, 0, 1, 0));
      if (c.key != -2) item.setIProperty(kGEP_PartKey, c.key);
      list.Add(item);
    }
    const AcDbObjectId id = Append(NewPseudo(PseudoKind::Hatch, platform.p));
    WithObject<AcDbEntity>(id, AcDb::kForRead, [](AcDbEntity* entity) { Drawn(entity); });
    std::int32_t key = -1;
    list[0].getIProperty(kGEP_PartKey, key);
    EXPECT_EQ(key, c.expected);
  }
}

// The one hatch item of a pseudo hatch, keyed before drawing, reaches the carrier's hatch cache under
// that key (a user-defined pattern, drawn through a host hatch).
TEST_F(PseudoPrimitivesTest, HatchItemReachesTheHatchCache) {
  MObjPtr<IKvDbObject> platform = NewPlatformObject();
  kvsGeomEntArray& list = kvs::testing::testShapeOf(platform.p)->covering();
  list.RemoveAll();
  list.Add(KvsEntityGeometry(RectangleHatch(KvGePoint3d(0, 0, 0), 4, 4)));
  const AcDbObjectId id = Append(NewPseudo(PseudoKind::Hatch, platform.p));
  WithObject<AcDbEntity>(id, AcDb::kForRead, [](AcDbEntity* entity) {
    Drawn(entity);
    KvHatchCache* cache = GetKVSEntity2(entity)->hatchCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetCount(), 1);
    KvHatchCacheElement cached;
    ASSERT_TRUE(cache->Lookup(1, cached));
    EXPECT_NE(cached.m_pHatch, nullptr);
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
