// The module's property source: its COM identity and name, each way GetProperties refuses a host object,
// the array it answers, and its registration through the module's entry sequence.
#include "PropManager2/CKvPropertySource.h"

#include "GateInspector.h"
#include "PropertyBridgeFixture.h"

#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <Windows/SafeArray.h>
#include <Windows/Testing/BuildFolders.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestPropertyEntity;
using kvs::testing::TestPropertySource;
using kvs::testing::gate::AsProperty;
using kvs::testing::gate::GateInspector;
using kvs::testing::gate::Info;
using kvs::testing::gate::PropertyBridgeTest;
using kvs::testing::gate::References;
using ::testing::ElementsAre;

constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

// An object that answers no interface but IUnknown.
struct Bare final : IUnknown {
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

// A platform object with properties and a work id of its own that is no entity.
class PlainSource final : public TestPropertySource {
 public:
  PlainSource() { m_id.Generate(); }
  const kvsWorkID& getWorkID() override { return m_id; }

 private:
  kvsWorkID m_id;
};

TEST_F(PropertyBridgeTest, SourceIdentityNameAndCount) {
  IPropertySource* source = CreateKvPropertySource();
  ASSERT_NE(source, nullptr);
  BSTR name = nullptr;
  EXPECT_EQ(source->get_Name(&name), S_OK);
  EXPECT_EQ(std::u16string(name), u"KvPropertySource");
  SysFreeString(name);
  EXPECT_EQ(source->get_Name(nullptr), E_POINTER);

  void* answer = &name;
  EXPECT_EQ(source->QueryInterface(IID_IDispatch, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  for (const IID& iid : {IID_IUnknown, IID_IPropertySource}) {
    ASSERT_EQ(source->QueryInterface(iid, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<void*>(source));
    EXPECT_EQ(source->Release(), 1u) << "the count starts at 1";
  }
  EXPECT_EQ(source->AddRef(), 2u);
  EXPECT_EQ(source->Release(), 1u);
  EXPECT_EQ(source->Release(), 0u);  // deleted: the sanitizer sees a leak otherwise
}

TEST_F(PropertyBridgeTest, GetPropertiesRefusesWhatItCannotShow) {
  IPropertySource* source = CreateKvPropertySource();
  TestPropertyEntity* sample = Sample();
  sample->script.add(kOwn, u"Width", KVSVariant(std::int32_t{1}), Info(1));
  const AcDbObjectId linked = Linked(sample);
  const AcDbObjectId unlinked = Add<AcDbRotatedDimension>();
  // A linked object that the manager does not know, and one that is no entity.
  const AcDbObjectId missing = Add<AcDbRotatedDimension>();
  EXPECT_TRUE(gIdsManager.Link(kvs::testing::gate::NewWorkId(), missing));
  MObjPtr<PlainSource> plain(new PlainSource);
  plain->script.add(kOwn, u"Width", KVSVariant(std::int32_t{1}), Info(1));
  const AcDbObjectId notEntity = Add<AcDbRotatedDimension>();
  EXPECT_TRUE(gIdsManager.Link(plain->getWorkID(), notEntity));
  EXPECT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(plain.p), S_OK);
  // A linked entity with nothing to show.
  TestPropertyEntity* empty = Sample();
  const AcDbObjectId emptyId = Linked(empty);

  MObjPtr<IUnknown> linkedObject;
  linkedObject.Attach(kvs::testing::host::automationObject(linked));
  Bare bare;
  struct Case {
    const char* name;
    const char16_t* command;
    AcDbObjectId object;  // null: the bare object, unless noObject
    bool noObject;
    bool noOut;
    const char* fault;  // armed for this call
    HRESULT result;
    std::vector<std::string> logged;
  } cases[] = {
      {"quick select, null object", u"QSELECT", {}, true, false, nullptr, S_FALSE, {}},
      {"quick select, linked object", u"QSELECT", linked, false, false, nullptr, S_FALSE, {}},
      {"another case of the name", u"qselect", {}, true, false, nullptr, E_POINTER, {}},
      {"null object", u"", {}, true, false, nullptr, E_POINTER, {}},
      {"null out pointer", u"", linked, false, true, nullptr, E_POINTER, {}},
      {"no automation interface", u"", {}, false, false, nullptr, E_NOINTERFACE, {"RETERRIF marco, expr: !pAcObj.p "}},
      {"id query failing",
       u"",
       linked,
       false,
       false,
       "host.automation.GetObjectId",
       E_ACCESSDENIED,
       {"ERRRET2 marco, expr:pAcObj.p->GetObjectId(&idAcad) "}},
      {"no link",
       u"",
       unlinked,
       false,
       false,
       nullptr,
       E_FAIL,
       {"RETERRIF marco, expr: !gpIdsManager->LookupByAcadId(idAcad, id, false) "}},
      {"platform object missing",
       u"",
       missing,
       false,
       false,
       nullptr,
       E_INVALIDARG,
       {"RETERRIF marco, expr: !pEnt ", "ERRRET2 marco, expr:GetAcadProps(pEnt.p, arr) "}},
      {"no entity",
       u"",
       notEntity,
       false,
       false,
       nullptr,
       E_INVALIDARG,
       {"RETERRIF marco, expr: !pEnt ", "ERRRET2 marco, expr:GetAcadProps(pEnt.p, arr) "}},
      {"nothing to show", u"", emptyId, false, false, nullptr, E_FAIL, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t seen = MonitorLines().size();
    gEventsCaller.m_strCommand = c.command;
    MObjPtr<IUnknown> object;
    if (!c.object.isNull()) object.Attach(kvs::testing::host::automationObject(c.object));
    IUnknown* argument = c.noObject ? nullptr : !c.object.isNull() ? object.p : &bare;
    if (c.fault) kvs::testing::faults().failNth(c.fault, 1, E_ACCESSDENIED, "BaseObject");
    VARIANT out;
    VariantInit(&out);
    out.vt = VT_I4;
    out.lVal = 42;
    const std::int32_t links = gIdsManager.HostIdCount();
    EXPECT_EQ(source->GetProperties(argument, c.noOut ? nullptr : &out), c.result);
    EXPECT_EQ(out.vt, VT_I4) << "the out value untouched";
    EXPECT_EQ(gIdsManager.HostIdCount(), links) << "no link made";
    const std::vector<std::string> lines = MonitorLines();
    std::vector<std::string> logged;
    for (std::size_t i = seen; i < lines.size(); ++i)
      for (const std::string& text : c.logged)
        if (lines[i].find(text) != std::string::npos) logged.push_back(text);
    EXPECT_EQ(logged, c.logged);
    if (c.logged.empty()) {
      EXPECT_EQ(lines.size(), seen) << "nothing logged";
    }
    kvs::testing::faults().clear();
  }
  gEventsCaller.m_strCommand = u"";
  kvs::testing::kvtyp::objManager().UnregisterObject(plain->getWorkID());
  source->Release();
}

TEST_F(PropertyBridgeTest, GetPropertiesHandsOverOneReferencePerObject) {
  IPropertySource* source = CreateKvPropertySource();
  TestPropertyEntity* sample = Sample();
  KVSVariant point;
  point = KvGePoint3d(1, 2, 3);
  sample->script.add(kOwn, u"Width", KVSVariant(std::int32_t{1}), Info(1));
  sample->script.add(kOwn, u"At", point, Info(37));
  const AcDbObjectId linked = Linked(sample);
  const LONG sampleCount = sample->refCount();
  MObjPtr<IUnknown> object;
  object.Attach(kvs::testing::host::automationObject(linked));
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(source->GetProperties(object.p, &out), S_OK);
  EXPECT_EQ(out.vt, VT_ARRAY | VT_UNKNOWN);
  EXPECT_EQ(SafeArrayGetDim(out.parray), 1u);
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(out.parray, 1, &lower);
  SafeArrayGetUBound(out.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 2);
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(out.parray, &data), S_OK);
  std::vector<std::string> names;
  for (LONG i = 0; i <= upper; ++i) {
    IUnknown* element = static_cast<IUnknown**>(data)[i];
    EXPECT_EQ(References(element), 1u);
    names.push_back(kvs::standin::ToUtf8(AsProperty(element)->m_info.displayName.GetString()));
  }
  SafeArrayUnaccessData(out.parray);
  EXPECT_THAT(names, ElementsAre("Width", "At X", "At Y"));
  EXPECT_EQ(sample->refCount(), sampleCount + 3);
  VariantClear(&out);
  EXPECT_EQ(sample->refCount(), sampleCount) << "the array gave every object back";
  source->Release();
}

TEST_F(PropertyBridgeTest, TheInspectorListsThePlatformPropertiesThroughTheSource) {
  RegisterSource();
  TestPropertyEntity* sample = Sample();
  KvPropertyInfo width = Info(2, KVS_PROPERTY_READONLY, u"Width");
  width.category = u"Size";
  sample->script.add(kOwn, u"width", KVSVariant(2.5), width);
  const AcDbObjectId linked = Linked(sample);
  kvs::testing::kvtyp::context().setName(0, u"Kavrix");
  GateInspector inspector;
  inspector.select({linked});
  const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, u"Width");
  EXPECT_EQ(rows[0].categoryName, u"Size");
  EXPECT_EQ(rows[0].category, 2);
  EXPECT_EQ(rows[0].value, u"2.5");
  EXPECT_TRUE(rows[0].readOnly);
  inspector.clear();
}

// For a person: the rows the palette shows for an object with one property of each kind the bridge
// makes, written to <build>/palette/platform-properties.txt. No test reads the file.
TEST_F(PropertyBridgeTest, APaletteForAPerson) {
  RegisterSource();
  TestPropertyEntity* sample = Sample();
  auto add = [&](const char16_t* name, std::int32_t kind, const KVSVariant& value, const char16_t* category,
                 DWORD flags = 0) -> KvPropertyInfo& {
    KvPropertyInfo info = Info(kind, flags);
    info.category = category;
    info.precision = 2;
    return sample->script.add(kOwn, name, value, info).info;
  };
  KVSVariant point, vector;
  point = KvGePoint3d(10, 20, 0);
  vector = KvGeVector3d(0, 0, 1);
  add(u"Count", 1, KVSVariant(std::int32_t{3}), u"");
  add(u"Weight", 2, KVSVariant(12.5), u"");
  add(u"Mark", 3, KVSVariant(u"W-12"), u"", KVS_PROPERTY_READONLY);
  add(u"Visible", 4, KVSVariant(true), u"Display");
  add(u"Colour", 5, KVSVariant(std::int32_t{1}), u"Display");
  add(u"Line weight", 6, KVSVariant(std::int32_t{25}), u"Display");
  add(u"Layer", 7, KVSVariant(u"0"), u"Display");
  add(u"Text style", 8, KVSVariant(u"Standard"), u"Text");
  add(u"Sizes", 20, KVSVariant(std::int32_t{2}), u"Size").values.IntArray().Add(2);
  add(u"Scale", 27, KVSVariant(0.5), u"Size");
  add(u"Insertion", 40, point, u"Geometry");
  add(u"Direction", 38, vector, u"Geometry");
  add(u"Linetype", 45, KVSVariant(u"Continuous"), u"Display");
  add(u"Hatch", 46, KVSVariant(u"ANSI31"), u"Display");
  add(u"Rotation", 50, KVSVariant(30.0), u"Geometry");
  add(u"Length", 52, KVSVariant(1200.0), u"Size");
  add(u"Slope", 53, KVSVariant(2.5), u"Geometry");
  add(u"Area", 54, KVSVariant(1.44), u"Size");
  add(u"Volume", 55, KVSVariant(0.5), u"Size");
  add(u"Hidden", 1, KVSVariant(std::int32_t{0}), u"", KVS_PROPERTY_HIDDEN);
  const AcDbObjectId linked = Linked(sample);
  kvs::testing::kvtyp::context().setName(0, u"Kavrix");

  GateInspector inspector;
  inspector.select({linked});
  const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
  EXPECT_EQ(rows.size(), 22u);
  const std::filesystem::path folder = kvs::testing::picturesFolder().parent_path() / "palette";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream file(folder / "platform-properties.txt");
  file << "category | name | value | read-only\n";
  for (const kvs::testing::host::InspectorRow& row : rows) {
    file << kvs::standin::ToUtf8(row.categoryName) << " | " << kvs::standin::ToUtf8(row.name) << " | "
         << (SUCCEEDED(row.valueStatus) ? kvs::standin::ToUtf8(row.value) : "(no value)") << " | "
         << (row.readOnly ? "read-only" : "") << "\n";
  }
  inspector.clear();
}

}  // namespace KVS_UNITY_ID
}  // namespace
