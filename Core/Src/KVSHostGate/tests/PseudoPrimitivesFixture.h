// The pseudo-primitive tests' fixture: a gate host with the platform's samples, the pseudo-primitive
// kinds, platform objects and pseudo-primitives to test with, and the sinks the object manager makes.
#pragma once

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

namespace kvs::testing::gate::pseudo {

using namespace kvs::testing::legacy_record;
using kvs::testing::TestShape;
using kvs::testing::gate::WithObject;

inline constexpr PseudoKind kKinds[] = {PseudoKind::Line,    PseudoKind::Circle, PseudoKind::Arc,  PseudoKind::Polyline,
                                 PseudoKind::Ellipse, PseudoKind::Spline, PseudoKind::Hatch};

inline std::string Name(PseudoKind kind) { return kvs::standin::ToUtf8(PseudoClassName(kind)); }

// A user-defined hatch (spacing 0.5) of one closed rectangular contour in the XY plane.
inline kvsHatch RectangleHatch(const KvGePoint3d& corner, double width, double height) {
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
inline HRESULT CreateStdGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* geometry = new kvs::gate::CBaseStdGeometry;
  geometry->attachTo(owner);
  *sink = geometry;
  return S_OK;
}

inline HRESULT CreateGeometrySink(IKvDbObject* owner, IKvObject** sink) {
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

inline HRESULT CreateMovingShapeSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new MovingShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

inline KvsEntityGeometry LineItem(double x0, double y0, double x1, double y1) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0)));
}

// The first point of the first item of a list.
inline KvGePoint3d FirstStart(const kvsGeomEntArray& list) {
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

}  // namespace kvs::testing::gate::pseudo
