// The constraint helpers: value text by the dimension's precision, the entity of a compound id, and the
// evaluated variable's number.
#include "ConstraintTestFixture.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbDimensions.h>
#include <Host/Testing/StubTesting.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::ToUtf8;

// Builds dimensions with chosen precisions and turns the helper's text into UTF-8 for comparison.
// The base fixture's TearDown also fails a test when a helper leaves an open holder behind, so
// each test here checks the release of objects too.
class ConstraintHelpersTest : public kvs::testing::gate::ConstraintTest {
 protected:
  // A dimension of the kind with DIMDEC and DIMADEC set, in model space.
  AcDbObjectId AddDimension(char kind, int dimdec, int dimadec) {
    // Only 'r', '2' and '3' create an object, and the pointer is used unchecked below, so a new
    // kind needs its own line here.
    AcDbDimension* dimension = nullptr;
    if (kind == 'r') dimension = new AcDbRotatedDimension;
    if (kind == '2') dimension = new AcDb2LineAngularDimension;
    if (kind == '3') dimension = new AcDb3PointAngularDimension;
    dimension->setDimdec(dimdec);
    dimension->setDimadec(dimadec);
    return Append(dimension);
  }
  static std::string Text(const AcDbObjectId& id, double value) {
    return ToUtf8(dimValueText(id, value).GetString());
  }
};

TEST_F(ConstraintHelpersTest, DimValueText) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // The two precisions of each dimension differ so that reading the wrong one shows: -2.5 on dec0
  // is "-3" by DIMDEC 0 but would stay -2.5 by DIMADEC 3, and 0.123456 on an angular one is "0.1"
  // by DIMADEC 1 but 0.123 by DIMDEC 3.
  const AcDbObjectId dec2 = AddDimension('r', 2, 0), dec0 = AddDimension('r', 0, 3);
  const AcDbObjectId twoLine = AddDimension('2', 3, 1), threePoint = AddDimension('3', 3, 1);
  // An erased object's id is not null, so this row gets past a plain null test and still has to
  // end in the unrounded text.
  const AcDbObjectId erased = AddDimension('r', 2, 0);
  Erase(erased);
  // Rounding comes before the trimming of zeros: 12.499 at two decimals becomes 12.50 and is
  // written "12.5". Without a usable dimension nothing is rounded, which is why NaN is "nan" there
  // but "0" with one.
  struct Row {
    const char* name;
    AcDbObjectId id;
    double value;
    const char* text;
  } rows[] = {
      {"dimdec 2", dec2, 12.5, "12.5"},
      {"rounded up", dec2, 12.499, "12.5"},
      {"integral", dec2, 3.0, "3"},
      {"half away from zero, negative", dec0, -2.5, "-3"},
      {"half away from zero", dec0, 2.5, "3"},
      {"two-line angular uses dimadec", twoLine, 0.123456, "0.1"},
      {"three-point angular uses dimadec", threePoint, 0.123456, "0.1"},
      {"null id", AcDbObjectId(), 0.25, "0.25"},
      {"null id, integral", AcDbObjectId(), 3.0, "3"},
      {"erased", erased, 0.25, "0.25"},
      {"past 32 bits", dec2, 1e12, "1000000000000"},
      {"past 64 bits", dec2, 1e30, "1000000000000000019884624838656"},
      {"infinity", dec2, inf, "inf"},
      {"infinity without a dimension", AcDbObjectId(), -inf, "-inf"},
      {"NaN rounds through the saturated conversion", dec2, nan, "0"},
      {"NaN without a dimension", AcDbObjectId(), nan, "nan"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Text(row.id, row.value), row.text);
  }
  EXPECT_FALSE(Logged("Unknown exception"));
}

TEST_F(ConstraintHelpersTest, DimValueTextOfWhatIsNoDimension) {
  const AcDbObjectId line = AddLine(), poisoned = AddLine();
  EXPECT_EQ(Text(line, 0.25), "0.25");
  EXPECT_EQ(Text(line, 3.0), "3");
  EXPECT_EQ(WriteStatus(line), Acad::eOk) << "the line is closed again";
  // From here opening this id throws; the helper has to catch that, log it and fall back to the
  // text without a dimension.
  kvs::testing::host::poison(poisoned);
  EXPECT_EQ(Text(poisoned, 0.25), "0.25");
  kvs::testing::host::clearPoison();
  // Three Text calls, three lines: an object of the wrong class is reported just like one whose
  // opening throws.
  EXPECT_EQ(MonitorLines(),
            std::vector<std::string>(3, "ERROR 'pDim = openObject(dimId) - Unknown exception'"));
}

TEST(ConstraintHelpers, TrimTrailingChar) {
  // Only the run at the end goes: "1.500" loses both zeros, "105" keeps its inner one, and a text
  // made of nothing else becomes empty.
  const struct {
    const char16_t* text;
    char16_t character;
    const char16_t* trimmed;
  } rows[] = {{u"1.500", u'0', u"1.5"},
              {u"000", u'0', u""},
              {u"1.", u'.', u"1"},
              {u"", u'0', u""},
              {u"105", u'0', u"105"}};
  for (const auto& row : rows) {
    KvsStringW text(row.text);
    trimTrailingChar(text, row.character);
    EXPECT_EQ(std::u16string(text.GetString()), std::u16string(row.trimmed));
  }
}

TEST_F(ConstraintHelpersTest, OpenEntityOfComplexId) {
  const AcDbObjectId line = AddLine(), poisoned = AddLine();
  // Layer "0" exists in every drawing, which gives an id that opens well but whose object is not
  // an entity.
  AcDbObjectId layer;
  {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(m_db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
    table->getAt(u"0", layer);
    table->close();
  }
  auto complex = [](const AcDbObjectId& id) {
    return kvsComplexWorkID(gIdsManager.getKvsIdByAcadId(id, true));
  };
  {
    OpenedObjPtr<AcDbEntity> pEnt;
    kvsComplexWorkID id = complex(line);
    id.setOverallTfm(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
    KvGeMatrix3d transform;
    openEntityOfComplexIdWithTransform(pEnt, id, transform);
    ASSERT_TRUE(pEnt);
    EXPECT_EQ(pEnt->objectId(), line);
    EXPECT_EQ(transform, KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
    pEnt = nullptr;
    // The holder is emptied and the transform reset so that the second variant has to fill both
    // itself; leftovers of the first call would otherwise pass the same checks.
    transform = KvGeMatrix3d::kIdentity;
    openEntityOfComplexIdAndTransform(pEnt, id, transform);
    ASSERT_TRUE(pEnt);
    EXPECT_EQ(pEnt->objectId(), line);
    EXPECT_EQ(transform, KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
  }
  {
    OpenedObjPtr<AcDbEntity> pEnt;
    openEntityOfComplexId(pEnt, complex(layer));
    EXPECT_FALSE(pEnt) << "a layer record is no entity";
    EXPECT_EQ(WriteStatus(layer), Acad::eOk) << "nothing left open";
    openEntityOfComplexId(pEnt, kvsComplexWorkID(kvs::testing::gate::NewWorkId()));
    EXPECT_FALSE(pEnt);
    // The complex id is made before the poisoning, so only the helper's own open meets the
    // poisoned object.
    const kvsComplexWorkID poisonedId = complex(poisoned);
    kvs::testing::host::poison(poisoned);
    openEntityOfComplexId(pEnt, poisonedId);
    kvs::testing::host::clearPoison();
    EXPECT_FALSE(pEnt);
  }
  // Only the throwing open is logged; the layer record and the id linked to nothing give an empty
  // holder silently.
  EXPECT_EQ(MonitorLines(), std::vector<std::string>{
                                "ERROR 'pEnt = AcDbEntity::cast(openObject(odid)) - Unknown exception'"});
}

TEST_F(ConstraintHelpersTest, VariantsAndSmallSteps) {
  double value = -1.0;
  EXPECT_EQ(evalVariantToDouble(AcDbEvalVariant(2.5), value), S_OK);
  EXPECT_EQ(value, 2.5);
  EXPECT_EQ(evalVariantToDouble(AcDbEvalVariant::integer(AcDbEvalVariant::kInt64, 7), value), S_OK);
  EXPECT_EQ(value, 7.0);
  // A string variant fails and leaves the output alone, so the 7.0 of the call before must
  // survive.
  EXPECT_EQ(evalVariantToDouble(AcDbEvalVariant(u"x"), value), E_FAIL);
  EXPECT_EQ(value, 7.0);
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: es != eOk '"));

  // The range runs one past the accepted types on both sides, so the neighbours 0, 5, 12 and 14
  // are checked as refused.
  for (int type = -1; type <= 14; ++type)
    EXPECT_EQ(isNumericEvalType(type), (type >= 1 && type <= 4) || type == 13) << type;

  EXPECT_FALSE(reportNotImplemented(42));
  EXPECT_TRUE(Logged("WARNING 'not implemented'"));
  EXPECT_EQ(evaluateConstraintGroup(0, kvsWorkID(), kvsWorkID()), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
