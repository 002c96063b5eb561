// The effective dimension scale and its write, the arrow kinds of a dimension's arrowheads and the
// arrow block name of a kind.
#include "Dimensions/KvDimArrowType.h"
#include "Dimensions/KvDimScale.h"

#include "GateHostFixture.h"
#include "KVSHostGate/KvArrowTypes.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr std::int32_t kParamDimensionScale = 1035;

class DimScaleTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_previousStyles = gpKvStyleManager;
    gpKvStyleManager = &kvs::testing::kvtyp::styleManager();
    m_style = AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, u"Dim1Style");
    m_dim = Append(new AcDbRotatedDimension);
    Edit([&](AcDbDimension& d) { EXPECT_EQ(d.setDimensionStyle(m_style), Acad::eOk); });
  }
  void TearDown() override {
    gpKvStyleManager = m_previousStyles;
    GateHostTest::TearDown();
  }
  void Edit(const std::function<void(AcDbDimension&)>& edit) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_dim, AcDb::kForWrite), Acad::eOk);
    edit(*AcDbDimension::cast(object));
    object->close();
  }
  void EditStyle(const std::function<void(AcDbDimStyleTableRecord&)>& edit) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_style, AcDb::kForWrite), Acad::eOk);
    edit(*AcDbDimStyleTableRecord::cast(object));
    object->close();
  }
  // Runs the call on the dimension open in the mode.
  template <class Call>
  auto WithDim(AcDb::OpenMode mode, Call call) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_dim, mode), Acad::eOk);
    auto result = call(AcDbDimension::cast(object));
    object->close();
    return result;
  }
  double Scale() {
    return WithDim(AcDb::kForRead, [](AcDbDimension* d) { return KvGetDimScale(d); });
  }
  double Present() {
    return WithDim(AcDb::kForRead, [](AcDbDimension* d) { return d->dimscale(); });
  }

  IKvStyleManager* m_previousStyles = nullptr;
  AcDbObjectId m_style;
  AcDbObjectId m_dim;
};

// A DIMSCALE of 0 resolves to the current drawing scale under parameter 1035, else to the style's,
// then to the drawing's; 0 when every one is 0.
TEST_F(DimScaleTest, ZeroScaleResolves) {
  struct Case {
    const char* name;
    double own, current;
    bool followCurrent;
    double style, drawing, expected;
    double zero;  // what a scale of 0 stands for
  } cases[] = {
      {"own scale", 2.5, 4, true, 3, 5, 2.5, 4},
      {"current drawing scale", 0, 4, true, 3, 5, 4, 4},
      {"style", 0, 4, false, 3, 5, 3, 3},
      {"style 0: drawing", 0, 4, false, 0, 5, 5, 5},
      {"current 0: drawing", 0, 0, true, 3, 5, 5, 5},
      {"all 0", 0, 0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(kvs::testing::kvtyp::styleManager().SetCurrentScale(c.current, true), S_OK);
    kvs::testing::kvtyp::defParams().setParam(kParamDimensionScale, c.followCurrent ? 1 : 0);
    EditStyle([&](AcDbDimStyleTableRecord& s) { EXPECT_EQ(s.setDimscale(c.style), Acad::eOk); });
    ASSERT_EQ(m_db->setDimscale(c.drawing), Acad::eOk);
    Edit([&](AcDbDimension& d) { EXPECT_EQ(d.setDimscale(c.own), Acad::eOk); });
    EXPECT_EQ(Scale(), c.expected);

    // The write resolves 0 the same way; a scale already there is not written, so a dimension open
    // for read takes it without a refusal.
    Edit([&](AcDbDimension& d) {
      d.setDimscale(9);
      KvSetDimScale(&d, 0);
    });
    EXPECT_EQ(Present(), c.zero);
    WithDim(AcDb::kForRead, [](AcDbDimension* d) {
      KvSetDimScale(d, d->dimscale());
      return 0;
    });
    EXPECT_FALSE(Logged("RETERRIF3VOID marco"));
  }
  Edit([](AcDbDimension& d) { KvSetDimScale(&d, 1.5); });
  EXPECT_EQ(Present(), 1.5);
}

TEST_F(DimScaleTest, NullDimensionIsReported) {
  EXPECT_EQ(KvGetDimScale(nullptr), 1.0);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: !pDim "));
  KvSetDimScale(nullptr, 2.0);
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pDim "));
}

// A scale the host refuses is reported, and the present one stays.
TEST_F(DimScaleTest, RefusedWriteIsReported) {
  Edit([](AcDbDimension& d) { KvSetDimScale(&d, std::numeric_limits<double>::quiet_NaN()); });
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: status != Acad::eOk "));
  EXPECT_EQ(Present(), 1.0);
}

// The arrowhead blocks by DIMSAH and side; a null block falls back to the style's choice, where null
// is the closed filled arrow.
TEST_F(DimScaleTest, ArrowKindsBySideAndStyle) {
  using Setup = std::function<void(AcDbDimension&, AcDbDimStyleTableRecord&)>;
  struct Case {
    const char* name;
    Setup setup;
    std::int32_t first, second;
  } cases[] = {
      {"DIMSAH on: DIMBLK1 and DIMBLK2",
       [](auto& d, auto&) { d.setDimsah(true), d.setDimblk1(u"_Oblique"), d.setDimblk2(u"_Dot"), d.setDimblk(u"_Open"); },
       3, 14},
      {"DIMSAH off: DIMBLK", [](auto& d, auto&) { d.setDimsah(false), d.setDimblk1(u"_Oblique"), d.setDimblk(u"_Dot"); },
       14, 14},
      {"null blocks: the style's DIMSAH and blocks",
       [](auto& d, auto& s) {
         d.setDimsah(false), d.setDimblk(AcDbObjectId());
         s.setDimsah(true), s.setDimblk1(u"_Dot"), s.setDimblk2(u"_Oblique"), s.setDimblk(u"_Open");
       },
       14, 3},
      {"null in the style too",
       [](auto& d, auto& s) {
         d.setDimsah(false), d.setDimblk(AcDbObjectId());
         s.setDimsah(false), s.setDimblk(AcDbObjectId());
       },
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObject* style = nullptr;
    ASSERT_EQ(acdbOpenObject(style, m_style, AcDb::kForWrite), Acad::eOk);
    Edit([&](AcDbDimension& d) { c.setup(d, *AcDbDimStyleTableRecord::cast(style)); });
    style->close();
    EXPECT_EQ(WithDim(AcDb::kForRead, [](AcDbDimension* d) { return KvGetDimArrowType(d, 0); }), c.first);
    EXPECT_EQ(WithDim(AcDb::kForRead, [](AcDbDimension* d) { return KvGetDimArrowType(d, 1); }), c.second);
  }
}

// A style record that cannot be opened, or none at all, gives the oblique stroke under product code 2
// and the closed filled arrow otherwise.
TEST_F(DimScaleTest, ArrowKindWithoutStyleFollowsTheProduct) {
  const AcDbObjectId unstyled = Append(new AcDbRotatedDimension);
  struct Case {
    const char* name;
    bool failStyle;
    AcDbObjectId dim;
    std::int32_t product, expected;
  } cases[] = {
      {"unreadable style, product 2", true, m_dim, 2, 3},
      {"unreadable style, product 1", true, m_dim, 1, 1},
      {"no style, product 2", false, unstyled, 2, 3},
      {"no style, product 3", false, unstyled, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::kvtyp::context().setProductCode(c.product);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, c.dim, AcDb::kForRead), Acad::eOk);
    if (c.failStyle) kvs::testing::host::failOpen(m_style, Acad::eWasOpenForWrite);
    EXPECT_EQ(KvGetDimArrowType(AcDbDimension::cast(object), 0), c.expected);
    object->close();
  }
}

std::vector<std::string> gBlockNameCalls;
KvsStringW RecordBlockName(const AcDbDimension* pDim, std::int32_t kind) {
  gBlockNameCalls.push_back(std::string(pDim ? "dim " : "null ") + std::to_string(kind));
  return KvGetDimArrowBlockNameDefault(pDim, kind);
}

// Under a style whose own arrow is the closed filled one every kind gives its table name, kind 1 the
// empty one; a body installed for a test sees each call.
TEST_F(DimScaleTest, ArrowBlockNameDefault) {
  const DimArrowBlockNameHook previous = SetDimArrowBlockNameHook(&RecordBlockName);
  gBlockNameCalls.clear();
  for (const std::int32_t kind : {1, 3, 14}) {
    SCOPED_TRACE(kind);
    const KvsStringW name = WithDim(AcDb::kForRead, [&](AcDbDimension* d) { return KvGetDimArrowBlockName(d, kind); });
    EXPECT_EQ(name, KvGetArrowName(kind));
    EXPECT_EQ(KvGetArrowTypeByName(name.GetString()), kind);
  }
  EXPECT_EQ(gBlockNameCalls, (std::vector<std::string>{"dim 1", "dim 3", "dim 14"}));
  EXPECT_EQ(SetDimArrowBlockNameHook(previous), &RecordBlockName);
  EXPECT_TRUE(KvGetArrowName(1).IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
