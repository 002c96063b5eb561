// A drawing whose dimensions were written from platform dimension records, one of each host class,
// written to DXF and read back by ezdxf: the file audits clean, and each dimension holds the text and
// the defining points the write gave it.
#include "Dimensions/KvDbDimension.h"

#include "BaseStylesFixture.h"
#include "GateHostFixture.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using P = KvGePoint3d;

std::string Pt(const P& p) {
  char text[128];
  std::snprintf(text, sizeof text, "(%.12g,%.12g,%.12g)", p.x, p.y, p.z);
  return text;
}

// JSON text of a plain ASCII text with backslashes, as the check prints it.
std::string Json(const std::u16string& text) {
  std::string out = "\"";
  for (const char c : kvs::standin::ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}


// One host class: a fresh dimension of it, the record's geometry, and the check's line for it.
struct ClassRow {
  const char* name;
  std::function<AcDbDimension*()> make;
  std::function<void(KvDimensionData&)> geometry;
  std::function<std::string(const KvDimensionData&)> expected;
};

std::vector<ClassRow> Rows() {
  const auto linear = [](const char* type, int dimtype) {
    return [=](const KvDimensionData& d) {
      return std::string("dimension ") + type + " dimtype=" + std::to_string(dimtype) + " defpoint=" +
             Pt(d.dimLinePoint) + " defpoint2=" + Pt(d.xLine1Point) + " defpoint3=" + Pt(d.xLine2Point);
    };
  };
  const auto angular = [](const char* type, int dimtype) {
    return [=](const KvDimensionData& d) {
      return std::string("dimension ") + type + " dimtype=" + std::to_string(dimtype) + " defpoint=" +
             Pt(d.dimLinePoint) + " defpoint2=" + Pt(d.xLine1Point) + " defpoint3=" + Pt(d.xLine2Point) +
             " defpoint4=" + Pt(d.centerPoint);
    };
  };
  const auto ordinate = [](int dimtype) {
    return [=](const KvDimensionData& d) {
      return "dimension DIMENSION dimtype=" + std::to_string(dimtype) + " defpoint=" + Pt(d.xLine1Point) +
             " defpoint2=" + Pt(d.xLine2Point) + " defpoint3=" + Pt(d.dimLinePoint);
    };
  };
  return {
      {"rotated", [] { return new AcDbRotatedDimension; },
       [](KvDimensionData& d) {
         d.xLine1Point = P(0, 0, 0), d.xLine2Point = P(10, 0, 0), d.dimLinePoint = P(0, 5, 0);
         d.direction = KvGeVector3d(1, 0, 0);
       },
       linear("DIMENSION", 32)},
      {"aligned", [] { return new AcDbAlignedDimension; },
       [](KvDimensionData& d) { d.xLine1Point = P(20, 0, 0), d.xLine2Point = P(30, 5, 0), d.dimLinePoint = P(20, 8, 0); },
       linear("DIMENSION", 33)},
      {"radial", [] { return new AcDbRadialDimension; },
       [](KvDimensionData& d) { d.centerPoint = P(40, 0, 0), d.xLine1Point = P(43, 4, 0); },
       [](const KvDimensionData& d) {
         return "dimension DIMENSION dimtype=36 defpoint=" + Pt(d.centerPoint) + " defpoint4=" + Pt(d.xLine1Point);
       }},
      {"diametric", [] { return new AcDbDiametricDimension; },
       [](KvDimensionData& d) { d.xLine1Point = P(53, 4, 0), d.xLine2Point = P(47, -4, 0); },
       [](const KvDimensionData& d) {
         return "dimension DIMENSION dimtype=35 defpoint=" + Pt(d.xLine2Point) + " defpoint4=" + Pt(d.xLine1Point);
       }},
      {"two-line angular, constraint-driven", [] { return new AcDb2LineAngularDimension; },
       [](KvDimensionData& d) {
         d.constraintDriven = 1;
         d.centerPoint = P(60, 0, 0), d.xLine1Point = P(70, 0, 0);
         d.secondLineStart = P(61, 1, 0), d.xLine2Point = P(61, 10, 0), d.dimLinePoint = P(67, 7, 0);
       },
       [](const KvDimensionData& d) {
         return "dimension DIMENSION dimtype=34 defpoint=" + Pt(d.xLine2Point) + " defpoint2=" + Pt(d.centerPoint) +
                " defpoint3=" + Pt(d.xLine1Point) + " defpoint4=" + Pt(d.secondLineStart) +
                " defpoint5=" + Pt(d.dimLinePoint);
       }},
      {"three-point angular", [] { return new AcDb3PointAngularDimension; },
       [](KvDimensionData& d) {
         d.centerPoint = P(80, 0, 0), d.xLine1Point = P(90, 0, 0), d.xLine2Point = P(80, 10, 0);
         d.dimLinePoint = P(87, 7, 0);
       },
       angular("DIMENSION", 37)},
      {"ordinate on X", [] { return new AcDbOrdinateDimension; },
       [](KvDimensionData& d) {
         d.xLine1Point = P(100, 0, 0), d.xLine2Point = P(105, 5, 0), d.dimLinePoint = P(105, 12, 0);
         d.direction = KvGeVector3d(1, 0, 0);
       },
       ordinate(102)},
      {"ordinate on Y", [] { return new AcDbOrdinateDimension; },
       [](KvDimensionData& d) {
         d.xLine1Point = P(100, 20, 0), d.xLine2Point = P(105, 25, 0), d.dimLinePoint = P(112, 25, 0);
         d.direction = KvGeVector3d(0, 1, 0);
       },
       ordinate(38)},
      {"arc length", [] { return new AcDbArcDimension; },
       [](KvDimensionData& d) {
         d.centerPoint = P(120, 0, 0), d.xLine1Point = P(130, 0, 0), d.xLine2Point = P(120, 10, 0);
         d.dimLinePoint = P(127, 7, 0);
       },
       angular("ARC_DIMENSION", 40)},
  };
}

class DimensionDxfTest : public kvs::testing::gate::GateHostTest {
 protected:
  kvs::testing::gate::ScopedBaseStyles m_styles;
};

TEST_F(DimensionDxfTest, EachHostClassWrittenFromItsRecordReadsBackInEzdxf) {
  std::vector<std::string> expected;
  for (const ClassRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    kvs::testing::TestDimensionHolder* holder = nullptr;
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &holder), S_OK);
    IKvObject* sink = static_cast<IKvEntity*>(holder->dimension());
    KvDimensionData& d = holder->dimension()->record;

    // The record starts as a fresh dimension of the class reads, then takes the row's geometry and a
    // text with a prefix and a stack.
    const AcDbObjectId id = Append(row.make());
    AcDbDimension* dim = nullptr;
    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForRead), Acad::eOk);
    KvDbDimension::get(sink, dim);
    dim->close();
    row.geometry(d);
    d.prefixText = u"P";
    d.upperDeviation = u"+0.2";
    d.lowerDeviation = u"-0.1";

    ASSERT_EQ(acdbOpenObject(dim, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(KvDbDimension::set(dim, sink), S_OK);
    ACHAR* raw = dim->dimensionText();
    const std::u16string text(raw);
    acutDelString(raw);
    dim->close();
    EXPECT_EQ(text, std::u16string(d.lastHostText.GetString()));
    EXPECT_NE(text.find(u'^'), std::u16string::npos) << "the text holds a stack";
    expected.push_back(row.expected(d));
    expected.push_back(std::string("dimtext ") + (row.name == std::string("arc length") ? "ARC_DIMENSION" : "DIMENSION") +
                       " " + Json(text));
    holder->Release();
  }

  const std::filesystem::path file = kvs::testing::scratch() / "dimensions.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  std::vector<std::string> read;
  for (const std::string& line : check.lines)
    if (line.rfind("dimension ", 0) == 0 || line.rfind("dimtext ", 0) == 0) read.push_back(line);
  EXPECT_EQ(read, expected) << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
