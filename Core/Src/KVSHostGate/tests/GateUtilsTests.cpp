// Tests of the gate utilities that need no entity classes: the DXF prefix, world sizes, colour methods,
// the current space, the drawing-wide hooks and reals to integers.
#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include "Documents/CKvDocument.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateUtils/ColorMethods.h"
#include "GateUtils/CurrentSpace.h"
#include "GateUtils/ProductDxfPrefix.h"
#include "GateUtils/RealToInt.h"
#include "GateUtils/WorldSizes.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <ikavrix.h>

#include <Host/AcEd.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::GateHostTest;

// The fraction is cut toward zero on both sides, so 2.9 gives 2 and -2.9 gives -2. Converting a
// NaN or a double outside the integer range with a plain cast is undefined in C++, so the rows pin
// a result for those inputs as well: the nearest limit, or 0 for NaN. 2147483646.9 is still in
// range and only loses its fraction.
TEST(RealToInt, IntegerPartSaturatedAndNaNGivesZero) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct {
    double value;
    std::int32_t expected;
  } rows[] = {
      {2.9, 2},           {-2.9, -2},         {2147483646.9, 2147483646}, {2147483647.5, kMax},
      {1e300, kMax},      {kInf, kMax},       {-2147483648.9, kMin},       {-1e300, kMin},
      {-kInf, kMin},      {std::nan(""), 0},  {-0.0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(KvRealToInt32(row.value), row.expected);
  }
}

TEST(ProductDxfPrefix, ByProductAndFlagAndKeptOnceDecided) {
  auto& context = kvs::testing::kvtyp::context();
  struct Row {
    DWORD flags;
    std::int32_t product;
    const char16_t* prefix;
  } rows[] = {
      {KVS_CONTEXT_FLAG_27, 2, u""}, {0, 2, u"tkvl"}, {0, 8, u"RoVe"}, {0, 32, u"RoVe"}, {0, 1, u"kvs"}, {0, 0, u"kvs"},
  };
  // The prefix is decided by the first call and then kept, so each row has to reset it before
  // setting its own flags and product. Without the reset, every row after the first would see the
  // first row's empty prefix.
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.prefix));
    kvs::gate::ResetProductDxfPrefix();
    context.setFlags(row.flags);
    context.setProductCode(row.product);
    EXPECT_EQ(ProductDxfPrefix(), row.prefix);
    // The inputs now change to a pair that would give another prefix: product 2 becomes 8
    // (u"RoVe") and every other product becomes 2 (u"tkvl"). An unchanged answer therefore shows
    // that the kept value was used and nothing was decided again.
    context.setFlags(0);
    context.setProductCode(row.product == 2 ? 8 : 2);
    EXPECT_EQ(ProductDxfPrefix(), row.prefix) << "decided once";
  }
  // The kept prefix outlives this test. Without this reset a later caller in the same process
  // would get the last row's u"kvs" whatever its own product is.
  kvs::gate::ResetProductDxfPrefix();
}

// A native view whose pixel size is set by the test.
struct PixelView : IKvsNativeView {
  // Keeps the point it was asked about, so a test can check that the caller's point reached the
  // view.
  double getPixelSize(const KvGePoint3d& point) override {
    seen = point;
    return size;
  }
  double size = 0.5;
  KvGePoint3d seen;
};

// Held at namespace scope because the hook lambda captures nothing and so cannot reach a member of
// the fixture.
MObjPtr<PixelView> gView;
// Sets the host's APERTURE (pick box, pixels).
void SetAperture(std::int32_t pixels) {
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = static_cast<Adesk::Int16>(pixels);
  ASSERT_EQ(acedSetVar(u"APERTURE", &value), RTNORM);
}

class WorldSizeTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    gView = MObjPtr<PixelView>(new PixelView);
    // The setter returns the hook it replaces, which TearDown puts back. The lambda answers E_FAIL
    // once gView is empty, so a test gets the case without a view just by releasing gView.
    m_previousHook = CKvDocument::SetCreateViewHook([](CKvDocument&, IKvsNativeViewPtr& view) {
      view = gView.p;
      return view.p ? S_OK : E_FAIL;
    });
  }
  // Undoes SetUp in reverse: the hook goes first, so nothing can ask for gView after it is
  // released, and the base fixture is torn down last.
  void TearDown() override {
    CKvDocument::SetCreateViewHook(m_previousHook);
    gView.Release();
    GateHostTest::TearDown();
  }

  CKvDocument::CreateViewHook m_previousHook = nullptr;
};

TEST_F(WorldSizeTest, PixelAndApertureSizesFromTheDocumentsView) {
  const AcGePoint3d point(1.0, 2.0, 3.0);
  // Exact comparison is fine here, since 0.5 and its products with the small integers below have
  // exact binary forms.
  EXPECT_EQ(GetPixelWorldSize(point), 0.5);
  EXPECT_EQ(gView->seen.y, 2.0);
  // The aperture size is the aperture in pixels times the size of one pixel: 50 * 0.5 = 25, 10 *
  // 0.5 = 5.
  struct Row {
    std::int32_t aperture;
    double size;
  } rows[] = {{50, 25.0}, {10, 5.0}, {1, 0.5}};
  for (const Row& row : rows) {
    SetAperture(row.aperture);
    EXPECT_EQ(GetApertureWorldSize(point), row.size) << row.aperture;
  }
  EXPECT_TRUE(MonitorLines().empty());
}

TEST_F(WorldSizeTest, WithoutADocumentViewOrDatabaseTheSizeIsOne) {
  // The missing view has to be tried while a working database is still set. Once the database is
  // gone, the pixel size stops at an earlier check and reports pAD instead of pV.
  gView.Release();
  EXPECT_EQ(GetPixelWorldSize(AcGePoint3d()), 1.0);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(GetPixelWorldSize(AcGePoint3d()), 1.0);
  EXPECT_EQ(GetApertureWorldSize(AcGePoint3d()), 1.0);
  // One line for each of the three calls, in call order. The aperture size reports its own pDb
  // check and stops there, so it adds no second line from the pixel size. 80004005 is E_FAIL.
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80004005) 'RETERRIF3 marco, expr: !pV.p '",
                                   "ERROR(80004005) 'RETERRIF3 marco, expr: !pAD.p '",
                                   "ERROR(80004005) 'RETERRIF3 marco, expr: !pDb '"));
}

TEST(ColorMethods, KnownCodesSetTheMethodOthersChangeNothing) {
  struct Row {
    std::int32_t code;
    AcCmEntityColor::ColorMethod method;
  } rows[] = {
      {192, AcCmEntityColor::kByLayer},    {193, AcCmEntityColor::kByBlock}, {197, AcCmEntityColor::kForeground},
      {198, AcCmEntityColor::kLayerOff},   {200, AcCmEntityColor::kNone},    {194, AcCmEntityColor::kByACI},
      {195, AcCmEntityColor::kByACI},      {7, AcCmEntityColor::kByACI},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    AcCmColor color;
    // Index 3 puts the colour in the kByACI method first, so the rows for 194 and 7 show that an
    // unknown code leaves the method as it was.
    color.setColorIndex(3);
    SetColorMethod(color, row.code);
    EXPECT_EQ(color.colorMethod(), row.method);
    // The same table runs against the entity colour, so both functions have to agree on every
    // code.
    AcCmEntityColor entityColor;
    entityColor.setColorIndex(3);
    SetEntityColorMethod(entityColor, row.code);
    EXPECT_EQ(entityColor.colorMethod(), row.method);
  }
}

// Notes the gate's own-append flag as the database announces each append.
class AppendFlagWatcher : public AcDbDatabaseReactor {
 public:
  // Runs inside the append, which is the only moment the flag can be seen set; by the time the
  // append returns it is clear again. Each announcement adds one entry, so the length of the list
  // also counts the appends.
  void objectAppended(const AcDbDatabase*, const AcDbObject*) override { flags.push_back(gGateAppending); }
  std::vector<bool> flags;
};

class CurrentSpaceTest : public GateHostTest {
 protected:
  void SetVariable(const ACHAR* name, int value) {
    resbuf buffer{};
    buffer.restype = RTSHORT;
    buffer.resval.rint = static_cast<Adesk::Int16>(value);
    ASSERT_EQ(acedSetVar(name, &buffer), RTNORM);
  }
};

TEST_F(CurrentSpaceTest, AppendsUnderTheLockIntoModelOrPaperSpace) {
  auto* entity = new AcDbEntity;
  AcDbObjectId id;
  EXPECT_EQ(KvGetCurrentSpaceName(), u"*Model_Space");
  AppendFlagWatcher watcher;
  m_db->addReactor(&watcher);
  ASSERT_EQ(AppendToCurrentSpaceLocked(entity, id), Acad::eOk);
  m_db->removeReactor(&watcher);
  EXPECT_EQ(watcher.flags, std::vector<bool>{true}) << "raised during the append";
  EXPECT_FALSE(gGateAppending) << "put back after";
  AcDbObject* object = nullptr;
  // Opening for read would fail if the append had left the entity open for write, so this also
  // proves that it was closed.
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk) << "appended and closed";
  EXPECT_EQ(object->ownerId(), m_db->modelSpaceId());
  object->close();

  // Paper space needs both TILEMODE 0 and CVPORT 1. The two are set one at a time to show that
  // TILEMODE alone keeps model space.
  SetVariable(u"TILEMODE", 0);
  EXPECT_EQ(KvGetCurrentSpaceName(), u"*Model_Space") << "CVPORT is not 1";
  SetVariable(u"CVPORT", 1);
  EXPECT_EQ(KvGetCurrentSpaceName(), u"*Paper_Space");
  entity = new AcDbEntity;
  ASSERT_EQ(AppendToCurrentSpaceLocked(entity, id), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(object->ownerId(), m_db->paperSpaceId());
  object->close();

  // With the append refused, the entity belongs to no database and ownership stays with the
  // caller. That is why the test may delete it directly, which must not be done to an entity that
  // a database holds.
  kvs::testing::faults().failAlways("host.append", Acad::eOutOfMemory);
  entity = new AcDbEntity;
  EXPECT_EQ(AppendToCurrentSpaceLocked(entity, id), Acad::eOutOfMemory);
  kvs::testing::faults().clear();
  EXPECT_EQ(entity->database(), nullptr) << "still the caller's";
  delete entity;
  // TILEMODE is still 0 here, so moving CVPORT off 1 is what ends the paper space condition.
  SetVariable(u"CVPORT", 2);
}

}  // namespace KVS_UNITY_ID
}  // namespace
