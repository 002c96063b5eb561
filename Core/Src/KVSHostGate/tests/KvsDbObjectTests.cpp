// The platform object chain: initial members, the queries each class answers, which class answers
// each slot, the parameter redefinitions and the constraint's own slots.
#include <CKvDbConstraint.h>

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbObjectClasses.h"
#include "MonitorWindow.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Describe;
using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::QueryRow;
using kvs::testing::core::RunQueryTable;
using kvs::testing::core::TestDbObject;
using kvs::testing::core::TestPrototype;

// An id that none of the queried classes has in its interface table, so the rows using it expect a
// null part.
constexpr IID kUnknownId = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

TEST(DbObjects, NewObjectMembers) {
  // Two objects are made so that the fresh work id of one can be compared with that of the other.
  MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
  MObjPtr<CKvDbConstraint> other(new CKvDbConstraint);
  EXPECT_EQ(object->m_xdataNames.GetSize(), 0);
  EXPECT_EQ(object->m_xdataValues.GetSize(), 0);
  EXPECT_EQ(object->m_dependentIDs.GetSize(), 0);
  // 32768 is 0x8000. Slot 16 reads the same member, so both must show the start value.
  EXPECT_EQ(object->m_styleNumber, 32768);
  EXPECT_EQ(object->_dbSlot16(), 32768);
  EXPECT_EQ(object->m_pRedefinitions, nullptr);
  EXPECT_EQ(object->m_pExtra, nullptr);
  EXPECT_EQ(object->m_prjNodes.GetCount(), 0);
  EXPECT_EQ(object->m_reserved, 0u);
  EXPECT_EQ(object->m_lStatus, 0);
  EXPECT_EQ(object->m_lStamp, -1);
  EXPECT_TRUE(object->m_acadId.isNull());
  EXPECT_TRUE(object->m_ownerId.isNull());
  EXPECT_EQ(object->m_hostStamp, -1);
  // A fresh work id, different from another object's; the GUID is zero until set or checked.
  EXPECT_FALSE(object->m_ID.isNull());
  EXPECT_NE(object->m_ID, other->m_ID);
  EXPECT_EQ(object->m_guid, GUID_NULL);
  // The order of these checks matters, because checkGUID changes the object. The first call finds
  // a zero GUID, fills it and answers S_OK; the second finds it set and answers S_FALSE.
  EXPECT_EQ(object->checkGUID(), S_OK);
  EXPECT_NE(object->m_guid, GUID_NULL);
  EXPECT_NE(object->m_ID.guid, object->m_guid);
  EXPECT_EQ(object->checkGUID(), S_FALSE);
  EXPECT_EQ(&object->getWorkID(), &object->m_ID);
  // The base's class id is an entry of the object's interface table.
  void* part = nullptr;
  // A successful query adds a reference, which the Release below gives back. ASSERT leaves the
  // test on failure, so that Release never runs without a reference to match it.
  ASSERT_EQ(object->IKvObject::QueryInterface(CLSID_CDbObjectPrototype, &part), S_OK);
  EXPECT_EQ(part, static_cast<CDbObjectPrototype*>(object.p));
  object->Release();
}

TEST(DbObjects, EachClassAnswersItsQueries) {
  MObjPtr<TestPrototype> prototype(new TestPrototype);
  MObjPtr<TestDbObject> dbObject(new TestDbObject);
  MObjPtr<CKvDbObject> kvObject(new CKvDbObject);
  MObjPtr<CKvDbConstraint> constraint(new CKvDbConstraint);
  {
    SCOPED_TRACE("CDbObjectPrototype");
    TestPrototype* p = prototype.p;
    // A row holds a label, the id asked for and the part expected, where nullptr means the class
    // refuses the id. The casts matter: with several bases the parts of one object can lie at
    // different addresses, so the answer must be the exact base part.
    RunQueryTable(p, {{"class", CLSID_CDbObjectPrototype, static_cast<CDbObjectPrototype*>(p)},
                      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                      {"IKvPropertySource", IID_IKvPropertySource, static_cast<IKvPropertySource*>(p)},
                      {"IKvObject", IID_IKvObject, static_cast<IKvObject*>(p)},
                      {"CKvDbObject", CLSID_CKvDbObject, nullptr},
                      {"IKvDb3dConstraint", IID_IKvDb3dConstraint, nullptr},
                      {"unknown", kUnknownId, nullptr}});
  }
  {
    SCOPED_TRACE("CDbObject");
    TestDbObject* p = dbObject.p;
    // CDbObject answers to the class id of its base, and the part handed out is the CDbObject one.
    RunQueryTable(p, {{"class", CLSID_CDbObjectPrototype, static_cast<CDbObject*>(p)},
                      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                      {"CKvDbObject", CLSID_CKvDbObject, nullptr}});
  }
  {
    SCOPED_TRACE("CKvDbObject");
    CKvDbObject* p = kvObject.p;
    // A class answers its own id and those of its bases, but not the ids of a class derived from
    // it, so both constraint ids are refused here.
    RunQueryTable(p, {{"class", CLSID_CKvDbObject, p},
                      {"base class", CLSID_CDbObjectPrototype, static_cast<CDbObject*>(p)},
                      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                      {"IKvDb3dConstraint", IID_IKvDb3dConstraint, nullptr},
                      {"constraint class", CLSID_CKvDbConstraint, nullptr}});
  }
  {
    SCOPED_TRACE("CKvDbConstraint");
    CKvDbConstraint* p = constraint.p;
    RunQueryTable(p, {{"class", CLSID_CKvDbConstraint, p},
                      {"CKvDbObject", CLSID_CKvDbObject, static_cast<CKvDbObject*>(p)},
                      {"base class", CLSID_CDbObjectPrototype, static_cast<CDbObject*>(p)},
                      {"IKvDb3dConstraint", IID_IKvDb3dConstraint, static_cast<IKvDb3dConstraint*>(p)},
                      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                      {"unknown", kUnknownId, nullptr}});
  }
  // The type each class reports, asked through its IKvObject part.
  EXPECT_EQ(*static_cast<IKvObject*>(prototype.p)->getTypeID(), CLSID_CDbObjectPrototype);
  // CDbObject reports the type of the prototype, while the next two classes report an interface id
  // and not their class id. Code that compares getTypeID with CLSID_CKvDbObject would find no
  // match.
  EXPECT_EQ(*static_cast<IKvObject*>(dbObject.p)->getTypeID(), CLSID_CDbObjectPrototype);
  EXPECT_EQ(*static_cast<IKvObject*>(kvObject.p)->getTypeID(), IID_IKvDbObject);
  EXPECT_EQ(*static_cast<IKvObject*>(constraint.p)->getTypeID(), IID_IKvDb3dConstraint);
}

// Slots asked through the IKvDbObject part land in the class the chain gives them to.
TEST(DbObjects, SlotsReachTheirImplementingClass) {
  MObjPtr<TestPrototype> prototype(new TestPrototype);
  MObjPtr<TestDbObject> dbObject(new TestDbObject);
  MObjPtr<CKvDbObject> kvObject(new CKvDbObject);
  MObjPtr<CKvDbConstraint> constraint(new CKvDbConstraint);
  // Expected answers for one class of the chain: update before and after writeEnabled has set
  // KVS_DB_CHANGED, and erase while KVS_DB_UPDATE_REFUSED is set.
  struct Level {
    const char* name;
    CDbObjectPrototype* object;
    HRESULT markHostModified;
    HRESULT updateUnchanged;
    HRESULT updateChanged;
    HRESULT eraseRefused;
  };
  // The answers change at two points of the chain. From CDbObject on, erase respects the refused
  // flag. From CKvDbObject on, markHostModified is implemented, and update answers S_FALSE for
  // these unbound objects even when a change is pending.
  const Level levels[] = {
      {"prototype", prototype.p, E_NOTIMPL, S_FALSE, S_OK, S_OK},
      {"CDbObject", dbObject.p, E_NOTIMPL, S_FALSE, S_OK, E_ACCESSDENIED},
      {"CKvDbObject", kvObject.p, S_OK, S_FALSE, S_FALSE, E_ACCESSDENIED},
      {"CKvDbConstraint", constraint.p, S_OK, S_FALSE, S_FALSE, E_ACCESSDENIED},
  };
  for (const Level& level : levels) {
    SCOPED_TRACE(level.name);
    CDbObjectPrototype* object = level.object;
    // The same object seen through its interface, so the calls below go through the virtual slots.
    IKvDbObject* db = object;
    EXPECT_EQ(object->markHostModified(), level.markHostModified);
    // This must come before writeEnabled: once the changed flag is set, the first two classes
    // answer S_OK instead.
    EXPECT_EQ(db->update(), level.updateUnchanged);
    EXPECT_EQ(db->writeEnabled(4), S_OK);
    EXPECT_EQ(object->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
    EXPECT_EQ(db->update(), level.updateChanged);
    object->m_lStatus |= KVS_DB_UPDATE_REFUSED;
    EXPECT_EQ(db->erase(), level.eraseRefused);
    object->m_lStatus = 0;
    // Slots the base answers at every level.
    EXPECT_EQ(db->PR(), static_cast<IKvParameterRedefinition*>(object));
    // 7 differs from the start value 32768, so the answer proves that the slot reads the member.
    object->m_styleNumber = 7;
    EXPECT_EQ(db->_dbSlot16(), 7);
    kvsWorkID id;
    EXPECT_EQ(db->getObjectGuid(id), S_OK);
    // Compared after the call, so m_guid is read in the state the call left it in.
    EXPECT_EQ(id.guid, object->m_guid);
    EXPECT_EQ(id.index, -1);
  }
  // Four levels give four writeEnabled lines. The single OnErase follows the first of them, so it
  // belongs to the prototype; the other three classes refuse the erase before reaching it.
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(),
            (std::vector<std::string>{"writeEnabled 0x4", "OnErase", "writeEnabled 0x4", "writeEnabled 0x4",
                                      "writeEnabled 0x4"}));
}

// Own slot 13 asks the installed style manager's slot 44 for the standard number, keeps it and answers
// it; with no style manager it answers the number it keeps.
TEST(DbObjects, StyleNumberFromTheStyleManager) {
  class Standards final : public KvStyleManagerPrototype {};
  Standards manager;
  // The number the base style manager answers, whatever argument it is given.
  kvs::testing::kvxctl::styleManagerAnswers().standard = 2;
  MObjPtr<TestPrototype> object(new TestPrototype);
  struct Case {
    const char* name;
    IKvStyleManager* manager;
    std::int32_t argument;
    std::int32_t kept;  // the number kept before the call
    std::int32_t answer;
  };
  // Row 1 passes 0x8000 and gets the manager's 2, which replaces the kept 7. Row 2 gets its
  // argument 5 back and keeps that. Row 3 has nobody to ask, so 5 is ignored and 7 stays.
  const Case cases[] = {
      {"base with a set standard", &manager, 0x8000, 7, 2},
      {"interface default: the argument", &kvs::testing::kvtyp::styleManager(), 5, 7, 5},
      {"no style manager", nullptr, 5, 7, 7},
  };
  // The global is put back after the loop, as it would otherwise point at the local manager after
  // the test ends. Use EXPECT inside the loop, since a failing ASSERT would return before the
  // restore.
  IKvStyleManager* const installed = gpKvStyleManager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpKvStyleManager = c.manager;
    object->m_styleNumber = c.kept;
    EXPECT_EQ(object->resolveStyleNumber(c.argument), c.answer);
    EXPECT_EQ(object->m_styleNumber, c.answer);
    EXPECT_EQ(object->_dbSlot16(), c.answer);
  }
  gpKvStyleManager = installed;
}

// Slot 29 hands on a failure of getGUID unchanged and leaves the id.
TEST(DbObjects, ObjectGuidFollowsGetGuid) {
  MObjPtr<TestPrototype> object(new TestPrototype);
  // The id starts with a known GUID and index 3, not the -1 a successful call writes, so any write
  // by the failing call would show.
  kvsWorkID id(KvsPlatformGuid(5, 5));
  id.index = 3;
  object->m_failGuid = true;
  EXPECT_EQ(object->getObjectGuid(id), E_UNEXPECTED);
  EXPECT_EQ(id, kvsWorkID(KvsPlatformGuid(5, 5)));
  EXPECT_EQ(id.index, 3);
}

TEST(DbObjects, ScriptedBaseAnswers) {
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  auto& answers = kvs::testing::kvxctl::prototypeAnswers();
  // The cast is needed because the literal does not fit a signed 32-bit HRESULT.
  answers.update = static_cast<HRESULT>(0x8004BA1E);
  answers.erase = E_FAIL;
  answers.removeFromDocument = E_ACCESSDENIED;
  // Three pending flags and one unrelated bit: update must clear the three and leave 0x4.
  object->m_lStatus = KVS_DB_CHANGED | KVS_DB_XDATA_CHANGED | KVS_DB_DEPENDENTS_CHANGED | 0x4;
  // A refused change drops the pending flags.
  EXPECT_EQ(object->update(), static_cast<HRESULT>(0x8004BA1E));
  EXPECT_EQ(object->m_lStatus, 0x4);
  // The qualified name bypasses virtual dispatch and reaches the base's own erase, which gives the
  // scripted answer.
  EXPECT_EQ(object->CDbObjectPrototype::erase(), E_FAIL);
  // CDbObject does not use the base's answer; an unbound object has no host object to erase.
  EXPECT_EQ(object->erase(), E_FAIL);
  EXPECT_EQ(object->removeFromDocument(), E_ACCESSDENIED);
}

TEST(DbObjects, DependentIds) {
  MObjPtr<TestDbObject> object(new TestDbObject);
  const kvsWorkID a(KvsPlatformGuid(0xA, 1)), b(KvsPlatformGuid(0xB, 1));
  // A null id is not an error, but nothing is added.
  EXPECT_EQ(object->AddDependentId(kvsWorkID(), false), S_FALSE);
  EXPECT_EQ(object->AddDependentId(a, false), S_OK);
  // An exact comparison: adding an id sets these two flags and no others.
  EXPECT_EQ(object->m_lStatus, KVS_DB_CHANGED | KVS_DB_DEPENDENTS_CHANGED);
  EXPECT_EQ(object->AddDependentId(a, false), S_FALSE);
  EXPECT_EQ(object->AddDependentId(b, true), S_OK);
  EXPECT_EQ(object->RemoveDependentId(a, false), S_OK);
  EXPECT_EQ(object->RemoveDependentId(a, false), S_FALSE);
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(object->GetDependentIds(ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 1);
  EXPECT_EQ(ids[0], b);
  // With the refused flag set, both calls fail before touching the list, so its size stays 1 with
  // b still in it.
  object->m_lStatus |= KVS_DB_UPDATE_REFUSED;
  EXPECT_EQ(object->AddDependentId(a, false), static_cast<HRESULT>(0x8004BA1E));
  EXPECT_EQ(object->RemoveDependentId(b, false), static_cast<HRESULT>(0x8004BA1E));
  EXPECT_EQ(object->m_dependentIDs.GetSize(), 1);
}

// Redefinitions over the platform's defaults, through the IKvParameterRedefinition part.
TEST(DbObjects, ParameterRedefinitions) {
  kvs::testing::kvtyp::defParams().setParam(1032, 5);
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  IKvParameterRedefinition* pr = object->PR();
  std::int32_t number = 0;
  // S_FALSE says that the number came from the platform's defaults and not from a redefinition;
  // the output is filled all the same.
  EXPECT_EQ(pr->GetIntParam(1032, number), S_FALSE);
  EXPECT_EQ(number, 5);
  // Reading does not create the redefinition store.
  EXPECT_EQ(object->m_pRedefinitions, nullptr);
  EXPECT_EQ(pr->SetRealParam(1032, 2.5), S_OK);
  EXPECT_EQ(pr->SetStringParam(7, u"abc"), S_OK);
  EXPECT_EQ(object->m_lStatus & KVS_DB_CHANGED, KVS_DB_CHANGED);
  // Describe puts the number of the value's kind before the colon. The real 2.5 hides the default
  // 5, although that was set as an integer.
  EXPECT_EQ(Describe(pr->GetParamValue(1032)), "3:2.5");
  KvsStringW text;
  EXPECT_EQ(pr->GetStringParam(7, text), S_OK);
  EXPECT_EQ(text, KvsStringW(u"abc"));
  KvsArray<std::int32_t> ids;
  EXPECT_EQ(pr->GetRedefined(ids), S_OK);
  EXPECT_EQ(ids.GetSize(), 2);

  // MatchProperties carries the redefinitions over to another object, so parameter 7 reads as abc
  // there too.
  MObjPtr<CKvDbObject> copy(new CKvDbObject);
  EXPECT_EQ(copy->MatchProperties(pr), S_OK);
  EXPECT_EQ(Describe(copy->GetParamValue(7)), "9:abc");
  EXPECT_EQ(copy->MatchProperties(nullptr), E_INVALIDARG);

  EXPECT_EQ(pr->RemoveRedefinition(1032), S_OK);
  // The first removal took the redefinition away, so the second has nothing to do and the default
  // 5 shows again.
  EXPECT_EQ(pr->RemoveRedefinition(1032), S_FALSE);
  EXPECT_EQ(pr->GetIntParam(1032, number), S_FALSE);
  EXPECT_EQ(number, 5);
}

TEST(DbObjects, NamedValuesAndProjectNodes) {
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  MObjPtr<CKvDbObject> node(new CKvDbObject);
  EXPECT_EQ(object->setProperty(u"Mark", 0x2000, KVSVariant(u"A1")), S_OK);
  // Setting the same name again replaces the value, even with another type: A1 becomes 4 and the
  // name list keeps one entry.
  EXPECT_EQ(object->setProperty(u"Mark", 0x2000, KVSVariant(std::int32_t(4))), S_OK);
  // Named values set their own flag and leave KVS_DB_CHANGED alone.
  EXPECT_EQ(object->m_lStatus, KVS_DB_XDATA_CHANGED);
  KVSVariant value;
  EXPECT_EQ(object->getProperty(u"Mark", 0x2000, value), S_OK);
  EXPECT_EQ(Describe(value), "1:4");
  EXPECT_EQ(object->getProperty(u"Other", 0x2000, value), E_INVALIDARG);
  EXPECT_EQ(object->m_xdataNames.GetSize(), 1);

  // Counts are compared with this start value. The object holds one reference to its node, and
  // setting the name to null releases it and empties the entry.
  const LONG references = node->GetKtRefCount();
  EXPECT_EQ(object->setPrjNode(u"stage", node.p), S_OK);
  EXPECT_EQ(node->GetKtRefCount(), references + 1);
  EXPECT_EQ(object->getPrjNode(u"stage").p, static_cast<IKvObject*>(node.p));
  KvsArray<KvsStringW> names;
  EXPECT_EQ(object->getAllPrjNodes(names), S_OK);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], KvsStringW(u"stage"));
  EXPECT_EQ(object->setPrjNode(u"stage", nullptr), S_OK);
  EXPECT_EQ(node->GetKtRefCount(), references);
  EXPECT_EQ(object->getPrjNode(u"stage").p, nullptr);
}

// The constraint's own slots: neutral answers; 10-12 each report and count one error.
TEST(DbObjects, ConstraintSlots) {
  MonitorWindow monitor;
  MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
  IKvDb3dConstraint* c = object.p;
  // The error counter is global, so the test measures the growth from here and not the total.
  const std::int32_t errors = g_KtErrorCount;
  EXPECT_EQ(c->_cnsSlot0(), E_NOTIMPL);
  EXPECT_EQ(c->_cnsSlot1(), E_NOTIMPL);
  EXPECT_TRUE(c->_cnsSlot2().isNull() && c->_cnsSlot3().isNull() && c->_cnsSlot4().isNull() &&
              c->_cnsSlot5().isNull());
  EXPECT_FALSE(c->_cnsSlot6() || c->_cnsSlot7() || c->_cnsSlot9());
  KvsArray<kvsWorkID> ids;
  // The list starts with one entry, so an empty list afterwards proves that slot 8 cleared it.
  ids.Add(kvsWorkID(KvsPlatformGuid(1, 1)));
  c->_cnsSlot8(ids);
  EXPECT_EQ(ids.GetSize(), 0);
  EXPECT_EQ(c->_cnsSlot13(), 2);
  // None of the slots called so far may have reported an error.
  EXPECT_EQ(g_KtErrorCount, errors);
  EXPECT_FALSE(c->_cnsSlot10());
  EXPECT_FALSE(c->_cnsSlot11());
  EXPECT_FALSE(c->_cnsSlot12());
  EXPECT_EQ(g_KtErrorCount - errors, 3);
  // 80004001 is E_NOTIMPL in hex. The three slots answer plain false, so the code shows up in the
  // monitor line alone.
  const std::u16string line = u"ERROR(80004001) 'LOGERR marco'";
  EXPECT_EQ(monitor.texts(), (std::vector<std::u16string>{line, line, line}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
