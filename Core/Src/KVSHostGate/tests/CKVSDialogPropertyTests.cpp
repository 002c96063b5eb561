// Dialog properties: the dialog procedure over the hatch-parameter editor and a platform dialog
// function, the pending property and its release, the lock, and the refused edit-field writes.
#include "PropManager2/CKVSDialogProperty.h"

#include "GateInspector.h"
#include "ListPropertyFixture.h"
#include "PropManager2/PropertyState.h"

#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbHatch.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <KvTyp/Testing/KvTypPropertyDialogTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KvxAnswer;
using kvs::testing::PropertyCall;
using kvs::testing::gate::GateInspector;
using kvs::testing::gate::HostedPropertyEntity;
using kvs::testing::gate::Info;
using kvs::testing::gate::ListPropertyTest;
using kvs::testing::gate::ListText;
using kvs::testing::gate::PlatformText;
using kvs::testing::gate::ReleaseAll;
using ::testing::ElementsAre;

constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

class DialogPropertyTest : public ListPropertyTest {
 protected:
  // The report of the last monitor line: its text, and whether its file lies under PropManager2.
  bool ReportedHere(const std::string& text) {
    const auto records = m_monitor.records();
    return !records.empty() && kvs::standin::ToUtf8(records.back().text) == "ERROR(80004005) '" + text + "'" &&
           records.back().file.find("PropManager2") != std::string::npos;
  }
  // The object manager's end of an edit, as journaled: "Flush", "FinishEdit" in order.
  static std::vector<std::string> EditEnds() {
    std::vector<std::string> ends;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line.rfind("Flush", 0) == 0 || line.rfind("FinishEdit", 0) == 0) ends.push_back(line);
    return ends;
  }
  // Two linked samples with the property of the kind; the first holds first, the second second.
  std::vector<AcDbObjectId> TwoObjects(std::int32_t kind, const KVSVariant& first, const KVSVariant& second) {
    RegisterSource();
    KvPropertyInfo info = Info(kind);
    info.dialogFunction = reinterpret_cast<void*>(&kvs::testing::kvtyp::samplePropertyDialog);
    std::vector<AcDbObjectId> ids;
    for (const KVSVariant* value : {&first, &second}) {
      HostedPropertyEntity* sample = HostedSample();
      sample->script.add(kOwn, u"Pattern", *value, info);
      m_objects.push_back(sample);
      ids.push_back(Linked(sample));
    }
    return ids;
  }
  std::vector<HostedPropertyEntity*> m_objects;
};

// The hatch parameters: the first object with a text gives it, the edited text goes to every object.
TEST_F(DialogPropertyTest, HatchParametersAreEditedForEveryObjectUnderEdit) {
  const struct {
    const char* label;
    KVSVariant first;
    KVSVariant second;
    int editor;  // -1: the editor is not reached
    BOOL result;
    std::string report;
  } cases[] = {
      {"edited", KVSVariant(std::int32_t{3}), KVSVariant(u"ANSI31,1,0"), 0, TRUE, ""},
      {"cancelled", KVSVariant(std::int32_t{3}), KVSVariant(u"ANSI31,1,0"), 1, FALSE, ""},
      {"no text", KVSVariant(std::int32_t{3}), KVSVariant(2.0), -1, FALSE,
       "RETERRIF3 marco, expr: stValue.IsEmpty() "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<AcDbObjectId> ids = TwoObjects(46, c.first, c.second);
    GateInspector inspector;
    inspector.select(ids);
    const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].dialog);
    if (c.editor >= 0) kvs::testing::script().add(KvxAnswer(c.editor, u"ANSI37,2,45"));
    kvs::testing::journal("kvtyp.objmgr").clear();
    kvs::testing::journal("kvxctl.hatch").clear();
    EXPECT_EQ(inspector.openDialog(u"Pattern"), c.result);
    if (c.editor >= 0) {
      EXPECT_EQ(kvs::testing::journal("kvxctl.hatch").lines().front(),
                "KvHatchParamEdit ANSI31,1,0|" + kvs::standin::WindowLabel(adsw_acadMainWnd()));
    }
    for (HostedPropertyEntity* sample : m_objects) {
      const std::vector<PropertyCall> writes = sample->script.callsOf("setProperty");
      if (c.result) {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(PlatformText(writes[0].value), "9:ANSI37,2,45");
      } else {
        EXPECT_TRUE(writes.empty());
      }
    }
    const std::vector<std::string> ends = c.result ? std::vector<std::string>{"Flush", "FinishEdit"} : std::vector<std::string>();
    EXPECT_EQ(EditEnds(), ends);
    if (!c.report.empty()) {
      EXPECT_TRUE(ReportedHere(c.report));
    }
    EXPECT_EQ(gPropertyState.writeCountdown, 0) << "the dialog does not count writes";
    inspector.clear();
    m_objects.clear();
    ForgetSamples();
  }
}

// A platform dialog function sees the objects under edit, the host's main window and the name.
TEST_F(DialogPropertyTest, ThePlatformsDialogFunctionRunsOverAParameterObject) {
  for (const std::int32_t answer : {0, 1}) {
    SCOPED_TRACE(answer);
    const std::vector<AcDbObjectId> ids = TwoObjects(47, KVSVariant(u"a"), KVSVariant(u"b"));
    GateInspector inspector;
    inspector.select(ids);
    kvs::testing::kvtyp::propertyDialogScript() = {};
    kvs::testing::kvtyp::propertyDialogScript().answer = answer;
    kvs::testing::journal("kvtyp.objmgr").clear();
    EXPECT_EQ(inspector.openDialog(u"Pattern"), answer == 0 ? TRUE : FALSE);
    EXPECT_EQ(m_gpProp, nullptr) << "cleared before the function runs";
    const auto& calls = kvs::testing::kvtyp::propertyDialogScript().calls;
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].ids.size(), 2u);
    EXPECT_EQ(calls[0].ids[0], m_objects[0]->getWorkID());
    EXPECT_EQ(calls[0].ids[1], m_objects[1]->getWorkID());
    EXPECT_EQ(calls[0].parent, adsw_acadMainWnd());
    EXPECT_EQ(kvs::standin::ToUtf8(calls[0].name), "Pattern");
    const std::vector<std::string> ends =
        answer == 0 ? std::vector<std::string>{"Flush", "FinishEdit"} : std::vector<std::string>();
    EXPECT_EQ(EditEnds(), ends);
    for (HostedPropertyEntity* sample : m_objects) EXPECT_TRUE(sample->script.callsOf("setProperty").empty());
    inspector.clear();
    m_objects.clear();
    ForgetSamples();
  }
}

// No pending property, a function missing from the description, a refused lock, the macro name and the
// edit field.
TEST_F(DialogPropertyTest, RefusalsOfTheDialogProcedure) {
  m_gpProp = nullptr;
  EXPECT_EQ(KvsPropertyDialogProc(), FALSE);
  EXPECT_TRUE(ReportedHere("RETERRIF3 marco, expr: !m_gpProp "));

  HostedPropertyEntity* sample = HostedSample();
  KvPropertyInfo info = Info(47);
  info.dialogFunction = reinterpret_cast<void*>(&kvs::testing::kvtyp::samplePropertyDialog);
  sample->script.add(kOwn, u"Note", KVSVariant(u"n"), info);
  sample->script.add(kOwn, u"Pattern", KVSVariant(u"ANSI31"), Info(46));
  KvsArray<IUnknown*> arr = MakeAll(sample);
  ASSERT_EQ(arr.GetSize(), 2);
  auto* note = static_cast<CKVSDialogProperty*>(kvs::testing::gate::AsProperty(arr[0]));
  auto* pattern = static_cast<CKVSDialogProperty*>(kvs::testing::gate::AsProperty(arr[1]));

  // The macro name, and values typed into the edit field.
  BSTR macro = nullptr;
  EXPECT_EQ(note->GetMacroName(&macro), E_FAIL);
  for (CKVSDialogProperty* property : {note, pattern}) {
    VARIANT text = ListText(u"typed");
    EXPECT_EQ(property->SetValue(0, text), E_INVALIDARG);
    VariantClear(&text);
  }
  gPropertyState.writeCountdown = 0;
  VARTYPE type = VT_EMPTY;
  EXPECT_EQ(pattern->GetValueType(&type), E_FAIL);
  EXPECT_EQ(note->GetValueType(&type), S_OK);
  EXPECT_EQ(type, VT_BSTR);

  // A description that lost its function: the pending mark is cleared all the same.
  note->m_info.dialogFunction = nullptr;
  OpmDialogProc procedure = nullptr;
  ASSERT_EQ(note->GetDialogProc(&procedure), S_OK);
  EXPECT_EQ(m_gpProp, note);
  EXPECT_EQ(procedure(), FALSE);
  EXPECT_TRUE(ReportedHere("RETERRIF3 marco, expr: !pCustomDialog "));
  EXPECT_EQ(m_gpProp, nullptr);

  // The host object's document refuses its lock: nothing runs.
  AcApDocument* document = kvs::testing::host::openDocument(u"locked.dwg");
  ASSERT_NE(document, nullptr);
  HostedPropertyEntity* locked = HostedSample();
  locked->script.add(kOwn, u"Pattern", KVSVariant(u"ANSI31"), Info(46));
  Linked(locked, document->database());
  KvsArray<IUnknown*> lockedArr = MakeAll(locked);
  ASSERT_EQ(lockedArr.GetSize(), 1);
  auto* lockedPattern = static_cast<CKVSDialogProperty*>(kvs::testing::gate::AsProperty(lockedArr[0]));
  kvs::testing::kvtyp::objManager().setEditIds({locked->getWorkID()});
  ASSERT_EQ(lockedPattern->GetDialogProc(&procedure), S_OK);
  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  kvs::testing::journal("kvxctl.hatch").clear();
  EXPECT_EQ(procedure(), FALSE);
  kvs::testing::faults().clear();
  EXPECT_TRUE(kvs::testing::journal("kvxctl.hatch").empty());
  kvs::testing::kvtyp::objManager().setEditIds({});
  ReleaseAll(lockedArr);
  EXPECT_EQ(m_gpProp, nullptr) << "the released property took its pending mark";
  ReleaseAll(arr);
  ForgetSamples();
  gIdsManager.PurgeDatabase(document->database());
  kvs::testing::host::closeDocument(document);
}

// A platform entity over a host hatch whose hatch parameters ("Pattern", kind 46) are its own: a write
// marks the object changed, as a platform hatch's does.
class PatternEntity : public CKvDbEntity {
 public:
  KvsStringW pattern{u"ANSI31,1,0"};

  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD) override {
    names.RemoveAll();
    names.Add(KvsStringW(u"Pattern"));
    return S_OK;
  }
  HRESULT getProperty(const KvsStringW& name, DWORD, KVSVariant& value) override {
    if (name != KvsStringW(u"Pattern")) return E_INVALIDARG;
    value = KVSVariant(pattern);
    return S_OK;
  }
  HRESULT setProperty(const KvsStringW& name, DWORD, const KVSVariant& value) override {
    if (name != KvsStringW(u"Pattern")) return E_INVALIDARG;
    writeEnabled(0);
    pattern = static_cast<const WCHAR*>(value);
    return S_OK;
  }
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD, KvPropertyInfo& info) override {
    if (name != KvsStringW(u"Pattern")) return E_INVALIDARG;
    info = Info(46);
    return S_OK;
  }
};

// The edit confirmed in the hatch dialog reaches the host hatch: the object manager's flush writes the
// changed platform object back, which marks the host object's graphics modified.
TEST_F(DialogPropertyTest, AnEditedHatchIsWrittenBackToItsHostObject) {
  const AcDbObjectId hostId = Append(new AcDbHatch);
  MObjPtr<PatternEntity> hatch(new PatternEntity);
  hatch->m_acadId = hostId;
  hatch->m_lStatus = 0;
  ASSERT_TRUE(gIdsManager.Link(hatch->m_ID, hostId));
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(hatch.p), S_OK);
  kvs::testing::kvtyp::objManager().setEditIds({hatch->m_ID});
  KvsArray<IUnknown*> arr = MakeAll(hatch.p);
  ASSERT_EQ(arr.GetSize(), 1);
  auto* pattern = static_cast<CKVSDialogProperty*>(kvs::testing::gate::AsProperty(arr[0]));
  OpmDialogProc procedure = nullptr;
  ASSERT_EQ(pattern->GetDialogProc(&procedure), S_OK);
  kvs::testing::script().add(KvxAnswer(0, u"ANSI37,2,45"));
  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(procedure(), TRUE);
  EXPECT_EQ(hatch->pattern, KvsStringW(u"ANSI37,2,45"));
  const std::vector<std::string> marks = kvs::testing::journal("host.gfx").lines();
  EXPECT_EQ(
      std::count(marks.begin(), marks.end(), "recordGraphicsModified " + kvs::testing::host::idName(hostId)),
      1);
  EXPECT_EQ(hatch->m_lStatus & KVS_DB_CHANGED, 0) << "written back";
  kvs::testing::kvtyp::objManager().setEditIds({});
  ReleaseAll(arr);
  kvs::testing::kvtyp::objManager().UnregisterObject(hatch->m_ID);
}

// A hatch dialog leaves its property pending; when the palette lets the property go, the procedure
// called again finds none.
TEST_F(DialogPropertyTest, AReleasedPropertyIsNoLongerPending) {
  const std::vector<AcDbObjectId> ids = TwoObjects(46, KVSVariant(u"ANSI31,1,0"), KVSVariant(u"ANSI31,1,0"));
  GateInspector inspector;
  inspector.select(ids);
  kvs::testing::script().add(KvxAnswer(0, u"ANSI32,1,0"));
  EXPECT_EQ(inspector.openDialog(u"Pattern"), TRUE);
  EXPECT_NE(m_gpProp, nullptr);
  inspector.clear();
  EXPECT_EQ(m_gpProp, nullptr);
  EXPECT_EQ(KvsPropertyDialogProc(), FALSE);
  EXPECT_TRUE(ReportedHere("RETERRIF3 marco, expr: !m_gpProp "));
  m_objects.clear();
}

}  // namespace KVS_UNITY_ID
}  // namespace
