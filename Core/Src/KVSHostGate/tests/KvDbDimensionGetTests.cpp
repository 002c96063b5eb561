// Reading a host dimension into the platform dimension's record: the geometry of every host class in
// the order the classes are tested, the platform offset dimension's data, the plane and positions, the
// value taken from the measurement, the flags kept, and the refusals.
#include "GateHostFixture.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDimensions.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvsDimensionKind;
using kvs::testing::TestDimension;
using kvs::testing::TestDimensionHolder;

double Clean(double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; }

template <class P>
std::string Text(const P& p) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.6g,%.6g,%.6g)", Clean(p.x), Clean(p.y), Clean(p.z));
  return buffer;
}

// The geometry fields of the record as one line.
std::string Geometry(const KvDimensionData& d) {
  char angles[64];
  std::snprintf(angles, sizeof angles, " arc=%.6g,%.6g", d.extArcStartAngle, d.extArcEndAngle);
  char kind[48];
  std::snprintf(kind, sizeof kind, " kind=0x%x ord=%d", static_cast<unsigned>(d.kind),
                d.hasDataFlag(KVS_DIMDATA_ORDINATE_LAYOUT) ? 1 : 0);
  return "x1=" + Text(d.xLine1Point) + " x2=" + Text(d.xLine2Point) + " dl=" + Text(d.dimLinePoint) +
         " c=" + Text(d.centerPoint) +
         " sls=" + (kvdim::IsUnsetPoint(d.secondLineStart) ? "unset" : Text(d.secondLineStart)) +
         " dir=" + Text(d.direction) + angles + kind;
}

AcGePoint3d P(double x, double y, double z = 0.0) { return {x, y, z}; }

class DimensionGetTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &m_holder), S_OK);
    m_sink = m_holder->dimension();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }
  void TearDown() override {
    if (m_holder) m_holder->Release();
    GateHostTest::TearDown();
  }

  IKvObject* Sink() const { return static_cast<IKvEntity*>(m_sink); }
  KvDimensionData& Record() const { return m_sink->record; }

  // Appends the dimension to model space, opens it for read and takes it into the record.
  HRESULT Get(AcDbDimension* dimension) {
    const AcDbObjectId id = Append(dimension);
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const HRESULT hr = KvDbDimension::get(Sink(), AcDbDimension::cast(object));
    object->close();
    EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
    return hr;
  }

  TestDimensionHolder* m_holder = nullptr;
  TestDimension* m_sink = nullptr;
};

template <class T>
T* Make(const std::function<void(T&)>& fill) {
  auto* dimension = new T;
  fill(*dimension);
  return dimension;
}

// One row per host class, in the order the classes are tested. The record starts with every kind bit
// and the ordinate layout set (the ordinate rows without it) and a centre that only the classes with a
// centre replace.
TEST_F(DimensionGetTest, GeometryByHostClass) {
  const double third = std::numbers::pi / 6;
  struct Case {
    const char* name;
    std::function<AcDbDimension*()> make;
    std::int32_t linearMode;
    bool ordinateBefore;
    std::string expected;
  } cases[] = {
      {"offset dimension, platform dimension not one",
       [] {
         return Make<KvOffsetDimension>([](auto& d) {
           d.setXLine1Point(P(1, 1)), d.setXLine2Point(P(4, 5)), d.setDimLinePoint(P(0, 6));
           d.setOblique(0.25);
         });
       },
       0, true,
       "x1=(1,1,0) x2=(4,5,0) dl=(0,6,0) c=(9,9,0) sls=unset dir=(0.6,0.8,0) arc=0,0 kind=0x24 ord=0"},
      {"rotated, mode 4, direction across its points",
       [third] {
         return Make<AcDbRotatedDimension>([third](auto& d) {
           d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(10, 5)), d.setDimLinePoint(P(5, 8));
           d.setRotation(third);
         });
       },
       4, true,
       "x1=(0,0,0) x2=(10,5,0) dl=(5,8,0) c=(9,9,0) sls=unset dir=(0.866025,0.5,0) arc=0,0 kind=0x21 ord=0"},
      {"rotated, mode 4, direction along its points",
       [] {
         return Make<AcDbRotatedDimension>([](auto& d) {
           d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(10, 5)), d.setDimLinePoint(P(5, 8));
           d.setRotation(std::atan2(5.0, 10.0));
         });
       },
       4, true,
       "x1=(0,0,0) x2=(10,5,0) dl=(5,8,0) c=(9,9,0) sls=unset dir=(0.894427,0.447214,0) arc=0,0 kind=0x3f ord=0"},
      {"rotated, other mode",
       [third] {
         return Make<AcDbRotatedDimension>([third](auto& d) {
           d.setXLine1Point(P(0, 0)), d.setXLine2Point(P(10, 5)), d.setDimLinePoint(P(5, 8));
           d.setRotation(third);
         });
       },
       0, true,
       "x1=(0,0,0) x2=(10,5,0) dl=(5,8,0) c=(9,9,0) sls=unset dir=(0.866025,0.5,0) arc=0,0 kind=0x3f ord=0"},
      {"aligned",
       [] {
         return Make<AcDbAlignedDimension>([](auto& d) {
           d.setXLine1Point(P(2, 0)), d.setXLine2Point(P(2, -3)), d.setDimLinePoint(P(4, -1));
         });
       },
       4, true,
       "x1=(2,0,0) x2=(2,-3,0) dl=(4,-1,0) c=(9,9,0) sls=unset dir=(0,-1,0) arc=0,0 kind=0x24 ord=0"},
      {"jogged radius",
       [] {
         return Make<KvHugeRadius>([](auto& d) {
           d.setCenter(P(0, 0)), d.setChordPoint(P(10, 0)), d.setJogPoint(P(5, 1)), d.setOverrideCenter(P(3, 4));
           d.setReferenceAxis(AcGeVector3d(0, 1, 0)), d.setExtArcStartAngle(0.1), d.setExtArcEndAngle(0.2);
         });
       },
       0, true,
       // The override centre's setter turns the chord point to leave the text band and moves the jog.
       "x1=(8.56215,5.1662,0) x2=(6.16,4.81174,0) dl=(3,4,0) c=(0,0,0) sls=unset dir=(0,1,0) arc=0.1,0.2 kind=0x3f ord=1"},
      {"diametric",
       [] {
         return Make<AcDbDiametricDimension>([](auto& d) {
           d.setChordPoint(P(4, 2)), d.setFarChordPoint(P(-2, 2)), d.setExtArcStartAngle(0.3),
               d.setExtArcEndAngle(0.4);
         });
       },
       0, true,
       "x1=(4,2,0) x2=(-2,2,0) dl=(7,7,0) c=(1,2,0) sls=unset dir=(1,0,0) arc=0.3,0.4 kind=0x3f ord=1"},
      {"arc length (own class)",
       [] {
         return Make<KvArcDimension>([](auto& d) {
           d.setCenterPoint(P(1, 1)), d.setXLine1Point(P(6, 1)), d.setXLine2Point(P(1, 6)), d.setArcPoint(P(4, 5));
         });
       },
       0, true,
       "x1=(6,1,0) x2=(1,6,0) dl=(4,5,0) c=(1,1,0) sls=unset dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
      {"three-point angular",
       [] {
         return Make<AcDb3PointAngularDimension>([](auto& d) {
           d.setCenterPoint(P(0, 0)), d.setXLine1Point(P(5, 0)), d.setXLine2Point(P(0, 5)), d.setArcPoint(P(3, 4));
         });
       },
       0, true,
       "x1=(5,0,0) x2=(0,5,0) dl=(3,4,0) c=(0,0,0) sls=unset dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
      {"radial",
       [] {
         return Make<AcDbRadialDimension>([](auto& d) {
           d.setCenter(P(1, 1)), d.setChordPoint(P(4, 5)), d.setTextPosition(P(7, 9));
           d.setExtArcStartAngle(0.5), d.setExtArcEndAngle(0.6);
         });
       },
       0, true,
       "x1=(4,5,0) x2=(4,5,0) dl=(7,9,0) c=(1,1,0) sls=unset dir=(1,0,0) arc=0.5,0.6 kind=0x3f ord=1"},
      {"two-line angular",
       [] {
         return Make<AcDb2LineAngularDimension>([](auto& d) {
           d.setXLine1Start(P(0, 0)), d.setXLine1End(P(10, 0)), d.setXLine2Start(P(0, 0)),
               d.setXLine2End(P(0, 10)), d.setArcPoint(P(3, 4));
         });
       },
       0, true,
       "x1=(5,0,0) x2=(0,5,0) dl=(3,4,0) c=(0,0,0) sls=unset dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
      {"two-line angular, constraint-driven",
       [] {
         return Make<AcDb2LineAngularDimension>([](auto& d) {
           d.setXLine1Start(P(1, 0)), d.setXLine1End(P(10, 0)), d.setXLine2Start(P(0, 1)),
               d.setXLine2End(P(0, 10)), d.setArcPoint(P(3, 4)), d.setConstraintDynamic(true);
         });
       },
       0, true,
       "x1=(10,0,0) x2=(0,10,0) dl=(3,4,0) c=(1,0,0) sls=(0,1,0) dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
      {"ordinate on X",
       [] {
         return Make<AcDbOrdinateDimension>([](auto& d) {
           d.setOrigin(P(1, 1)), d.setDefiningPoint(P(5, 3)), d.setLeaderEndPoint(P(5, 8)), d.useXAxis();
         });
       },
       0, false,
       "x1=(1,1,0) x2=(5,3,0) dl=(5,8,0) c=(9,9,0) sls=unset dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
      {"ordinate on Y",
       [] {
         return Make<AcDbOrdinateDimension>([](auto& d) {
           d.setOrigin(P(1, 1)), d.setDefiningPoint(P(5, 3)), d.setLeaderEndPoint(P(9, 3)), d.useYAxis();
         });
       },
       0, false,
       "x1=(1,1,0) x2=(5,3,0) dl=(9,3,0) c=(9,9,0) sls=unset dir=(0,1,0) arc=0,0 kind=0x3f ord=1"},
      {"arc length (host)",
       [] {
         return Make<AcDbArcDimension>([](auto& d) {
           d.setCenterPoint(P(2, 2)), d.setXLine1Point(P(7, 2)), d.setXLine2Point(P(2, 7)), d.setArcPoint(P(6, 6));
         });
       },
       0, true,
       "x1=(7,2,0) x2=(2,7,0) dl=(6,6,0) c=(2,2,0) sls=unset dir=(1,0,0) arc=0,0 kind=0x3f ord=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvDimensionData& d = Record();
    d.kind = 0x3F;
    d.dataFlags = c.ordinateBefore ? KVS_DIMDATA_ORDINATE_LAYOUT : 0;
    d.xLine1Point = d.xLine2Point = KvGePoint3d(8, 8, 0);
    d.dimLinePoint = KvGePoint3d(7, 7, 0);
    d.centerPoint = KvGePoint3d(9, 9, 0);
    d.secondLineStart = KvGePoint3d(6, 6, 0);
    d.extArcStartAngle = d.extArcEndAngle = 0.0;
    m_sink->linearModeAnswer = c.linearMode;
    EXPECT_EQ(Get(c.make()), S_OK);
    EXPECT_EQ(Geometry(d), c.expected);
  }
}

// A rotated dimension's rotation is measured in its own ECS: under a normal along -Z the ECS x axis is
// -X, so rotation 0 measures along -X.
TEST_F(DimensionGetTest, RotatedDirectionTakenThroughTheEcs) {
  const struct {
    double rotation;
    const char* direction;
  } cases[] = {{0.0, "(-1,0,0)"}, {std::numbers::pi / 2, "(0,1,0)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(Get(Make<AcDbRotatedDimension>([&c](auto& d) {
                d.setNormal(AcGeVector3d(0, 0, -1)), d.setRotation(c.rotation), d.setXLine2Point(P(4, 0));
              })),
              S_OK);
    EXPECT_EQ(Text(Record().direction), c.direction);
  }
}

// A platform offset dimension takes the entity's members through its own interface, in order, with the
// computing flag raised around them; the factor goes to its entity-prototype part and into the record.
TEST_F(DimensionGetTest, OffsetDimensionDataGoToThePlatformOffsetDimension) {
  m_sink->kind = KvsDimensionKind(10);
  m_sink->answersScale = true;  // the factor noted by the platform dimension itself
  auto* entity = new KvOffsetDimension;
  entity->setFlags(KvOffsetDimension::kReverseArrows);
  entity->setParameters(0.5, 0.25, 2.0);
  entity->setOffsetDistance(3.0);
  entity->setTangents(KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0));
  entity->setOrigins(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0));
  entity->setDirections(KvGeVector3d(-1, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(1, 0, 0));
  entity->setLineEnds(KvGePoint3d(0, 3, 0), KvGePoint3d(2, 3, 0), KvGePoint3d(4, 3, 0));
  entity->setMeasuredLength(12.0);
  entity->setFactor(2.5);
  entity->setReferenceAxis(KvGeVector3d(0, 1, 0));

  EXPECT_EQ(Get(entity), S_OK);
  const std::vector<std::string> calls = {"setFlags 0x14",
                                          "setGeometry 0 0.5 0.25 2",
                                          "setOffsetDistance 3",
                                          "setTangents 1,0,0 0,1,0",
                                          "setExtensionOrigins 0,0,0 4,0,0",
                                          "setDirections -1,0,0 1,0,0 1,0,0",
                                          "setDimensionLine 0,3,0 2,3,0 4,3,0",
                                          "setMeasuredLength 12",
                                          "setFlags 0x4"};
  EXPECT_EQ(m_sink->offsetCalls, calls);
  EXPECT_EQ(m_sink->factors, std::vector<double>{2.5});
  EXPECT_EQ(Record().dimlfac, 2.5);
  EXPECT_EQ(Record().dimaltf, 2.5);
  EXPECT_EQ(Text(Record().direction), "(0,1,0)");

  // A platform offset dimension that refuses its data fails the read; its flags are still given back.
  m_sink->offsetCalls.clear();
  m_sink->offsetAnswer = E_FAIL;
  EXPECT_EQ(Get(new KvOffsetDimension), E_FAIL);
  ASSERT_FALSE(m_sink->offsetCalls.empty());
  EXPECT_EQ(m_sink->offsetCalls.front(), "setFlags 0x10");
  EXPECT_EQ(m_sink->offsetCalls.back(), "setFlags 0x0");
}

// The elevation plane of a dimension with a tilted normal: the plane matrix is the ECS moved onto it,
// the dimension line point and text position land on it, and the defining points on the plane through
// the text position; the common data and flags come from the host.
TEST_F(DimensionGetTest, PlaneAndPositions) {
  const AcGeVector3d normal(0, 0.6, 0.8);
  auto* dimension = Make<AcDbAlignedDimension>([&](auto& d) {
    d.setNormal(normal), d.setElevation(2.0);
    d.setXLine1Point(P(0, 0, 0)), d.setXLine2Point(P(4, 0, 5)), d.setDimLinePoint(P(2, 1, 1));
    d.setTextPosition(P(3, 3, 3));
    d.setTextRotation(0.5), d.setHorizontalRotation(0.25);
    d.setArrowSecondIsFlipped(true);
  });
  KvDimensionData& d = Record();
  d.dataFlags = KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  ASSERT_EQ(Get(dimension), S_OK);

  const KvGeVector3d n(0, 0.6, 0.8);
  // Distance along the normal from the elevation plane: (p · n) - 2.
  auto onPlane = [&n](KvGePoint3d p) { return Text(p - n * (p.asVector().dotProduct(n) - 2.0)); };
  EXPECT_EQ(Text(d.normal), Text(n));
  EXPECT_EQ(Text(d.textPosition), onPlane({3, 3, 3}));
  EXPECT_EQ(Text(d.dimLinePoint), onPlane({2, 1, 1}));
  EXPECT_EQ(Text(d.xLine1Point), onPlane({0, 0, 0}));
  EXPECT_EQ(Text(d.xLine2Point), onPlane({4, 0, 5}));
  // The aligned direction lies in the plane.
  EXPECT_NEAR(d.direction.dotProduct(n), 0.0, 1e-12);
  EXPECT_NEAR(d.direction.length(), 1.0, 1e-12);

  // The ECS of that normal has its x axis along -X (the arbitrary-axis rule); the plane matrix keeps the
  // axes and moves the origin onto the plane.
  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  d.planeMatrix.getCoordSystem(origin, x, y, z);
  EXPECT_EQ(Text(origin), "(0,1.2,1.6)");
  EXPECT_EQ(Text(x), "(-1,0,0)");
  EXPECT_EQ(Text(z), Text(n));

  EXPECT_EQ(d.textRotation, 0.5);
  EXPECT_EQ(d.horizontalRotation, 0.25);
  EXPECT_FALSE(d.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION));
  EXPECT_EQ(d.constraintDriven, 0);
  EXPECT_EQ(d.arrow1Flipped, 0);
  EXPECT_EQ(d.arrow2Flipped, 1);
}

// With the value following the measurement the record's own measurement operation runs; the bit that
// keeps the host's text is as the dimension's data left it.
TEST_F(DimensionGetTest, ValueFollowsTheMeasurement) {
  KvDimensionData& d = Record();
  d.dataFlags = KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT | KVS_DIMDATA_HOST_TEXT_NOT_TAKEN | KVS_DIMDATA_HOST_KEEPS_TEXT;
  m_sink->record.platformMeasurement = 42.5;
  EXPECT_EQ(Get(Make<AcDbAlignedDimension>([](auto& a) { a.setXLine2Point(P(3, 0)); })), S_OK);
  EXPECT_EQ(m_sink->record.calls, std::vector<std::string>{"updateMeasurement"});
  EXPECT_EQ(d.techSize.Value(), 42.5);
  EXPECT_TRUE(d.hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT));
  EXPECT_TRUE(d.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION));
}

// Without the measurement the value text's number goes into the size (a text that is no number leaves
// no value, an empty one counts as 0), and the fit text gives the size its field and grade.
TEST_F(DimensionGetTest, ValueAndFitIntoTheSize) {
  struct Case {
    const char16_t* valueText;
    const char16_t* fitText;
    double value;
    std::u16string field;
    std::int32_t grade;
  } cases[] = {
      {u"12.5", u"H7", 12.5, u"H", 7},
      {u"abc", u"", CTechSize::kNoValue, u"", 0},
      {u"", u"js11", 0.0, u"js", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.valueText));
    KvDimensionData& d = Record();
    d.dataFlags = KVS_DIMDATA_HOST_TEXT_NOT_TAKEN;
    d.valueText = c.valueText;
    d.fitText = c.fitText;
    d.techSize = CTechSize();
    EXPECT_EQ(Get(Make<AcDbAlignedDimension>([](auto& a) { a.setXLine2Point(P(3, 0)); })), S_OK);
    EXPECT_EQ(d.techSize.Value(), c.value);
    EXPECT_EQ(std::u16string(d.techSize.Field()), c.field);
    EXPECT_EQ(d.techSize.Quality(), c.grade);
  }
  EXPECT_TRUE(m_sink->record.calls.empty());
}

// A dimension of no handled class fails after the common data and the plane were taken; null
// arguments and a platform dimension without a record are refused before anything is read.
TEST_F(DimensionGetTest, Refusals) {
  KvDimensionData& d = Record();
  auto* large = new AcDbRadialDimensionLarge;
  large->setTextRotation(0.75);
  large->setElevation(1.5);
  large->setTextPosition(P(1, 2, 3));
  EXPECT_EQ(Get(large), E_FAIL);
  EXPECT_EQ(d.textRotation, 0.75);
  EXPECT_FALSE(d.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION));
  EXPECT_EQ(Text(d.textPosition), "(1,2,3)");
  KvGePoint3d origin;
  KvGeVector3d x, y, z;
  d.planeMatrix.getCoordSystem(origin, x, y, z);
  EXPECT_EQ(Text(origin), "(0,0,1.5)");

  const AcDbObjectId id = Append(Make<AcDbAlignedDimension>([](auto& a) { a.setTextRotation(0.25); }));
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  auto* dimension = AcDbDimension::cast(object);
  EXPECT_EQ(KvDbDimension::get(nullptr, dimension), E_INVALIDARG);
  EXPECT_EQ(KvDbDimension::get(Sink(), nullptr), E_INVALIDARG);
  m_sink->answersData = false;
  EXPECT_EQ(KvDbDimension::get(Sink(), dimension), E_INVALIDARG);
  object->close();
  EXPECT_EQ(d.textRotation, 0.75);
}

}  // namespace KVS_UNITY_ID
}  // namespace
