// Tests of the owner and document lookups over one small drawing: entities in model space, paper space
// and an erased block, xrecords under the named-objects dictionary and in extension dictionaries, and
// objects without an owner.
#include "Managers/OwnerLookups.h"

#include "DocumentTestFixture.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

// Whose work id a lookup should give.
enum class Owner { None, ModelSpace, PaperSpace, ErasedBlock, Document };

// SetUp builds the same drawing for each test and keeps only ids. The helpers below that open an
// object close it again, so a test can open what it needs itself. The ids differ in what a walk up
// the owners meets: a live chain, an erased object on the way, or no owner at all.
class OwnerLookupsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_ms = m_db->modelSpaceId();
    m_ps = m_db->paperSpaceId();
    msEntity = Append(m_ms);
    nodXrecord = AddXrecord(m_db->namedObjectsDictionaryId(), u"KV_DATA");
    psEntity = Append(m_ps);
    psExtension = ExtensionDictionary(psEntity);
    psXrecord = AddXrecord(psExtension, u"KV_X");
    looseEntity = Add<AcDbEntity>();
    looseXrecord = Add<AcDbXrecord>();
    m_block = NewBlock(u"B");
    // The entity has to go in while the block is live, because Append opens the record without
    // asking for erased ones. Erasing afterwards leaves an erased owner above an entity that was
    // not erased itself.
    blockEntity = Append(m_block);
    Erase(m_block);
    erasedHolder = Append(m_ms);
    // The same order one level deeper: the xrecord hangs from the extension dictionary of an
    // entity that is erased last. A walk from it passes the dictionary, the erased entity and then
    // the live model space.
    heldXrecord = AddXrecord(ExtensionDictionary(erasedHolder), u"KV_X");
    Erase(erasedHolder);
    erasedEntity = Append(m_ms);
    Erase(erasedEntity);
  }

  // The work id a lookup should have given; read after the lookup, so a link it made shows.
  kvsWorkID Expected(Owner owner) {
    switch (owner) {
      case Owner::None: return kvsWorkID();
      case Owner::ModelSpace: return gIdsManager.getKvsIdByAcadId(m_ms, false);
      case Owner::PaperSpace: return gIdsManager.getKvsIdByAcadId(m_ps, false);
      case Owner::ErasedBlock: return gIdsManager.getKvsIdByAcadId(m_block, false);
      case Owner::Document: {
        IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, false);
        return document ? document->getWorkID() : kvsWorkID();
      }
    }
    // Reached only for a value outside the enumerators, since each named case returns.
    return kvsWorkID();
  }

  // A new entity appended to a block record, closed.
  static AcDbObjectId Append(const AcDbObjectId& recordId) {
    // recordId must name a live block record, as the cast result is used unchecked.
    // appendAcDbEntity hands the entity to the database and leaves it open for write, so it is
    // closed here, not deleted; while it stayed open, later opens would be refused.
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, recordId, AcDb::kForWrite), Acad::eOk);
    auto* record = AcDbBlockTableRecord::cast(object);
    auto* entity = new AcDbEntity;
    AcDbObjectId id;
    EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    object->close();
    return id;
  }
  static AcDbObjectId AddXrecord(const AcDbObjectId& dictionaryId, const char16_t* key) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, dictionaryId, AcDb::kForWrite), Acad::eOk);
    // As in Append, setAt makes the container the owner and leaves the new object open, hence the
    // two closes.
    auto* xrecord = new AcDbXrecord;
    AcDbObjectId id;
    EXPECT_EQ(AcDbDictionary::cast(object)->setAt(key, xrecord, id), Acad::eOk);
    xrecord->close();
    object->close();
    return id;
  }
  static AcDbObjectId ExtensionDictionary(const AcDbObjectId& objectId) {
    AcDbObject* object = nullptr;
    // Write access is needed because creating the dictionary changes the object that will own it.
    EXPECT_EQ(acdbOpenObject(object, objectId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->createExtensionDictionary(), Acad::eOk);
    const AcDbObjectId id = object->extensionDictionary();
    object->close();
    return id;
  }
  AcDbObjectId NewBlock(const char16_t* name) {
    return AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, name);
  }

  AcDbObjectId m_ms, m_ps, m_block;
  AcDbObjectId msEntity, nodXrecord, psEntity, psExtension, psXrecord, looseEntity, looseXrecord, blockEntity,
      erasedHolder, heldXrecord, erasedEntity;
};

TEST_F(OwnerLookupsTest, OwnerWorkIdOfEachKindOfObject) {
  // The erased flag is reported apart from the answer. For heldXrecord the lookup gives false and
  // a null id when erased owners are refused, and true with model space's id when they are
  // allowed; the flag is set both times.
  struct Case {
    const char* name;
    AcDbObjectId id;
    bool allowErased;
    bool answer;
    Owner owner;
    bool erased;
  } cases[] = {
      {"entity in model space", msEntity, false, true, Owner::ModelSpace, false},
      {"xrecord under the named-objects dictionary", nodXrecord, false, true, Owner::Document, false},
      {"xrecord in a paper-space entity's extension dictionary", psXrecord, false, true, Owner::PaperSpace, false},
      {"entity without owner", looseEntity, false, false, Owner::None, false},
      {"xrecord without owner", looseXrecord, false, false, Owner::None, false},
      {"entity of an erased block", blockEntity, false, false, Owner::None, true},
      {"entity of an erased block, erased allowed", blockEntity, true, true, Owner::ErasedBlock, true},
      {"xrecord of an erased entity", heldXrecord, false, false, Owner::None, true},
      {"xrecord of an erased entity, erased allowed", heldXrecord, true, true, Owner::ModelSpace, true},
      {"erased entity", erasedEntity, false, false, Owner::None, true},
      {"null id", AcDbObjectId(), true, false, Owner::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvsWorkID workId(GUID{0x7, 0, 0, {}});  // cleared unless found
    // Starts as the opposite of the expected value, so a lookup that never writes the flag fails
    // the row.
    bool erased = !c.erased;
    EXPECT_EQ(KvGetOwnerWorkId(workId, nullptr, c.id, c.allowErased, &erased), c.answer);
    const kvsWorkID expected = Expected(c.owner);
    EXPECT_EQ(workId, expected);
    // Without this, a row that names an owner would pass when both the lookup and Expected gave a
    // null id.
    EXPECT_EQ(c.owner == Owner::None, expected.isNull());
    EXPECT_EQ(erased, c.erased);
  }
}

TEST_F(OwnerLookupsTest, OwnerWorkIdOfAnOpenObjectLeavesItOpen) {
  AcDbObject* xrecord = nullptr;
  ASSERT_EQ(acdbOpenObject(xrecord, psXrecord, AcDb::kForRead), Acad::eOk);
  kvsWorkID workId;
  // Both the open object and its id are given here, unlike the table above, which passes ids
  // alone. The object belongs to the caller, so the lookup may close only what it opened itself.
  EXPECT_TRUE(KvGetOwnerWorkId(workId, xrecord, psXrecord));
  EXPECT_EQ(workId, Expected(Owner::PaperSpace));
  EXPECT_EQ(xrecord->close(), Acad::eOk) << "still open for the caller";
}

TEST_F(OwnerLookupsTest, TableRecordOfAnObject) {
  // A block record given as the object is not its own answer: the lookup gives false and a null
  // record. With no object at all the erased flag comes back set, although nothing was walked.
  struct Case {
    const char* name;
    AcDbObjectId id;  // opened for read (erased allowed) and given; null: no object
    bool allowErased;
    bool answer;
    AcDbObjectId record;
    bool erased;
  } cases[] = {
      {"no object", AcDbObjectId(), false, false, AcDbObjectId(), true},
      {"a block record itself", m_ms, false, false, AcDbObjectId(), false},
      {"xrecord in a paper-space entity's extension dictionary", psXrecord, false, true, m_ps, false},
      {"owner chain broken by a null owner", looseXrecord, false, false, AcDbObjectId(), false},
      {"erased owner on the way", heldXrecord, false, false, AcDbObjectId(), true},
      {"erased owner on the way, erased allowed", heldXrecord, true, true, m_ms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbObject* object = nullptr;
    if (!c.id.isNull()) {
      ASSERT_EQ(acdbOpenObject(object, c.id, AcDb::kForRead, true), Acad::eOk);
    }
    // No row expects m_block, so a lookup that leaves the out id untouched on failure is caught.
    AcDbObjectId record = m_block;
    bool erased = !c.erased;
    EXPECT_EQ(getTableRecordFromObject(record, object, c.allowErased, &erased), c.answer);
    EXPECT_EQ(record, c.record);
    EXPECT_EQ(erased, c.erased);
    if (object) object->close();
  }
}

TEST_F(OwnerLookupsTest, TableRecordWhenAnOwnerFailsToOpenOrOpensWithoutObject) {
  AcDbObject* xrecord = nullptr;
  ASSERT_EQ(acdbOpenObject(xrecord, psXrecord, AcDb::kForRead), Acad::eOk);
  AcDbObjectId record;
  bool erased = true;

  // A failing open status: false.
  kvs::testing::host::failOpen(psEntity, Acad::eInvalidInput);
  // The walk goes from the xrecord to psExtension and then to psEntity, where the open fails. The
  // space above is not reached, so the record stays null, and the flag drops to false because a
  // failed open is not an erased owner.
  EXPECT_FALSE(getTableRecordFromObject(record, xrecord, false, &erased));
  EXPECT_TRUE(record.isNull());
  EXPECT_FALSE(erased);
  // The fault has to go, or the next walk would stop at psEntity again and not get as far as the
  // space.
  kvs::testing::faults().clear();

  // The transaction route's open of the space succeeds without an object: true with the erased flag.
  CKvsTransactionManager transactions;
  // A global switch, put back at the end of the test so that later tests open by the usual route.
  gbUseTransactionForOpen = true;
  kvs::testing::faults().failAlways("host.txn.getObject", 331, kvs::testing::host::idName(m_ps));
  EXPECT_TRUE(getTableRecordFromObject(record, xrecord, false, &erased));
  // The id is known from the entity's owner even though no object came back for it.
  EXPECT_EQ(record, m_ps);
  EXPECT_TRUE(erased);
  // The owner work id then needs the space record open: it cannot be, so the out flag is set.
  kvsWorkID workId(GUID{0x7, 0, 0, {}});
  // Cleared first, because the previous lookup left it true and the check below must see a fresh
  // write.
  erased = false;
  EXPECT_FALSE(KvGetOwnerWorkId(workId, xrecord, psXrecord, false, &erased));
  EXPECT_TRUE(workId.isNull());
  EXPECT_TRUE(erased);
  gbUseTransactionForOpen = false;
  xrecord->close();
}

// A drawing read from a file may name owners in a ring; the walk must end without leaving opens behind.
// The open fault only stops a walk that would otherwise go round for ever.
TEST_F(OwnerLookupsTest, AnOwnerRingEndsTheWalk) {
  const AcDbObjectId first = AddXrecord(m_db->namedObjectsDictionaryId(), u"KV_RING1");
  const AcDbObjectId second = AddXrecord(m_db->namedObjectsDictionaryId(), u"KV_RING2");
  const AcDbObjectId self = AddXrecord(m_db->namedObjectsDictionaryId(), u"KV_SELF");
  // One ring of two objects and one object that owns itself. The dictionary entries stay; only the
  // owner ids are changed.
  const std::pair<AcDbObjectId, AcDbObjectId> owners[] = {{first, second}, {second, first}, {self, self}};
  for (const auto& [id, owner] : owners) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    object->setOwnerId(owner);
    object->close();
  }
  // second is left out because it lies on the same ring as first.
  for (const AcDbObjectId& id : {first, self}) {
    SCOPED_TRACE(kvs::testing::host::idName(id));
    // Armed anew before each lookup, so neither runs on what the other left of the fault. It is
    // tied to the starting id, which a ring comes back to on each lap.
    const auto bound = [&] {
      kvs::testing::faults().clear();
      kvs::testing::faults().failNth("host.open", 20, Acad::eInvalidInput, kvs::testing::host::idName(id));
    };
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    AcDbObjectId record;
    bound();
    EXPECT_FALSE(getTableRecordFromObject(record, object));
    EXPECT_TRUE(record.isNull());
    kvsWorkID workId(GUID{0x7, 0, 0, {}});
    bound();
    EXPECT_FALSE(KvGetOwnerWorkId(workId, object, id));
    EXPECT_TRUE(workId.isNull());
    kvs::testing::faults().clear();
    object->close();
    // The caller's own open is closed by now, so read access remains only if a walk opened the
    // object and did not close it.
    EXPECT_FALSE(object->isReadEnabled()) << "the walk left the object open";
  }
}

TEST_F(OwnerLookupsTest, ResolveObjectDocumentFlagsErasedOwnersAndKeepsStateOnFailure) {
  // Not null, so an owner that was kept can be told from one that was cleared.
  const kvsWorkID previous(GUID{0x5, 0, 0, {}});
  // Reporting changes only the flags; the erased block's id is given either way. From 0x11001, a
  // reported erased owner clears 0x11000, sets 0x4 and keeps 0x1, which makes 0x00005. The other
  // rows leave the flags whole.
  struct Case {
    const char* name;
    AcDbObjectId id;
    bool reportErased;
    Owner owner;  // None: the owner id stays as it was
    LONG flags;
  } cases[] = {
      {"erased owner reported", blockEntity, true, Owner::ErasedBlock, 0x00005},
      {"erased owner not reported", blockEntity, false, Owner::ErasedBlock, 0x11001},
      {"owner not erased", psXrecord, true, Owner::PaperSpace, 0x11001},
      {"failed lookup", looseEntity, true, Owner::None, 0x11001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvsWorkID owner = previous;
    LONG flags = 0x11001;
    KvResolveObjectDocument(owner, flags, nullptr, c.id, c.reportErased);
    EXPECT_EQ(owner, c.owner == Owner::None ? previous : Expected(c.owner));
    EXPECT_EQ(flags, c.flags);
  }

  // A null id differs from the failed lookup above, which keeps the previous owner. The flags stay
  // unchanged even though reporting is on.
  kvsWorkID owner = previous;
  LONG flags = 0x11001;
  KvResolveObjectDocument(owner, flags, nullptr, AcDbObjectId(), true);
  EXPECT_TRUE(owner.isNull()) << "a null id clears the owner";
  EXPECT_EQ(flags, 0x11001);
}

TEST(OwnerLookups, WblockCloneIsADeepCloneOnlyInObjectManagerMode64) {
  // The mode is compared as a whole, not tested for a bit: 65 contains 64, yet the type passes
  // through unchanged. With mode 64 the other filer types also come back as they were.
  struct Case {
    DWORD mode;
    AcDb::FilerType type;
    AcDb::FilerType expected;
  } cases[] = {
      {64, AcDb::kWblockCloneFiler, AcDb::kDeepCloneFiler},   {0, AcDb::kWblockCloneFiler, AcDb::kWblockCloneFiler},
      {65, AcDb::kWblockCloneFiler, AcDb::kWblockCloneFiler}, {32, AcDb::kWblockCloneFiler, AcDb::kWblockCloneFiler},
      {64, AcDb::kDeepCloneFiler, AcDb::kDeepCloneFiler},     {64, AcDb::kFileFiler, AcDb::kFileFiler},
      {64, AcDb::kUndoFiler, AcDb::kUndoFiler},               {64, AcDb::kCopyFiler, AcDb::kCopyFiler},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
    kvs::testing::kvtyp::objManager().setModeWord(c.mode);
    EXPECT_EQ(KvEffectiveFilerType(c.type), c.expected);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
