// The standard property getters of the General rows, read from a resident circle open for read.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "EntCvt/CEntCvt.h"

#include <Host/AcCm.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Windows/Com.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ExpectRows;
using kvs::testing::stdrules::ReadRow;

// Reads the General rows, which are found under IID_IUnknown instead of a key for one entity kind,
// from a circle in the database, and checks that it is closed afterwards. An ellipse outside the
// database then shows what the thickness and hyperlink rows give when the entity has no such
// value.
class StdGeneralRowsTest : public kvs::testing::gate::GateHostTest {};

TEST_F(StdGeneralRowsTest, EveryRowOfAResidentCircle) {
  AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  auto* circle = new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2.0);
  ASSERT_EQ(circle->setColorIndex(3), Acad::eOk);
  ASSERT_EQ(circle->setLayer(u"Walls"), Acad::eOk);
  ASSERT_EQ(circle->setLinetypeScale(2.5), Acad::eOk);
  ASSERT_EQ(circle->setLineWeight(AcDb::kLnWt050), Acad::eOk);
  // An alpha of 191 out of 255 leaves 64/255, about 25.1 percent, transparent, and the row shows
  // this as the text "25".
  ASSERT_EQ(circle->setTransparency(AcCmTransparency(191)), Acad::eOk);
  ASSERT_EQ(circle->setThickness(1.5), Acad::eOk);
  // With two links present, the row must give the second field of the first link only.
  circle->kvsSetHyperlinks({{u"https://one.example", u"First", u""}, {u"https://two.example", u"Second", u""}});
  const AcDbObjectId id = Append(circle);

  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  ExpectRows(IID_IUnknown, entity,
             {{u"Color", kvs::testing::stdrules::ColorWordOf(3)},
              {u"Layer", "s:Walls"},
              {u"Linetype", "s:ByLayer"},
              {u"Linetype Scale", "d:2.5"},
              {u"Line Weight", "i:" + std::to_string(CEntCvt::LineWeightFromAc(AcDb::kLnWt050))},
              {u"Transparency", "s:25"},
              {u"Hyperlink", "s:First"},
              {u"Thickness", "d:1.5"}});
  entity->close();
  EXPECT_TRUE(kvs::testing::gate::IsClosed(id));

  // An ellipse has no thickness property, so the row must fall back to 0 instead of failing.
  AcDbEllipse ellipse;
  EXPECT_EQ(ReadRow(IID_IUnknown, u"Thickness", &ellipse), "d:0");
  EXPECT_EQ(ReadRow(IID_IUnknown, u"Hyperlink", &ellipse), "s:");
}

}  // namespace KVS_UNITY_ID
}  // namespace
