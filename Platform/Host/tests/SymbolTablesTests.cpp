// Symbol tables, spaces, dictionaries, extension dictionaries and xrecords of a database.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::PlainEntity;
using kvs::testing::host::ValueObject;

// A database without a document (writes need no lock).
class SymbolTables : public testing::Test {
 public:
  // Each test gets its own fixture object and so a fresh database; nothing one test adds can be
  // seen by another.
  void SetUp() override { m_db = new AcDbDatabase; }
  // Records, entities and dictionary values that were added successfully are the database's, so
  // the tests only close them. An object whose add was refused stays with its test, which must add
  // it again or delete it.
  void TearDown() override { delete m_db; }

  // The names of a table's records in iteration order.
  static std::vector<std::u16string> Names(AcDbSymbolTable* table) {
    std::vector<std::u16string> names;
    AcDbSymbolTableIterator* it = nullptr;
    EXPECT_EQ(table->newIterator(it), Acad::eOk);
    // EXPECT_EQ does not stop the helper when newIterator fails, so the null test on the iterator
    // keeps the loop from using it. ASSERT_EQ would not compile here, because the function returns
    // a value.
    for (; it && !it->done(); it->step()) {
      AcDbSymbolTableRecord* record = nullptr;
      EXPECT_EQ(it->getRecord(record, AcDb::kForRead), Acad::eOk);
      const ACHAR* name = nullptr;
      record->getName(name);
      // The characters are copied into a string while the record is still open; keeping the bare
      // pointer would tie the result to the record.
      names.emplace_back(name);
      record->close();
    }
    // The caller owns the iterator. Deleting it is also fine when it is still null after a failed
    // newIterator.
    delete it;
    return names;
  }

  AcDbDatabase* m_db = nullptr;
};

// Goes table by table through an untouched database and ties the default records to the database's
// current settings: clayer, celtype, textstyle and the two space ids. Lists are compared whole, so
// an extra default record fails the test as surely as a missing one.
TEST_F(SymbolTables, NewDatabaseHoldsTheDefaultDrawing) {
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(m_db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(Names(layers), std::vector<std::u16string>{u"0"});
  AcDbLayerTableRecord* zero = nullptr;
  ASSERT_EQ(layers->getAt(u"0", zero, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(zero->color().colorIndex(), 7);
  EXPECT_EQ(zero->linetypeObjectId(), m_db->continuousLinetype());
  EXPECT_TRUE(zero->isPlottable());
  EXPECT_FALSE(zero->isFrozen() || zero->isLocked() || zero->isOff());
  EXPECT_EQ(zero->objectId(), m_db->clayer());
  zero->close();
  AcDbObjectId missing;
  EXPECT_EQ(layers->getAt(u"Walls", missing), Acad::eKeyNotFound);
  // The id starts out null, so this checks that a failed lookup writes nothing into it.
  EXPECT_TRUE(missing.isNull());
  layers->close();

  AcDbLinetypeTable* linetypes = nullptr;
  ASSERT_EQ(m_db->getLinetypeTable(linetypes), Acad::eOk);
  // The extra parentheses keep the commas inside the braces from being read as separators between
  // the macro's arguments. The one-name layer list above has no such comma and does without them.
  EXPECT_EQ(Names(linetypes), (std::vector<std::u16string>{u"ByBlock", u"ByLayer", u"Continuous"}));
  AcDbObjectId byLayer;
  EXPECT_EQ(linetypes->getAt(u"BYLAYER", byLayer), Acad::eOk);  // names compare without case
  EXPECT_EQ(byLayer, m_db->byLayerLinetype());
  EXPECT_EQ(byLayer, m_db->celtype());
  linetypes->close();

  AcDbTextStyleTable* styles = nullptr;
  ASSERT_EQ(m_db->getTextStyleTable(styles), Acad::eOk);
  AcDbObjectId standard;
  EXPECT_EQ(styles->getAt(u"Standard", standard), Acad::eOk);
  EXPECT_EQ(standard, m_db->textstyle());
  styles->close();

  AcDbRegAppTable* apps = nullptr;
  ASSERT_EQ(m_db->getRegAppTable(apps), Acad::eOk);
  EXPECT_TRUE(apps->has(u"ACAD"));
  apps->close();

  AcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(m_db->getBlockTable(blocks), Acad::eOk);
  EXPECT_EQ(Names(blocks), (std::vector<std::u16string>{ACDB_MODEL_SPACE, ACDB_PAPER_SPACE}));
  AcDbObjectId model;
  EXPECT_EQ(blocks->getAt(u"*MODEL_SPACE", model), Acad::eOk);
  EXPECT_EQ(model, m_db->modelSpaceId());
  blocks->close();

  EXPECT_EQ(m_db->currentSpaceId(), m_db->modelSpaceId());
  // Tilemode is what picks the current space: the model space was current before this call, and
  // the paper space must be current after it.
  m_db->setTilemode(false);
  EXPECT_EQ(m_db->currentSpaceId(), m_db->paperSpaceId());
}

TEST_F(SymbolTables, RecordsAreAddedOnceByNameAndErasedOnes) {
  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(m_db->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  auto* walls = new AcDbLayerTableRecord;
  walls->setName(u"Walls");
  // The table is open for read only, so the add is refused and the record stays with the test. The
  // same object is added again further down, once the table has been upgraded.
  EXPECT_EQ(layers->add(walls), Acad::eNotOpenForWrite);
  ASSERT_EQ(layers->upgradeOpen(), Acad::eOk);

  auto* style = new AcDbTextStyleTableRecord;
  // The record has a valid name, so its class is the only reason left for the refusal.
  style->setName(u"Other");
  EXPECT_EQ(layers->add(style), Acad::eWrongObjectType);
  delete style;
  auto* unnamed = new AcDbLayerTableRecord;
  EXPECT_EQ(layers->add(unnamed), Acad::eInvalidInput);
  delete unnamed;

  AcDbObjectId wallsId;
  ASSERT_EQ(layers->add(wallsId, walls), Acad::eOk);
  EXPECT_TRUE(walls->isWriteEnabled());  // left open for the caller
  EXPECT_EQ(walls->ownerId(), layers->objectId());
  // Frozen while the record is still open for write, so that setClayer has a reason to refuse this
  // layer below.
  walls->setIsFrozen(true);
  walls->close();
  auto* twin = new AcDbLayerTableRecord;
  // Differs from the stored "Walls" in case alone, which is enough to count as a duplicate.
  twin->setName(u"WALLS");
  EXPECT_EQ(layers->add(twin), Acad::eDuplicateRecordName);
  delete twin;
  EXPECT_EQ(Names(layers), (std::vector<std::u16string>{u"0", u"Walls"}));

  // The current layer refuses a frozen layer and an id from elsewhere.
  EXPECT_EQ(m_db->setClayer(wallsId), Acad::eInvalidInput);
  EXPECT_EQ(m_db->setClayer(m_db->continuousLinetype()), Acad::eInvalidInput);

  AcDbObject* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, wallsId, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(record->erase(), Acad::eOk);
  record->close();
  AcDbObjectId found;
  EXPECT_EQ(layers->getAt(u"Walls", found), Acad::eKeyNotFound);
  // The third argument lets the lookup see erased records: the same name that was just not found
  // now gives the old id.
  EXPECT_EQ(layers->getAt(u"Walls", found, true), Acad::eOk);
  EXPECT_EQ(found, wallsId);
  // The iterator passes over erased records, so only layer "0" is left in the list.
  EXPECT_EQ(Names(layers), std::vector<std::u16string>{u"0"});
  // The name is free again.
  auto* again = new AcDbLayerTableRecord;
  again->setName(u"Walls");
  // The erased "Walls" can still be looked up in the table, so the duplicate check must count live
  // records only.
  EXPECT_EQ(layers->add(again), Acad::eOk);
  again->close();
  layers->close();
}

// A text style refuses a size below 0, a width factor of 0 or less and any value that is not finite,
// and keeps the value it had.
TEST_F(SymbolTables, TextStyleSizesRefuseWhatIsNotFinite) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  // A style on the stack, never added to a table: the setters check their values without a
  // database.
  AcDbTextStyleTableRecord style;
  ASSERT_EQ(style.setTextSize(2.0), Acad::eOk);
  ASSERT_EQ(style.setXScale(0.8), Acad::eOk);
  ASSERT_EQ(style.setObliquingAngle(0.1), Acad::eOk);
  for (const double bad : {nan, inf, -inf}) {
    EXPECT_EQ(style.setTextSize(bad), Acad::eInvalidInput);
    EXPECT_EQ(style.setXScale(bad), Acad::eInvalidInput);
    EXPECT_EQ(style.setObliquingAngle(bad), Acad::eInvalidInput);
  }
  EXPECT_EQ(style.setTextSize(-1.0), Acad::eInvalidInput);
  // Zero itself is refused for the width factor, while the text size above is tried with a
  // negative value.
  EXPECT_EQ(style.setXScale(0.0), Acad::eInvalidInput);
  // Exact comparison is right here, since each value is read back as it was stored, with no
  // arithmetic in between.
  EXPECT_EQ(style.textSize(), 2.0);
  EXPECT_EQ(style.xScale(), 0.8);
  EXPECT_EQ(style.obliquingAngle(), 0.1);
}

// Runs the same steps on both spaces. Entities must come back from the iterator in the order they
// were appended.
TEST_F(SymbolTables, EntitiesAppendToModelAndPaperSpace) {
  for (const AcDbObjectId& spaceId : {m_db->modelSpaceId(), m_db->paperSpaceId()}) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, spaceId, AcDb::kForRead), Acad::eOk);
    auto* space = AcDbBlockTableRecord::cast(object);
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->isLayout());
    auto* first = new PlainEntity;
    // The refused append leaves the entity with the test, and the same object is appended after
    // the upgrade.
    EXPECT_EQ(space->appendAcDbEntity(first), Acad::eNotOpenForWrite);
    ASSERT_EQ(space->upgradeOpen(), Acad::eOk);
    AcDbObjectId ids[2];
    ASSERT_EQ(space->appendAcDbEntity(ids[0], first), Acad::eOk);
    EXPECT_TRUE(first->isWriteEnabled());
    EXPECT_EQ(first->ownerId(), spaceId);
    EXPECT_EQ(space->appendAcDbEntity(first), Acad::eInvalidInput);  // resident already
    first->close();
    auto* second = new PlainEntity;
    ASSERT_EQ(space->appendAcDbEntity(ids[1], second), Acad::eOk);
    // Both entities are closed before the walk below. An append leaves them open for write, and
    // the iterator could not open them for read in that state.
    second->close();

    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(space->newIterator(it), Acad::eOk);
    std::vector<AcDbObjectId> seen;
    for (; !it->done(); it->step()) {
      AcDbEntity* entity = nullptr;
      ASSERT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
      seen.push_back(entity->objectId());
      entity->close();
    }
    delete it;
    // The exact match also shows that the space was empty at first and that neither refused append
    // left an entry behind.
    EXPECT_EQ(seen, (std::vector<AcDbObjectId>{ids[0], ids[1]}));
    space->close();
  }
}

// Follows one key through its life: absent, set, found in another case, replaced, iterated and
// removed. The object's erased state is checked apart from its entry, since replacing and removing
// treat it differently.
TEST_F(SymbolTables, DictionariesSetGetAndRemoveByKey) {
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(named->getAt(u"KVS_DATA", id), Acad::eKeyNotFound);
  auto* value = new ValueObject;
  EXPECT_EQ(named->setAt(u"KVS_DATA", value, id), Acad::eNotOpenForWrite);
  ASSERT_EQ(named->upgradeOpen(), Acad::eOk);
  ASSERT_EQ(named->setAt(u"KVS_DATA", value, id), Acad::eOk);
  EXPECT_TRUE(value->isWriteEnabled());
  EXPECT_EQ(value->ownerId(), named->objectId());
  value->close();

  AcDbObjectId found;
  EXPECT_EQ(named->getAt(u"kvs_data", found), Acad::eOk);
  EXPECT_EQ(found, id);
  // Replacing an entry erases the old object.
  auto* newer = new ValueObject;
  AcDbObjectId newerId;
  ASSERT_EQ(named->setAt(u"KVS_DATA", newer, newerId), Acad::eOk);
  newer->close();
  EXPECT_TRUE(id.isErased());
  // The second setAt took over the existing entry instead of adding another under the same key.
  EXPECT_EQ(named->numEntries(), 1u);

  AcDbDictionaryIterator* it = named->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(std::u16string(it->name()), u"KVS_DATA");
  EXPECT_EQ(it->objectId(), newerId);
  // The iterator already stands on the first entry when made, so with one entry the first next()
  // runs off the end and answers false.
  EXPECT_FALSE(it->next());
  delete it;

  AcDbObjectId removed;
  EXPECT_EQ(named->remove(u"Kvs_Data", removed), Acad::eOk);
  EXPECT_EQ(removed, newerId);
  EXPECT_FALSE(newerId.isErased());  // taken out, not erased
  EXPECT_EQ(named->remove(u"KVS_DATA"), Acad::eKeyNotFound);
  named->close();
}

TEST_F(SymbolTables, ExtensionDictionariesHoldXrecords) {
  AcDbObjectId ownerId;
  auto* owner = new ValueObject;
  ASSERT_EQ(m_db->addAcDbObject(ownerId, owner), Acad::eOk);
  ASSERT_EQ(owner->createExtensionDictionary(), Acad::eOk);
  // A second call makes no new dictionary; its status tells the caller that one is there already.
  EXPECT_EQ(owner->createExtensionDictionary(), Acad::eAlreadyInDb);
  const AcDbObjectId dictId = owner->extensionDictionary();
  ASSERT_FALSE(dictId.isNull());
  owner->close();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, ownerId, AcDb::kForRead), Acad::eOk);
  // The dictionary exists by now, yet the answer is eNotOpenForWrite and not eAlreadyInDb: the
  // open mode is checked first.
  EXPECT_EQ(object->createExtensionDictionary(), Acad::eNotOpenForWrite);
  EXPECT_EQ(object->extensionDictionary(), dictId);
  object->close();

  ASSERT_EQ(acdbOpenObject(object, dictId, AcDb::kForWrite), Acad::eOk);
  auto* dict = AcDbDictionary::cast(object);
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(dict->ownerId(), ownerId);
  auto* xrecord = new AcDbXrecord;
  const char bytes[3] = {1, 2, 3};
  // The list is made of group codes with their values and ends at the 0. Code 310 takes two
  // arguments, a length and a pointer, so this call builds three nodes: 300, 90 and 310.
  resbuf* chain = acutBuildList(300, u"kvs", 90, 42, 310, 3, bytes, 0);
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
  // The chain is released before the data is read back, so the xrecord must hold its own copy.
  acutRelRb(chain);
  AcDbObjectId xrecordId;
  ASSERT_EQ(dict->setAt(u"DATA", xrecord, xrecordId), Acad::eOk);
  resbuf* copy = nullptr;
  // rbChain hands out a new list that the caller must release with acutRelRb.
  ASSERT_EQ(xrecord->rbChain(&copy), Acad::eOk);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy->resval.rstring), u"kvs");
  ASSERT_NE(copy->rbnext, nullptr);
  EXPECT_EQ(copy->rbnext->resval.rlong, 42);
  ASSERT_NE(copy->rbnext->rbnext, nullptr);
  EXPECT_EQ(copy->rbnext->rbnext->resval.rbinary.clen, 3);
  acutRelRb(copy);
  // A chunk longer than 127 bytes is refused and the data stays.
  const std::string big(128, 'x');
  // 128 bytes is one more than the longest chunk allowed.
  resbuf* tooBig = acutBuildList(310, 128, big.data(), 0);
  ASSERT_NE(tooBig, nullptr);
  EXPECT_EQ(xrecord->setFromRbChain(*tooBig), Acad::eInvalidInput);
  acutRelRb(tooBig);
  xrecord->close();
  dict->close();

  ASSERT_EQ(acdbOpenObject(object, ownerId, AcDb::kForWrite), Acad::eOk);
  // The dictionary still holds "DATA", and one that is not empty cannot be released.
  EXPECT_EQ(object->releaseExtensionDictionary(), Acad::eContainerNotEmpty);
  object->close();
}

// Each fault is set with a place, a status and a key: a class name, an object's id name or a
// dictionary key. Calls at the same place with another key must work as usual, which the linetype
// table and the model space show.
TEST_F(SymbolTables, FaultPointsAnswerTheirStatus) {
  auto& faults = kvs::testing::faults();
  faults.failAlways("host.table.iterator", Acad::eOutOfMemory, "AcDbLayerTable");
  faults.failAlways("host.space.iterator", Acad::eOutOfMemory, kvs::testing::host::idName(m_db->paperSpaceId()));
  faults.failAlways("host.dict.getAt", Acad::eInvalidInput, "ACAD_GROUP");
  faults.failAlways("host.dict.setAt", Acad::eOutOfMemory, "KVS");

  AcDbLayerTable* layers = nullptr;
  AcDbLinetypeTable* linetypes = nullptr;
  ASSERT_EQ(m_db->getLayerTable(layers), Acad::eOk);
  ASSERT_EQ(m_db->getLinetypeTable(linetypes), Acad::eOk);
  AcDbSymbolTableIterator* it = nullptr;
  EXPECT_EQ(layers->newIterator(it), Acad::eOutOfMemory);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(linetypes->newIterator(it), Acad::eOk);  // keyed by the table's class
  delete it;
  layers->close();
  linetypes->close();

  for (const AcDbObjectId& spaceId : {m_db->modelSpaceId(), m_db->paperSpaceId()}) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, spaceId, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* entities = nullptr;
    // Both spaces are of one class, so the fault has to be keyed by the object's id to strike the
    // paper space alone.
    EXPECT_EQ(AcDbBlockTableRecord::cast(object)->newIterator(entities),
              spaceId == m_db->paperSpaceId() ? Acad::eOutOfMemory : Acad::eOk);
    // Starts as null on each pass, so the delete also suits the pass where no iterator was made.
    delete entities;
    object->close();
  }

  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(named->getAt(u"ACAD_GROUP", id), Acad::eInvalidInput);
  auto* value = new ValueObject;
  EXPECT_EQ(named->setAt(u"KVS", value, id), Acad::eOutOfMemory);
  // The failed setAt must leave no entry behind, and the value is still the test's to delete.
  EXPECT_FALSE(named->has(u"KVS"));
  delete value;
  named->close();
}

TEST_F(SymbolTables, AbortTakesAnAddedRecordBack) {
  AcTransaction* txn = m_db->transactionManager()->startTransaction();
  ASSERT_NE(txn, nullptr);
  AcDbObject* object = nullptr;
  ASSERT_EQ(txn->getObject(object, m_db->linetypeTableId(), AcDb::kForWrite), Acad::eOk);
  auto* dashed = new AcDbLinetypeTableRecord;
  dashed->setName(u"Dashed");
  // The number of dashes comes first, so that indexes 0 and 1 exist when the lengths are set. A
  // positive length is a dash and a negative one a gap.
  dashed->setNumDashes(2);
  dashed->setDashLengthAt(0, 0.5);
  dashed->setDashLengthAt(1, -0.25);
  AcDbObjectId id;
  ASSERT_EQ(AcDbLinetypeTable::cast(object)->add(id, dashed), Acad::eOk);
  // From here the transaction looks after the new record, so it is not closed by hand and its
  // pointer must not be used after the abort.
  ASSERT_EQ(txn->addNewlyCreatedDBRObject(dashed), Acad::eOk);
  ASSERT_EQ(m_db->transactionManager()->abortTransaction(), Acad::eOk);

  AcDbLinetypeTable* linetypes = nullptr;
  // Opened outside any transaction, so the checks below see the state the abort left behind.
  ASSERT_EQ(m_db->getLinetypeTable(linetypes), Acad::eOk);
  EXPECT_FALSE(linetypes->has(u"Dashed"));
  EXPECT_EQ(Names(linetypes), (std::vector<std::u16string>{u"ByBlock", u"ByLayer", u"Continuous"}));
  linetypes->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
