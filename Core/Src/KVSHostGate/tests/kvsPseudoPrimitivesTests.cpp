// The pseudo-primitives: their classes, their DWG record (versions, the old reader, a saved and reopened
// drawing) and DXF (their behaviour in a drawing: kvsPseudoPrimitivesBehaviourTests.cpp).
#include "PseudoPrimitivesFixture.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::pseudo;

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

}  // namespace KVS_UNITY_ID
}  // namespace
