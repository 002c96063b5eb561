// The dimension adapter's property source: the standard General names and descriptions (of the standard
// property maps as the start-up builds them), the platform dimension's own properties through its
// property source, and the dimension scale.
#include "KvDbDimensionSinkProbe.h"
#include "KvDbDimensionTestFixture.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/GetAcadProps.h"
#include "PropManager2/StdPropertyMaps.h"
#include "StdValueRulesTesting.h"


#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachProbeDimension;
using kvs::testing::gate::ProbeDimension;

std::string HrText(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_NOTIMPL: return "E_NOTIMPL";
    case KVS_E_CHANGE_REFUSED: return "refused";
    default: {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }

KvPropertyInfo Described(const char16_t* displayName) {
  KvPropertyInfo info;
  info.displayName = displayName;
  return info;
}

class DimensionPropertiesTest : public kvs::testing::gate::DbDimensionTest {
 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    if (HasFatalFailure()) return;
  }
  void TearDown() override {
    gbInGetAcadProps = false;
    m_probe = nullptr;
    DbDimensionTest::TearDown();
  }

  // A fresh adapter bound to the host dimension, with a probe as its platform dimension whose scripted
  // property source lists "Width", "Name" and "Broken" (which fails to read and to describe), and a
  // named value "Name" of its own; unmodified, dimension scale 1.
  void Prepare() {
    MakeAdapter();
    Bind(m_dimId);
    m_probe = AttachProbeDimension(m_adapter.p);
    m_sink = m_probe;
    kvs::testing::PropertyScript& script = m_probe->m_carrier->script;
    script.add(KVS_PROPERTY_GROUP_OWN, u"Width", KVSVariant(2.0), Described(u"Breite"));
    script.add(KVS_PROPERTY_GROUP_OWN, u"Name", KVSVariant(u"FromSource"));
    auto& broken = script.add(KVS_PROPERTY_GROUP_OWN, u"Broken", KVSVariant(1.0));
    broken.getAnswer = E_FAIL;
    broken.infoAnswer = E_FAIL;
    m_adapter->CDbObjectPrototype::setProperty(KvsStringW(u"Name"), 0, KVSVariant(u"FromBase"));
    m_adapter->m_dimScale = 1.0;
    m_adapter->m_lStatus = 0;
  }

  // What the property source was asked: "-" for nothing, else "<operation> <name> 0x<group>" each.
  std::string SourceCalls() const {
    std::string text;
    for (const kvs::testing::PropertyCall& call : m_probe->m_carrier->script.calls) {
      char group[16];
      std::snprintf(group, sizeof(group), "0x%X", static_cast<unsigned>(call.group));
      text += (text.empty() ? "" : "; ") + call.operation + (call.name.empty() ? "" : " ") +
              kvs::standin::ToUtf8(call.name) + " " + group;
    }
    return text.empty() ? "-" : text;
  }

  std::string List(DWORD flags) {
    KvsArray<KvsStringW> names;
    const HRESULT hr = m_adapter->getProperties(names, flags);
    std::string text = HrText(hr) + " [";
    for (int i = 0; i < names.GetSize(); ++i) text += (i ? "," : "") + Utf8(names[i]);
    return text + "] | " + SourceCalls();
  }
  std::string Get(const char16_t* name, DWORD flags) {
    KVSVariant value;
    const HRESULT hr = m_adapter->getProperty(KvsStringW(name), flags, value);
    return HrText(hr) + " " + kvs::standin::ToUtf8(static_cast<const WCHAR*>(value)) + " | " + SourceCalls();
  }
  std::string Info(const char16_t* name, DWORD flags) {
    KvPropertyInfo info;
    const HRESULT hr = m_adapter->getPropertyInfo(KvsStringW(name), flags, info);
    return HrText(hr) + " " + Utf8(info.displayName) + " | " + SourceCalls();
  }
  // The answer, then the dimension scale, whether the object is marked modified, and the notices the
  // platform dimension received.
  std::string Set(const char16_t* name, DWORD flags, double value, ProbeDimension* probe) {
    const HRESULT hr = m_adapter->setProperty(KvsStringW(name), flags, KVSVariant(value));
    char scale[32];
    std::snprintf(scale, sizeof(scale), "%g", m_adapter->m_dimScale);
    std::string notices;
    for (const std::string& notice : probe->notices) notices += (notices.empty() ? "" : "; ") + notice;
    return HrText(hr) + " scale=" + scale + " changed=" + ((m_adapter->m_lStatus & KVS_DB_CHANGED) ? "1" : "0") +
           " notices=" + (notices.empty() ? "-" : notices);
  }

  ProbeDimension* m_probe = nullptr;  // held by the adapter
};

TEST_F(DimensionPropertiesTest, GroupsSourceAndScale) {
  constexpr DWORD kGeneral = KVS_PROPERTY_GROUP_GENERAL;
  constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;
  // The General names a dimension lists: all but the last, Thickness.
  const std::string kGeneralButThickness = "Color,Layer,Linetype,Linetype Scale,Line Weight,Transparency,Hyperlink";
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
    bool built = true;  // the standard property maps built first (once per attach)
  } cases[] = {
      // Before the build there is no General entry.
      {"no General entry", [&] { return List(kGeneral); }, "S_OK [Name] | -", false},
      {"info before the build", [&] { return Info(u"Color", kGeneral); }, "E_FAIL  | -", false},
      // Listing: the General entry but its last name, the source's names, then the base's.
      {"collecting: the base alone",
       [&] {
         gbInGetAcadProps = true;
         return List(kGeneral | kOwn);
       },
       "S_OK [Name] | -"},
      {"general", [&] { return List(kGeneral); },
       "S_OK [" + kGeneralButThickness + ",Name] | -"},
      {"own without a property source",
       [&] {
         m_probe->answersCarrier = false;
         return List(kOwn);
       },
       "S_OK [Name] | -"},
      // Reading: the source first for own properties but "Name" in any case.
      {"get Name from the base", [&] { return Get(u"Name", kOwn); }, "S_OK FromBase | -"},
      {"get NAME skips the source", [&] { return Get(u"nAME", kOwn); }, "E_INVALIDARG  | -"},
      {"get a failing source property", [&] { return Get(u"Broken", kOwn); },
       "E_INVALIDARG  | getProperty Broken 0x2000"},
      {"get General from the base", [&] { return Get(u"Width", kGeneral); }, "E_INVALIDARG  | -"},
      // Descriptions: the source for own properties, the standard map for General ones.
      {"info from the map", [&] { return Info(u"Color", kGeneral); }, "S_OK Color | -"},
      {"info missing from the map", [&] { return Info(u"Plot style", kGeneral); }, "E_FAIL  | -"},
      {"info: source fails, then the map", [&] { return Info(u"Color", kGeneral | kOwn); },
       "S_OK Color | getPropertyInfo Color 0x3000"},
      {"info of neither group", [&] { return Info(u"Color", 0); }, "E_NOTIMPL  | -"},
      // The scale: a change of at least 0.0001 is kept and handed on with the old scale.
      {"scale refused",
       [&] {
         m_adapter->m_lStatus = KVS_DB_UPDATE_REFUSED;
         return Set(u"Scale", kOwn, 2.5, m_probe);
       },
       "refused scale=1 changed=0 notices=-"},
      {"scale within 0.0001", [&] { return Set(u"Scale", kOwn, 1.00009, m_probe); },
       "S_OK scale=1 changed=0 notices=-"},
      {"scale changed", [&] { return Set(u"Scale", kOwn, 2.5, m_probe); },
       "S_OK scale=2.5 changed=1 notices=2 OldScale=1 (type 4)"},
      {"scale not a number refused", [&] { return Set(u"Scale", kOwn, std::nan(""), m_probe); },
       "E_INVALIDARG scale=1 changed=0 notices=-"},
      {"scale in another case is a named value", [&] { return Set(u"scale", kOwn, 2.5, m_probe); },
       "S_OK scale=1 changed=0 notices=-"},
      {"scale outside the own group is a named value", [&] { return Set(u"Scale", kGeneral, 2.5, m_probe); },
       "S_OK scale=1 changed=0 notices=-"},
      {"scale without a platform dimension: kept",
       [&] {
         MObjPtr<ProbeDimension> kept(m_probe);
         m_adapter->m_pSink = nullptr;
         m_sink = nullptr;
         return Set(u"Scale", kOwn, 2.5, kept.p);
       },
       "S_OK scale=2.5 changed=1 notices=-"},
  };
  bool built = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.built || !built) << "rows without the maps come first";
    if (c.built && !built) BuildStdPropertyMaps();
    built = c.built;
    Prepare();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(c.run(), c.expected);
    gbInGetAcadProps = false;
  }
}

// The platform dimension's own properties through the source its owner's entity base made ready: the
// carrier of the rotated dimension's standard rows over the host dimension, filled once per refresh
// stamp and rebound after a new one.
TEST_F(DimensionPropertiesTest, OwnPropertiesThroughTheEntityCarrier) {
  constexpr DWORD kGeneral = KVS_PROPERTY_GROUP_GENERAL;
  constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;
  BuildStdPropertyMaps();
  Prepare();
  m_probe->ownerCarrier = true;
  const StdPropertyClassEntry* rows = FindStdPropertyClass(CLSID_KvsRotatedDimension);
  ASSERT_NE(rows, nullptr);
  std::string rotated;
  for (int i = 0; i < rows->names.GetSize(); ++i) rotated += (i ? "," : "") + Utf8(rows->names[i]);
  const std::string kGeneralButThickness = "Color,Layer,Linetype,Linetype Scale,Line Weight,Transparency,Hyperlink";

  EXPECT_EQ(List(kOwn), "S_OK [" + rotated + ",Name] | -");
  auto* carrier = dynamic_cast<CKvStdPropertyCarrier*>(m_adapter->m_pCarrier.p);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->m_key, CLSID_KvsRotatedDimension);
  EXPECT_EQ(carrier->m_id, m_dimId);
  EXPECT_EQ(List(kGeneral | kOwn), "S_OK [" + kGeneralButThickness + "," + rotated + ",Name] | -");

  // Values read from the host dimension; "Name" still the base's; a name the carrier lacks the base's.
  KVSVariant measurement;
  EXPECT_EQ(m_adapter->getProperty(KvsStringW(u"Measurement"), kOwn, measurement), S_OK);
  EXPECT_EQ(kvs::testing::stdrules::ShownValue(measurement), "d:10");
  EXPECT_EQ(Get(u"Name", kOwn), "S_OK FromBase | -");
  EXPECT_EQ(Get(u"Width", kOwn), "E_INVALIDARG  | -");
  KvPropertyInfo expected;
  ASSERT_TRUE(FindStdPropertyInfo(KvsStringW(u"Measurement"), expected));
  EXPECT_EQ(Info(u"Measurement", kOwn), "S_OK " + Utf8(expected.displayName) + " | -");

  EXPECT_EQ(m_adapter->m_pCarrier.p, static_cast<IKvObject*>(carrier)) << "one carrier";
  EXPECT_FALSE(carrier->isEmpty()) << "filled once in the stamp";
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(List(kOwn), "S_OK [" + rotated + ",Name] | -");
  EXPECT_EQ(m_adapter->m_pCarrier.p, static_cast<IKvObject*>(carrier));
  EXPECT_TRUE(carrier->isEmpty()) << "emptied by the new stamp's refresh";
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_dimId));
}

}  // namespace KVS_UNITY_ID
}  // namespace
