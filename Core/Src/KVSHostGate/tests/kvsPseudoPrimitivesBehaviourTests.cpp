// The pseudo-primitives in a drawing: the host's answers outside a database, the carried object's drawing,
// transform, copy, explode, erase, close and hand-over, the per-class answers, the line's extension, the
// circle's grips and the hatch's preparation.
#include "PseudoPrimitivesFixture.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::pseudo;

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
