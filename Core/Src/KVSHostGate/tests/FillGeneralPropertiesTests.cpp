// FillGeneralProperties: the General properties of a host entity added to a property carrier (the
// platform's own, made when the caller has none), with the answers for a missing entity or carrier.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "EntCvt/CEntCvt.h"
#include "Managers/IdLinkMap.h"
#include "PropManager2/FillGeneralProperties.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "Resources/GateStrings.h"

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ShownValue;
using Rows = std::vector<std::string>;

std::string GeneralUtf8(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}
// KvxCtl's text of a string id.
std::string GeneralText(UINT id) {
  return kvs::standin::ToUtf8(kvs::gate::LoadGateString(GetModuleHandleW(u"KvxCtl.dll"), id).c_str());
}

// A carrier of the caller's own: counts its clears and answers isEmpty as told.
class CountingCarrier final : public IKvPropertyCarrier {
 public:
  int clears = 0;
  int added = 0;
  bool empty = false;
  HRESULT bind(const kvsWorkID&, const GUID&) override { return S_OK; }
  HRESULT AddProperty(const KvsStringW&, DWORD, const KvPropertyInfo&, const KVSVariant&) override {
    ++added;
    return S_OK;
  }
  void clear() override { ++clears; }
  bool isEmpty() override { return empty; }
};

class FillGeneralTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    BuildStdPropertyMaps();
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  // A platform carrier bound to the entity under the key.
  static PropertyCarrierPtr PlatformCarrier(const AcDbObjectId& id, REFGUID key) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(IID_IKvPropertyCarrier, &made, 0), S_OK);
    PropertyCarrierPtr carrier(made);
    if (made) made->Release();
    if (carrier) carrier->bind(gIdsManager.getKvsIdByAcadId(id, true), key);
    return carrier;
  }
  // The carrier's General rows as "name kind display (category) value", in order.
  static Rows GeneralRows(IKvPropertyCarrier* carrier) {
    KvsArray<KvsStringW> names;
    EXPECT_EQ(carrier->getProperties(names, KVS_PROPERTY_GROUP_GENERAL), S_OK);
    Rows rows;
    for (int i = 0; i < names.GetSize(); ++i) {
      KvPropertyInfo info;
      KVSVariant value;
      EXPECT_EQ(carrier->getPropertyInfo(names[i], KVS_PROPERTY_GROUP_GENERAL, info), S_OK);
      EXPECT_EQ(carrier->getProperty(names[i], KVS_PROPERTY_GROUP_GENERAL, value), S_OK);
      rows.push_back(GeneralUtf8(names[i]) + " " + std::to_string(info.kind) + " " + GeneralUtf8(info.displayName) +
                     " (" + GeneralUtf8(info.category) + ") flags " + std::to_string(info.flags) + " " +
                     ShownValue(value));
    }
    return rows;
  }
  // The expected row of a General name.
  static std::string Row(const char* name, int kind, UINT nameId, const std::string& value) {
    return std::string(name) + " " + std::to_string(kind) + " " + GeneralText(nameId) + " (" + GeneralText(94) +
           ") flags 0 " + value;
  }

  // An open-for-read entity the test closes.
  struct OpenEntity {
    explicit OpenEntity(const AcDbObjectId& id) { EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk); }
    ~OpenEntity() {
      if (entity) entity->close();
    }
    AcDbEntity* entity = nullptr;
  };
};

// Group 0x1000 adds the eight General rows in order over a circle's carrier (seven without a thickness
// key), clearing what the carrier held; group 0x2000 alone adds nothing.
TEST_F(FillGeneralTest, AddsTheGeneralRowsInOrder) {
  auto* circle = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  ASSERT_EQ(circle->setColorIndex(3), Acad::eOk);
  ASSERT_EQ(circle->setLinetypeScale(2.5), Acad::eOk);
  ASSERT_EQ(circle->setLineWeight(AcDb::kLnWt050), Acad::eOk);
  ASSERT_EQ(circle->setTransparency(AcCmTransparency(191)), Acad::eOk);
  ASSERT_EQ(circle->setThickness(1.5), Acad::eOk);
  circle->kvsSetHyperlinks({{u"https://one.example", u"First", u""}});
  const AcDbObjectId circleId = Append(circle);
  const std::string weight = "i:" + std::to_string(CEntCvt::LineWeightFromAc(AcDb::kLnWt050));
  const Rows seven = {Row("Color", 5, 95, kvs::testing::stdrules::ColorWordOf(3)),
                      Row("Layer", 7, 33120, "s:0"),
                      Row("Linetype", 45, 96, "s:ByLayer"),
                      Row("Linetype Scale", 2, 97, "d:2.5"),
                      Row("Line Weight", 6, 98, weight),
                      Row("Transparency", 3, 99, "s:25"),
                      Row("Hyperlink", 3, 100, "s:First")};
  Rows eight = seven;
  eight.push_back(Row("Thickness", 2, 183, "d:1.5"));

  PropertyCarrierPtr carrier = PlatformCarrier(circleId, kStdPropertyKeyCircle);
  ASSERT_TRUE(carrier);
  carrier->AddProperty(KvsStringW(u"Earlier"), KVS_PROPERTY_GROUP_GENERAL, KvPropertyInfo(), KVSVariant());
  {
    OpenEntity open(circleId);
    EXPECT_EQ(FillGeneralProperties(carrier, KVS_PROPERTY_GROUP_GENERAL, open.entity), S_OK);
  }
  EXPECT_EQ(GeneralRows(carrier.p), eight);
  KvsArray<KvsStringW> own;
  EXPECT_EQ(carrier->getProperties(own, KVS_PROPERTY_GROUP_OWN), S_OK);
  EXPECT_EQ(own.GetSize(), 0);

  // No carrier given: a new platform carrier, whose key is no thickness key.
  PropertyCarrierPtr made;
  {
    OpenEntity open(circleId);
    EXPECT_EQ(FillGeneralProperties(made, KVS_PROPERTY_GROUP_GENERAL | KVS_PROPERTY_GROUP_OWN, open.entity), S_OK);
  }
  ASSERT_TRUE(made);
  EXPECT_EQ(GeneralRows(made.p), seven);

  // 0x2000 alone: the carrier is cleared and nothing added.
  {
    OpenEntity open(circleId);
    EXPECT_EQ(FillGeneralProperties(carrier, KVS_PROPERTY_GROUP_OWN, open.entity), S_FALSE);
  }
  EXPECT_TRUE(carrier->isEmpty());
  EXPECT_TRUE(kvs::testing::gate::IsClosed(circleId));
}

// The answer follows the carrier's own emptiness; failures are reported with their texts.
TEST_F(FillGeneralTest, AnswersByTheCarriersEmptinessAndReportsFailures) {
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  OpenEntity open(lineId);

  auto* own = new CountingCarrier;
  PropertyCarrierPtr counting(static_cast<IKvPropertyCarrier*>(own));
  EXPECT_EQ(FillGeneralProperties(counting, KVS_PROPERTY_GROUP_OWN, open.entity), S_OK);
  own->empty = true;
  EXPECT_EQ(FillGeneralProperties(counting, KVS_PROPERTY_GROUP_OWN, open.entity), S_FALSE);
  EXPECT_EQ(own->clears, 2);
  EXPECT_EQ(own->added, 0);
  EXPECT_EQ(FillGeneralProperties(counting, KVS_PROPERTY_GROUP_GENERAL, open.entity), S_FALSE);
  EXPECT_EQ(own->added, 7);  // its key is its own interface's id: no Thickness

  PropertyCarrierPtr none;
  EXPECT_EQ(FillGeneralProperties(none, KVS_PROPERTY_GROUP_GENERAL, nullptr), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEnt "));
  EXPECT_FALSE(none);

  kvs::testing::faults().failAlways("kvtyp.create");
  EXPECT_EQ(FillGeneralProperties(none, KVS_PROPERTY_GROUP_GENERAL, open.entity), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pPC "));
  EXPECT_FALSE(none);
}

}  // namespace KVS_UNITY_ID
}  // namespace
