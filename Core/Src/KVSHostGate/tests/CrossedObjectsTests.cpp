// Tests of crossed objects: plain host curves and hatches replaced by pseudo-primitives that carry
// their platform objects, the pseudo copies and the pseudo-primitive hooks.
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"

#include "GateUtils/CrossedObjects.h"
#include "GateUtils/PseudoCopy.h"
#include "Managers/IdLinkMap.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Pseudo/PseudoPrimitives.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::GateHostTest;

// Asks the run-time class of the object itself, so a pseudo-primitive answers with its own name
// and not with that of the host class it derives from.
std::string ClassName(const AcDbObject* object) { return kvs::standin::ToUtf8(object->isA()->name()); }

// The pseudo-primitive hooks record their calls and run the defaults.
std::vector<PseudoKind> gMade;
// Raw pointers, with no reference or ownership taken. They serve for comparison within one row or
// case, and the tests clear the list before each one.
std::vector<std::pair<AcDbEntity*, IKvDbObject*>> gBound;

// The kind is noted before the default maker runs, so a failed make is recorded too. The hook is a
// plain function pointer and can't capture the fixture, which is why the records live at namespace
// scope.
AcDbEntity* RecordMake(PseudoKind kind) {
  gMade.push_back(kind);
  return MakePseudoPrimitiveDefault(kind);
}
// Notes the pair before binding. An empty gBound therefore means that binding was never tried, not
// that it was tried and failed.
HRESULT RecordBind(AcDbEntity* pseudo, IKvDbObject* object) {
  gBound.emplace_back(pseudo, object);
  return BindPseudoObjectDefault(pseudo, object);
}

// The tests share one path: AddEntity makes a resident host entity, Cross links a platform object
// to its id and lists the work id in gpCrossedObjects, ConvertCrossedObjects works through that
// list, and OpenForRead shows what the id holds afterwards.
class CrossedObjectsTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // Must come before any call of Cross, which creates its object by the sample class id
    // CLSID_TestShape.
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr,
                                              -1, 0, 0),
              S_OK);
    CreateCrossedObjects();
    gMade.clear();
    gBound.clear();
    // Setting a hook returns the one it replaces. Both are kept for TearDown, so a test may
    // install further hooks without restoring them itself.
    m_previousMake = SetMakePseudoPrimitiveHook(&RecordMake);
    m_previousBind = SetBindPseudoObjectHook(&RecordBind);
    // The records must exist before AddEntity runs, since it gives their ids to each entity it
    // makes.
    m_layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
    m_linetype = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"Dashed");
  }
  // Undoes SetUp in front of the base class: the hooks and the id links are global and would reach
  // into the next test, and purging the links still needs the fixture's database.
  void TearDown() override {
    SetMakePseudoPrimitiveHook(m_previousMake);
    SetBindPseudoObjectHook(m_previousBind);
    DestroyCrossedObjects();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // Makes the entity resident with the six common properties and an extension dictionary; closed.
  AcDbObjectId AddEntity(AcDbEntity* entity) {
    // The values differ from what a new entity has, so a property that the conversion forgets to
    // copy shows up as a mismatch in the test.
    EXPECT_EQ(entity->setColorIndex(3), Acad::eOk);
    EXPECT_EQ(entity->setLayer(m_layer), Acad::eOk);
    EXPECT_EQ(entity->setLinetype(m_linetype), Acad::eOk);
    EXPECT_EQ(entity->setLinetypeScale(2.5), Acad::eOk);
    EXPECT_EQ(entity->setLineWeight(AcDb::kLnWt050), Acad::eOk);
    EXPECT_EQ(entity->setPlotStyleName(u"Thin"), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, entity), Acad::eOk);
    // The host gives an extension dictionary only to an object that is already in a database, so
    // this has to follow addAcDbObject.
    EXPECT_EQ(entity->createExtensionDictionary(), Acad::eOk);
    // The entity is still open for write after it was added. Left open, it would block the later
    // opens by id; after this line, reach it through the returned id and not through the pointer.
    entity->close();
    return id;
  }
  // A TestShape linked to the host id (registered with the object manager unless told otherwise), its
  // work id crossed. The object manager holds the only reference.
  IKvObject* Cross(const AcDbObjectId& id, bool registered = true) {
    IKvObject* object = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
    // Read while the local reference is held: an unregistered object may be gone after the Release
    // below, yet its id has to stay linked and crossed.
    const kvsWorkID workId = object->getWorkID();
    EXPECT_TRUE(gIdsManager.Link(workId, id));
    gpCrossedObjects->Add(workId);
    if (registered) {
      EXPECT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
    }
    object->Release();
    // The pointer is borrowed from the object manager, so callers must not release it. Without
    // registration nothing is left to point to, and null is returned; the crossed id then leads to
    // a host entity but to no platform object.
    return registered ? object : nullptr;
  }
  // The caller must close the entity. A failed open is reported but does not stop the test, so
  // callers check for null before they use the result.
  AcDbEntity* OpenForRead(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    return entity;
  }

  AcDbObjectId m_layer, m_linetype;
  MakePseudoPrimitiveHook m_previousMake = nullptr;
  BindPseudoObjectHook m_previousBind = nullptr;
};

// Of unit length already (0.36 + 0.64 = 1), so a class that normalises its normal still compares
// equal, and off the Z axis, so a copy left with the default normal is noticed.
const AcGeVector3d kSlanted = AcGeVector3d(0.0, 0.6, 0.8);

// Each vertex has its own bulge and widths, so values written to the wrong index can't pass. The
// bulge of -1 at the last vertex belongs to the closing segment, a clockwise half circle from (4,
// 3) back to (0, 0). The caller owns the polyline.
AcDbPolyline* WidePolyline() {
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2);
  polyline->addVertexAt(1, AcGePoint2d(4, 0), 0.0, 0.3, 0.4);
  polyline->addVertexAt(2, AcGePoint2d(4, 3), -1.0, 0.5, 0.6);
  polyline->setClosed(true);
  polyline->setThickness(1.5);
  polyline->setNormal(kSlanted);
  polyline->setElevation(2.0);
  return polyline;
}

AcGePoint2dArray Points2d(std::initializer_list<AcGePoint2d> points) {
  AcGePoint2dArray array;
  for (const AcGePoint2d& point : points) array.append(point);
  return array;
}

AcGePoint3dArray Points(std::initializer_list<AcGePoint3d> points) {
  AcGePoint3dArray array;
  for (const AcGePoint3d& point : points) array.append(point);
  return array;
}

// The geometry of the pseudo copy, read through its host base class.
struct Row {
  // One row per kind of source entity. The make function returns a new entity that AddEntity hands
  // to the database; check gets the converted one, open for read. As check returns void, an ASSERT
  // inside it leaves that check alone and the rest of the row still runs.
  const char* name;
  std::function<AcDbEntity*()> make;
  const char* pseudoClass;
  std::function<void(const AcDbEntity*)> check;
};

std::vector<Row> Rows() {
  return {
      {"line", [] {
         auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         line->setThickness(0.5);
         line->setNormal(kSlanted);
         return line;
       },
       "kvsPseudoLine",
       [](const AcDbEntity* copy) {
         // The cast accepts derived classes, so it succeeds on the pseudo-primitive and lets its
         // geometry be read as that of a plain line. The exact class is compared separately in the
         // test.
         const AcDbLine* line = AcDbLine::cast(copy);
         ASSERT_NE(line, nullptr);
         EXPECT_EQ(line->startPoint(), AcGePoint3d(1, 2, 3));
         EXPECT_EQ(line->endPoint(), AcGePoint3d(4, 5, 6));
         EXPECT_EQ(line->thickness(), 0.5);
         EXPECT_TRUE(line->normal().isEqualTo(kSlanted));
       }},
      {"circle", [] {
         auto* circle = new AcDbCircle(AcGePoint3d(1, 1, 0), kSlanted, 2.5);
         circle->setThickness(0.25);
         return circle;
       },
       "kvsPseudoCircle",
       [](const AcDbEntity* copy) {
         const AcDbCircle* circle = AcDbCircle::cast(copy);
         ASSERT_NE(circle, nullptr);
         EXPECT_EQ(circle->center(), AcGePoint3d(1, 1, 0));
         EXPECT_TRUE(circle->normal().isEqualTo(kSlanted));
         EXPECT_EQ(circle->radius(), 2.5);
         EXPECT_EQ(circle->thickness(), 0.25);
       }},
      {"arc", [] {
         auto* arc = new AcDbArc(AcGePoint3d(0, 1, 2), kSlanted, 3.0, 0.5, 2.0);
         arc->setThickness(0.75);
         return arc;
       },
       "kvsPseudoArc",
       [](const AcDbEntity* copy) {
         const AcDbArc* arc = AcDbArc::cast(copy);
         ASSERT_NE(arc, nullptr);
         EXPECT_EQ(arc->center(), AcGePoint3d(0, 1, 2));
         EXPECT_TRUE(arc->normal().isEqualTo(kSlanted));
         EXPECT_EQ(arc->radius(), 3.0);
         EXPECT_EQ(arc->startAngle(), 0.5);
         EXPECT_EQ(arc->endAngle(), 2.0);
         EXPECT_EQ(arc->thickness(), 0.75);
       }},
      {"polyline", [] { return WidePolyline(); }, "kvsPseudoPolyline",
       [](const AcDbEntity* copy) {
         const AcDbPolyline* polyline = AcDbPolyline::cast(copy);
         ASSERT_NE(polyline, nullptr);
         // The source polyline has been replaced by now, so a second one is built with the same
         // values to compare with. It never enters a database and is deleted at the end of the
         // check.
         const AcDbPolyline* original = WidePolyline();
         ASSERT_EQ(polyline->numVerts(), 3u);
         for (unsigned int i = 0; i < 3; ++i) {
           AcGePoint3d point, expected;
           double bulge = 0, startWidth = 0, endWidth = 0, bulgeWas = 0, startWas = 0, endWas = 0;
           polyline->getPointAt(i, point);
           // The 3D overload gives world coordinates, which depend on the normal and the elevation
           // as well as on the vertex. Comparing these points therefore covers setNormal and
           // setElevation too, which have no check of their own.
           original->getPointAt(i, expected);
           EXPECT_TRUE(point.isEqualTo(expected)) << i;
           polyline->getBulgeAt(i, bulge);
           original->getBulgeAt(i, bulgeWas);
           EXPECT_EQ(bulge, bulgeWas) << i;
           polyline->getWidthsAt(i, startWidth, endWidth);
           original->getWidthsAt(i, startWas, endWas);
           EXPECT_EQ(startWidth, startWas) << i;
           EXPECT_EQ(endWidth, endWas) << i;
         }
         EXPECT_TRUE(polyline->isClosed());
         EXPECT_EQ(polyline->thickness(), 1.5);
         delete original;
       }},
      {"polyline of constant width", [] {
         auto* polyline = new AcDbPolyline;
         polyline->addVertexAt(0, AcGePoint2d(0, 0));
         polyline->addVertexAt(1, AcGePoint2d(1, 1));
         polyline->setConstantWidth(0.7);
         return polyline;
       },
       "kvsPseudoPolyline",
       [](const AcDbEntity* copy) {
         const AcDbPolyline* polyline = AcDbPolyline::cast(copy);
         ASSERT_NE(polyline, nullptr);
         double width = 0.0;
         // The call succeeds just when all segments share one width, so the eOk is part of the
         // check and not merely a guard for the value.
         EXPECT_EQ(polyline->getConstantWidth(width), Acad::eOk);
         EXPECT_EQ(width, 0.7);
         EXPECT_FALSE(polyline->isClosed());
       }},
      {"ellipse", [] { return new AcDbEllipse(AcGePoint3d(1, 2, 3), kSlanted, AcGeVector3d(4, 0, 0), 0.5, 0.25, 3.0); },
       "kvsPseudoEllipse",
       [](const AcDbEntity* copy) {
         const AcDbEllipse* ellipse = AcDbEllipse::cast(copy);
         ASSERT_NE(ellipse, nullptr);
         AcGePoint3d center;
         AcGeVector3d normal, major;
         double ratio = 0, start = 0, end = 0;
         ellipse->get(center, normal, major, ratio, start, end);
         EXPECT_EQ(center, AcGePoint3d(1, 2, 3));
         EXPECT_TRUE(normal.isEqualTo(kSlanted));
         EXPECT_EQ(major, AcGeVector3d(4, 0, 0));
         EXPECT_EQ(ratio, 0.5);
         EXPECT_EQ(start, 0.25);
         EXPECT_EQ(end, 3.0);
       }},
      {"spline of fit data", [] {
         // The constructor takes the order, 4, while getFitData answers the degree, which is one
         // less; hence the 3 expected below.
         return new AcDbSpline(Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}), AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0),
                               4, 0.01);
       },
       "kvsPseudoSpline",
       [](const AcDbEntity* copy) {
         const AcDbSpline* spline = AcDbSpline::cast(copy);
         ASSERT_NE(spline, nullptr);
         AcGePoint3dArray points;
         int degree = 0;
         double tolerance = 0;
         Adesk::Boolean tangents = false;
         AcGeVector3d start, end;
         ASSERT_EQ(spline->getFitData(points, degree, tolerance, tangents, start, end), Acad::eOk);
         EXPECT_EQ(points.length(), 3);
         EXPECT_EQ(points[1], AcGePoint3d(1, 2, 0));
         EXPECT_EQ(degree, 3);
         EXPECT_EQ(tolerance, 0.01);
         EXPECT_TRUE(tangents);
         EXPECT_EQ(start, AcGeVector3d(1, 0, 0));
         EXPECT_EQ(end, AcGeVector3d(0, 1, 0));
       }},
      {"spline of NURBS data", [] {
         // The counts must fit together: 3 control points + degree 2 + 1 = 6 knots. The middle
         // weight of 0.5 makes the curve truly rational, so weights that were dropped or reset to
         // 1 would be noticed.
         AcGeDoubleArray knots, weights;
         for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.append(k);
         for (double w : {1.0, 0.5, 1.0}) weights.append(w);
         return new AcDbSpline(2, true, false, false, Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), knots, weights,
                               0.001, 0.002);
       },
       "kvsPseudoSpline",
       [](const AcDbEntity* copy) {
         const AcDbSpline* spline = AcDbSpline::cast(copy);
         ASSERT_NE(spline, nullptr);
         int degree = 0;
         // Each flag starts as the opposite of the expected answer, so a value that getNurbsData
         // leaves untouched fails the check.
         Adesk::Boolean rational = false, closed = true, periodic = true;
         AcGePoint3dArray points;
         AcGeDoubleArray knots, weights;
         double pointTol = 0, knotTol = 0;
         ASSERT_EQ(spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol),
                   Acad::eOk);
         EXPECT_EQ(degree, 2);
         EXPECT_TRUE(rational);
         EXPECT_FALSE(closed);
         EXPECT_FALSE(periodic);
         EXPECT_EQ(points.length(), 3);
         EXPECT_EQ(knots.length(), 6);
         ASSERT_EQ(weights.length(), 3);
         EXPECT_EQ(weights[1], 0.5);
         EXPECT_EQ(pointTol, 0.001);
         EXPECT_EQ(knotTol, 0.002);
       }},
      {"hatch", [] {
         auto* hatch = new AcDbHatch;
         hatch->setPattern(AcDbHatch::kUserDefined, u"_USER");
         hatch->setPatternSpace(0.5);
         hatch->setPatternAngle(0.25);
         hatch->setPatternDouble(true);
         // The empty bulge array stands for straight edges. Four vertices go in without repeating
         // the first, which is why the check below expects a different count.
         hatch->appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {4, 0}, {4, 3}, {0, 3}}), AcGeDoubleArray());
         return hatch;
       },
       "kvsPseudoHatch",
       [](const AcDbEntity* copy) {
         const AcDbHatch* hatch = AcDbHatch::cast(copy);
         ASSERT_NE(hatch, nullptr);
         EXPECT_EQ(hatch->patternType(), AcDbHatch::kUserDefined);
         EXPECT_EQ(hatch->patternSpace(), 0.5);
         EXPECT_EQ(hatch->patternAngle(), 0.25);
         EXPECT_TRUE(hatch->patternDouble());
         ASSERT_EQ(hatch->numLoops(), 1);
         Adesk::Int32 type = 0;
         AcGePoint2dArray vertices;
         AcGeDoubleArray bulges;
         ASSERT_EQ(hatch->getLoopAt(0, type, vertices, bulges), Acad::eOk);
         // The loop type is a set of bits, so the external bit is tested alone and others may be
         // set beside it.
         EXPECT_TRUE(type & AcDbHatch::kExternal);
         // The platform contour comes back closed by its first vertex.
         ASSERT_EQ(vertices.length(), 5);
         EXPECT_EQ(vertices[2], AcGePoint2d(4, 3));
         EXPECT_EQ(vertices[4], AcGePoint2d(0, 0));
       }},
  };
}

TEST_F(CrossedObjectsTest, EachPlainClassBecomesItsPseudoPrimitiveWithTheSameIdGeometryAndProperties) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // The records are emptied for each row because the checks below expect exactly one make, one
    // bind and one graphics line.
    gMade.clear();
    gBound.clear();
    kvs::testing::journal("host.gfx").clear();
    const AcDbObjectId id = AddEntity(row.make());
    AcDbObjectId dictionary;
    {
      AcDbEntity* original = OpenForRead(id);
      // The dictionary id has to be noted before the conversion replaces the entity, and the
      // entity closed again so that the conversion can open it.
      dictionary = original->extensionDictionary();
      original->close();
    }
    IKvObject* platform = Cross(id);
    // Counted after Cross has dropped its own reference, so that any later difference comes from
    // the conversion.
    const LONG referencesBefore = platform->GetKtRefCount();

    EXPECT_EQ(ConvertCrossedObjects(), S_OK);
    EXPECT_EQ(gpCrossedObjects->GetSize(), 0);

    // The same id now opens the replacement: the pseudo-primitive took over the original's place
    // in the database, so other references by id stay valid.
    AcDbEntity* entity = OpenForRead(id);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(ClassName(entity), row.pseudoClass);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(kvs::standin::ToUtf8(PseudoClassName(gMade[0])), row.pseudoClass);
    // Looks at the direct parent in the host's class tree, so the table of base names is checked
    // against how the classes were really registered.
    EXPECT_EQ(kvs::standin::ToUtf8(entity->isA()->myParent()->name()),
              kvs::standin::ToUtf8(PseudoBaseClassName(gMade[0])));
    row.check(entity);

    EXPECT_EQ(entity->colorIndex(), 3);
    EXPECT_EQ(entity->layerId(), m_layer);
    EXPECT_EQ(entity->linetypeId(), m_linetype);
    EXPECT_EQ(entity->linetypeScale(), 2.5);
    EXPECT_EQ(entity->lineWeight(), AcDb::kLnWt050);
    // The host allocates this string for the caller, who must free it with acutDelString.
    ACHAR* plotStyle = entity->plotStyleName();
    EXPECT_EQ(kvs::standin::ToUtf8(plotStyle), "Thin");
    acutDelString(plotStyle);
    // The very same dictionary must follow the entity. A new one with equal content would break
    // ids that others hold to it.
    EXPECT_EQ(entity->extensionDictionary(), dictionary);

    // The copy carries the platform object with one reference of its own.
    CKVSEntity2* part = PseudoObjectPart(entity);
    ASSERT_NE(part, nullptr);
    void* asDbObject = nullptr;
    ASSERT_EQ(platform->QueryInterface(IID_IKvDbObject, &asDbObject), S_OK);
    // Gives back the reference that QueryInterface added. Otherwise the count below would be two
    // above referencesBefore instead of one.
    platform->Release();
    EXPECT_EQ(part->dbObject(), static_cast<IKvDbObject*>(asDbObject));
    ASSERT_EQ(gBound.size(), 1u);
    // The object must be bound to the entity that now lives under the id, not to some temporary
    // copy.
    EXPECT_EQ(gBound[0].first, entity);
    EXPECT_EQ(platform->GetKtRefCount(), referencesBefore + 1);
    EXPECT_EQ(gIdsManager.getIdByKvsId(platform->getWorkID()), id);
    EXPECT_THAT(kvs::testing::journal("host.gfx").lines(),
                ElementsAre("recordGraphicsModified " + kvs::testing::host::idName(id)));
    entity->close();
  }
}

// Every case expects the same outcome: the conversion still answers S_OK, the id leaves the list,
// and the entity keeps its class and colour. The derived polyline shows that the source class must
// match exactly, or pseudo-primitives would be converted again.
TEST_F(CrossedObjectsTest, IdsThatCannotBeConvertedAreSkippedAndLeaveTheirEntityUnchanged) {
  struct Case {
    const char* name;
    std::function<void(const AcDbObjectId&)> arrange;
    bool registered;
    // A plain function pointer, so a lambda that creates an AcDbLine or AcDbHatch must name
    // AcDbEntity* as its return type; its deduced type would not convert.
    AcDbEntity* (*make)();
    const char* className;
  } cases[] = {
      {"failed open", [](const AcDbObjectId& id) { kvs::testing::host::failOpen(id, Acad::eWasOpenForWrite); }, true,
       []() -> AcDbEntity* { return new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)); }, "AcDbLine"},
      {"no platform object", nullptr, false,
       []() -> AcDbEntity* { return new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)); }, "AcDbLine"},
      {"refused hand-over",
       [](const AcDbObjectId& id) {
         kvs::testing::faults().failAlways("host.handOver", Acad::eWasOpenForRead, kvs::testing::host::idName(id));
       },
       true, []() -> AcDbEntity* { return new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)); }, "AcDbLine"},
      {"class derived from the polyline", nullptr, true,
       [] { return MakePseudoPrimitiveDefault(PseudoKind::Polyline); }, "kvsPseudoPolyline"},
      {"entity of another class", nullptr, true, []() -> AcDbEntity* { return new AcDbEntity; }, "AcDbEntity"},
      {"hatch whose conversion fails",
       [](const AcDbObjectId&) {
         kvs::testing::faults().failAlways("host.hatch.getLoop", Acad::eInvalidInput, "0");
       },
       true, []() -> AcDbEntity* {
         auto* hatch = new AcDbHatch;
         hatch->appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {1, 0}, {1, 1}}), AcGeDoubleArray());
         return hatch;
       },
       "AcDbHatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gBound.clear();
    const AcDbObjectId id = AddEntity(c.make());
    IKvObject* platform = Cross(id, c.registered);
    const LONG references = platform ? platform->GetKtRefCount() : 0;
    // Run after AddEntity and Cross, since the faults need the host id and must not disturb the
    // setup. A case given nullptr has an empty function here and is skipped.
    if (c.arrange) c.arrange(id);

    EXPECT_EQ(ConvertCrossedObjects(), S_OK);
    EXPECT_EQ(gpCrossedObjects->GetSize(), 0);
    // Faults set with failAlways stay in force until cleared and would spill over into the next
    // case.
    kvs::testing::faults().clear();

    AcDbEntity* entity = OpenForRead(id);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(ClassName(entity), c.className);
    EXPECT_EQ(entity->colorIndex(), 3);
    // For the refused hand-over this also fixes the order of steps: the platform object may be
    // bound only once the replacement has taken the id.
    EXPECT_TRUE(gBound.empty());
    if (platform) {
      // A skipped id must neither keep a reference to the platform object nor drop the manager's.
      EXPECT_EQ(platform->GetKtRefCount(), references);
    }
    entity->close();
  }
}

TEST_F(CrossedObjectsTest, NoCopyIsLoggedAndAnsweredAsFailure) {
  AcDbHatch hatch;
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {1, 0}, {1, 1}}), AcGeDoubleArray()), Acad::eOk);
  kvs::testing::faults().failAlways("host.hatch.getLoop", Acad::eInvalidInput, "0");
  AcDbEntity other;
  // Starts as a non-null pointer, so the null check after the first call proves that a failing
  // MakePseudoCopy resets it.
  AcDbEntity* out = &other;
  EXPECT_EQ(MakePseudoCopy(out, &hatch), E_FAIL);
  EXPECT_EQ(out, nullptr);
  // A bare AcDbEntity has no pseudo-primitive to match, so this call fails without any fault being
  // set.
  EXPECT_EQ(MakePseudoCopy(out, &other), E_FAIL);

  // A maker that gives nothing, or an entity of another base, gives no copy either.
  SetMakePseudoPrimitiveHook([](PseudoKind) -> AcDbEntity* { return nullptr; });
  AcDbLine line;
  EXPECT_EQ(MakePseudoCopy(out, &line), E_FAIL);
  // The maker succeeds here but gives a circle for a line. The result must be refused, since line
  // geometry can't be written to it.
  SetMakePseudoPrimitiveHook([](PseudoKind) -> AcDbEntity* { return new AcDbCircle; });
  EXPECT_EQ(MakePseudoCopy(out, &line), E_FAIL);
  EXPECT_EQ(out, nullptr);

  // Picks out the lines of this one check, as the monitor may hold other messages.
  std::vector<std::string> noCopy;
  for (const std::u16string& text : m_monitor.texts())
    if (text.find(u"!pOut") != std::u16string::npos) noCopy.push_back(kvs::standin::ToUtf8(text));
  // One line for each of the four failed calls: the faulty hatch, the bare entity, the maker that
  // gives null and the maker that gives a circle. 80004005 is E_FAIL in hexadecimal, and the text
  // is compared exactly, down to the space before the closing quote.
  EXPECT_EQ(noCopy, std::vector<std::string>(4, "ERROR(80004005) 'RETERRIF marco, expr: !pOut '"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
