// The property objects: value types, reads and writes per kind, the state queries, categories, sinks,
// the style properties' texts and the end of a palette edit over several selected objects.
#include "PropManager2/CKVSProperty.h"

#include "GateInspector.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/ModuleState.h"
#include "PropertyBridgeFixture.h"
#include "Resources/GateStrings.h"
#include "StyleManagerScope.h"

#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PropertyCall;
using kvs::testing::TestPropertyEntity;
using kvs::testing::gate::GateInspector;
using kvs::testing::gate::Info;
using kvs::testing::gate::PropertyBridgeTest;
using kvs::testing::gate::References;
using ::testing::ElementsAre;

// The samples' entries are stored under this group and Make sets it as the property's m_Type, so a
// property finds its value in the script by the same name and group.
constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

// A null text becomes an empty string, so an out string that was left null fails a comparison
// instead of being read through.
std::string Utf8(const WCHAR* text) { return kvs::standin::ToUtf8(text ? text : u""); }

// A property object of the sample as GetAcadProps makes it, with one reference for the caller.
CKVSProperty* Make(IKvPropertySource* source, const char16_t* name, const KvPropertyInfo& info,
                   std::int32_t component = 0) {
  // CreateInstance hands out an object with a count of zero. The AddRef that follows makes it one,
  // and that reference is the caller's, to be given back with Release.
  CComObject<CKVSProperty>* property = nullptr;
  EXPECT_EQ(CComObject<CKVSProperty>::CreateInstance(&property), S_OK);
  property->AddRef();
  // Init comes after creation because it may replace the given info: for some names it sets
  // another kind and other texts, as the style properties' test checks.
  property->Init(name, info, component);
  property->m_Type = kOwn;
  // The member holds a reference on the source until the property dies. The sinks test relies on
  // this when the sample's count falls by four after four properties are released.
  property->m_pPS = source;
  return property;
}

VARIANT Integer(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
VARIANT Real(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
// Exists to be refused: the kinds that take a VT_R8 must turn down a VT_R4, even though the number
// itself would convert without loss.
VARIANT Single(float value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R4;
  v.fltVal = value;
  return v;
}
// The variant owns a new string; the caller clears it.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// A notification sink that counts its references (1: the test's own).
struct CountedSink final : IDynamicPropertyNotify {
  // Refuses every interface, so a property can hold this sink only through the very pointer it was
  // given.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  // Never deletes itself, as the sinks live on the test's stack. The count can therefore still be
  // read after the property has let go.
  ULONG Release() override { return --references; }
  ULONG references = 1;
};

// A platform value as "<type>:<value>".
std::string Platform(const KVSVariant& value) {
  switch (value.GetType()) {
    case KVSVariant::kKvsPoint:
    case KVSVariant::kKvsVector: {
      // Vectors are read through the same point conversion. The type number in front still tells
      // them apart, as in "21:1,5,3" for a point and "22:5,2,3" for a vector.
      const KvGePoint3d p = value;
      return std::to_string(value.GetType()) + ":" + kvs::standin::ToUtf8(kvs::testing::host::valueText(Real(p.x))) +
             "," + kvs::standin::ToUtf8(kvs::testing::host::valueText(Real(p.y))) + "," +
             kvs::standin::ToUtf8(kvs::testing::host::valueText(Real(p.z)));
    }
    case KVSVariant::kKvsEmpty:
      return "0:";
    default:
      // Numbers and texts alike go through the variant's own text conversion, so an integer 9
      // gives "1:9", a real 2.5 gives "3:2.5" and the text xyz gives "9:xyz".
      return std::to_string(value.GetType()) + ":" + Utf8(static_cast<const WCHAR*>(value));
  }
}

KVSVariant PointValue(double x, double y, double z) {
  KVSVariant v;
  // The assignment is what sets the variant's type, here to kKvsPoint. VectorValue does the same
  // with a vector, and the coordinate writes depend on the difference.
  v = KvGePoint3d(x, y, z);
  return v;
}
KVSVariant VectorValue(double x, double y, double z) {
  KVSVariant v;
  v = KvGeVector3d(x, y, z);
  return v;
}

// Reads and writes per kind: the VARIANT a read gives, the platform value a write gives, and the write
// refused for a VARIANT of another type.
TEST_F(PropertyBridgeTest, ReadsAndWritesConvertByKind) {
  kvs::testing::gate::StyleManagerScope styles;
  // Kind 46 reads this text and not its stored value, so its row stores "ANSI31,1,0" and expects
  // "Hatch info".
  kvs::testing::kvxctl::hatchAnswers().infoString = u"Hatch info";
  struct Case {
    std::int32_t kind;
    // 1, 2 and 3 pick X, Y and Z; 0 is for kinds without coordinates. With component 2 the point
    // 1,2,3 reads as 2, and writing 5 gives 1,5,3.
    std::int32_t component;
    KVSVariant stored;
    VARTYPE type;             // the value-type query's answer; VT_NULL with E_FAIL
    std::string read;         // the value read, as the palette shows it
    std::optional<VARIANT> write;  // none: every write refused
    std::string written;      // the platform value after the write
    VARIANT wrong;            // a VARIANT of another type: E_INVALIDARG
  };
  KvPropertyInfo info;
  // The text VARIANTs in the rows own strings that the loop frees, so a row can be used for one
  // pass only.
  const Case cases[] = {
      {1, 0, KVSVariant(std::int32_t{7}), VT_I4, "7", Integer(9), "1:9", Real(9)},
      {2, 0, KVSVariant(1.5), VT_R8, "1.5", Real(2.5), "3:2.5", Single(1.5f)},
      {3, 0, KVSVariant(u"abc"), VT_BSTR, "abc", Text(u"xyz"), "9:xyz", Integer(1)},
      {37, 2, PointValue(1, 2, 3), VT_R8, "2", Real(5), "21:1,5,3", Text(u"5")},
      {38, 1, VectorValue(1, 2, 3), VT_R8, "1", Real(5), "22:5,2,3", Integer(5)},
      {40, 3, PointValue(1, 2, 3), VT_R8, "3", Real(5), "21:1,2,5", Single(5)},
      {41, 2, VectorValue(1, 2, 3), VT_R8, "2", Real(5), "22:1,5,3", Single(5)},
      {46, 0, KVSVariant(u"ANSI31,1,0"), VT_NULL, "Hatch info", std::nullopt, "", Text(u"x")},
      {47, 0, KVSVariant(u"note"), VT_BSTR, "note", std::nullopt, "", Text(u"x")},
      {50, 0, KVSVariant(90.0), VT_BSTR, "90.0000", Text(u"45"), "3:45", Real(45)},
      {52, 0, KVSVariant(1.5), VT_BSTR, "1.50", Text(u" 2.25 "), "3:2.25", Real(2)},
      {53, 0, KVSVariant(30.0), VT_BSTR, "30.0000", Text(u"-15.5"), "3:-15.5", Real(2)},
      {54, 0, KVSVariant(4.0), VT_BSTR, "4.00", Text(u"8"), "3:8", Real(2)},
      {55, 0, KVSVariant(8.0), VT_BSTR, "8.00", Text(u"16.125"), "3:16.125", Real(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Each row gets its own sample, since the call counts below are taken over everything written
    // to it.
    TestPropertyEntity* sample = Sample();
    info = Info(c.kind);
    // The precision shows in kinds 52, 54 and 55, where 1.5 reads as "1.50". Kinds 50 and 53 keep
    // four places regardless, so 90 reads as "90.0000".
    info.precision = 2;
    sample->script.add(kOwn, u"p", c.stored, info);
    CKVSProperty* property = Make(sample, u"p", info, c.component);

    VARTYPE type = VT_EMPTY;
    // Kind 46 has no value type to report, yet its value can still be read, as a string. The
    // VT_NULL in the row therefore stands for E_FAIL here and for VT_BSTR at the read below.
    EXPECT_EQ(property->GetValueType(&type), c.type == VT_NULL ? E_FAIL : S_OK);
    EXPECT_EQ(type, c.type);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(property->GetValue(0, &value), S_OK);
    EXPECT_EQ(value.vt, c.type == VT_NULL ? static_cast<VARTYPE>(VT_BSTR) : c.type);
    EXPECT_EQ(kvs::standin::ToUtf8(kvs::testing::host::valueText(value)), c.read);
    VariantClear(&value);

    // Copying a VARIANT copies the string pointer, not the string. Clearing this copy frees the
    // row's own text, and the row must not be read again afterwards.
    VARIANT wrong = c.wrong;
    // The refused write goes first, while no setProperty call has been recorded, so that an empty
    // list proves the refusal came before the platform was reached.
    EXPECT_EQ(property->SetValue(0, wrong), E_INVALIDARG);
    VariantClear(&wrong);
    EXPECT_TRUE(sample->script.callsOf("setProperty").empty()) << "nothing written";
    if (c.write) {
      VARIANT write = *c.write;
      EXPECT_EQ(property->SetValue(0, write), S_OK);
      VariantClear(&write);
      const std::vector<PropertyCall> writes = sample->script.callsOf("setProperty");
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(Platform(writes[0].value), c.written);
      // One successful write is followed by exactly one update of the entity.
      EXPECT_EQ(sample->script.callsOf("update").size(), 1u);
    }
    property->Release();
  }
  // The countdown is global and a write refused at the conversion can leave it above zero.
  // Resetting it keeps the next test's first write from being counted into this one's edit.
  gPropertyState.writeCountdown = 0;
}

// A write updates the entity with the display flag at 0 and leaves the flag as it found it, also when
// the update throws.
TEST_F(PropertyBridgeTest, AWriteLeavesTheDisplayFlagAsItFoundIt) {
  // The plain case, flag on and no throw, is left to the palette edit test, which expects the flag
  // to be 1 after its writes.
  const struct {
    const char* name;
    unsigned char before;
    bool throws;
  } cases[] = {{"flag off before", 0, false}, {"update throws", 1, true}, {"off, update throws", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPropertyEntity* sample = Sample();
    sample->script.add(kOwn, u"p", KVSVariant(std::int32_t{7}), Info(1));
    // Starts at a value the flag is never given here, so an update that did not run fails the
    // check for 0.
    int during = -1;
    sample->script.onCall = [&](const PropertyCall& call) {
      if (call.operation != "update") return;
      // Recorded before the throw, so the value during the update is known in the throwing cases
      // too.
      during = gCanRefreshDisplay;
      if (c.throws) throw KvsThrowCode(E_FAIL);
    };
    CKVSProperty* property = Make(sample, u"p", Info(1), 0);
    gCanRefreshDisplay = c.before;
    if (c.throws)
      EXPECT_THROW(property->SetValue(0, Integer(9)), KvsThrowCode);
    else
      EXPECT_EQ(property->SetValue(0, Integer(9)), S_OK);
    EXPECT_EQ(during, 0);
    EXPECT_EQ(gCanRefreshDisplay, c.before);
    // The flag is global as well. It goes back to 1 because a case may have left it at 0, and the
    // palette edit test expects 1.
    gCanRefreshDisplay = 1;
    property->Release();
    gPropertyState.writeCountdown = 0;
  }
}

// Reads and writes a value of 1 for each unit kind and compares the journal of conversion calls,
// so a changed argument or an extra call shows up even where the resulting text stays the same.
TEST_F(PropertyBridgeTest, UnitTextsUseTheirArgumentListsAndRefusedTextWritesNothing) {
  TestPropertyEntity* sample = Sample();
  const struct {
    const char16_t* name;
    std::int32_t kind;
  } kinds[] = {{u"k50", 50}, {u"k53", 53}, {u"k52", 52}, {u"k54", 54}, {u"k55", 55}};
  KvPropertyInfo info;
  for (const auto& k : kinds) {
    info = Info(k.kind);
    info.precision = 3;
    sample->script.add(kOwn, k.name, KVSVariant(1.0), info);
  }
  // Cleared after the samples are set up, so the list below holds the conversions of the loop and
  // nothing earlier.
  kvs::testing::journal("kvtyp.units").clear();
  for (const auto& k : kinds) {
    info = Info(k.kind);
    info.precision = 3;
    CKVSProperty* property = Make(sample, k.name, info);
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(property->GetValue(0, &value), S_OK);
    VariantClear(&value);
    // A decimal comma is refused by the converters, and the property passes that on as
    // E_INVALIDARG without writing.
    VARIANT text = Text(u"1,5");
    EXPECT_EQ(property->SetValue(0, text), E_INVALIDARG) << k.kind;
    VariantClear(&text);
    text = Text(u"2");
    EXPECT_EQ(property->SetValue(0, text), S_OK) << k.kind;
    VariantClear(&text);
    property->Release();
  }
  // Three lines per kind, in the order of the loop: the read, the refused "1,5" and the accepted
  // "2". Kinds 50 and 53 call the same angle functions and differ in two arguments, -777.778
  // against 0. The precision of 3 reaches the length, area and volume calls, which give "1.000",
  // while the angles give "1.0000".
  EXPECT_THAT(kvs::testing::journal("kvtyp.units").lines(),
              ElementsAre("KvAng2Str 1 -777.778 -1 -1 31 -1 -1 -1 -> 1.0000", "KvStr2Ang 1,5 -777.778 -1 255 31 -> refused",
                          "KvStr2Ang 2 -777.778 -1 255 31 -> 2", "KvAng2Str 1 0 0 -1 31 -1 -1 -1 -> 1.0000",
                          "KvStr2Ang 1,5 0 0 255 31 -> refused", "KvStr2Ang 2 0 0 255 31 -> 2",
                          "KvLin2Str 1 3 3 -1 -1 -1 -1 -> 1.000", "KvStr2Lin 1,5 3 3 -> refused",
                          "KvStr2Lin 2 3 3 -> 2", "KvArea2Str 1 3 3 -1 -1 -1 -1 -> 1.000",
                          "KvStr2Area 1,5 3 3 -> refused", "KvStr2Area 2 3 3 -> 2",
                          "KvVolume2Str 1 3 3 -1 -1 -1 -1 -> 1.000", "KvStr2Volume 1,5 3 3 -> refused",
                          "KvStr2Volume 2 3 3 -> 2"));
  EXPECT_EQ(sample->script.callsOf("setProperty").size(), 5u) << "refused texts write nothing";
}

// A coordinate write has to read the whole point or vector, replace one number and write it all
// back. The cases cover a value that changed meanwhile, a component of 0, a stored value of the
// wrong type and a read that fails.
TEST_F(PropertyBridgeTest, CoordinateWritesReadTheCurrentValueFirst) {
  TestPropertyEntity* sample = Sample();
  sample->script.add(kOwn, u"at", PointValue(1, 2, 3), Info(40));
  // Described as a point but holding a real, so the type check on the value read back must stop
  // the write.
  sample->script.add(kOwn, u"bad", KVSVariant(1.0), Info(40));
  sample->script.add(kOwn, u"dir", KVSVariant(1.0), Info(41));
  CKVSProperty* y = Make(sample, u"at", Info(40), 2);
  CKVSProperty* whole = Make(sample, u"at", Info(40), 0);
  CKVSProperty* bad = Make(sample, u"bad", Info(40), 1);
  CKVSProperty* badVector = Make(sample, u"dir", Info(41), 1);

  // Another writer moved the point since the palette read it: X and Z come from the object now.
  sample->script.find(kOwn, u"at")->value = PointValue(7, 2, 9);
  // Only Y is replaced: 7,2,9 becomes 7,4,9. Had the property kept the point it was made with, the
  // result would be 1,4,3 and the other writer's change would be lost.
  EXPECT_EQ(y->SetValue(0, Real(4)), S_OK);
  EXPECT_EQ(Platform(sample->script.find(kOwn, u"at")->value), "21:7,4,9");
  // Component 0 names no coordinate, so both the write and the read below fail with E_FAIL.
  EXPECT_EQ(whole->SetValue(0, Real(4)), E_FAIL);
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(whole->GetValue(0, &value), E_FAIL);
  EXPECT_EQ(bad->SetValue(0, Real(4)), E_INVALIDARG);
  // The log quotes the checked expression word for word, trailing space included, so renaming the
  // variable in the property's code also changes this text.
  EXPECT_TRUE(Logged("RETERRIF marco, expr: data.GetType() != KVSVariant::kKvsPoint "));
  EXPECT_EQ(badVector->SetValue(0, Real(4)), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: data.GetType() != KVSVariant::kKvsVector "));
  // From here the source refuses reads. Its own code comes back from the write and from the read
  // alike, not a general failure.
  sample->script.find(kOwn, u"at")->getAnswer = E_ACCESSDENIED;
  EXPECT_EQ(y->SetValue(0, Real(4)), E_ACCESSDENIED);
  EXPECT_EQ(y->GetValue(0, &value), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:m_pPS.p->getProperty(m_stName, m_Type, data) "));
  // Of all the writes above, just the first one reached the platform.
  EXPECT_EQ(sample->script.callsOf("setProperty").size(), 1u);
  for (CKVSProperty* property : {y, whole, bad, badVector}) property->Release();
  gPropertyState.writeCountdown = 0;
}

TEST_F(PropertyBridgeTest, StateQueriesCategoriesAndSinks) {
  TestPropertyEntity* sample = Sample();
  // The stored info says read-only and asks again, while the sample's own description says
  // disabled. The two differ on purpose, so the answers show which one was used.
  KvPropertyInfo asked = Info(1, KVS_PROPERTY_ASK_AGAIN | KVS_PROPERTY_READONLY);
  asked.category = u"Geometry";
  sample->script.add(kOwn, u"asked", KVSVariant(std::int32_t{1}), Info(1, KVS_PROPERTY_DISABLED));
  CKVSProperty* property = Make(sample, u"asked", asked);

  // Under flag 0x8 a fresh description decides, and a failing one leaves the stored flags.
  BOOL enabled = TRUE, readOnly = TRUE;
  // The fresh description wins: disabled, and not read-only although the stored flags say so.
  EXPECT_EQ(property->GetEnabled(0, &enabled), S_OK);
  EXPECT_EQ(property->GetReadOnly(&readOnly), S_OK);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(readOnly);
  // S_FALSE counts as no description, though it is a success code. The stored flags then answer:
  // enabled and read-only.
  sample->script.find(kOwn, u"asked")->infoAnswer = S_FALSE;
  EXPECT_EQ(property->GetEnabled(0, &enabled), S_OK);
  EXPECT_EQ(property->GetReadOnly(&readOnly), S_OK);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(readOnly);

  // Null out pointers, and the two queries the property does not answer.
  GUID guid;
  BSTR text = nullptr;
  EXPECT_EQ(property->GetIdentifier(&guid), E_NOTIMPL);
  EXPECT_EQ(property->GetValueName(&text), E_NOTIMPL);
  EXPECT_EQ(property->GetIdentifier(nullptr), E_POINTER);
  EXPECT_EQ(property->GetDisplayName(nullptr), E_POINTER);
  EXPECT_EQ(property->GetDescription(nullptr), E_POINTER);
  EXPECT_EQ(property->GetEnabled(0, nullptr), E_POINTER);
  EXPECT_EQ(property->GetReadOnly(nullptr), E_POINTER);
  EXPECT_EQ(property->GetValueType(nullptr), E_POINTER);
  EXPECT_EQ(property->GetValue(0, nullptr), E_POINTER);
  EXPECT_EQ(property->ConnectSink(nullptr), E_POINTER);
  PROPCAT number = 0;
  EXPECT_EQ(property->GetCategoryNumber(0, nullptr), E_POINTER);
  EXPECT_EQ(property->GetCategoryName(1, 0, nullptr), E_POINTER);

  // Categories: 1 for none (the product's name), then numbers in the order met, kept across objects.
  kvs::testing::kvtyp::context().setName(0, u"Kavrix Test");
  CKVSProperty* plain = Make(sample, u"plain", Info(1));
  KvPropertyInfo other = Info(1);
  other.category = u"Text";
  CKVSProperty* second = Make(sample, u"second", other);
  CKVSProperty* again = Make(sample, u"again", asked);
  std::vector<PROPCAT> numbers;
  // Numbers are given at the first query, not at creation. "Geometry" belongs to the property made
  // first but is asked for third, so it gets 3 after "Text" got 2, and the second object of the
  // category gets 3 again.
  for (CKVSProperty* p : {plain, second, property, again}) {
    EXPECT_EQ(p->GetCategoryNumber(0, &number), S_OK);
    numbers.push_back(number);
  }
  EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 3));
  std::vector<std::string> names;
  for (PROPCAT n : {1, 2, 3}) {
    // One property names the categories of all the others, since the numbers are shared between
    // objects. The caller frees each returned string.
    ASSERT_EQ(plain->GetCategoryName(n, 0, &text), S_OK);
    names.push_back(Utf8(text));
    SysFreeString(text);
  }
  EXPECT_THAT(names, ElementsAre("Kavrix Test", "Text", "Geometry"));
  // Valid numbers run from 1 to the last one given, here 3, so both 0 and 4 fail.
  EXPECT_EQ(plain->GetCategoryName(0, 0, &text), E_FAIL);
  EXPECT_EQ(plain->GetCategoryName(4, 0, &text), E_FAIL);

  // Sinks: held, replaced, dropped; the object's last release lets go of sink and source.
  const LONG sourceCount = sample->refCount();
  CountedSink first, replacement;
  EXPECT_EQ(property->ConnectSink(&first), S_OK);
  EXPECT_EQ(property->ConnectSink(&replacement), S_OK);
  EXPECT_EQ(first.references, 1u);
  EXPECT_EQ(replacement.references, 2u);
  EXPECT_EQ(property->DisconnectSink(), S_OK);
  EXPECT_EQ(replacement.references, 1u);
  // Connected once more so that the final Release has a sink to let go of.
  EXPECT_EQ(property->ConnectSink(&first), S_OK);
  for (CKVSProperty* p : {plain, second, again}) p->Release();
  EXPECT_EQ(property->Release(), 0u);
  EXPECT_EQ(first.references, 1u);
  EXPECT_EQ(sample->refCount(), sourceCount - 4);
}

TEST_F(PropertyBridgeTest, StylePropertiesShowTheModulesTexts) {
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A161});
  // The module state is global, so the earlier instance is kept and put back at the end, after the
  // resources are unregistered.
  const HINSTANCE previous = TheModuleState().instance;
  TheModuleState().instance = module;
  kvs::gate::RegisterGateResources(module);
  TestPropertyEntity* sample = Sample();
  struct Case {
    LANGID language;
    const char16_t* name;
    std::int32_t kind;
    std::string text;
  } cases[] = {
      {LANG_ENGLISH_US, u"Text style", 8, "Text style"},
      {LANG_ENGLISH_US, u"Dimension style", 34, "Dimension style"},
      {LANG_RUSSIAN_RU, u"Text style", 8, "Текстовый стиль"},
      {LANG_RUSSIAN_RU, u"Dimension style", 34, "Размерный стиль"},
      {LANG_ENGLISH_US, u"text style", 3, "Given"},
  };
  for (const Case& c : cases) {
    // The language is switched before the property is made, so its texts can come out in that
    // language whichever step loads them.
    kvs::standin::SetResourceLanguage(c.language);
    KvPropertyInfo given = Info(3, 0, u"Given");
    given.description = u"Given description";
    CKVSProperty* property = Make(sample, c.name, given);
    // The kind follows from the name, compared with case: "Text style" turns the given 3 into 8
    // and "Dimension style" into 34, while "text style" keeps 3 and its given texts.
    EXPECT_EQ(property->m_info.kind, c.kind);
    BSTR text = nullptr;
    ASSERT_EQ(property->GetDisplayName(&text), S_OK);
    EXPECT_EQ(Utf8(text), c.text);
    SysFreeString(text);
    ASSERT_EQ(property->GetDescription(&text), S_OK);
    // A style property shows the same module text as name and description; any other keeps the
    // description it was given.
    EXPECT_EQ(Utf8(text), c.kind == 3 ? "Given description" : c.text);
    SysFreeString(text);
    property->Release();
  }
  kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
  kvs::gate::UnregisterGateResources(module);
  TheModuleState().instance = previous;
}

// A write to an object whose document cannot be locked returns before the countdown; one refused at the
// conversion returns after it, so the countdown carries over to the next write.
TEST_F(PropertyBridgeTest, ALockedDocumentAndARefusedValueAndTheCountdown) {
  AcApDocument* document = kvs::testing::host::openDocument(u"locked.dwg");
  ASSERT_NE(document, nullptr);
  TestPropertyEntity* sample = Sample();
  sample->script.add(kOwn, u"Width", KVSVariant(std::int32_t{1}), Info(1));
  const AcDbObjectId id = Linked(sample, document->database());
  CKVSProperty* property = Make(sample, u"Width", Info(1));
  // Two ids make this an edit of two writes, so the countdown runs from 2 to 1 to 0.
  kvs::testing::kvtyp::objManager().setEditIds({sample->getWorkID(), kvs::testing::gate::NewWorkId()});

  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  // The object is reached once by its host id and once with 0, and the failed lock stops both
  // before the countdown is touched.
  EXPECT_EQ(property->SetValue(id.asOldId(), Integer(2)), E_ACCESSDENIED);
  EXPECT_EQ(property->SetValue(0, Integer(2)), E_ACCESSDENIED) << "the host id of the platform object's work id";
  EXPECT_EQ(gPropertyState.writeCountdown, 0);
  kvs::testing::faults().clear();

  kvs::testing::journal("kvtyp.objmgr").clear();
  // A real for an integer property passes the lock, lowers the countdown to 1 and is then refused.
  // The valid write after it lowers it to 0 and so ends the edit.
  EXPECT_EQ(property->SetValue(0, Real(2)), E_INVALIDARG);
  EXPECT_EQ(gPropertyState.writeCountdown, 1) << "lowered before the conversion refused";
  EXPECT_TRUE(sample->script.callsOf("setProperty").empty());
  EXPECT_EQ(property->SetValue(0, Integer(2)), S_OK);
  EXPECT_EQ(gPropertyState.writeCountdown, 0);
  EXPECT_EQ(sample->script.callsOf("setProperty").size(), 1u);
  std::size_t flushes = 0;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    flushes += line.find("Flush") != std::string::npos;
  EXPECT_EQ(flushes, 1u) << "the second write ended the edit";

  property->Release();
  kvs::testing::kvtyp::objManager().setEditIds({});
  ForgetSamples();
  // The ids of this database are purged while the document is still open, since the database is
  // reached through it.
  gIdsManager.PurgeDatabase(document->database());
  kvs::testing::host::closeDocument(document);
}

// ---- A palette edit over several objects ----

class PaletteEditTest : public PropertyBridgeTest {
 protected:
  // Five linked samples, each with an integer property "Width" of the flags; the write of the last
  // answers lastAnswer.
  void MakeSamples(DWORD flags, HRESULT lastAnswer) {
    RegisterSource();
    for (int i = 0; i < 5; ++i) {
      TestPropertyEntity* sample = Sample();
      sample->script.add(kOwn, u"Width", KVSVariant(std::int32_t{1}), Info(1, flags)).setAnswer =
          i == 4 ? lastAnswer : S_OK;
      sample->script.onCall = [this, i](const PropertyCall& call) {
        if (call.operation == "setProperty") {
          events.push_back("set " + std::to_string(i));
          // Every write empties the host's selection. A selection of five at the end can therefore
          // come only from a whole refresh that set it again.
          kvs::testing::host::setPickFirst({});
        } else if (call.operation == "update") {
          events.push_back("update " + std::to_string(i) + " refresh " + std::to_string(gCanRefreshDisplay));
        }
      };
      // The ids are kept in the order of creation, which is also the order in which the edit is
      // expected to write.
      ids.push_back(Linked(sample));
    }
  }
  std::vector<std::string> events;
  std::vector<AcDbObjectId> ids;
};

// Edits five selected objects at once and checks what follows the last write. A values refresh
// walks the palette's own entries, a whole refresh selects the objects again, and with both flags
// set the whole one is taken.
TEST_F(PaletteEditTest, TheLastWriteFlushesAndRefreshesByTheFlags) {
  enum Refresh { kNone, kValues, kWhole };
  const struct {
    const char* name;
    DWORD flags;
    HRESULT lastAnswer;
    Refresh refresh;
  } cases[] = {
      {"no flag", 0, S_OK, kNone},
      {"values", KVS_PROPERTY_REFRESH_VALUES, S_OK, kValues},
      {"whole", KVS_PROPERTY_REFRESH_WHOLE, S_OK, kWhole},
      {"both", KVS_PROPERTY_REFRESH_WHOLE | KVS_PROPERTY_REFRESH_VALUES, S_OK, kWhole},
      {"the platform's code", 0, kvs::testing::KVS_S_PROPERTY_REFRESH, kWhole},
      {"a failed last write", KVS_PROPERTY_REFRESH_VALUES, E_FAIL, kValues},
  };
  kvs::testing::host::setCurrentPaletteIndex(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeSamples(c.flags, c.lastAnswer);
    {
      // The inspector lives in an inner block so that it is gone before the samples it shows are
      // forgotten.
      GateInspector inspector;
      inspector.select(ids);
      ASSERT_EQ(inspector.rows().size(), 5u);
      // Cleared after the selection, so that calls made while the palette filled are not taken for
      // part of the edit.
      kvs::testing::journal("kvtyp.objmgr").clear();
      kvs::testing::journal("host.opm").clear();
      const std::vector<HRESULT> results = inspector.set(u"Width", Integer(3));
      EXPECT_THAT(results, ElementsAre(S_OK, S_OK, S_OK, S_OK, c.lastAnswer));
      std::vector<std::string> expected;
      for (int i = 0; i < 5; ++i) {
        expected.push_back("set " + std::to_string(i));
        // A failed write gets no update, so with E_FAIL the list ends at "set 4". The flush and
        // the refresh by the flags are still expected, as the countdown reached its end.
        if (i < 4 || c.lastAnswer == S_OK) expected.push_back("update " + std::to_string(i) + " refresh 0");
      }
      EXPECT_EQ(events, expected);
      EXPECT_EQ(gCanRefreshDisplay, 1);
      std::vector<std::string> manager;
      for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
        if (line.find("Flush") != std::string::npos || line.find("FinishEdit") != std::string::npos)
          manager.push_back(line);
      EXPECT_EQ(manager.size(), 2u) << "one flush and its follower, after the fifth write";
      bool walked = false;
      for (const std::string& line : kvs::testing::journal("host.opm").lines())
        walked = walked || line.find("PaletteSet slot12") != std::string::npos;
      EXPECT_EQ(walked, c.refresh == kValues);
      // Five when the selection was set again, zero when it stayed as the writes left it.
      EXPECT_EQ(kvs::testing::host::pickFirst().size(), c.refresh == kWhole ? 5u : 0u);
      EXPECT_EQ(gPropertyState.writeCountdown, 0);
      inspector.clear();
    }
    ForgetSamples();
    // Both lists are members and MakeSamples appends to them, so without this the next case would
    // select the objects of the last one too.
    events.clear();
    ids.clear();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
