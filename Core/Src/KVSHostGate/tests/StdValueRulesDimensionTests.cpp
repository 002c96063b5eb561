// The standard property getters of the dimension rows: one dimension of each kind with its own variable
// values, and one table of the rows each reads, by rule form.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "Dimensions/KvHugeRadius.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcCm.h>
#include <Host/AcDbDimensions.h>
#include <KvsIds.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ColorWordOf;
using kvs::testing::stdrules::FillNames;
using kvs::testing::stdrules::ReadRow;

// Builds one dimension for each of eight kinds, gives each its own variable values, and compares
// what the registered row getters read with typed texts such as "d:3.5". The fixture first fills
// the name lists in the shared gPropertyState.stdMaps, because list rows turn a variable's number
// into one of those names. MakeRuleDimension then supplies the entities, and the tests find
// getters in the table of the same maps by kind key and row name. Apart from the row table, one
// test covers a measurement that fails and one reads a dimension that lives in the database.
AcCmColor DimRuleColor(int index) {
  AcCmColor color;
  color.setColorIndex(static_cast<Adesk::Int16>(index));
  return color;
}

class StdDimensionRowsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // Kind 3 is made as a KvHugeRadius, a custom class, and such a class has to be registered with
    // the ObjectARX runtime before it is used.
    KvHugeRadius::rxInit();
    StdPropertyMaps& maps = gPropertyState.stdMaps;
    // The order of the names matters, since a variable's number selects the entry. The unit
    // formats count from one, so DIMLUNIT 2 gives "Decimal"; lists such as the fraction types
    // count from zero, so DIMFRAC 1 gives "Diagonal".
    FillNames(maps.linearUnitFormatNames,
              {u"Scientific", u"Decimal", u"Engineering", u"Architectural", u"Fractional", u"Desktop"});
    FillNames(maps.altUnitFormatNames, {u"A1", u"A2", u"A3", u"A4", u"A5", u"A6", u"A7", u"A8"});
    FillNames(maps.textPosVertNames, {u"Centered", u"Above", u"Outside", u"JIS", u"Below"});
    FillNames(maps.textPosHorNames, {u"Centered", u"At line 1", u"At line 2", u"Over line 1", u"Over line 2"});
    FillNames(maps.fractionTypeNames, {u"Horizontal", u"Diagonal", u"Not stacked"});
    FillNames(maps.decimalPrecisionNames, {u"0", u"0.0", u"0.00", u"0.000"});
    FillNames(maps.tolerancePosVertNames, {u"Bottom", u"Middle", u"Top"});
    FillNames(maps.angularUnitFormatNames, {u"Decimal degrees", u"DMS", u"Grads", u"Radians"});
    FillNames(maps.textMovementNames, {u"Move line", u"Add leader", u"Free"});
    // Four names only, so the DIMATFIT value 5 set on kind 3 lies outside the list and the "Fit"
    // row must read an empty string.
    FillNames(maps.dimFitNames, {u"Both", u"Arrows", u"Text", u"Best"});
    FillNames(maps.centerMarkTypeNames, {u"Mark", u"Line", u"None"});
    FillNames(maps.toleranceDisplayNames, {u"None", u"Symmetrical", u"Deviation", u"Limits", u"Basic"});
  }
};

// One dimension of each kind, each with values of its own.
std::unique_ptr<AcDbDimension> MakeRuleDimension(int kind, AcDbDatabase* db) {
  // The kind numbers are those that KvsDimensionKindId turns into row keys. The default branch
  // serves kind 7, but any unlisted number, such as 8, would also get an ordinate dimension.
  switch (kind) {
    case 1: {
      auto d = std::make_unique<AcDbRotatedDimension>();
      d->setXLine1Point(AcGePoint3d(0, 0, 0));
      d->setXLine2Point(AcGePoint3d(10, 0, 0));
      d->setDimLinePoint(AcGePoint3d(0, 5, 0));
      d->setDimasz(3.5);
      d->setDimclrd(DimRuleColor(1));
      d->setDimsd1(true);
      // The low two bits of DIMZIN hold the feet and inches rule: 0 suppresses both, 1 shows both,
      // 2 suppresses only zero inches, 3 suppresses only zero feet. The four values are spread
      // over kinds 1, 9, 2 and 4.
      d->setDimzin(0);
      d->setDimlunit(2);
      // Both limits get the same number so that the rows show their different precision: the upper
      // one keeps 0.1234567891, while the lower one is expected as 0.12345679, rounded to eight
      // decimals.
      d->setDimtm(0.1234567891);
      d->setDimtp(0.1234567891);
      // Outside the five vertical positions in the list, so "Text pos vert" reads an empty string.
      d->setDimtad(9);
      d->setDimdsep(u',');
      d->setTextRotation(1.5707963267948966);
      // The variable holds an object id, while the row shows the record's name. The dimension
      // line's linetype is left unset and is expected as "ByBlock".
      d->setDimltex1(db->continuousLinetype());
      // The "<>" marks the place of the measured value: nothing stands before it, so the prefix is
      // empty, and the suffix is " mm" with its leading space kept.
      d->setDimpost(u"<> mm");
      d->setDimse1(true);
      d->setDimfrac(1);
      return d;
    }
    case 9: {
      auto d = std::make_unique<AcDbAlignedDimension>();
      d->setXLine1Point(AcGePoint3d(0, 0, 0));
      // The points span a 3-4-5 triangle, so the aligned measurement is exactly 5.
      d->setXLine2Point(AcGePoint3d(3, 4, 0));
      d->setDimzin(1);
      d->setDimaltu(8);
      d->setDimaltz(2);
      d->setDimlwd(AcDb::kLnWt035);
      d->setDimtolj(1);
      d->setDimtoh(false);
      d->setDimapost(u"[]");
      // Tolerances are on and both limits are 0.1; equal limits are what makes "Tolerance display"
      // read "Symmetrical" here.
      d->setDimtol(true);
      d->setDimtp(0.1);
      d->setDimtm(0.1);
      return d;
    }
    case 2: {
      auto d = std::make_unique<AcDbRadialDimension>();
      d->setCenter(AcGePoint3d(0, 0, 0));
      d->setChordPoint(AcGePoint3d(2, 0, 0));
      // One variable feeds two rows: the negative sign selects "Line" as the center mark, and the
      // size row gives the absolute value 0.09.
      d->setDimcen(-0.09);
      d->setDimse1(false);
      d->setDimzin(2);
      d->setDimclre(DimRuleColor(4));
      return d;
    }
    case 4: {
      auto d = std::make_unique<AcDbDiametricDimension>();
      d->setChordPoint(AcGePoint3d(2, 0, 0));
      // The chord points lie on opposite sides of the origin, so the measurement is the full
      // diameter, 4.
      d->setFarChordPoint(AcGePoint3d(-2, 0, 0));
      d->setDimzin(3);
      d->setDimcen(0.5);
      d->setDimsd1(false);
      d->setDimlwe(AcDb::kLnWt018);
      return d;
    }
    case 5: {
      auto d = std::make_unique<AcDb3PointAngularDimension>();
      d->setCenterPoint(AcGePoint3d(0, 0, 0));
      d->setXLine1Point(AcGePoint3d(1, 0, 0));
      d->setXLine2Point(AcGePoint3d(0, 1, 0));
      // The arc point lies between the two rays along X and Y, which selects the quarter turn; the
      // row gives it as 1.5707963267948966 radians, not as 90.
      d->setArcPoint(AcGePoint3d(1, 1, 0));
      d->setDimaunit(1);
      d->setDimjust(2);
      // 12 is 4 + 8, the bits for leading and trailing zeros, so both of those rows read true.
      d->setDimzin(12);
      d->setDimse2(true);
      d->setDimsoxd(true);
      return d;
    }
    case 6: {
      auto d = std::make_unique<AcDbArcDimension>();
      d->setCenterPoint(AcGePoint3d(0, 0, 0));
      d->setXLine1Point(AcGePoint3d(2, 0, 0));
      d->setXLine2Point(AcGePoint3d(0, 2, 0));
      d->setDimtzin(3);
      // Only the trailing zeros bit is set, so the leading zeros row has to stay false.
      d->setDimalttz(8);
      d->setDimfxlenOn(true);
      d->setDimfxlen(0.75);
      d->setDimtxt(4.0);
      return d;
    }
    case 3: {
      auto d = std::make_unique<KvHugeRadius>();
      d->setDimtmove(1);
      d->setDimatfit(5);
      d->setDimclrt(DimRuleColor(5));
      d->setDimtix(true);
      return d;
    }
    default: {
      auto d = std::make_unique<AcDbOrdinateDimension>();
      d->setDimgap(0.75);
      d->setDimtfac(0.5);
      d->setDimensionText(u"\u00D8<>");
      d->setDimtdec(1);
      d->setDimscale(2.0);
      return d;
    }
  }
}

struct DimRuleRow {
  int kind;  // the dimension kind number of the key
  const char16_t* row;
  std::string shown;
};

TEST_F(StdDimensionRowsTest, RowsOfEachKindByRuleForm) {
  const DimRuleRow rows[] = {
      // A plain variable.
      {1, u"Arrow size", "d:3.5"},
      {6, u"Text height", "d:4"},
      {7, u"Text offset", "d:0.75"},
      {7, u"Tolerance text height", "d:0.5"},
      {7, u"Dim scale overall", "d:2"},
      {3, u"Text inside", "b:1"},
      {9, u"Text outside align", "b:0"},
      {9, u"Dim line lineweight", "i:35"},
      {4, u"Ext line lineweight", "i:18"},
      {6, u"Ext line fixed", "b:1"},
      {6, u"Ext line fixed length", "d:0.75"},
      {5, u"Dim line inside", "b:1"},
      {1, u"Tolerance limit upper", "d:0.1234567891"},
      {1, u"Tolerance limit lower", "d:0.12345679"},
      {1, u"Text rotation", "d:1.5707963267948966"},
      {1, u"Decimal separator", "s:,"},
      {7, u"Text override", "s:\u00D8<>"},
      {2, u"Text override", "s:"},
      // A colour.
      {1, u"Dim line color", ColorWordOf(1)},
      {2, u"Ext line color", ColorWordOf(4)},
      {3, u"Text color", ColorWordOf(5)},
      {9, u"Dim line color", ColorWordOf(0)},
      // A linetype name.
      {1, u"Ext line 1 linetype", "s:Continuous"},
      {1, u"Dim line linetype", "s:ByBlock"},
      // A list entry; outside the list "".
      {1, u"Dim units", "s:Decimal"},
      {9, u"Alt format", "s:A8"},
      {1, u"Text pos vert", "s:"},
      {9, u"Text pos vert", "s:Centered"},
      {1, u"Fractional type", "s:Diagonal"},
      {5, u"Angle format", "s:DMS"},
      {5, u"Text pos hor", "s:At line 2"},
      {9, u"Tolerance pos vert", "s:Middle"},
      {3, u"Text movement", "s:Add leader"},
      {3, u"Fit", "s:"},
      {7, u"Tolerance precision", "s:0.0"},
      // A bit, and the feet and inches rule.
      {1, u"Suppress zero feet", "b:1"},
      {1, u"Suppress zero inches", "b:1"},
      {9, u"Suppress zero feet", "b:0"},
      {9, u"Suppress zero inches", "b:0"},
      {2, u"Suppress zero feet", "b:0"},
      {2, u"Suppress zero inches", "b:1"},
      {4, u"Suppress zero feet", "b:1"},
      {4, u"Suppress zero inches", "b:0"},
      {5, u"Suppress leading zeros", "b:1"},
      {5, u"Suppress trailing zeros", "b:1"},
      {1, u"Suppress leading zeros", "b:0"},
      {9, u"Alt suppress zero feet", "b:0"},
      {9, u"Alt suppress zero inches", "b:1"},
      {6, u"Tolerance suppress zero feet", "b:1"},
      {6, u"Tolerance suppress zero inches", "b:0"},
      {6, u"Alt tolerance suppress leading zeros", "b:0"},
      {6, u"Alt tolerance suppress trailing zeros", "b:1"},
      {2, u"Center mark size", "d:0.09"},
      {4, u"Center mark size", "d:0.5"},
      // A negated flag.
      {1, u"Dim line 1", "b:0"},
      {1, u"Dim line 2", "b:1"},
      {4, u"Dim line 1", "b:1"},
      {1, u"Ext line 1", "b:0"},
      {5, u"Ext line 2", "b:0"},
      {2, u"Ext line", "b:1"},
      // The parts of DIMPOST and DIMAPOST.
      {1, u"Dim prefix", "s:"},
      {1, u"Dim suffix", "s: mm"},
      {9, u"Alt suffix", "s:[]"},
      // A shared query.
      {1, u"Precision", "s:0.00"},
      {2, u"Center mark", "s:Line"},
      {9, u"Tolerance display", "s:Symmetrical"},
      // The measurement: lengths, and the angular one in radians.
      {1, u"Measurement", "d:10"},
      {9, u"Measurement", "d:5"},
      {2, u"Measurement", "d:2"},
      {4, u"Measurement", "d:4"},
      {5, u"Measurement", "d:1.5707963267948966"},
  };
  // Ten slots let the kind number serve directly as the index. Slots 0 and 8 stay null, so a row
  // added to the table must use one of the kinds created below.
  std::vector<std::unique_ptr<AcDbDimension>> dims(10);
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 9}) dims[kind] = MakeRuleDimension(kind, m_db);
  for (const DimRuleRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.kind) + " " + kvs::standin::ToUtf8(row.row));
    EXPECT_EQ(ReadRow(KvsDimensionKindId(row.kind), row.row, dims[row.kind].get()), row.shown);
  }
}

// The ASSERT establishes the precondition that this dimension cannot be measured. The key only
// picks the getter, so the row of the rotated kind can be run on another dimension class; it has
// to turn the error into 0.
TEST_F(StdDimensionRowsTest, FailingMeasurementReadsZero) {
  AcDbRadialDimensionLarge jogged;
  double value = 1.0;
  ASSERT_NE(jogged.measurement(value), Acad::eOk);
  EXPECT_EQ(ReadRow(CLSID_KvsRotatedDimension, u"Measurement", &jogged), "d:0");
}

// Every getter of every kind reads a resident dimension open for read: nothing is modified or left open.
TEST_F(StdDimensionRowsTest, GettersLeaveTheDimensionUnchanged) {
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 9}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<AcDbDimension> made = MakeRuleDimension(kind, m_db);
    const AcDbObjectId id = Append(made.release());
    // Cleared after the append, so the journal lines checked below come only from opening, reading
    // and closing.
    kvs::testing::journal("host.events").clear();
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    const StdPropertyTable& table = gPropertyState.stdMaps.table;
    int read = 0;
    for (int i = 0; i < table.GetSize(); ++i) {
      if (!(table[i].key == KvsDimensionKindId(kind))) continue;
      KVSVariant value;
      table[i].getter(entity, value);
      // A number outside a name list still has to give an empty string, which is a typed value; an
      // empty variant would mean that the getter delivered nothing.
      EXPECT_NE(value.GetType(), KVSVariant::kKvsEmpty) << kvs::standin::ToUtf8(table[i].name);
      ++read;
    }
    // Guards against passing without work: if the key matched no table rows, the loop above would
    // check nothing.
    EXPECT_GT(read, 30);
    entity->close();
    EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
    for (const std::string& line : kvs::testing::journal("host.events").lines())
      EXPECT_EQ(line.find("objectModified"), std::string::npos) << line;
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
