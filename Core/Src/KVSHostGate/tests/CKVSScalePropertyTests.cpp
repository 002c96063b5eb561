// Drawing-scale properties through the palette: the style manager's list with the scale's own text as
// an extra entry, the cached read, and the write by name with its read-back.
#include "PropManager2/CKVSScaleProperty.h"

#include "GateInspector.h"
#include "ListPropertyFixture.h"
#include "PropManager2/PropertyState.h"
#include "Styles/CKvStyleManager.h"

#include <Host/Testing/OpmTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PropertyCall;
using kvs::testing::gate::GateInspector;
using kvs::testing::gate::HostedPropertyEntity;
using kvs::testing::gate::Info;
using kvs::testing::gate::ListPropertyTest;
using kvs::testing::gate::ListText;
using kvs::testing::gate::PlatformText;
using kvs::testing::gate::ReleaseAll;
using kvs::testing::gate::Utf8Of;
using ::testing::ElementsAre;

constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

// The gate's style manager, noting the list selector each scale query is given ("<query> <0|1>").
class SelectorNotingStyles final : public CKvStyleManager {
 public:
  HRESULT GetScales(KvsArray<KvsStringW>& names, KvsArray<double>& scales, bool drawing) override {
    calls.push_back("GetScales " + std::to_string(drawing));
    return CKvStyleManager::GetScales(names, scales, drawing);
  }
  HRESULT GetScaleByName(const WCHAR* name, double& scale, bool drawing) override {
    calls.push_back("GetScaleByName " + kvs::standin::ToUtf8(name ? name : u"") + " " + std::to_string(drawing));
    return CKvStyleManager::GetScaleByName(name, scale, drawing);
  }
  HRESULT GetScaleName(double scale, KvsStringW& name, bool drawing, bool* extra) override {
    calls.push_back("GetScaleName " + kvs::testing::num(scale) + " " + std::to_string(drawing) +
                    (extra ? " flag" : " none"));
    return CKvStyleManager::GetScaleName(scale, name, drawing, extra);
  }
  std::vector<std::string> calls;
};

std::vector<std::string> Utf8List(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& text : texts) out.push_back(Utf8Of(text));
  return out;
}

// The list, the extra entry and the cached read, for a listed and an unlisted scale, with the list
// selector of each kind.
TEST_F(ListPropertyTest, TheScaleListAddsTheScalesOwnTextWhenUnlisted) {
  SelectorNotingStyles styles;
  RegisterSource();
  HostedPropertyEntity* sample = HostedSample();
  sample->script.add(kOwn, u"Listed", KVSVariant(0.5), Info(27));
  sample->script.add(kOwn, u"Unlisted", KVSVariant(0.04), Info(34));
  const AcDbObjectId id = Linked(sample);
  GateInspector inspector;
  inspector.select({id});
  const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> list = {"1/1", "1/2", "1/5", "1/10", "1/100"};
  EXPECT_EQ(Utf8Of(rows[0].value), "1/2");
  EXPECT_EQ(rows[0].type, VT_BSTR);
  EXPECT_EQ(rows[0].valueNameStatus, E_NOTIMPL);
  EXPECT_EQ(Utf8List(rows[0].choices), list);
  EXPECT_EQ(Utf8List(rows[0].choiceValues), list);
  std::vector<std::string> withExtra = list;
  withExtra.push_back("1/25");
  EXPECT_EQ(Utf8Of(rows[1].value), "1/25");
  EXPECT_EQ(Utf8List(rows[1].choices), withExtra);
  EXPECT_EQ(Utf8List(rows[1].choiceValues), withExtra);
  EXPECT_THAT(styles.calls, ::testing::IsSupersetOf({"GetScaleName 0.5 1 flag", "GetScaleName 0.04 0 flag",
                                                     "GetScales 1", "GetScales 0"}));

  // Reads answer the cached text without asking the platform; an index outside the list gives it too.
  KvsArray<IUnknown*> arr = MakeAll(sample);
  ASSERT_EQ(arr.GetSize(), 2);
  auto* scale = static_cast<CKVSScaleProperty*>(kvs::testing::gate::AsProperty(arr[1]));
  const std::size_t reads = sample->script.callsOf("getProperty").size();
  sample->script.find(kOwn, u"Unlisted")->value = KVSVariant(0.5);
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(scale->GetValue(0, &value), S_OK);
  EXPECT_EQ(Utf8Of(kvs::testing::host::valueText(value)), "1/25");
  VariantClear(&value);
  BSTR text = nullptr;
  EXPECT_EQ(scale->GetEntryName(-1, &text), S_OK);
  EXPECT_EQ(kvs::standin::ToUtf8(text), "1/25");
  SysFreeString(text);
  EXPECT_EQ(scale->GetEntryValue(99, &value), S_OK);
  EXPECT_EQ(Utf8Of(kvs::testing::host::valueText(value)), "1/25");
  VariantClear(&value);
  EXPECT_EQ(sample->script.callsOf("getProperty").size(), reads);
  EXPECT_EQ(scale->GetValue(0, nullptr), E_POINTER);
  EXPECT_EQ(scale->GetEntryCount(nullptr), E_POINTER);
  ReleaseAll(arr);
  inspector.clear();
}

// A name written: the platform gets that scale (1.0 for a text the style manager cannot read); the text
// and flag come from the value read back only when the write answered exactly S_OK.
TEST_F(ListPropertyTest, AScaleWrittenByNameIsReadBackOnlyAfterExactlyOk) {
  const struct {
    const char* label;
    const char16_t* written;
    HRESULT setAnswer;
    HRESULT getAnswer;  // of the read-back
    std::string platform;
    std::string shown;
    LONG entries;
  } cases[] = {
      {"listed name", u"1/5", S_OK, S_OK, "3:0.2", "1/5", 5},
      {"unreadable text", u"abc", S_OK, S_OK, "3:1", "1/1", 5},
      {"the platform's refresh code", u"1/5", kvs::testing::KVS_S_PROPERTY_REFRESH, S_OK, "3:0.2", "1/25", 6},
      {"read-back fails", u"1/5", S_OK, E_FAIL, "3:0.2", "1/25", 6},
  };
  SelectorNotingStyles styles;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    styles.calls.clear();
    HostedPropertyEntity* sample = HostedSample();
    sample->script.add(kOwn, u"Scale", KVSVariant(0.04), Info(27)).setAnswer = c.setAnswer;
    KvsArray<IUnknown*> arr = MakeAll(sample);
    ASSERT_EQ(arr.GetSize(), 1);
    auto* scale = static_cast<CKVSScaleProperty*>(kvs::testing::gate::AsProperty(arr[0]));
    ASSERT_TRUE(scale->m_bExtra);
    sample->script.find(kOwn, u"Scale")->getAnswer = c.getAnswer;
    VARIANT text = ListText(c.written);
    EXPECT_EQ(scale->SetValue(0, text), c.setAnswer);
    VariantClear(&text);
    const std::vector<PropertyCall> writes = sample->script.callsOf("setProperty");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(PlatformText(writes[0].value), c.platform);
    EXPECT_THAT(styles.calls, ::testing::Contains("GetScaleByName " + kvs::standin::ToUtf8(c.written) + " 1"));
    EXPECT_EQ(sample->script.callsOf("update").size(), c.setAnswer == S_OK ? 1u : 0u);
    EXPECT_EQ(kvs::standin::ToUtf8(scale->m_stScale.GetString()), c.shown);
    LONG count = 0;
    EXPECT_EQ(scale->GetEntryCount(&count), S_OK);
    EXPECT_EQ(count, c.entries);
    ReleaseAll(arr);
    ForgetSamples();
  }
  EXPECT_EQ(gPropertyState.writeCountdown, 0);
}

// A write under the palette's preview command changes nothing.
TEST_F(ListPropertyTest, AScalePreviewWritesNothing) {
  RegisterSource();
  HostedPropertyEntity* sample = HostedSample();
  sample->script.add(kOwn, u"Scale", KVSVariant(0.5), Info(27));
  const AcDbObjectId id = Linked(sample);
  GateInspector inspector;
  inspector.select({id});
  VARIANT text = ListText(u"1/5");
  EXPECT_THAT(inspector.preview(u"Scale", text), ElementsAre(S_OK));
  VariantClear(&text);
  EXPECT_TRUE(sample->script.callsOf("setProperty").empty());
  inspector.clear();
}

}  // namespace KVS_UNITY_ID
}  // namespace
