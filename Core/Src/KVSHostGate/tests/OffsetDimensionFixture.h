// Fixture of the offset dimension's tests: the class registered, the platform's offset-dimension
// engine double in the object manager, a measured curve held by the object manager, and a filled
// dimension along it.
//
// The filled dimension measures the segment (0,0,0)-(10,0,0) (parameters 0 to 1) with its dimension
// line 2.5 above: A1 (0,2.5,0), T0 (5,2.5,0), A2 (10,2.5,0), P1 and P2 at the segment's ends.
#pragma once

#include "GateHostFixture.h"

#include "Dimensions/KvOffsetDimension.h"
#include "Managers/IdLinkMap.h"

#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvsIds.h>
#include <KvsPtr.h>

#include <Host/AcDbCurves.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <numbers>

namespace kvs::testing::gate {

// A platform entity whose geometry is a settable list: the measured curve.
class MeasuredCurve : public CKvDbEntity {
 public:
  kvsGeomEntArray geometry;
  HRESULT getGeometryEx(kvsGeomEntArray& list, DWORD) override {
    list.Append(geometry);
    return S_OK;
  }
};

// The grip index as the one-element list grip moves take.
inline AcDbIntArray Grip(int index) {
  AcDbIntArray grips;
  grips.append(index);
  return grips;
}

struct OffsetDimensionDeleter {
  void operator()(KvOffsetDimension* dim) const { delete dim; }
};
using OffsetDimensionPtr = std::unique_ptr<KvOffsetDimension, OffsetDimensionDeleter>;

class OffsetDimensionTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvOffsetDimension::rxInit();
    kvs::testing::resetOffsetDimensionEngine();
    ASSERT_EQ(kvs::testing::registerOffsetDimensionEngine(), S_OK);
    m_curve = new MeasuredCurve;
    m_curveHolder = static_cast<IKvObject*>(m_curve);
    m_curve->geometry.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
    ASSERT_EQ(gpKvObjManager->RegisterObject(m_curve), S_OK);
  }
  void TearDown() override {
    gpKvObjManager->UnregisterFactory(IID_IKvOffsetDimension);
    kvs::testing::resetOffsetDimensionEngine();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A reference to the measured curve at a parameter.
  KvGeometryParam Reference(double parameter, const kvsWorkID& target) const {
    KvGeometryParam reference;
    reference.init(kvsComplexWorkID(target), KvGePoint3d(10 * parameter, 0, 0), kvsWorkID(), 2);
    reference.m_parameter = parameter;
    return reference;
  }

  // The filled dimension (not in a database), its references on the target (the curve by default).
  OffsetDimensionPtr Filled(std::optional<kvsWorkID> target = std::nullopt) const {
    OffsetDimensionPtr dim(new KvOffsetDimension);
    const kvsWorkID aim = target ? *target : m_curve->m_ID;
    dim->setOffsetDistance(2.5);
    KvsArray<KvsEntityGeometry> line;
    line.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 2.5, 0), KvGePoint3d(10, 2.5, 0))));
    dim->setDimensionLine(line);
    // The second reference is a copy of the first with its own parameter, as the dimension files it.
    KvGeometryParam second = Reference(0.0, aim);
    second.m_parameter = 1.0;
    dim->setReferences(Reference(0.0, aim), second);
    dim->setParameters(0.0, 0.0003, 1.0);
    const KvGeVector3d x(1, 0, 0);
    dim->setDirections(x, x, x);
    dim->setLineEnds(KvGePoint3d(0, 2.5, 0), KvGePoint3d(5, 2.5, 0), KvGePoint3d(10, 2.5, 0));
    dim->setTangents(x, x);
    dim->setOrigins(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0));
    dim->setFlags(0);
    dim->setMeasuredLength(10.0);
    dim->setFactor(1.0);
    dim->setReferenceAxis(x);
    dim->setTextPosition(AcGePoint3d(5, 2.5, 0));
    dim->setDimtxt(1.0);
    dim->setDimasz(1.0);
    dim->setDimgap(0.5);
    return dim;
  }

  // The same reference; with sameIds false its ids may have been relinked.
  static void ExpectSameReference(const KvGeometryParam& a, const KvGeometryParam& b, bool sameIds = true) {
    if (sameIds) {
      EXPECT_EQ(IdText(a.m_targetId), IdText(b.m_targetId));
      EXPECT_TRUE(a.m_complexId == b.m_complexId);
    }
    EXPECT_TRUE(a.m_point.isEqualTo(b.m_point));
    EXPECT_EQ(IdText(a.m_viewportId), IdText(b.m_viewportId));
    EXPECT_TRUE(a.m_transform.isEqualTo(b.m_transform));
    EXPECT_EQ(a.m_parameter, b.m_parameter);
    EXPECT_EQ(a.m_kind, b.m_kind);
  }

  // Every member of the two dimensions equal.
  static void ExpectSameMembers(const KvOffsetDimension& a, const KvOffsetDimension& b, bool sameIds = true) {
    EXPECT_EQ(a.offsetDistance(), b.offsetDistance());
    ASSERT_EQ(a.dimensionLine().GetSize(), b.dimensionLine().GetSize());
    for (int i = 0; i < a.dimensionLine().GetSize(); ++i) EXPECT_TRUE(a.dimensionLine()[i] == b.dimensionLine()[i]);
    ExpectSameReference(a.firstReference(), b.firstReference(), sameIds);
    ExpectSameReference(a.secondReference(), b.secondReference(), sameIds);
    EXPECT_EQ(a.startParameter(), b.startParameter());
    EXPECT_EQ(a.stepParameter(), b.stepParameter());
    EXPECT_EQ(a.endParameter(), b.endParameter());
    EXPECT_TRUE(a.firstArrowDirection().isEqualTo(b.firstArrowDirection()));
    EXPECT_TRUE(a.textDirection().isEqualTo(b.textDirection()));
    EXPECT_TRUE(a.secondArrowDirection().isEqualTo(b.secondArrowDirection()));
    EXPECT_TRUE(a.firstLineEnd().isEqualTo(b.firstLineEnd()));
    EXPECT_TRUE(a.textBasePoint().isEqualTo(b.textBasePoint()));
    EXPECT_TRUE(a.secondLineEnd().isEqualTo(b.secondLineEnd()));
    EXPECT_TRUE(a.firstTangent().isEqualTo(b.firstTangent()));
    EXPECT_TRUE(a.secondTangent().isEqualTo(b.secondTangent()));
    EXPECT_TRUE(a.firstOrigin().isEqualTo(b.firstOrigin()));
    EXPECT_TRUE(a.secondOrigin().isEqualTo(b.secondOrigin()));
    EXPECT_EQ(a.flags(), b.flags());
    EXPECT_EQ(a.measuredLength(), b.measuredLength());
    EXPECT_EQ(a.factor(), b.factor());
    EXPECT_TRUE(a.referenceAxis().isEqualTo(b.referenceAxis()));
  }

  // Appends the dimension to model space; closed.
  AcDbObjectId AddToModel(OffsetDimensionPtr dim) { return Append(dim.release()); }

  template <class F>
  void WithDimension(const AcDbObjectId& id, AcDb::OpenMode mode, F body) {
    KvOffsetDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, mode, true), Acad::eOk);
    body(dim);
    dim->close();
  }

  MeasuredCurve* m_curve = nullptr;
  MObjPtr<IKvObject> m_curveHolder;
};

}  // namespace kvs::testing::gate
