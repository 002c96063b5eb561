// What the platform side of the host events offers: the object manager's notices and queries of the
// event bridge, the context's application name, platform events sent to the advised sinks and the
// parameter record they carry.
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ikavrix.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fakes = kvs::testing::kvtyp;
using Lines = std::vector<std::string>;

// The text form of this id is spelled out in the expected journal line of
// ClassTestAnswersFromTheHeldObjects, so a digit changed here has to change there too.
constexpr CLSID kHatchClass = {0x00000011, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr CLSID kOtherClass = {0x00000012, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr IID kOverrides = {0x00000001, 0x7007, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

// n becomes the last byte, so Guid(1) prints as {7E570000-0000-4000-8000-000000000001}. The cast
// keeps only the low eight bits: 256 would give the same id as 0.
GUID Guid(unsigned n) { return {0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(n)}}; }

// A loaded object of a class, answering kOverrides when asked to.
class Loaded : public virtual IKvObject {
 public:
  // The id is set here because the object manager is given nothing but the object itself and has
  // to ask it through getWorkID. With overrides false the interface is not added, which gives the
  // class query an object to leave out.
  Loaded(const CLSID& type, unsigned n, bool overrides) : m_type(type) {
    m_id = kvsWorkID(Guid(n));
    if (overrides) AddInterface(kOverrides, this);
  }
  const kvsWorkID& getWorkID() override { return m_id; }
  // The pointer leads into the object, so it is good only while the object lives.
  const IID* getTypeID() override { return &m_type; }

 private:
  CLSID m_type;
  kvsWorkID m_id;
};

// The tests build their objects with new, so registering a class only serves to tie its name to
// its class id. The out pointer is left as it was.
HRESULT NoFactory(IKvObject**) { return E_FAIL; }

TEST(KvTypObjectManagerEventSlots, NoticesAreJournaledWithTheirArguments) {
  const kvsWorkID a(Guid(1)), b(Guid(2));
  KvsArray<kvsWorkID> handed;
  handed.Add(a);
  handed.Add(b);
  EXPECT_EQ(gpKvObjManager->OnObjectAppended(a, 1), S_OK);
  EXPECT_EQ(gpKvObjManager->OnObjectErased(b, 0), S_OK);
  // The journal line carries the count first and then the ids in array order.
  EXPECT_EQ(gpKvObjManager->OnIdsHandedOver(handed), S_OK);
  // An empty array is still journaled, with the count 0 and no ids after it.
  EXPECT_EQ(gpKvObjManager->OnIdsHandedOver(KvsArray<kvsWorkID>()), S_OK);
  // The whole journal is compared, so an extra line or another order fails as well as a wrong
  // argument.
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (Lines{"OnObjectAppended {7E570000-0000-4000-8000-000000000001} 1",
                   "OnObjectErased {7E570000-0000-4000-8000-000000000002} 0",
                   "OnIdsHandedOver 2 {7E570000-0000-4000-8000-000000000001} {7E570000-0000-4000-8000-000000000002}",
                   "OnIdsHandedOver 0"}));
}

TEST(KvTypObjectManagerEventSlots, KnownIdsAndSlot73AreSettableAndReset) {
  const kvsWorkID a(Guid(1)), b(Guid(2));
  EXPECT_FALSE(gpKvObjManager->IsKnownObject(a)) << "nothing is known by default";
  EXPECT_FALSE(gpKvObjManager->_slot73());
  fakes::objManager().setKnownIds({a});
  fakes::objManager().setSlot73(true);
  EXPECT_TRUE(gpKvObjManager->IsKnownObject(a));
  EXPECT_FALSE(gpKvObjManager->IsKnownObject(b));
  EXPECT_TRUE(gpKvObjManager->_slot73());
  // Both answers were true just before, so the false ones below can only come from the reset.
  kvs::testing::resetAll();
  EXPECT_FALSE(gpKvObjManager->IsKnownObject(a));
  EXPECT_FALSE(gpKvObjManager->_slot73());
}

TEST(KvTypObjectManagerEventSlots, ObjectsOfAClassAreTheLoadedOnesAnsweringTheInterface) {
  gpKvObjManager->RegisterFactory(kHatchClass, &NoFactory, u"ASOCHV", 0, 0, 0);
  gpKvObjManager->RegisterFactory(kOtherClass, &NoFactory, u"OTHER", 0, 0, 0);
  // The ids are registered in the order 3, 1, 2, 4, so the order of the result shows sorting by
  // work id and not the order of registration. Only 3 and 1 have both the class and the interface.
  std::vector<Loaded*> made = {new Loaded(kHatchClass, 3, true), new Loaded(kHatchClass, 1, true),
                               new Loaded(kHatchClass, 2, false), new Loaded(kOtherClass, 4, true)};
  for (Loaded* object : made) ASSERT_EQ(gpKvObjManager->RegisterObject(object), S_OK);

  KvsArray<IKvObject*> found;
  EXPECT_EQ(gpKvObjManager->GetObjectsOfClass(u"ASOCHV", kOverrides, found), S_OK);
  ASSERT_EQ(found.GetSize(), 2) << "the one without the interface and the other class are left out";
  EXPECT_EQ(found[0], static_cast<IKvObject*>(made[1])) << "in work-id order";
  EXPECT_EQ(found[1], static_cast<IKvObject*>(made[0]));
  // The array holds plain pointers and does not release them itself, so the caller gives back each
  // reference it was handed.
  for (int i = 0; i < found.GetSize(); ++i) found[i]->Release();

  KvsArray<IKvObject*> none;
  // No match is S_FALSE, which is still a success code: a caller using SUCCEEDED has to look at
  // the array size as well. A null name is an error instead, and neither call adds to the array.
  EXPECT_EQ(gpKvObjManager->GetObjectsOfClass(u"asochv", kOverrides, none), S_FALSE) << "names are exact";
  EXPECT_EQ(gpKvObjManager->GetObjectsOfClass(nullptr, kOverrides, none), E_INVALIDARG);
  EXPECT_EQ(none.GetSize(), 0);
}

// A loaded object that also counts as kOtherClass (a derived class's object).
class Derived : public Loaded {
 public:
  Derived(const CLSID& type, unsigned n) : Loaded(type, n, false) {}
  // getTypeID still answers the class given to the constructor, so the object counts as
  // kOtherClass through this method alone.
  bool isKindOf(REFIID id) override { return id == kOtherClass || Loaded::isKindOf(id); }
};

// No factory is registered in this test: the question is put by work id and class id, and the
// objects themselves supply the answer.
TEST(KvTypObjectManagerEventSlots, ClassTestAnswersFromTheHeldObjects) {
  ASSERT_EQ(gpKvObjManager->RegisterObject(new Loaded(kHatchClass, 1, false)), S_OK);
  ASSERT_EQ(gpKvObjManager->RegisterObject(new Derived(kHatchClass, 2)), S_OK);
  const struct {
    unsigned id;
    CLSID classId;
    HRESULT expected;
  } cases[] = {
      {1, kHatchClass, S_OK},     // its own class id
      {1, kOtherClass, S_FALSE},  //
      {2, kOtherClass, S_OK},     // through isKindOf
      {3, kHatchClass, S_FALSE},  // not held
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(gpKvObjManager->IsObjectOfClass(kvsWorkID(Guid(c.id)), c.classId), c.expected);
  }
  // Only the last line is checked, that of the fourth case, which shows that a question about an
  // id not held is journaled too.
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines().back(),
            "IsObjectOfClass {7E570000-0000-4000-8000-000000000003} {00000011-7E57-AAAA-AAAA-050B00000000}");
}

TEST(KvTypContextEventSlots, ApplicationNameIsTheNameOfKind5) {
  EXPECT_EQ(gpKvContext->GetAppName(0), KvsStringW(u"KvApp"));
  EXPECT_EQ(gpKvContext->GetAppName(1), KvsStringW()) << "only 0 names the application";
  // Setting the name of kind 5 changes what GetAppName(0) returns, which ties the two numbers
  // together. It adds no line to the journal compared below.
  fakes::context().setName(5, KvsStringW(u"Drafting"));
  EXPECT_EQ(gpKvContext->GetAppName(0), KvsStringW(u"Drafting"));
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines(), (Lines{"GetAppName 0", "GetAppName 1", "GetAppName 0"}));
}

// Records each platform event it gets under its name; optionally unadvises another sink or advises a
// late one while handling a system event.
struct RecordingSink : IKvEventsSink {
  // The log is kept by reference and shared by the sinks of a test, so one list shows the order
  // between them. It has to outlive them.
  RecordingSink(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  HRESULT OnSystemEvent(std::int32_t code, KvsEventParam* param, void*) override {
    // A null parameter record is logged as -1. The line is written before the list of sinks is
    // changed, so a sink that removes itself still shows its call.
    log.push_back(name + " system " + std::to_string(code) + " " + std::to_string(param ? param->m_nParam : -1));
    // drop and late stay set, so each further system event this sink gets repeats both calls.
    if (drop) gpKvContext->Unadvise(drop, 0);
    if (late) gpKvContext->Advise(late, 0, 0);
    return S_OK;
  }
  HRESULT ApplyPendingUpdates() override {
    log.push_back(name + " apply");
    // S_FALSE differs from the S_OK of the other handlers, so the test can see that the sender
    // passes on what the sink returned.
    return S_FALSE;
  }
  // The verdict goes out through result, while the return value only says that the sink handled
  // the call. Unlike OnSystemEvent this reads param without a null test, so a record has to be
  // passed.
  HRESULT ValidateParam(IKvDocument*, KvsEventParam* param, HWND, HRESULT* result, const KVSVariant&) override {
    log.push_back(name + " validate " + std::to_string(param->m_nParam));
    *result = E_FAIL;
    return S_OK;
  }
  HRESULT OnParamChanged(IKvDocument*, KvsEventParam* param, const KVSVariant&) override {
    log.push_back(name + " changed " + std::to_string(param->m_nParam));
    return S_OK;
  }
  std::string name;
  std::vector<std::string>& log;
  // Neither pointer is owned; the tests point them at sinks on their own stack.
  IKvEventsSink* drop = nullptr;
  IKvEventsSink* late = nullptr;
};

TEST(KvTypContextEventSlots, PlatformEventsReachTheAdvisedSinksInAdviseOrder) {
  std::vector<std::string> log;
  RecordingSink first("first", log), second("second", log);
  struct Plain : IKvEventsSink {} plain;  // the defaults answer E_NOTIMPL
  // second is advised before first, so the expected order can come neither from the declarations
  // nor from the names.
  gpKvContext->Advise(&second, 0, 0);
  gpKvContext->Advise(&first, 0, 0);
  gpKvContext->Advise(&plain, 0, 0);
  KvsEventParam param;
  param.m_nParam = 1034;
  HRESULT result = S_OK;

  // There is one answer for each sink, in advise order, and a sink answering E_NOTIMPL does not
  // drop out of the list.
  EXPECT_EQ(fakes::context().sendSystemEvent(4, &param, nullptr), (std::vector<HRESULT>{S_OK, S_OK, E_NOTIMPL}));
  EXPECT_EQ(fakes::context().sendApplyPendingUpdates(), (std::vector<HRESULT>{S_FALSE, S_FALSE, E_NOTIMPL}));
  EXPECT_EQ(fakes::context().sendValidateParam(nullptr, &param, nullptr, &result, KVSVariant(u"a<b")).size(), 3u);
  // The plain sink is asked last and leaves the E_FAIL of the others in place.
  EXPECT_EQ(result, E_FAIL);
  fakes::context().sendParamChanged(nullptr, &param, KVSVariant(1));
  gpKvContext->Unadvise(&second, 0);
  // With second gone only first is called. The null record shows as -1 in the sink's log and as
  // null in the journal.
  fakes::context().sendSystemEvent(14, nullptr, nullptr);

  EXPECT_EQ(log, (Lines{"second system 4 1034", "first system 4 1034", "second apply", "first apply",
                        "second validate 1034", "first validate 1034", "second changed 1034", "first changed 1034",
                        "first system 14 -1"}));
  // These lines only have to be among those journaled, in whatever order; the order of the calls
  // is checked through the log above.
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(),
              testing::IsSupersetOf({"sendSystemEvent 4 1034", "sendApplyPendingUpdates", "sendValidateParam 1034",
                                     "sendParamChanged 1034", "sendSystemEvent 14 null"}));
}

// The snapshot rule: a sink advised during an event misses it, one unadvised during it is not called,
// one that unadvises itself is called once.
TEST(KvTypContextEventSlots, SinksChangedDuringAnEventFollowTheSnapshotRule) {
  std::vector<std::string> log;
  RecordingSink self("self", log), dropper("dropper", log), dropped("dropped", log), late("late", log);
  self.drop = &self;
  dropper.drop = &dropped;
  dropper.late = &late;
  for (IKvEventsSink* sink : std::vector<IKvEventsSink*>{&self, &dropper, &dropped}) gpKvContext->Advise(sink, 0, 0);

  // self logs and removes itself; dropper logs, removes dropped and advises late. dropped is
  // skipped although it was advised when the event began, and late has to wait.
  fakes::context().sendSystemEvent(4, nullptr, nullptr);
  // Now dropper and late are called. dropper advises late once more during this event, yet late is
  // logged only once.
  fakes::context().sendSystemEvent(5, nullptr, nullptr);
  EXPECT_EQ(log, (Lines{"self system 4 -1", "dropper system 4 -1", "dropper system 5 -1", "late system 5 -1"}));
}

TEST(KvsEventParamRecord, CarriesNumberAnswerAndValueInThatOrder) {
  static_assert(sizeof(KvsEventParam::m_nParam) == 4 && sizeof(KvsEventParam::m_hr) == 4);
  const KvsEventParam fresh;
  // Gives a field's distance in bytes from the start of the record.
  const auto at = [&](const void* field) {
    return static_cast<const char*>(field) - reinterpret_cast<const char*>(&fresh);
  };
  EXPECT_EQ(at(&fresh.m_nParam), 0);
  EXPECT_EQ(at(&fresh.m_hr), 4);
  // This is a lower bound and not an exact offset, because the alignment of the variant may put
  // padding before it.
  EXPECT_GE(at(&fresh.m_value), 8);
  EXPECT_EQ(fresh.m_nParam, 0);
  EXPECT_EQ(fresh.m_hr, S_OK);
  EXPECT_EQ(fresh.m_value.GetType(), KVSVariant::kKvsEmpty);
}

}  // namespace KVS_UNITY_ID
}  // namespace
