// Tests of the vectorizer's sink: lines, arcs, circles and texts as platform geometry, the reports it
// drops, its type query, and a sink without a list.
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <typeinfo>

#include "GateObjects/CSeparationVectorExport.h"

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// Line weights from widths, truncated toward zero; the colour kept as reported.
TEST(SeparationVectorExport, LinesTakeTheirWeightAndColour) {
  struct Row {
    double width;
    std::int32_t weight;
  } rows[] = {{250.0, 2}, {99.9, 0}, {-150.0, -1}, {1e300, 0x7FFFFFFF}, {std::nan(""), 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    kvsGeomEntArray list;
    CSeparationVectorExport sink(&list);
    const double start[2] = {1, 2}, end[2] = {3, 4};
    ASSERT_EQ(sink.exportLine(start, end, row.width, 7, 8, 0x00FF8040), 1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kLine);
    EXPECT_EQ(list[0].lineWeight(), row.weight);
    EXPECT_EQ(list[0].color(), 0x00FF8040u);
    EXPECT_TRUE(list[0].line().startPoint().isEqualTo(KvGePoint3d(1, 2, 0)));
    EXPECT_TRUE(list[0].line().endPoint().isEqualTo(KvGePoint3d(3, 4, 0)));
  }
}

// Arc angles from the centre to the reported points, each in 0..2π; a circle is a full arc.
TEST(SeparationVectorExport, ArcsAndCircles) {
  struct Row {
    const char* name;
    double start[2];
    double end[2];
    double startAngle;
    double endAngle;
  } rows[] = {
      {"quarter", {1, 0}, {0, 1}, 0.0, kPi / 2},
      {"exchanged", {0, 1}, {1, 0}, kPi / 2, 0.0},
      {"below", {0, -1}, {-1, 0}, 3 * kPi / 2, kPi},
  };
  const double centre[2] = {0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvsGeomEntArray list;
    CSeparationVectorExport sink(&list);
    ASSERT_EQ(sink.exportArc(centre, 1.0, row.start, row.end, 250.0, 0, 0, 5), 1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kCircArc);
    EXPECT_NEAR(list[0].circarc().startAng(), row.startAngle, 1e-12);
    // The arc keeps its end at or after its start: an end of 0 after a start of π/2 is stored as 2π.
    EXPECT_NEAR(std::fmod(list[0].circarc().endAng(), 2 * kPi), row.endAngle, 1e-12);
    EXPECT_EQ(list[0].lineWeight(), 2);
    EXPECT_EQ(list[0].color(), 5u);
  }
  kvsGeomEntArray list;
  CSeparationVectorExport sink(&list);
  const double at[2] = {3, 4};
  ASSERT_EQ(sink.exportCircle(at, 2.0, 100.0, 0, 0, 9), 1);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kCircArc);
  EXPECT_TRUE(list[0].circarc().isClosed());
  EXPECT_TRUE(list[0].circarc().center().isEqualTo(KvGePoint3d(3, 4, 0)));
  EXPECT_EQ(list[0].circarc().radius(), 2.0);
  EXPECT_EQ(list[0].lineWeight(), 1);
}

// A text: the narrow text through the ANSI code page, direction from the angle, the style's oblique and
// width factor, no style name, height 0.
TEST(SeparationVectorExport, Texts) {
  kvsGeomEntArray list;
  CSeparationVectorExport sink(&list);
  const double at[2] = {5, 6};
  // "Дом" in the default ANSI code page (Windows-1251).
  ASSERT_EQ(sink.exportText(at, 1.5, kPi / 2, "\xC4\xEE\xEC", 0, 0, 3), 1);
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(list[0].geometryType(), KvsEntityGeometry::kText);
  const kvsText& text = list[0].text();
  EXPECT_EQ(std::u16string(text.text().GetString()), u"Дом");
  EXPECT_TRUE(text.position().isEqualTo(KvGePoint3d(5, 6, 0)));
  EXPECT_NEAR(text.direction().x, 0.0, 1e-12);
  EXPECT_NEAR(text.direction().y, 1.0, 1e-12);
  EXPECT_EQ(text.direction().z, 0.0);
  EXPECT_TRUE(text.styleName().IsEmpty());
  EXPECT_EQ(text.height(), 0.0);
  EXPECT_EQ(text.oblique(), -10.0);
  EXPECT_EQ(text.widthFactor(), 0.0);
  EXPECT_EQ(list[0].color(), 3u);
  EXPECT_EQ(list[0].lineWeight(), KvsEntityGeometry().lineWeight());
}

// The dropped reports answer 1, the interface bodies 0; neither touches the list. Without a list every
// item report answers 0. The type query answers the sink for either interface only.
TEST(SeparationVectorExport, OtherReportsNullListAndTypeQuery) {
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(1, 1, 1)));
  CSeparationVectorExport sink(&list);
  ISeparationVectorExport& table = sink;
  EXPECT_EQ(table.addRef(), 1);
  EXPECT_EQ(table.release(), 1);
  for (int answer : {table.exportItem3(), table.exportItem4(), table.exportItem5(), table.exportItem10(),
                     table.exportItem13(), table.exportItem14(), table.exportItem15(), table.exportItem16()})
    EXPECT_EQ(answer, 1);
  EXPECT_EQ(table.exportBody7(), 0);
  EXPECT_EQ(table.exportBody11(), 0);
  EXPECT_EQ(table.exportBody17(), 0);
  EXPECT_EQ(list.GetSize(), 1);

  void* out = nullptr;
  EXPECT_EQ(table.queryType(typeid(ISeparationVectorExport), &out), 1);
  EXPECT_EQ(out, static_cast<ISeparationVectorExport*>(&sink));
  out = nullptr;
  EXPECT_EQ(table.queryType(typeid(IQXUnknown), &out), 1);
  EXPECT_EQ(out, static_cast<ISeparationVectorExport*>(&sink));
  void* untouched = &list;
  EXPECT_EQ(table.queryType(typeid(int), &untouched), 0);
  EXPECT_EQ(untouched, &list);

  CSeparationVectorExport none(nullptr);
  const double a[2] = {0, 0}, b[2] = {1, 0};
  EXPECT_EQ(none.exportLine(a, b, 1, 0, 0, 0), 0);
  EXPECT_EQ(none.exportArc(a, 1, b, b, 1, 0, 0, 0), 0);
  EXPECT_EQ(none.exportCircle(a, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(none.exportText(a, 0, 0, "x", 0, 0, 0), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
