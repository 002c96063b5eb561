// List properties through the palette: the value names, types, lists and values by kind, the formatted
// reals of the drawing of the object's host object, the local linetype and Yes/No texts both ways, the
// list taken again under flag 0x8, and the writes with the preview, the lock and the end of an edit.
#include "PropManager2/CKVSEnumProperty.h"

#include "EventsCaller/CEventsCaller.h"
#include "GateInspector.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/ModuleObjects.h"
#include "ListPropertyFixture.h"
#include "PropManager2/GetAcadProps.h"
#include "PropManager2/PropertyState.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/ScaleState.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PropertyCall;
using kvs::testing::gate::GateInspector;
using kvs::testing::gate::HostedPropertyEntity;
using kvs::testing::gate::Info;
using kvs::testing::gate::ListI4;
using kvs::testing::gate::ListPropertyTest;
using kvs::testing::gate::ListR8;
using kvs::testing::gate::ListText;
using kvs::testing::gate::PlatformText;
using kvs::testing::gate::ReleaseAll;
using kvs::testing::gate::Utf8Of;
using ::testing::ElementsAre;

// Scripted properties are added and looked up by group and name together, so an add and a later
// find must both pass this same group.
constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

// Keeps the length and the order, so a result can be compared whole with a list of narrow
// literals.
std::vector<std::string> Utf8All(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& text : texts) out.push_back(Utf8Of(text));
  return out;
}

// The type is set before the array is filled. Without values the result is still an integer list,
// only an empty one, which is not the same as an untyped KVSVariant.
KVSVariant Ints(std::vector<std::int32_t> values) {
  KVSVariant list;
  list.SetType(KVSVariant::kKvsIntArray);
  for (std::int32_t v : values) list.IntArray().Add(v);
  return list;
}
KVSVariant Reals(std::vector<double> values) {
  KVSVariant list;
  list.SetType(KVSVariant::kKvsRealArray);
  for (double v : values) list.DoubleArray().Add(v);
  return list;
}
KVSVariant Texts(std::vector<const char16_t*> values) {
  KVSVariant list;
  list.SetType(KVSVariant::kKvsStringArray);
  for (const char16_t* v : values) list.StringArray().Add(KvsStringW(v));
  return list;
}
// The list overwrites whatever Info put into the values. An untyped KVSVariant leaves the
// description without a list, which is how the tests describe kinds such as 4 and 45, whose
// entries do not come from the description.
KvPropertyInfo ListInfo(std::int32_t kind, const KVSVariant& values, DWORD flags = 0) {
  KvPropertyInfo info = Info(kind, flags);
  info.values = values;
  return info;
}

// The scale pane as the drawing-scale display shows its text: journaled to "gate.scale".
class PaneRecorder final : public KvPane {
 public:
  // The entry kind "pane" is what the end-of-edit test filters on. It then tells the selection's
  // scale from other texts by a leading asterisk.
  BOOL SetText(const ACHAR* text) override {
    kvs::testing::record("gate.scale", "pane", kvs::testing::text(text));
    return TRUE;
  }
};

// Every list kind through the palette: value name, value type, value, entry names and values; then the
// same properties holding a value of the wrong type.
TEST_F(ListPropertyTest, EachListKindThroughThePalette) {
  struct Case {
    const char16_t* name;
    std::int32_t kind;
    KVSVariant values;
    // What the script holds at first; the value column gives the text the palette must make of it.
    KVSVariant stored;
    // Put in place of the stored value for the second pass. Types must match exactly: Count reads
    // the integer 5 but refuses the real 5.0. The row "Other" fails even with its stored text, so
    // it simply repeats it.
    KVSVariant wrong;
    VARTYPE type;  // VT_NULL: E_FAIL
    std::string valueName;  // empty: E_NOTIMPL
    std::string value;      // "!": E_FAIL
    std::vector<std::string> choices;
    // Kept apart from the names because the two can differ: an empty entry of kind 22 or 56 is
    // shown as a single blank, while its value stays empty.
    std::vector<std::string> choiceValues;
  };
  const KVSVariant none;
  // The palette's rows are matched to these by index, so the order counts. Colour 0xFE000000 reads
  // as 256, and an empty text style reads as KvText although the list offers only Standard. Kind
  // 49 works under the name "Dimension style", where an empty entry keeps its empty name, and
  // fails under the name "Other", so the kind alone does not decide.
  const Case cases[] = {
      {u"Flag", 4, none, KVSVariant(true), KVSVariant(std::int32_t{1}), VT_BSTR, "", "Yes", {"No", "Yes"}, {"No", "Yes"}},
      {u"Off", 4, none, KVSVariant(false), KVSVariant(u"No"), VT_BSTR, "", "No", {"No", "Yes"}, {"No", "Yes"}},
      {u"Colour", 5, none, KVSVariant(static_cast<DWORD>(0xFE000000u)), KVSVariant(1.0), VT_USERDEFINED,
       "ACAD_COLOR", "256", {}, {}},
      {u"Weight", 6, none, KVSVariant(std::int32_t{35}), KVSVariant(u"35"), VT_USERDEFINED, "ACAD_LWEIGHT", "35",
       {}, {}},
      {u"Layer", 7, none, KVSVariant(u"Walls"), KVSVariant(std::int32_t{1}), VT_USERDEFINED, "ACAD_LAYER", "Walls",
       {}, {}},
      {u"Text style", 8, none, KVSVariant(u""), KVSVariant(std::int32_t{1}), VT_BSTR, "", "KvText", {"Standard"},
       {"Standard"}},
      {u"Count", 20, Ints({1, 5}), KVSVariant(std::int32_t{5}), KVSVariant(5.0), VT_I4, "", "5", {"1", "5"},
       {"1", "5"}},
      {u"Gap", 21, Reals({0.25, 12.0}), KVSVariant(12.0), KVSVariant(std::int32_t{12}), VT_R8, "", "12",
       {"0.25", "12"}, {"0.25", "12"}},
      {u"Mark", 22, Texts({u"a", u""}), KVSVariant(u""), KVSVariant(true), VT_BSTR, "", "", {"a", " "}, {"a", ""}},
      {u"Step", 24, Ints({7}), KVSVariant(std::int32_t{7}), KVSVariant(u"7"), VT_I4, "", "7", {"7"}, {"7"}},
      {u"Pitch", 25, Reals({2.5, 3.0}), KVSVariant(2.5), KVSVariant(u"2.5"), VT_R8, "", "2.5", {"2.5", "3"},
       {"2.5", "3"}},
      {u"Side", 26, Texts({u"L", u"R"}), KVSVariant(u"R"), KVSVariant(1.0), VT_BSTR, "", "R", {"L", "R"}, {"L", "R"}},
      {u"Dimension style", 49, Texts({u"ISO", u""}), KVSVariant(u"ISO"), KVSVariant(1.0), VT_BSTR, "", "ISO",
       {"ISO", ""}, {"ISO", ""}},
      {u"Linetype", 45, none, KVSVariant(u""), KVSVariant(std::int32_t{0}), VT_BSTR, "", "ByObject",
       {"ByObject", "ByLayer", "ByBlock", "Continuous"}, {"ByObject", "ByLayer", "ByBlock", "Continuous"}},
      {u"Other", 49, Texts({u"x"}), KVSVariant(u"x"), KVSVariant(u"x"), VT_NULL, "", "!", {}, {}},
      {u"Names", 56, Texts({u"", u"b"}), KVSVariant(u"b"), KVSVariant(std::int32_t{2}), VT_BSTR, "", "b",
       {" ", "b"}, {"", "b"}},
  };
  // Gap needs decimals to come out as 0.25; at precision 0 the entry would read "0".
  m_db->setLuprec(4);
  RegisterSource();
  HostedPropertyEntity* sample = HostedSample();
  for (const Case& c : cases) sample->script.add(kOwn, c.name, c.stored, ListInfo(c.kind, c.values));
  const AcDbObjectId id = Linked(sample);
  // Ties the sample to its host object, whose drawing supplies the precision. An unbound sample
  // gets no decimals, whatever the drawing is set to.
  sample->BindTo(id);

  GateInspector inspector;
  inspector.select({id});
  std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
  // Stops the test here on a mismatch, since the loop indexes the cases by row.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Case& c = cases[i];
    const kvs::testing::host::InspectorRow& row = rows[i];
    SCOPED_TRACE(Utf8Of(c.name));
    EXPECT_EQ(Utf8Of(row.name), Utf8Of(c.name));
    EXPECT_EQ(row.typeStatus, c.type == VT_NULL ? E_FAIL : S_OK);
    EXPECT_EQ(row.type, c.type);
    EXPECT_EQ(row.valueNameStatus, c.valueName.empty() ? E_NOTIMPL : S_OK);
    EXPECT_EQ(Utf8Of(row.valueName), c.valueName);
    EXPECT_EQ(row.valueStatus, c.value == "!" ? E_FAIL : S_OK);
    if (c.value != "!") {
      EXPECT_EQ(Utf8Of(row.value), c.value);
    }
    // The linetype list goes on with the drawing's own records after its four standard entries.
    const std::size_t listed = c.kind == 45 ? std::min<std::size_t>(row.choices.size(), 4) : row.choices.size();
    EXPECT_EQ(Utf8All({row.choices.begin(), row.choices.begin() + static_cast<std::ptrdiff_t>(listed)}), c.choices);
    EXPECT_EQ(Utf8All({row.choiceValues.begin(), row.choiceValues.begin() + static_cast<std::ptrdiff_t>(listed)}),
              c.choiceValues);
    // Compares the full lengths, so it also covers the linetypes beyond the four entries checked
    // by text.
    EXPECT_EQ(row.choiceValues.size(), row.choices.size());
    EXPECT_FALSE(row.dialog);
  }

  // A value of another type than the kind reads is refused.
  for (const Case& c : cases) sample->script.find(kOwn, c.name)->value = c.wrong;
  // Asks again under the same selection, so the rows now reflect the values just changed in the
  // script.
  rows = inspector.rows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].valueStatus, E_FAIL) << Utf8Of(cases[i].name);
  inspector.clear();
}

// Past the end of the list no value is given, and every query refuses a null out pointer.
TEST_F(ListPropertyTest, IndexesOutsideTheListAndNullOutPointers) {
  HostedPropertyEntity* sample = HostedSample();
  const struct {
    const char16_t* name;
    std::int32_t kind;
    KVSVariant values;
    HRESULT nameBeyond;  // the entry name just past the end: S_OK with an empty text, or E_FAIL
    // Null where the call fails and there is no text to compare. Flag has two entries, so its
    // index 2 is already outside the list and is still named "Yes".
    const char* textBeyond;
  } cases[] = {
      {u"Flag", 4, KVSVariant(), S_OK, "Yes"},
      {u"Count", 20, Ints({1}), S_OK, ""},
      {u"Gap", 21, Reals({1.5}), S_OK, ""},
      {u"Mark", 22, Texts({u"a"}), E_FAIL, nullptr},
      {u"Other", 49, KVSVariant(), E_FAIL, nullptr},
  };
  // The stored value is the same integer for each kind because names, counts and entry values are
  // asked for here, not the stored value itself.
  for (const auto& c : cases) sample->script.add(kOwn, c.name, KVSVariant(std::int32_t{1}), ListInfo(c.kind, c.values));
  KvsArray<IUnknown*> arr = MakeAll(sample);
  ASSERT_EQ(arr.GetSize(), static_cast<std::int32_t>(std::size(cases)));
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) {
    SCOPED_TRACE(Utf8Of(cases[i].name));
    // The cast is unchecked: each kind in the table must be one that yields a list property.
    auto* property = static_cast<CKVSEnumProperty*>(kvs::testing::gate::AsProperty(arr[i]));
    LONG count = -1;
    // The count doubles as the first index past the end, so the checks below follow the length of
    // each list.
    ASSERT_EQ(property->GetEntryCount(&count), S_OK);
    VARIANT value;
    VariantInit(&value);
    // A type other than VT_EMPTY is set beforehand, so finding VT_EMPTY afterwards proves that the
    // failing call reset the result. The same is done again before index -1.
    value.vt = VT_I4;
    EXPECT_EQ(property->GetEntryValue(count, &value), E_FAIL);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_I4;
    EXPECT_EQ(property->GetEntryValue(-1, &value), E_FAIL);
    EXPECT_EQ(value.vt, VT_EMPTY);
    // Starts as null so that a call that fails without setting it leaves something that can be
    // compared and passed to SysFreeString, which accepts null.
    BSTR text = nullptr;
    EXPECT_EQ(property->GetEntryName(count, &text), cases[i].nameBeyond);
    if (cases[i].textBeyond) {
      EXPECT_EQ(kvs::standin::ToUtf8(text ? text : u""), cases[i].textBeyond);
    }
    SysFreeString(text);
    EXPECT_EQ(property->GetEntryName(-1, &text), E_FAIL);

    EXPECT_EQ(property->GetEntryCount(nullptr), E_POINTER);
    EXPECT_EQ(property->GetEntryName(0, nullptr), E_POINTER);
    EXPECT_EQ(property->GetEntryValue(0, nullptr), E_POINTER);
    EXPECT_EQ(property->GetValueType(nullptr), E_POINTER);
    EXPECT_EQ(property->GetValue(0, nullptr), E_POINTER);
    EXPECT_EQ(property->GetValueName(nullptr), E_POINTER);
  }

  // A value the platform cannot give is reported and its code answered.
  sample->script.find(kOwn, u"Count")->getAnswer = E_ACCESSDENIED;
  VARIANT value;
  VariantInit(&value);
  // Element 1 is Count, the second row of the table. E_ACCESSDENIED is 0x80070005, the code that
  // the report's text must carry.
  EXPECT_EQ(kvs::testing::gate::AsProperty(arr[1])->GetValue(0, &value), E_ACCESSDENIED);
  const auto records = m_monitor.records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(kvs::standin::ToUtf8(records.back().text),
            "ERROR(80070005) 'ERRRET2 marco, expr:m_pPS.p->getProperty(m_stName, m_Type, data) '");
  EXPECT_NE(records.back().file.find("PropManager2"), std::string::npos);
  ReleaseAll(arr);
}

// The reals of a list take the linear precision of the drawing that holds the object's host object.
TEST_F(ListPropertyTest, RealsFollowThePrecisionOfTheHostObjectsDrawing) {
  AcApDocument* second = kvs::testing::host::openDocument(u"second.dwg");
  ASSERT_NE(second, nullptr);
  // Must differ from the 4 that the working drawing gets in that case, or the test could not tell
  // which drawing was asked.
  second->database()->setLuprec(0);
  const struct {
    const char* label;
    // The value -1 is only a marker and never reaches setLuprec: the working drawing then gets 4
    // and the object goes into the second drawing.
    int luprec;          // of the working drawing; -1: bound to the second drawing's object
    bool bound;          // the sample answers the prototype id
    std::vector<double> values;
    // Trailing zeros are dropped: 1.005 at two decimals is 1.00, shown as "1", because the nearest
    // double lies just below 1.005. At precision 0, 12.6 becomes "13" and 0.4 becomes "0". Without
    // a host object the result is also without decimals, although the working drawing stands at 4.
    std::vector<std::string> shown;
    bool answersItself = false;  // with a part of its own, no CKvDbEntity
  } cases[] = {
      {"LUPREC 4", 4, true, {0.25, 12.0}, {"0.25", "12"}},
      {"LUPREC 0", 0, true, {12.6, 0.4}, {"13", "0"}},
      {"LUPREC 3", 3, true, {2.5, 3.0, 0.125}, {"2.5", "3", "0.125"}},
      {"LUPREC 2 rounds", 2, true, {1.005, 10.0}, {"1", "10"}},
      {"second drawing at 0", -1, true, {0.25, 12.6}, {"0", "13"}},
      {"no host object", 4, false, {0.25, 12.6}, {"0", "13"}},
      {"answered by a part of its own", 4, false, {0.25, 12.6}, {"0", "13"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // With the object in the second drawing, 0.25 must show as "0"; taking the working drawing's 4
    // by mistake would show "0.25".
    m_db->setLuprec(static_cast<Adesk::Int16>(c.luprec < 0 ? 4 : c.luprec));
    HostedPropertyEntity* sample = HostedSample();
    KVSVariant list;
    list.SetType(KVSVariant::kKvsRealArray);
    for (double v : c.values) list.DoubleArray().Add(v);
    sample->script.add(kOwn, u"Gap", KVSVariant(1.0), ListInfo(21, list));
    if (c.answersItself) sample->AnswerWithItself();
    // An unbound sample has no host object to lead to a drawing, which is what the last two cases
    // rely on.
    if (c.bound) {
      AcDbRotatedDimension* dimension = new AcDbRotatedDimension;
      const AcDbObjectId hostId = c.luprec < 0 ? AppendIn(second->database(), dimension) : Append(dimension);
      sample->BindTo(hostId);
    }
    KvsArray<IUnknown*> arr = MakeAll(sample);
    ASSERT_EQ(arr.GetSize(), 1);
    auto* property = static_cast<CKVSEnumProperty*>(kvs::testing::gate::AsProperty(arr[0]));
    std::vector<std::string> shown;
    for (LONG i = 0; i < static_cast<LONG>(c.values.size()); ++i) {
      BSTR text = nullptr;
      EXPECT_EQ(property->GetEntryName(i, &text), S_OK);
      shown.push_back(kvs::standin::ToUtf8(text ? text : u""));
      SysFreeString(text);
    }
    EXPECT_EQ(shown, c.shown);
    ReleaseAll(arr);
  }
  // One sample is still bound to an object in the second drawing, so the samples go before that
  // drawing is closed.
  ForgetSamples();
  kvs::testing::host::closeDocument(second);
}

// Under flag 0x8 the list comes from a fresh description, and only when the platform answers S_OK.
TEST_F(ListPropertyTest, AFreshListReplacesTheStoredOneOnlyOnExactlyOk) {
  HostedPropertyEntity* sample = HostedSample();
  kvs::testing::SampleProperty& entry =
      sample->script.add(kOwn, u"Mark", KVSVariant(u"a"), ListInfo(22, Texts({u"a", u"b", u"c"})));
  (void)entry;
  // Built by hand rather than through MakeAll, so that its stored list (one entry) can differ from
  // the list the platform describes (three entries). The count then tells which of the two is in
  // use.
  CComObject<CKVSEnumProperty>* property = nullptr;
  ASSERT_EQ(CComObject<CKVSEnumProperty>::CreateInstance(&property), S_OK);
  // CreateInstance hands out an object with a reference count of zero. This reference keeps it
  // alive, and the Release at the end destroys it.
  property->AddRef();
  property->Init(u"Mark", ListInfo(22, Texts({u"a"}), KVS_PROPERTY_ASK_AGAIN), 0);
  // Init is given neither the group nor the source. Both are needed to ask the platform again, and
  // the group must be the one the entry was scripted under.
  property->m_Type = kOwn;
  property->m_pPS = sample;
  // S_OK has to come last, because a list once taken stays and would give 3 for the other answers
  // too. S_FALSE is included because it passes a SUCCEEDED test, yet must not replace the list.
  for (const HRESULT answer : {S_FALSE, E_FAIL, S_OK}) {
    sample->script.find(kOwn, u"Mark")->infoAnswer = answer;
    LONG count = 0;
    // A refused description is not an error for the caller: the query still succeeds and counts
    // the stored list.
    EXPECT_EQ(property->GetEntryCount(&count), S_OK);
    EXPECT_EQ(count, answer == S_OK ? 3 : 1) << std::hex << answer;
  }
  // The fresh list stays after a later refusal.
  sample->script.find(kOwn, u"Mark")->infoAnswer = E_FAIL;
  LONG count = 0;
  EXPECT_EQ(property->GetEntryCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  property->Release();
}

// Linetype names: the module's local texts both ways with exact comparisons, in Russian.
TEST_F(ListPropertyTest, LinetypeNamesMapToTheLocalTextsExactly) {
  UseLanguage(LANG_RUSSIAN_RU);
  RegisterSource();
  HostedPropertyEntity* sample = HostedSample();
  // Paired by index with the shown texts. "byblock" differs from a standard name only in case and
  // so passes through untranslated, just as "Dashed" does.
  const char16_t* stored[] = {u"", u"ByBlock", u"ByLayer", u"Continuous", u"byblock", u"Dashed"};
  const char* shown[] = {"По объекту", "По блоку", "По слою", "Сплошная", "byblock", "Dashed"};
  // Builds the names lt0 to lt5. The single digit allows ten entries at most.
  for (std::size_t i = 0; i < std::size(stored); ++i)
    sample->script.add(kOwn, u"lt" + std::u16string(1, static_cast<char16_t>(u'0' + i)), KVSVariant(stored[i]),
                       Info(45));
  const AcDbObjectId id = Linked(sample);
  GateInspector inspector;
  inspector.select({id});
  const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
  ASSERT_EQ(rows.size(), std::size(stored));
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Utf8Of(rows[i].value), shown[i]);
  // Only membership is checked, since the drawing's own linetypes may follow the standard ones.
  EXPECT_THAT(Utf8All(rows[0].choices), ::testing::IsSupersetOf({"По объекту", "По слою", "По блоку", "Сплошная"}));

  // What follows the colon is the text that reaches the platform. A local text is turned back only
  // on an exact match, so "По блоку" becomes ByBlock while the lower-case "по блоку" is kept as
  // typed. ByObject is stored as an empty text.
  const struct {
    const char16_t* written;
    const char* platform;
  } writes[] = {{u"По объекту", "9:"},        {u"По блоку", "9:ByBlock"}, {u"По слою", "9:ByLayer"},
                {u"Сплошная", "9:Continuous"}, {u"по блоку", "9:по блоку"}, {u"ByBlock", "9:ByBlock"},
                {u"Dashed", "9:Dashed"}};
  // Each write goes to lt0 and replaces the one before, so the value is read back before the next
  // round.
  for (const auto& w : writes) {
    VARIANT text = ListText(w.written);
    EXPECT_THAT(inspector.set(u"lt0", text), ElementsAre(S_OK));
    // The text belongs to the test, so it is freed here whatever the write did with it.
    VariantClear(&text);
    EXPECT_EQ(PlatformText(sample->script.find(kOwn, u"lt0")->value), w.platform) << Utf8Of(w.written);
  }
  inspector.clear();
}

// Writes by kind through the palette: the platform value each gives, and the VARIANTs refused.
TEST_F(ListPropertyTest, WritesConvertByKind) {
  struct Case {
    const char16_t* name;
    std::int32_t kind;
    KVSVariant values;
    // When this is set, the number and the real flag are ignored. Otherwise the real flag chooses
    // between a VT_R8 and a VT_I4 value.
    const char16_t* text;  // a text written (null: the number below)
    double number;
    bool real;
    HRESULT result;
    std::string platform;  // after the write; empty: nothing written
  };
  const KVSVariant none;
  // Anything but the exact text "Yes" writes false for a flag, even "yes" or the number 1, and
  // still answers S_OK. Colour 1 becomes 255, pure red. Colour 0x10100 becomes -33554432, which is
  // 0xFE000000, the value that reads back as 256, and colour 0 becomes 0xFD000000. The other kinds
  // do not convert: Count takes the integer 5 but refuses the real 5.
  const Case cases[] = {
      {u"Flag", 4, none, u"Yes", 0, false, S_OK, "8:1"},
      {u"Flag", 4, none, u"yes", 0, false, S_OK, "8:0"},
      {u"Flag", 4, none, u"No", 0, false, S_OK, "8:0"},
      {u"Flag", 4, none, nullptr, 1, false, S_OK, "8:0"},
      {u"Colour", 5, none, nullptr, 1, false, S_OK, "1:255"},
      {u"Colour", 5, none, nullptr, 0x10100, false, S_OK, "1:-33554432"},
      {u"Colour", 5, none, nullptr, 0, false, S_OK, "1:-50331648"},
      {u"Colour", 5, none, u"1", 0, false, E_INVALIDARG, ""},
      {u"Weight", 6, none, nullptr, 50, false, S_OK, "1:50"},
      {u"Layer", 7, none, u"Doors", 0, false, S_OK, "9:Doors"},
      {u"Text style", 8, none, u"Standard", 0, false, S_OK, "9:Standard"},
      {u"Count", 20, Ints({1, 5}), nullptr, 5, false, S_OK, "1:5"},
      {u"Count", 20, Ints({1, 5}), nullptr, 5, true, E_INVALIDARG, ""},
      {u"Gap", 21, Reals({0.25}), nullptr, 0.25, true, S_OK, "3:0.25"},
      {u"Gap", 21, Reals({0.25}), u"0.25", 0, false, E_INVALIDARG, ""},
      {u"Mark", 22, Texts({u"", u"a"}), u"", 0, false, S_OK, "9:"},
      {u"Linetype", 45, none, u"ByObject", 0, false, S_OK, "9:"},
      {u"Linetype", 45, none, u"ByLayer", 0, false, S_OK, "9:ByLayer"},
      {u"Names", 56, Texts({u"b"}), u"b", 0, false, S_OK, "9:b"},
      {u"Other", 49, Texts({u"x"}), u"x", 0, false, E_FAIL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8Of(c.name) + " " + (c.text ? Utf8Of(c.text) : std::to_string(c.number)));
    // Each case gets its own source, sample and selection, so the call count below belongs to one
    // write alone.
    RegisterSource();
    HostedPropertyEntity* sample = HostedSample();
    // The old value is a text even under the number kinds, so these writes also show that a new
    // value is accepted whatever type was there before.
    sample->script.add(kOwn, c.name, KVSVariant(u"before"), ListInfo(c.kind, c.values));
    const AcDbObjectId id = Linked(sample);
    GateInspector inspector;
    inspector.select({id});
    VARIANT value = c.text ? ListText(c.text) : c.real ? ListR8(c.number) : ListI4(static_cast<LONG>(c.number));
    EXPECT_THAT(inspector.set(c.name, value), ElementsAre(c.result));
    VariantClear(&value);
    // Looks at the calls and not at the stored value: a refused write must not reach the platform
    // at all.
    const std::vector<PropertyCall> writes = sample->script.callsOf("setProperty");
    if (c.platform.empty()) {
      EXPECT_TRUE(writes.empty());
    } else {
      ASSERT_EQ(writes.size(), 1u);
      EXPECT_EQ(PlatformText(writes[0].value), c.platform);
    }
    // The countdown is shared by all properties. It has to be back at zero after a refused write
    // too, or the next edit would start from a wrong count.
    EXPECT_EQ(gPropertyState.writeCountdown, 0);
    inspector.clear();
    ForgetSamples();
  }
}

// The preview writes nothing, a locked document refuses the write, and the display flag is left as
// it was found.
TEST_F(ListPropertyTest, PreviewLockAndTheDisplayFlag) {
  AcApDocument* document = kvs::testing::host::openDocument(u"locked.dwg");
  ASSERT_NE(document, nullptr);
  RegisterSource();
  HostedPropertyEntity* sample = HostedSample();
  sample->script.add(kOwn, u"Count", KVSVariant(std::int32_t{1}), ListInfo(20, Ints({1, 2})));
  const AcDbObjectId id = Linked(sample);
  {
    GateInspector inspector;
    inspector.select({id});
    EXPECT_THAT(inspector.preview(u"Count", ListI4(2)), ElementsAre(S_OK));
    EXPECT_TRUE(sample->script.callsOf("setProperty").empty());
    EXPECT_EQ(gPropertyState.writeCountdown, 0) << "a preview does not count";

    // Zero is the telling value here: a write that simply switched the flag on at its end would
    // leave 1. The flag is global, so it is set to 1 again afterwards.
    gCanRefreshDisplay = 0;
    EXPECT_THAT(inspector.set(u"Count", ListI4(2)), ElementsAre(S_OK));
    EXPECT_EQ(gCanRefreshDisplay, 0);
    gCanRefreshDisplay = 1;
    // Counts from the start of the selection, so it shows both that the write updated the object
    // once and that the preview did not update it.
    EXPECT_EQ(sample->script.callsOf("update").size(), 1u);
    inspector.clear();
  }
  ForgetSamples();

  // A host object in a drawing whose lock is refused.
  HostedPropertyEntity* locked = HostedSample();
  locked->script.add(kOwn, u"Count", KVSVariant(std::int32_t{1}), ListInfo(20, Ints({1, 2})));
  const AcDbObjectId lockedId = Linked(locked, document->database());
  KvsArray<IUnknown*> arr = MakeAll(locked);
  ASSERT_EQ(arr.GetSize(), 1);
  // The fault has to last, because two writes follow and both must meet it.
  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  EXPECT_EQ(kvs::testing::gate::AsProperty(arr[0])->SetValue(lockedId.asOldId(), ListI4(2)), E_ACCESSDENIED);
  // An object id of 0 names no object, and the write is refused with the same code as under the
  // real id.
  EXPECT_EQ(kvs::testing::gate::AsProperty(arr[0])->SetValue(0, ListI4(2)), E_ACCESSDENIED);
  // The fault stays in force until cleared, so it is lifted before the clean-up works on the same
  // document.
  kvs::testing::faults().clear();
  EXPECT_TRUE(locked->script.callsOf("setProperty").empty());
  ReleaseAll(arr);
  ForgetSamples();
  // The id map is global and would otherwise keep links to objects of a drawing that is about to
  // close.
  gIdsManager.PurgeDatabase(document->database());
  kvs::testing::host::closeDocument(document);
}

// The last write of an edit over two objects: the object manager's flush and close, then the scale
// display for the pick-first list, then the palette refresh.
TEST_F(ListPropertyTest, TheEndOfAnEditShowsTheScaleBeforeThePaletteRefresh) {
  PaneRecorder pane;
  // The global now points at a local object, so it must be set back to null before this test
  // returns.
  gScaleState.gScalePane = &pane;
  kvs::testing::host::setCurrentPaletteIndex(0);
  RegisterSource();
  std::vector<AcDbObjectId> ids;
  // With two objects, steps that wrongly ran after each write would show up as a second round in
  // the recorded order.
  for (int i = 0; i < 2; ++i) {
    HostedPropertyEntity* sample = HostedSample();
    sample->script.add(kOwn, u"Count", KVSVariant(std::int32_t{1}),
                       ListInfo(20, Ints({1, 2}), KVS_PROPERTY_REFRESH_VALUES));
    ids.push_back(Linked(sample));
  }
  GateInspector inspector;
  inspector.select(ids);
  ASSERT_EQ(inspector.rows().size(), 2u);
  // Cleared only after the selection and its rows have been read, so the journals hold just what
  // the edit itself causes.
  kvs::testing::journal("kvtyp.objmgr").clear();
  kvs::testing::journal("gate.scale").clear();
  kvs::testing::journal("host.opm").clear();
  EXPECT_THAT(inspector.set(u"Count", ListI4(2)), ElementsAre(S_OK, S_OK));
  std::vector<std::string> order;
  // The three journals are read as one sequence, since the order between them is what is being
  // tested.
  for (const kvs::testing::JournalEntry& entry : kvs::testing::merged({"kvtyp.objmgr", "gate.scale", "host.opm"})) {
    std::string step;
    if (entry.kind == "Flush" || entry.kind == "FinishEdit" || entry.kind == "PaletteSet")
      step = entry.kind;
    else if (entry.kind == "pane" && entry.text.rfind("*", 0) == 0)
      step = "pane of the selection";
    // Neighbouring repeats are folded into one, so a step may be journaled several times in a row,
    // but coming back to it after another step would fail the comparison.
    if (!step.empty() && (order.empty() || order.back() != step)) order.push_back(step);
  }
  EXPECT_THAT(order, ElementsAre("Flush", "FinishEdit", "pane of the selection", "PaletteSet"));
  inspector.clear();
  gScaleState.gScalePane = nullptr;
}

// The linetype list belongs to the property state: a new attach starts without it, and a second
// drawing's list is its own.
TEST_F(ListPropertyTest, TheLinetypeListLivesInThePropertyState) {
  HostedPropertyEntity* sample = HostedSample();
  sample->script.add(kOwn, u"Linetype", KVSVariant(u""), Info(45));
  KvsArray<IUnknown*> arr = MakeAll(sample);
  ReleaseAll(arr);
  // Making the properties is enough to fill the list. It remains in the shared state after they
  // have been released.
  EXPECT_EQ(gPropertyState.linetypes.GetDatabase(), m_db);
  ForgetSamples();
  // Detaching comes first so that the attach sets up the property state anew; the checks below
  // expect neither a drawing nor names in it.
  DetachModuleObjects();
  AttachModuleObjects(kModuleDataObjects);
  EXPECT_EQ(gPropertyState.linetypes.GetDatabase(), nullptr);
  EXPECT_EQ(gPropertyState.linetypes.GetNames().GetSize(), 0);

  // A second drawing with a linetype of its own becomes the working one.
  AcApDocument* second = kvs::testing::host::openDocument(u"second.dwg");
  ASSERT_NE(second, nullptr);
  AcDbDatabase* previous = acdbHostApplicationServices()->workingDatabase();
  // Set explicitly, so that the first list comes from this drawing whatever opening the second
  // document did to the working one.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  {
    // The block ends the lock before any property is made. The table and its record are likewise
    // closed inside it, so nothing stays open for write when the linetypes are read.
    const AcAxDocLock lock(second->database());
    AcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(second->database()->getLinetypeTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbLinetypeTableRecord;
    record->setName(u"Second");
    AcDbObjectId recordId;
    EXPECT_EQ(table->add(recordId, record), Acad::eOk);
    record->close();
    table->close();
  }
  HostedPropertyEntity* first = HostedSample();
  first->script.add(kOwn, u"Linetype", KVSVariant(u""), Info(45));
  arr = MakeAll(first);
  // Captures the array by reference, so the same lambda reads whichever properties were made last.
  // It needs at least one element in the array.
  const auto names = [&arr] {
    std::vector<std::string> out;
    const KvsArray<KvsStringW>& list = kvs::testing::gate::AsProperty(arr[0])->m_info.values.StringArray();
    for (std::int32_t i = 0; i < list.GetSize(); ++i) out.push_back(kvs::standin::ToUtf8(list[i].GetString()));
    return out;
  };
  EXPECT_THAT(names(), ::testing::Not(::testing::Contains("Second")));
  ReleaseAll(arr);
  // From here the second drawing is the working one. The sample is unchanged, so a difference in
  // the list can only come from this switch.
  acdbHostApplicationServices()->setWorkingDatabase(second->database());
  // The properties are made again because the names are read from the description each one holds,
  // and the earlier ones were made under the first drawing.
  arr = MakeAll(first);
  EXPECT_THAT(names(), ::testing::Contains("Second"));
  ReleaseAll(arr);
  // Restored before the second drawing closes, so that the host is not left with a closed drawing
  // as its working one.
  acdbHostApplicationServices()->setWorkingDatabase(previous);
  ForgetSamples();
  kvs::testing::host::closeDocument(second);
}

}  // namespace KVS_UNITY_ID
}  // namespace
