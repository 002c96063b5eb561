// The platform's property descriptions turned into property objects: the kind table, the walk over the
// three groups, the filters, the filled texts, the lists of the style kinds and the failures.
#include "PropManager2/GetAcadProps.h"

#include "PropertyBridgeFixture.h"
#include "StyleManagerScope.h"

#include <Host/AcDbSymbolTables.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PropertyCall;
using kvs::testing::TestPropertyEntity;
using kvs::testing::gate::AsProperty;
using kvs::testing::gate::ClassOf;
using kvs::testing::gate::Info;
using kvs::testing::gate::PropertyBridgeTest;
using kvs::testing::gate::References;
using kvs::testing::gate::ReleaseAll;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The group used wherever a test does not care about groups. It comes back as m_Type on each
// property object.
constexpr DWORD kOwn = KVS_PROPERTY_GROUP_OWN;

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }

// "<display name> <class> <kind>" of each object of the array.
std::vector<std::string> Describe(const KvsArray<IUnknown*>& arr) {
  // The kind is read from the finished object and not from the script, so the lines also show
  // where the gate changes it, such as kind 43 becoming 52 or kind 0 becoming the kind chosen from
  // the value.
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) {
    CKVSProperty* property = AsProperty(arr[i]);
    lines.push_back(Utf8(property->m_info.displayName) + " " + ClassOf(property) + " " +
                    std::to_string(property->m_info.kind));
  }
  return lines;
}

// A list that has a type but no elements. The element type alone decides whether a list kind
// accepts it, so the tests need no entries.
KVSVariant ListOf(std::int32_t type) {
  KVSVariant list;
  list.SetType(type);
  return list;
}

void DialogFunction() {}

TEST_F(PropertyBridgeTest, EachKindMakesItsClassAndCount) {
  TestPropertyEntity* sample = Sample();
  // Hands back the script's own record, so that a row can adjust its answer or its dialog function
  // in the same statement that adds it.
  auto add = [&](const char16_t* name, std::int32_t kind, const KVSVariant& value,
                 const KVSVariant& values = KVSVariant()) -> kvs::testing::SampleProperty& {
    KvPropertyInfo info = Info(kind);
    info.values = values;
    return sample->script.add(kOwn, name, value, info);
  };
  KVSVariant point, vector;
  point = KvGePoint3d(1, 2, 3);
  vector = KvGeVector3d(1, 2, 3);
  add(u"k1", 1, KVSVariant(std::int32_t{7}));
  add(u"k2", 2, KVSVariant(1.5));
  add(u"k3", 3, KVSVariant(u"text"));
  // Kinds 37 and 38 split a point or vector into X and Y objects; kinds 40 and 41 split it into X,
  // Y and Z.
  add(u"k37", 37, point);
  add(u"k38", 38, vector);
  add(u"k40", 40, point);
  add(u"k41", 41, vector);
  add(u"k43", 43, KVSVariant(2.0));
  // The kind is read from the name itself: "k45" without its first letter gives 45.
  for (const char16_t* name : {u"k4", u"k5", u"k6", u"k7", u"k8", u"k45", u"k49"})
    add(name, std::stoi(kvs::standin::ToUtf8(name).substr(1)), KVSVariant(std::int32_t{1}));
  // A list kind makes an object only when its list has the matching element type: integers for 20
  // and 24, reals for 21 and 25, texts for 22, 26 and 56. The rows named after another type break
  // this on purpose and are absent from the expected list.
  add(u"k20", 20, KVSVariant(std::int32_t{1}), ListOf(KVSVariant::kKvsIntArray));
  add(u"k24", 24, KVSVariant(std::int32_t{1}), ListOf(KVSVariant::kKvsIntArray));
  add(u"k20 reals", 20, KVSVariant(std::int32_t{1}), ListOf(KVSVariant::kKvsRealArray));
  add(u"k21", 21, KVSVariant(1.0), ListOf(KVSVariant::kKvsRealArray));
  add(u"k25", 25, KVSVariant(1.0), ListOf(KVSVariant::kKvsRealArray));
  add(u"k25 texts", 25, KVSVariant(1.0), ListOf(KVSVariant::kKvsStringArray));
  add(u"k22", 22, KVSVariant(u"a"), ListOf(KVSVariant::kKvsStringArray));
  add(u"k26", 26, KVSVariant(u"a"), ListOf(KVSVariant::kKvsStringArray));
  add(u"k56", 56, KVSVariant(u"a"), ListOf(KVSVariant::kKvsStringArray));
  add(u"k56 integers", 56, KVSVariant(u"a"), ListOf(KVSVariant::kKvsIntArray));
  // The scale kinds need a real value and an answer of exactly S_OK. S_FALSE counts as success in
  // COM, yet that row gives no object, and neither does the integer value.
  add(u"k27", 27, KVSVariant(0.5));
  add(u"k34", 34, KVSVariant(0.5));
  add(u"k27 S_FALSE", 27, KVSVariant(0.5)).getAnswer = S_FALSE;
  add(u"k34 integer", 34, KVSVariant(std::int32_t{2}));
  // Kind 46 makes its dialog object without a function, while kind 47 needs one and is dropped
  // without it.
  add(u"k46", 46, KVSVariant(u"hatch"));
  add(u"k47", 47, KVSVariant(u"text")).info.dialogFunction = reinterpret_cast<void*>(&DialogFunction);
  add(u"k47 no function", 47, KVSVariant(u"text"));
  // Kinds 9, 23 and 57 make no object, although their values are read without an error.
  add(u"k9", 9, KVSVariant(std::int32_t{1}));
  add(u"k23", 23, KVSVariant(std::int32_t{1}));
  add(u"k57", 57, KVSVariant(std::int32_t{1}));
  // Kind 0: the value's type decides.
  add(u"v integer", 0, KVSVariant(std::int32_t{1}));
  // Integer, real and text values become kinds 1, 2 and 3, and a boolean becomes the enumeration
  // of kind 4. A point has no such default and gives no object.
  add(u"v real", 0, KVSVariant(1.0));
  add(u"v text", 0, KVSVariant(u"x"));
  add(u"v boolean", 0, KVSVariant(true));
  add(u"v point", 0, point);
  // A value that cannot be read is logged and skipped. The property after it is there to prove
  // that the walk goes on.
  add(u"v failing", 0, KVSVariant(std::int32_t{1})).getAnswer = E_FAIL;
  add(u"v after", 0, KVSVariant(std::int32_t{1}));

  KvsArray<IUnknown*> arr;
  ASSERT_EQ(GetAcadProps(sample, arr), S_OK);
  // Objects come in the order the properties were added, with the components of one property side
  // by side. Positions 3 and 9 used further down are "k37 X" and "k40 Z".
  EXPECT_THAT(Describe(arr),
              ElementsAreArray(std::vector<std::string>{
                  "k1 Property 1",       "k2 Property 2",        "k3 Property 3",       "k37 X Property 37",
                  "k37 Y Property 37",   "k38 X Property 38",    "k38 Y Property 38",   "k40 X Property 40",
                  "k40 Y Property 40",   "k40 Z Property 40",    "k41 X Property 41",   "k41 Y Property 41",
                  "k41 Z Property 41",   "k43 Property 52",      "k4 Enum 4",           "k5 Enum 5",
                  "k6 Enum 6",           "k7 Enum 7",            "k8 Enum 8",           "k45 Enum 45",
                  "k49 Enum 49",         "k20 Enum 20",          "k24 Enum 24",         "k21 Enum 21",
                  "k25 Enum 25",         "k22 Enum 22",          "k26 Enum 26",         "k56 Enum 56",
                  "k27 Scale 27",        "k34 Scale 34",         "k46 Dialog 46",       "k47 Dialog 47",
                  "v integer Property 1", "v real Property 2",   "v text Property 3",   "v boolean Enum 4",
                  "v after Property 1"}));
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:pEnt->getProperty(props[i], ptype, data) "));
  // Each object: one reference, the component by its position, the group and the source.
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) {
    CKVSProperty* property = AsProperty(arr[i]);
    // The single reference belongs to the array, so one release for each element frees the
    // objects.
    EXPECT_EQ(References(arr[i]), 1u);
    EXPECT_EQ(property->m_Type, kOwn);
    EXPECT_EQ(property->m_pPS.p, static_cast<IKvPropertySource*>(sample));
  }
  // Components count from 1, so X is 1 and Z is 3; 0 marks an object that shows the whole value.
  EXPECT_EQ(AsProperty(arr[3])->m_component, 1);
  EXPECT_EQ(AsProperty(arr[9])->m_component, 3);
  EXPECT_EQ(AsProperty(arr[0])->m_component, 0);
  EXPECT_EQ(Utf8(AsProperty(arr[3])->m_stName), "k37") << "the platform's name has no suffix";
  ReleaseAll(arr);
}

TEST_F(PropertyBridgeTest, TheWalkGivesEachNameTheGroupOfItsIndex) {
  TestPropertyEntity* sample = Sample();
  sample->script.add(kOwn, u"a", KVSVariant(std::int32_t{1}));
  sample->script.add(kOwn, u"b", KVSVariant(std::int32_t{1}));
  sample->script.add(KVS_PROPERTY_GROUP_2, u"c", KVSVariant(std::int32_t{1}));
  sample->script.add(KVS_PROPERTY_GROUP_3, u"d", KVSVariant(std::int32_t{1}));
  sample->script.add(KVS_PROPERTY_GROUP_3, u"e", KVSVariant(std::int32_t{1}));
  std::vector<std::string> flagDuringListing;
  // Notes the flag at the moment of each call into the entity. It has to be set while the three
  // groups are listed and clear again before the first description is asked for.
  sample->script.onCall = [&](const PropertyCall& call) {
    flagDuringListing.push_back(call.operation + (gbInGetAcadProps ? " set" : " clear"));
  };
  KvsArray<IUnknown*> arr;
  ASSERT_EQ(GetAcadProps(sample, arr), S_OK);
  std::vector<DWORD> groups;
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) groups.push_back(AsProperty(arr[i])->m_Type);
  EXPECT_THAT(groups, ElementsAre(kOwn, kOwn, KVS_PROPERTY_GROUP_2, KVS_PROPERTY_GROUP_3, KVS_PROPERTY_GROUP_3));
  ASSERT_GE(flagDuringListing.size(), 4u);
  // Only the first four calls are compared: one listing for each group, then the first
  // description. Later calls depend on how many properties there are.
  EXPECT_THAT(std::vector<std::string>(flagDuringListing.begin(), flagDuringListing.begin() + 4),
              ElementsAre("getProperties set", "getProperties set", "getProperties set", "getPropertyInfo clear"));
  EXPECT_FALSE(gbInGetAcadProps);
  ReleaseAll(arr);

  // A second group that adds nothing: both limits are one index, and the third group's names keep theirs.
  sample->script.groups.erase(KVS_PROPERTY_GROUP_2);
  // The callback writes to a list of the first pass; the second pass checks only the groups.
  sample->script.onCall = nullptr;
  ASSERT_EQ(GetAcadProps(sample, arr), S_OK);
  groups.clear();
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) groups.push_back(AsProperty(arr[i])->m_Type);
  EXPECT_THAT(groups, ElementsAre(kOwn, kOwn, KVS_PROPERTY_GROUP_3, KVS_PROPERTY_GROUP_3));
  ReleaseAll(arr);
}

TEST_F(PropertyBridgeTest, FiltersTextsAndTheNativeGateFlag) {
  // The usual listing drops every hidden property, even one that carries the native gate flag. The
  // listing with the last argument true does the opposite and keeps only the property with that
  // flag.
  TestPropertyEntity* sample = Sample();
  sample->script.add(kOwn, u"visible", KVSVariant(std::int32_t{1}), Info(1, 0, u"Shown"));
  sample->script.add(kOwn, u"hidden", KVSVariant(std::int32_t{1}), Info(1, KVS_PROPERTY_HIDDEN));
  sample->script.add(kOwn, u"offered", KVSVariant(std::int32_t{1}),
                     Info(1, KVS_PROPERTY_HIDDEN | KVS_PROPERTY_NATIVE_GATE));
  KvPropertyInfo described = Info(1, 0, u"Width");
  described.description = u"The width";
  // This integer is expected again on the next property, whose own description fails to load.
  described.other = 5;
  sample->script.add(kOwn, u"described", KVSVariant(std::int32_t{1}), described);
  // A description that fails to load leaves the reset record: kind 0, the value decides.
  sample->script.add(kOwn, u"undescribed", KVSVariant(true), Info(7)).infoAnswer = E_FAIL;

  KvsArray<IUnknown*> arr;
  ASSERT_EQ(GetAcadProps(sample, arr), S_OK);
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) {
    const KvPropertyInfo& info = AsProperty(arr[i])->m_info;
    texts.push_back(Utf8(info.displayName) + "|" + Utf8(info.description) + "|" + std::to_string(info.kind) + "|" +
                    std::to_string(info.flags));
  }
  // An empty description is filled from the display name, which gives "Shown|Shown", while a given
  // one is kept, as in "Width|The width".
  EXPECT_THAT(texts, ElementsAre("Shown|Shown|1|0", "Width|The width|1|0", "undescribed|undescribed|4|0"));
  // The 5 comes from the property described just before. One record serves the whole walk, and its
  // reset clears the texts, kind and flags but not this field.
  EXPECT_EQ(AsProperty(arr[2])->m_info.other, 5) << "the gate's reset keeps the other integer";
  ReleaseAll(arr);

  ASSERT_EQ(GetAcadProps(sample, arr, true), S_OK);
  ASSERT_EQ(arr.GetSize(), 1);
  EXPECT_EQ(Utf8(AsProperty(arr[0])->m_stName), "offered");
  // The first two flags come from the script; KVS_PROPERTY_ASK_AGAIN is added by the gate in this
  // mode.
  EXPECT_EQ(AsProperty(arr[0])->m_info.flags, KVS_PROPERTY_HIDDEN | KVS_PROPERTY_NATIVE_GATE | KVS_PROPERTY_ASK_AGAIN);
  ReleaseAll(arr);
}

TEST_F(PropertyBridgeTest, StyleKindsListTheDrawingsStyles) {
  // Has to live until the end of the test, since the style lists are built during GetAcadProps.
  kvs::testing::gate::StyleManagerScope styles;
  AcDbTextStyleTable* table = nullptr;
  ASSERT_EQ(m_db->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbTextStyleTableRecord;
  record->setName(u"Notes");
  AcDbObjectId styleId;
  EXPECT_EQ(table->add(styleId, record), Acad::eOk);
  // Both the record and its table are closed before the listing, because an object still open for
  // write cannot be opened for read.
  record->close();
  table->close();
  AcDbLinetypeTable* linetypes = nullptr;
  ASSERT_EQ(m_db->getLinetypeTable(linetypes, AcDb::kForWrite), Acad::eOk);
  auto* dashed = new AcDbLinetypeTableRecord;
  dashed->setName(u"Dashed");
  AcDbObjectId linetypeId;
  EXPECT_EQ(linetypes->add(linetypeId, dashed), Acad::eOk);
  dashed->close();
  linetypes->close();

  TestPropertyEntity* sample = Sample();
  KvPropertyInfo textStyle = Info(8);
  textStyle.values = KVSVariant(u"stale");  // replaced by the drawing's list
  sample->script.add(kOwn, u"style", KVSVariant(u"Notes"), textStyle);
  sample->script.add(kOwn, u"linetype", KVSVariant(u"Dashed"), Info(45));
  KvsArray<IUnknown*> arr;
  ASSERT_EQ(GetAcadProps(sample, arr), S_OK);
  ASSERT_EQ(arr.GetSize(), 2);
  std::vector<std::string> styleNames, linetypeNames;
  // A reference into the property object and not a copy, so the names are taken out before
  // ReleaseAll frees the object.
  const KvsArray<KvsStringW>& styleList = AsProperty(arr[0])->m_info.values.StringArray();
  for (std::int32_t i = 0; i < styleList.GetSize(); ++i) styleNames.push_back(Utf8(styleList[i]));
  const KvsArray<KvsStringW>& linetypeList = AsProperty(arr[1])->m_info.values.StringArray();
  for (std::int32_t i = 0; i < linetypeList.GetSize(); ++i) linetypeNames.push_back(Utf8(linetypeList[i]));
  // Only membership is checked, since the table may hold entries besides the one added here.
  EXPECT_THAT(styleNames, ::testing::Contains("Notes"));
  EXPECT_THAT(linetypeNames, ::testing::Contains("Dashed"));
  ASSERT_FALSE(linetypeNames.empty());
  EXPECT_EQ(linetypeNames.front(), "ByObject") << "the list starts with the by-object entry";
  ReleaseAll(arr);
}

TEST_F(PropertyBridgeTest, ListingFailuresAndAFailedCreation) {
  KvsArray<IUnknown*> arr;
  EXPECT_EQ(GetAcadProps(nullptr, arr), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEnt "));

  TestPropertyEntity* sample = Sample();
  // E_NOTIMPL means that the entity offers no properties: the caller gets S_FALSE, an empty array
  // and no log line. Any other failure, like the one below, is passed on unchanged and logged. The
  // check for a silent log comes first because the second call writes the very line it looks for.
  sample->script.groups[kOwn].listAnswer = E_NOTIMPL;
  EXPECT_EQ(GetAcadProps(sample, arr), S_FALSE);
  EXPECT_EQ(arr.GetSize(), 0);
  EXPECT_FALSE(Logged("ERRRET marco"));
  sample->script.groups[kOwn].listAnswer = E_ACCESSDENIED;
  EXPECT_EQ(GetAcadProps(sample, arr), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("ERRRET marco"));
  // The listing flag has to be cleared on the error path as well, or it would stay set after the
  // call.
  EXPECT_FALSE(gbInGetAcadProps);

  // The third object cannot be made: the array keeps only what the caller had in it.
  sample->script.groups[kOwn].listAnswer = S_OK;
  KVSVariant point;
  point = KvGePoint3d(1, 2, 3);
  // Kind 40 makes three objects from one property, so a failure on the third leaves two finished
  // ones to take back.
  sample->script.add(kOwn, u"point", point, Info(40));
  // Taken before any property object exists; each object made later holds one more reference to
  // the sample.
  const LONG sampleCount = sample->refCount();
  KvsArray<IUnknown*> earlier;
  ASSERT_EQ(GetAcadProps(sample, earlier), S_OK);
  ASSERT_EQ(earlier.GetSize(), 3);
  IUnknown* kept = earlier[0];
  // The array holds plain pointers and RemoveAt releases nothing, so the two objects are released
  // by hand first. What remains plays the part of an entry the caller already had.
  earlier[1]->Release();
  earlier[2]->Release();
  earlier.RemoveAt(1, 2);
  // Creations one and two succeed and the third fails. The array has to go back from three
  // elements to its starting one, with the two new objects released.
  kvs::testing::faults().failNth("mfc.atl.create", 3);
  EXPECT_EQ(GetAcadProps(sample, earlier), E_OUTOFMEMORY);
  ASSERT_EQ(earlier.GetSize(), 1);
  EXPECT_EQ(earlier[0], kept);
  // The entry the caller had must be neither released nor referenced again by the clean-up.
  EXPECT_EQ(References(kept), 1u);
  EXPECT_EQ(sample->refCount(), sampleCount + 1) << "only the kept object holds the sample";
  ReleaseAll(earlier);
  EXPECT_EQ(sample->refCount(), sampleCount);
}

}  // namespace KVS_UNITY_ID
}  // namespace
