// The standard property carrier: its lists, its reads with the value cache off and on, its descriptions,
// and its identity (binding, kind, work id, and the platform object it asks for what it does not carry).
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"

#include <IKvNativeGate.h>
#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KT/KtObject.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRasterImage.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ShownValue;
using CarrierPtr = MComQIPtr<IKvPropertyCarrier, &IID_IKvPropertyCarrier>;
using Names = std::vector<std::u16string>;

constexpr DWORD kGeneral = KVS_PROPERTY_GROUP_GENERAL;
constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;
const char kOpenFailed[] = "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, m_id, AcDb::kForRead) ";

const Names kEightGeneral = {u"Color",       u"Layer",        u"Linetype",  u"Linetype Scale",
                             u"Line Weight", u"Transparency", u"Hyperlink", u"Thickness"};

// An interface only the platform probe answers.
constexpr IID kProbeOnlyIid = {0x7E57C122, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0x01, 0x22}};

// The platform object of an entity, as the native gate answers it: answers kProbeOnlyIid.
class CarrierPlatformProbe final : public virtual IKvObject {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == kProbeOnlyIid) {
      *ppv = static_cast<IKvObject*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  bool isKindOf(REFIID id) override { return id == kProbeOnlyIid || IKvObject::isKindOf(id); }
};

// The native gate's object query: each call journaled to "test.carriergate"; answers the probe or throws.
struct CarrierQueryGate final : IKvNativeGate {
  MComQIPtr<IKvObject, &IID_IKvObject> answer;
  bool throws = false;

  MComQIPtr<IKvObject, &IID_IKvObject> QueryObject(const kvsWorkID& id, const kvsWorkID& subId) override {
    kvs::testing::record("test.carriergate", "QueryObject",
                         kvs::testing::gate::IdText(id) + (subId.isNull() ? " null" : " sub"));
    if (throws) throw std::runtime_error("the platform object failed");
    return answer;
  }
};

class StdCarrierTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    BuildStdPropertyMaps();
    m_previousGate = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
  }
  void TearDown() override {
    gpKvNativeGate = m_previousGate;
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  // A carrier of the key bound to the entity's work id.
  static CarrierPtr Carrier(const AcDbObjectId& id, REFGUID key) {
    return CarrierPtr(CKvStdPropertyCarrier::Create(key, gIdsManager.getKvsIdByAcadId(id, true)).p);
  }
  static CKvStdPropertyCarrier& Impl(const CarrierPtr& carrier) {
    return *static_cast<CKvStdPropertyCarrier*>(carrier.p);
  }
  static Names List(IKvPropertyCarrier* carrier, DWORD group, Names start = {}) {
    KvsArray<KvsStringW> names;
    for (const std::u16string& name : start) names.Add(KvsStringW(name.c_str()));
    EXPECT_EQ(carrier->getProperties(names, group), S_OK);
    Names out;
    for (int i = 0; i < names.GetSize(); ++i) out.emplace_back(names[i].GetString());
    return out;
  }
  // The answer and the value read, shown ("E_FAIL" for a failure).
  static std::string Read(IKvPropertyCarrier* carrier, const char16_t* name, DWORD group) {
    KVSVariant value;
    const HRESULT hr = carrier->getProperty(KvsStringW(name), group, value);
    if (hr == E_FAIL) return "E_FAIL";
    if (hr != S_OK) return "hr " + std::to_string(hr);
    return ShownValue(value);
  }
  // Every open of the entity fails from now on.
  static void FailOpens(const AcDbObjectId& id) {
    kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(id));
  }

  AcDbObjectId AddCircle() {
    auto* circle = new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2.0);
    EXPECT_EQ(circle->setThickness(1.5), Acad::eOk);
    EXPECT_EQ(circle->setLinetypeScale(3.0), Acad::eOk);
    return Append(circle);
  }
  AcDbObjectId AddEllipse() {
    return Append(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5));
  }
  AcDbObjectId AddLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0))); }

  CarrierQueryGate m_gate;
  IKvNativeGate* m_previousGate = nullptr;
};

// The lists: the eight General names replace the list for a key with thickness, seven are appended for
// any other key; the key's own names follow; a group without either bit lists nothing.
TEST_F(StdCarrierTest, ListsTheGeneralAndTheKeysNames) {
  const CarrierPtr line = Carrier(AddLine(), kStdPropertyKeyLine);
  const CarrierPtr ellipse = Carrier(AddEllipse(), kStdPropertyKeyEllipse);

  EXPECT_EQ(List(line.p, kGeneral, {u"Earlier"}), kEightGeneral);
  EXPECT_EQ(List(ellipse.p, kGeneral, {u"Earlier"}),
            (Names{u"Earlier", u"Color", u"Layer", u"Linetype", u"Linetype Scale", u"Line Weight",
                   u"Transparency", u"Hyperlink"}));

  const Names both = List(line.p, kGeneral | kOwn);
  const StdPropertyClassEntry* own = FindStdPropertyClass(kStdPropertyKeyLine);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(both.size(), 8u + static_cast<std::size_t>(own->names.GetSize()));
  EXPECT_EQ(Names(both.begin(), both.begin() + 8), kEightGeneral);
  EXPECT_EQ(both[8], u"Start X");
  EXPECT_EQ(List(line.p, kOwn).size(), static_cast<std::size_t>(own->names.GetSize()));
  EXPECT_TRUE(List(line.p, 0x40000).empty());

  const CarrierPtr unknown = Carrier(AddLine(), CLSID_KvsMLeader);  // a key without entry
  EXPECT_EQ(List(unknown.p, kOwn), Names{});
}

// With the cache off every read opens the entity once and reads one getter; failures answer E_FAIL,
// logged only when the entity does not open.
TEST_F(StdCarrierTest, WithoutTheCacheEachReadOpensTheEntityOnce) {
  gbCacheStdProperties = false;
  const AcDbObjectId circleId = AddCircle();
  const CarrierPtr circle = Carrier(circleId, kStdPropertyKeyCircle);
  const CarrierPtr ellipse = Carrier(AddEllipse(), kStdPropertyKeyEllipse);
  const CarrierPtr unknown = Carrier(AddLine(), CLSID_KvsMLeader);

  const std::size_t linesBefore = MonitorLines().size();
  struct Case {
    const char* what;
    IKvPropertyCarrier* carrier;
    const char16_t* name;
    DWORD group;
    std::string shown;
  };
  const Case cases[] = {
      {"circle thickness", circle.p, u"Thickness", kGeneral, "d:1.5"},
      {"circle linetype scale", circle.p, u"Linetype Scale", kGeneral, "d:3"},
      {"both groups read the General one", circle.p, u"Linetype Scale", kGeneral | kOwn, "d:3"},
      {"circle radius", circle.p, u"Radius", kOwn, "d:2"},
      {"ellipse thickness", ellipse.p, u"Thickness", kGeneral, "E_FAIL"},
      {"unknown name", circle.p, u"Width", kGeneral, "E_FAIL"},
      {"own name in the General group", circle.p, u"Radius", kGeneral, "E_FAIL"},
      {"group without either bit", circle.p, u"Color", 0x40000, "E_FAIL"},
      {"key without entry", unknown.p, u"Radius", kOwn, "E_FAIL"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.carrier, c.name, c.group), c.shown) << c.what;
  EXPECT_EQ(MonitorLines().size(), linesBefore);
  EXPECT_EQ(gPropertyState.thicknessIndex, 7u);
  EXPECT_TRUE(Impl(circle).isEmpty());  // nothing cached

  // The second open from now fails: one read opens once, the next read meets the failure.
  kvs::testing::faults().failNth("host.open", 2, Acad::eWasOpenForWrite, kvs::testing::host::idName(circleId));
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "d:2");
  EXPECT_FALSE(Logged(kOpenFailed));
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "E_FAIL");
  EXPECT_TRUE(Logged(kOpenFailed));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(circleId));
}

// With the cache on a circle's values are read once per block into a list of 18 (8 General, 10 own);
// later reads open nothing until the list is cleared.
TEST_F(StdCarrierTest, WithTheCacheBothBlocksAreReadOnceUntilCleared) {
  ASSERT_TRUE(gbCacheStdProperties);
  const AcDbObjectId circleId = AddCircle();
  const CarrierPtr circle = Carrier(circleId, kStdPropertyKeyCircle);
  CKvStdPropertyCarrier& impl = Impl(circle);

  EXPECT_EQ(Read(circle.p, u"Thickness", kGeneral), "d:1.5");
  ASSERT_EQ(impl.m_values.GetSize(), 18);
  EXPECT_EQ(impl.m_values[17].GetType(), KVSVariant::kKvsEmpty);  // the own block is still to come
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "d:2");
  EXPECT_EQ(impl.m_values.GetSize(), 18);

  FailOpens(circleId);
  EXPECT_EQ(Read(circle.p, u"Linetype Scale", kGeneral), "d:3");
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "d:2");
  EXPECT_EQ(Read(circle.p, u"Center X", kOwn), "d:1");
  EXPECT_EQ(Read(circle.p, u"Width", kOwn), "E_FAIL");
  EXPECT_FALSE(Logged(kOpenFailed));

  circle->clear();
  EXPECT_TRUE(circle->isEmpty());
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "E_FAIL");  // the list is read again, and the open fails
  EXPECT_TRUE(Logged(kOpenFailed));
  EXPECT_TRUE(circle->isEmpty());

  kvs::testing::faults().clear();
  EXPECT_EQ(Read(circle.p, u"Radius", kOwn), "d:2");
  EXPECT_EQ(impl.m_values.GetSize(), 18);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(circleId));

  const CarrierPtr ellipse = Carrier(AddEllipse(), kStdPropertyKeyEllipse);
  EXPECT_EQ(Read(ellipse.p, u"Thickness", kGeneral), "E_FAIL");
  EXPECT_EQ(Read(ellipse.p, u"Hyperlink", kGeneral), "s:");
}

// A carrier keyed IUnknown (a hatch part without hatch geometry) shows the General rows as its own
// group too: with the cache on and off they read the entity's values in their own places.
TEST_F(StdCarrierTest, TheGeneralKeysOwnGroupReadsTheSameWithAndWithoutTheCache) {
  auto* circle = new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2.0);
  ASSERT_EQ(circle->setColorIndex(3), Acad::eOk);
  ASSERT_EQ(circle->setLinetypeScale(3.0), Acad::eOk);
  ASSERT_EQ(circle->setThickness(1.5), Acad::eOk);
  circle->kvsSetHyperlinks({{u"https://one.example", u"First", u""}});
  const AcDbObjectId circleId = Append(circle);
  const struct {
    const char16_t* name;
    std::string shown;
  } rows[] = {
      {u"Color", kvs::testing::stdrules::ColorWordOf(3)},
      {u"Layer", "s:0"},
      {u"Linetype Scale", "d:3"},
      {u"Hyperlink", "s:First"},
      {u"Thickness", "d:1.5"},
  };
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cache on" : "cache off");
    gbCacheStdProperties = cached;
    const CarrierPtr general = Carrier(circleId, kStdPropertyKeyGeneral);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
      EXPECT_EQ(Read(general.p, row.name, kOwn), row.shown);
      EXPECT_EQ(Read(general.p, row.name, kGeneral), row.name == std::u16string(u"Thickness") ? "E_FAIL" : row.shown);
    }
  }
}

// A key that does not fit the entity's class reads the zero value of each row, never the entity as
// another class: a line's rows and a text's over a circle.
TEST_F(StdCarrierTest, AKeyOfAnotherClassReadsZeroValues) {
  const AcDbObjectId circleId = AddCircle();
  const struct {
    GUID key;
    const char16_t* name;
    std::string shown;
  } rows[] = {
      {kStdPropertyKeyLine, u"Start X", "d:0"},   {kStdPropertyKeyLine, u"Length", "d:0"},
      {kStdPropertyKeyLine, u"Angle", "d:0"},     {kStdPropertyKeyText, u"Contents", "s:"},
      {kStdPropertyKeyText, u"Backward", "b:0"},  {kStdPropertyKeyText, u"Justify", "s:"},
      {kStdPropertyKeyText, u"Rotation", "d:0"},
  };
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cache on" : "cache off");
    gbCacheStdProperties = cached;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
      EXPECT_EQ(Read(Carrier(circleId, row.key).p, row.name, kOwn), row.shown);
    }
  }
}

// A fresh attach starts with the cache on, whatever the last command set.
TEST_F(StdCarrierTest, AFreshAttachStartsWithTheCacheOn) {
  gbCacheStdProperties = false;
  DetachModuleObjects();
  AttachModuleObjects(kModuleDataObjects);
  EXPECT_TRUE(gbCacheStdProperties);
}

// "Path" is hidden and disabled for a block that is not an external reference; other names and other
// entities keep the table's description.
TEST_F(StdCarrierTest, PathIsHiddenForABlockThatIsNoExternalReference) {
  const AcDbObjectId local = AddBlock(u"Local");
  const AcDbObjectId xref = AddBlock(u"Outside", true);
  const AcDbObjectId localRef = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), local));
  const AcDbObjectId xrefRef = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), xref));
  const AcDbObjectId image = Append(new AcDbRasterImage);
  struct Case {
    const char* what;
    AcDbObjectId id;
    GUID key;
    const char16_t* name;
    HRESULT hr;
    DWORD flags;
  };
  const Case cases[] = {
      {"reference to a local block", localRef, kStdPropertyKeyBlockReference, u"Path", S_OK, 0x7},
      {"reference to an external one", xrefRef, kStdPropertyKeyBlockReference, u"Path", S_OK, 0x1},
      {"raster image", image, kStdPropertyKeyRasterImage, u"Path", S_OK, 0x1},
      {"General name", localRef, kStdPropertyKeyBlockReference, u"Color", S_OK, 0x1},
      {"unknown name", localRef, kStdPropertyKeyBlockReference, u"No such name", E_FAIL, 0x0},
  };
  for (const Case& c : cases) {
    const CarrierPtr carrier = Carrier(c.id, c.key);
    KvPropertyInfo info;
    EXPECT_EQ(carrier->getPropertyInfo(KvsStringW(c.name), kOwn, info), c.hr) << c.what;
    EXPECT_EQ(info.flags, c.flags) << c.what;
    EXPECT_TRUE(kvs::testing::gate::IsClosed(c.id)) << c.what;
  }
  EXPECT_TRUE(kvs::testing::gate::IsClosed(local));
}

// Binding, the kind it answers, its own work id, and the E_NOTIMPL slots.
TEST_F(StdCarrierTest, BindsAndAnswersItsKindAndItsOwnWorkId) {
  const CarrierPtr stray = Carrier(AcDbObjectId(), kStdPropertyKeyLine);
  EXPECT_EQ(stray->bind(kvs::testing::gate::NewWorkId(), kStdPropertyKeyLine), S_OK);
  EXPECT_TRUE(Impl(stray).m_id.isNull());
  EXPECT_EQ(*stray->getTypeID(), kStdPropertyKeyLine);
  EXPECT_TRUE(stray->isKindOf(kStdPropertyKeyLine));

  const AcDbObjectId lineId = AddLine(), circleId = AddCircle();
  const CarrierPtr line = Carrier(lineId, kStdPropertyKeyLine);
  const CarrierPtr circle = Carrier(circleId, kStdPropertyKeyCircle);
  const kvsWorkID& lineWork = line->getWorkID();
  const kvsWorkID& circleWork = circle->getWorkID();
  EXPECT_TRUE(lineWork == gIdsManager.getKvsIdByAcadId(lineId, false));
  EXPECT_TRUE(circleWork == gIdsManager.getKvsIdByAcadId(circleId, false));
  EXPECT_FALSE(lineWork == circleWork);

  // A host id that has no work id yet gets one.
  const AcDbObjectId fresh = AddLine();
  const CarrierPtr later = Carrier(AcDbObjectId(), kStdPropertyKeyLine);
  Impl(later).m_id = fresh;
  EXPECT_FALSE(later->getWorkID().isNull());
  EXPECT_TRUE(later->getWorkID() == gIdsManager.getKvsIdByAcadId(fresh, false));

  EXPECT_EQ(line->setProperty(KvsStringW(u"Color"), kGeneral, KVSVariant(std::int32_t{1})), E_NOTIMPL);
  EXPECT_EQ(line->AddProperty(KvsStringW(u"Color"), kGeneral, KvPropertyInfo(), KVSVariant()), E_NOTIMPL);
  EXPECT_TRUE(line->isEmpty());
}

// The object manager's mode and batch lines and the native gate's queries, in order.
std::vector<std::string> PlatformObjectLines() {
  std::vector<std::string> lines;
  for (const kvs::testing::JournalEntry& entry : kvs::testing::merged({"kvtyp.objmgr", "test.carriergate"}))
    if (entry.kind == "GetMode" || entry.kind == "BeginBatch" || entry.kind == "EndBatch" ||
        entry.kind == "QueryObject")
      lines.push_back(entry.text.empty() ? entry.kind : entry.kind + " " + entry.text);
  return lines;
}
void ClearPlatformObjectLines() {
  kvs::testing::journal("kvtyp.objmgr").clear();
  kvs::testing::journal("test.carriergate").clear();
}

// What the carrier does not carry it asks of the entity's platform object, which the native gate gives
// for the carrier's work id inside one batch; never while the mode or the suspended state is set.
TEST_F(StdCarrierTest, AsksThePlatformObjectOfTheEntityForWhatItDoesNotCarry) {
  const CarrierPtr line = Carrier(AddLine(), kStdPropertyKeyLine);
  const std::string work = kvs::testing::gate::IdText(line->getWorkID());
  auto* probe = new CarrierPlatformProbe;
  const MComQIPtr<IKvObject, &IID_IKvObject> keep(static_cast<IKvObject*>(probe));
  m_gate.answer = keep.p;
  const std::vector<std::string> asked = {"GetMode", "BeginBatch null", "QueryObject " + work + " null",
                                          "EndBatch"};

  ClearPlatformObjectLines();
  void* answer = nullptr;
  ASSERT_EQ(line->QueryInterface(kProbeOnlyIid, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<void*>(static_cast<IKvObject*>(probe)));
  static_cast<IKvObject*>(answer)->Release();
  EXPECT_EQ(PlatformObjectLines(), asked);
  ClearPlatformObjectLines();
  EXPECT_TRUE(line->isKindOf(kProbeOnlyIid));
  EXPECT_EQ(PlatformObjectLines(), asked);

  // Its own interfaces it answers itself.
  ClearPlatformObjectLines();
  ASSERT_EQ(line->QueryInterface(IID_IKvPropertySource, &answer), S_OK);
  static_cast<IKvPropertySource*>(answer)->Release();
  EXPECT_TRUE(line->isKindOf(IID_IKvPropertyCarrier));
  EXPECT_TRUE(PlatformObjectLines().empty());

  // No platform object while the mode or the suspended state is set, nor when the gate has none.
  auto& manager = kvs::testing::kvtyp::objManager();
  const std::pair<const char*, std::function<void(bool)>> blockers[] = {
      {"mode", [&](bool on) { manager.setModeWord(on ? 4096 : 0); }},
      {"suspended", [&](bool on) { manager.setRefreshSuspended(on); }},
      {"no object", [&](bool on) { m_gate.answer = on ? nullptr : static_cast<IKvObject*>(probe); }},
  };
  for (const auto& [what, block] : blockers) {
    block(true);
    answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(line->QueryInterface(kProbeOnlyIid, &answer), E_NOINTERFACE) << what;
    EXPECT_EQ(answer, nullptr) << what;
    EXPECT_FALSE(line->isKindOf(kProbeOnlyIid)) << what;
    block(false);
  }
  m_gate.answer = nullptr;
}

// An exception while the platform object is looked up is logged; there is no object and the batch ends.
TEST_F(StdCarrierTest, AFailingLookUpIsLoggedAndEndsItsBatch) {
  const CarrierPtr line = Carrier(AddLine(), kStdPropertyKeyLine);
  const std::string work = kvs::testing::gate::IdText(line->getWorkID());
  m_gate.throws = true;
  ClearPlatformObjectLines();
  void* answer = nullptr;
  EXPECT_EQ(line->QueryInterface(kProbeOnlyIid, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_TRUE(Logged("LOGERR marco"));
  EXPECT_TRUE(Logged("8000FFFF"));
  EXPECT_EQ(PlatformObjectLines(),
            (std::vector<std::string>{"GetMode", "BeginBatch null", "QueryObject " + work + " null", "EndBatch"}));
  EXPECT_FALSE(line->isKindOf(kProbeOnlyIid));
}

// A platform object that asks the carrier back for what it lacks.
class CarrierAskingProbe final : public virtual IKvObject {
 public:
  IKvObject* carrier = nullptr;
  int asked = 0;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    const HRESULT own = IKvObject::QueryInterface(riid, ppv);
    if (SUCCEEDED(own) || !carrier) return own;
    ++asked;
    return carrier->QueryInterface(riid, ppv);
  }
  bool isKindOf(REFIID id) override {
    if (IKvObject::isKindOf(id)) return true;
    ++asked;
    return carrier && carrier->isKindOf(id);
  }
};

// Asked back, the carrier answers from its own interfaces only: no loop.
TEST_F(StdCarrierTest, APlatformObjectThatAsksBackEndsTheQuery) {
  const CarrierPtr line = Carrier(AddLine(), kStdPropertyKeyLine);
  auto* probe = new CarrierAskingProbe;
  const MComQIPtr<IKvObject, &IID_IKvObject> keep(static_cast<IKvObject*>(probe));
  m_gate.answer = keep.p;
  probe->carrier = static_cast<IKvPropertySource*>(line.p);
  void* answer = nullptr;
  EXPECT_EQ(line->QueryInterface(kProbeOnlyIid, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_FALSE(line->isKindOf(kProbeOnlyIid));
  EXPECT_EQ(probe->asked, 2);
  probe->carrier = nullptr;
  m_gate.answer = nullptr;
}

}  // namespace KVS_UNITY_ID
}  // namespace
