/*
 * Checks the layer name, linetype name and thickness queries on entities built in memory and never
 * added to a drawing, including what each query gives for a null entity.
 */
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityQueries.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

TEST(EntityQueries, NamesAreNewHostStringsAndNullForNoEntity) {
  AcDbLine line;
  EXPECT_EQ(TakeHostString(GetEntityLayerName(&line)), u"0");
  EXPECT_EQ(TakeHostString(GetEntityLinetypeName(&line)), u"ByLayer");
  // The raw pointer is compared here because TakeHostString turns null into an empty text, which
  // would hide the difference between no name and an empty one.
  EXPECT_EQ(GetEntityLayerName(nullptr), nullptr);
  EXPECT_EQ(GetEntityLinetypeName(nullptr), nullptr);
  EXPECT_EQ(TakeHostString(nullptr), u"");
}

TEST(EntityQueries, ThicknessOfTheClassesThatCarryOneElseZero) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<AcDbEntity>(double)> make;
    double expected;
  };
  // Taking the concrete class matters: setThickness is called before the entity is handed over as
  // a plain AcDbEntity, which has no such method. The returned unique_ptr owns it.
  const auto withThickness = [](auto* entity, double thickness) {
    entity->setThickness(thickness);
    return std::unique_ptr<AcDbEntity>(entity);
  };
  const Case cases[] = {
      {"line", [&](double t) { return withThickness(new AcDbLine, t); }, 1.5},
      {"arc", [&](double t) { return withThickness(new AcDbArc, t); }, 1.5},
      {"circle", [&](double t) { return withThickness(new AcDbCircle, t); }, 1.5},
      {"point", [&](double t) { return withThickness(new AcDbPoint, t); }, 1.5},
      {"polyline", [&](double t) { return withThickness(new AcDbPolyline, t); }, 1.5},
      {"text", [&](double t) { return withThickness(new AcDbText, t); }, 1.5},
      {"ellipse", [](double) { return std::unique_ptr<AcDbEntity>(new AcDbEllipse); }, 0.0},
  };
  // The ellipse factory ignores the 1.5 it is given, so its expected result is 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entity = c.make(1.5);
    EXPECT_EQ(GetEntityThickness(entity.get()), c.expected);
  }
  EXPECT_EQ(GetEntityThickness(nullptr), 0.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
