// The property samples: the per-group table's scripted answers, the record of calls with the per-call
// callback, the entity's identity and its readable reference count; the hatch description and editor.
#include <KvsPtr.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/KvxHatchEdit.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::KVS_S_PROPERTY_REFRESH;
using kvs::testing::PropertyCall;
using kvs::testing::PropertyScript;
using kvs::testing::TestPropertyEntity;
using kvs::testing::TestPropertySource;

// A null character pointer becomes an empty string, because constructing std::u16string from null
// is undefined.
std::u16string Text(const KvsStringW& text) {
  const WCHAR* chars = text;
  return chars ? std::u16string(chars) : std::u16string();
}

// Copied into a standard vector so that a single EXPECT_EQ checks count, order and text together.
std::vector<std::u16string> Names(const KvsArray<KvsStringW>& names) {
  std::vector<std::u16string> list;
  for (int i = 0; i < names.GetSize(); ++i) list.push_back(Text(names[i]));
  return list;
}

// Three groups: "Width" (real) and "Tag" (text) in 0x2000, none in 0x40000, "Origin" (point) in 0x80000.
void Fill(PropertyScript& script) {
  KvPropertyInfo info;
  info.kind = 52;
  info.flags = KVS_PROPERTY_REFRESH_WHOLE;
  info.displayName = u"Width shown";
  // Only Width carries its own description; the description test reads back kind 52 and the
  // display name from here.
  script.add(KVS_PROPERTY_GROUP_OWN, u"Width", KVSVariant(2.5), info);
  script.add(KVS_PROPERTY_GROUP_OWN, u"Tag", KVSVariant(u"tag"));
  KVSVariant origin;
  origin = KvGePoint3d(1, 2, 3);
  script.add(KVS_PROPERTY_GROUP_3, u"Origin", origin);
}

TEST(PropertySamples, ListsEachGroupBehindThePreviousOnes) {
  MObjPtr<TestPropertySource> source(new TestPropertySource);
  Fill(source->script);
  // The same array goes through all three calls, so each one has to append rather than clear.
  // KVS_PROPERTY_GROUP_2 has no properties, yet listing it is still S_OK and adds nothing.
  KvsArray<KvsStringW> names;
  EXPECT_EQ(source->getProperties(names, KVS_PROPERTY_GROUP_OWN), S_OK);
  EXPECT_EQ(source->getProperties(names, KVS_PROPERTY_GROUP_2), S_OK);
  EXPECT_EQ(source->getProperties(names, KVS_PROPERTY_GROUP_3), S_OK);
  EXPECT_EQ(Names(names), (std::vector<std::u16string>{u"Width", u"Tag", u"Origin"}));

  // A scripted listing answer appends nothing.
  for (HRESULT answer : {E_NOTIMPL, E_FAIL}) {
    // The group still holds Width and Tag, so an empty list below shows that the scripted answer
    // alone held them back.
    source->script.groups[KVS_PROPERTY_GROUP_OWN].listAnswer = answer;
    KvsArray<KvsStringW> none;
    EXPECT_EQ(source->getProperties(none, KVS_PROPERTY_GROUP_OWN), answer);
    EXPECT_EQ(none.GetSize(), 0);
  }
}

TEST(PropertySamples, AnswersReadsWritesAndDescriptionsAsScripted) {
  MObjPtr<TestPropertyEntity> entity(new TestPropertyEntity);
  Fill(entity->script);
  // A reference into the entity's own script: changing an answer through it changes what the next
  // call on the entity returns. Fill must have added Width first, since the result of find is
  // dereferenced unchecked.
  auto& width = *entity->script.find(KVS_PROPERTY_GROUP_OWN, u"Width");
  const KvsStringW kWidth(u"Width");

  struct Read {
    const char* name;
    HRESULT getAnswer;
    HRESULT answer;
    std::int32_t type;  // of the value handed out
  };
  const Read reads[] = {
      {"read", S_OK, S_OK, KVSVariant::kKvsReal},
      {"S_FALSE still hands out the value", S_FALSE, S_FALSE, KVSVariant::kKvsReal},
      {"a failure empties the value", E_FAIL, E_FAIL, KVSVariant::kKvsEmpty},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    width.getAnswer = r.getAnswer;
    // Starts as an integer, a type no row expects, so a value that getProperty left alone would
    // fail the type check.
    KVSVariant value(std::int32_t{9});
    EXPECT_EQ(entity->getProperty(kWidth, KVS_PROPERTY_GROUP_OWN, value), r.answer);
    EXPECT_EQ(value.GetType(), r.type);
  }
  // The write loop reads each result back through getProperty, and the E_FAIL left by the last row
  // would empty those values.
  width.getAnswer = S_OK;

  struct Write {
    HRESULT setAnswer;
    double written;
    double stored;  // what a read gives afterwards
  };
  // The rows depend on their order. The refresh code is a success and stores 4.0; the failing
  // write of 5.0 must then leave that 4.0 in place.
  const Write writes[] = {{S_OK, 3.0, 3.0}, {KVS_S_PROPERTY_REFRESH, 4.0, 4.0}, {E_FAIL, 5.0, 4.0}};
  for (const Write& w : writes) {
    width.setAnswer = w.setAnswer;
    EXPECT_EQ(entity->setProperty(kWidth, KVS_PROPERTY_GROUP_OWN, KVSVariant(w.written)), w.setAnswer);
    KVSVariant value;
    entity->getProperty(kWidth, KVS_PROPERTY_GROUP_OWN, value);
    EXPECT_EQ(static_cast<double>(value), w.stored);
  }

  KvPropertyInfo info;
  // The three answers are independent: setAnswer is still E_FAIL from the last write row, yet the
  // description is handed out.
  EXPECT_EQ(entity->getPropertyInfo(kWidth, KVS_PROPERTY_GROUP_OWN, info), S_OK);
  EXPECT_EQ(info.kind, 52);
  EXPECT_EQ(Text(info.displayName), u"Width shown");
  width.infoAnswer = E_FAIL;
  // A fresh record, so the 0 and 255 expected below mean that the refused call copied nothing, not
  // even the scripted kind 52.
  KvPropertyInfo untouched;
  EXPECT_EQ(entity->getPropertyInfo(kWidth, KVS_PROPERTY_GROUP_OWN, untouched), E_FAIL);
  EXPECT_EQ(untouched.kind, 0);
  EXPECT_EQ(untouched.precision, 255);

  // A name is addressed with its group: "Width" is not in 0x80000, and unknown names are refused.
  KVSVariant value(1.0);
  // The value goes in as a real and must come back empty, so a refused name clears it just as a
  // scripted failure does.
  EXPECT_EQ(entity->getProperty(kWidth, KVS_PROPERTY_GROUP_3, value), E_INVALIDARG);
  EXPECT_EQ(value.GetType(), KVSVariant::kKvsEmpty);
  EXPECT_EQ(entity->setProperty(KvsStringW(u"Nope"), KVS_PROPERTY_GROUP_OWN, KVSVariant(1.0)), E_INVALIDARG);
  EXPECT_EQ(entity->getPropertyInfo(KvsStringW(u"Nope"), KVS_PROPERTY_GROUP_OWN, info), E_INVALIDARG);
}

// Calls are recorded before they are answered, and the callback sees each one as it comes.
TEST(PropertySamples, RecordsCallsAndRunsTheCallbackAtEach) {
  MObjPtr<TestPropertyEntity> entity(new TestPropertyEntity);
  Fill(entity->script);
  std::vector<std::string> seen;
  // The callback looks the value up in the script directly, not through getProperty, so that the
  // look does not count as another call on the entity.
  entity->script.onCall = [&](const PropertyCall& call) {
    // The value is not stored yet when the callback runs.
    KVSVariant current = entity->script.find(KVS_PROPERTY_GROUP_OWN, u"Width")->value;
    seen.push_back(call.operation + " " + kvs::testing::num(static_cast<double>(current)));
  };
  entity->updateAnswer = S_FALSE;
  EXPECT_EQ(entity->setProperty(KvsStringW(u"Width"), KVS_PROPERTY_GROUP_OWN, KVSVariant(7.0)), S_OK);
  EXPECT_EQ(entity->update(), S_FALSE);
  // 2.5 is the value from Fill, seen before the write lands; by the time of update the 7.0 has
  // been stored.
  EXPECT_EQ(seen, (std::vector<std::string>{"setProperty 2.5", "update 7"}));

  const auto sets = entity->script.callsOf("setProperty");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, u"Width");
  EXPECT_EQ(sets[0].group, KVS_PROPERTY_GROUP_OWN);
  EXPECT_EQ(static_cast<double>(sets[0].value), 7.0);
  EXPECT_EQ(entity->script.calls.back().operation, "update");
}

TEST(PropertySamples, EntityAnswersItsInterfacesAndCountsReferences) {
  MObjPtr<TestPropertyEntity> entity(new TestPropertyEntity);
  // The smart pointer holds the one reference. Each successful query below adds another, giving 3,
  // and the end of the inner scope gives both back.
  EXPECT_EQ(entity->refCount(), 1);
  EXPECT_FALSE(entity->getWorkID() == kvsWorkID());
  {
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> asEntity(static_cast<IKvObject*>(entity.p));
    MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> asSource(static_cast<IKvObject*>(entity.p));
    ASSERT_TRUE(asEntity.p && asSource.p);
    EXPECT_EQ(entity->refCount(), 3);
    EXPECT_EQ(asEntity->erase(), E_NOTIMPL);
  }
  EXPECT_EQ(entity->refCount(), 1);

  // The plain property source is no entity.
  MObjPtr<TestPropertySource> source(new TestPropertySource);
  // A failed query leaves the pointer null and takes no reference, so the source's count stays at
  // 1.
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> none(static_cast<IKvObject*>(source.p));
  EXPECT_EQ(none.p, nullptr);
  EXPECT_EQ(source->refCount(), 1);
}

TEST(KvHatchParamGetInfoString, AnswersTheSetTextElseTheParametersAndJournals) {
  EXPECT_EQ(Text(KvHatchParamGetInfoString(u"ANSI31;1;0")), u"ANSI31;1;0");
  EXPECT_EQ(Text(KvHatchParamGetInfoString(nullptr)), u"");
  // From here on the set text replaces the echoed parameters.
  kvs::testing::kvxctl::hatchAnswers().infoString = u"{\\H2;Steel}";
  EXPECT_EQ(Text(KvHatchParamGetInfoString(u"ANSI31;1;0")), u"{\\H2;Steel}");
  // The journal notes the parameters passed in, not the text returned, so the third line matches
  // the first despite the different answer. A null argument leaves just the function name.
  EXPECT_EQ(kvs::testing::journal("kvxctl.hatch").lines(),
            (std::vector<std::string>{"KvHatchParamGetInfoString ANSI31;1;0", "KvHatchParamGetInfoString",
                                      "KvHatchParamGetInfoString ANSI31;1;0"}));
}

TEST(KvHatchParamEdit, AnswersFromTheScriptAndJournals) {
  KvsStringW text(u"ANSI31;1;0");
  // Answers are queued before the call that takes them. A result of 1 leaves the caller's text
  // alone even though the answer carries one; the 0 queued later replaces it.
  kvs::testing::script().add(kvs::testing::KvxAnswer(1, u"ignored"));
  EXPECT_EQ(KvHatchParamEdit(text, nullptr), 1);
  EXPECT_EQ(Text(text), u"ANSI31;1;0");
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u"ANSI37;2;45"));
  EXPECT_EQ(KvHatchParamEdit(text, nullptr), 0);
  EXPECT_EQ(Text(text), u"ANSI37;2;45");
  // Each call writes two lines, the input and then the answer taken, with "none" standing for the
  // null second argument. The second input is still ANSI31;1;0 because the first answer changed
  // nothing.
  EXPECT_EQ(kvs::testing::journal("kvxctl.hatch").lines(),
            (std::vector<std::string>{"KvHatchParamEdit ANSI31;1;0|none", "answer 1 ignored",
                                      "KvHatchParamEdit ANSI31;1;0|none", "answer 0 ANSI37;2;45"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
