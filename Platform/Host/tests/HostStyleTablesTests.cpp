// Dimension styles, the style variables of the drawing and the session, symbol-name checks and the
// refused append.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::PlainEntity;

// Gives an owned copy of the name, so the text stays usable after the record is closed, as
// DimStyleNames needs. The record must already have a name, because a u16string cannot be built
// from a null pointer.
std::u16string NameOf(const AcDbSymbolTableRecord& record) {
  const ACHAR* name = nullptr;
  record.getName(name);
  return name;
}

// Adds a dimension style of that name; its id.
AcDbObjectId AddDimStyle(AcDbDatabase* db, const ACHAR* name) {
  // AddRecord closes both the style and the table, so a test can open either again right after
  // this call.
  return kvs::testing::host::AddRecord(*db, &AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, name);
}

// The names a table's iterator gives, in order.
std::vector<std::u16string> DimStyleNames(AcDbDatabase* db) {
  std::vector<std::u16string> names;
  AcDbDimStyleTable* table = nullptr;
  EXPECT_EQ(db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
  AcDbDimStyleTableIterator* it = nullptr;
  EXPECT_EQ(table->newIterator(it), Acad::eOk);
  // The EXPECT above does not stop the function, so a failed newIterator still reaches this loop;
  // the test of it for null then skips the loop.
  for (; it && !it->done(); it->step()) {
    AcDbDimStyleTableRecord* record = nullptr;
    EXPECT_EQ(it->getRecord(record, AcDb::kForRead), Acad::eOk);
    // The star folds the dependent flag into the name, so one vector comparison checks names,
    // order and flag together: "Site|Plan" comes out as "Site|Plan*". The name is copied before
    // the record is closed.
    names.push_back(NameOf(*record) + (record->isDependent() ? u"*" : u""));
    record->close();
  }
  // The caller owns the iterator and deletes it while its table is still open.
  delete it;
  table->close();
  return names;
}

TEST(DimStyles, TableHoldsStandardAddsByNameAndMarksDependentRecords) {
  AcDbDatabase db;
  const AcDbObjectId standard = db.dimstyle();
  // A dollar sign does not make a record dependent, a vertical bar does: "Plan$5" is listed
  // without a star, "Site|Plan" with one.
  AddDimStyle(&db, u"Plan$5");
  const AcDbObjectId xref = AddDimStyle(&db, u"Site|Plan");
  EXPECT_EQ(DimStyleNames(&db), (std::vector<std::u16string>{u"Standard", u"Plan$5", u"Site|Plan*"}));

  AcDbDimStyleTable* table = nullptr;
  ASSERT_EQ(db.getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId found;
  // Lookup ignores case: "STANDARD" finds the record named "Standard".
  EXPECT_EQ(table->getAt(u"STANDARD", found), Acad::eOk);
  EXPECT_EQ(found, standard);
  EXPECT_EQ(table->getAt(u"Elevation", found), Acad::eKeyNotFound);
  // Duplicates are also compared without case, so "site|plan" collides with "Site|Plan". A refused
  // record still belongs to the caller, hence the delete.
  auto* twin = new AcDbDimStyleTableRecord;
  twin->setName(u"site|plan");
  EXPECT_EQ(table->add(twin), Acad::eDuplicateRecordName);
  delete twin;
  // The name "Walls" is free, so the refusal can come only from the record's class.
  auto* layer = new AcDbLayerTableRecord;
  layer->setName(u"Walls");
  EXPECT_EQ(table->add(layer), Acad::eWrongObjectType);
  delete layer;
  table->close();

  // The current dimension style is a record of this table only.
  EXPECT_EQ(db.setDimstyle(xref), Acad::eOk);
  EXPECT_EQ(db.dimstyle(), xref);
  // The current layer's id is valid and of the same database, but it names a layer record. The
  // refused call keeps the style set before.
  EXPECT_EQ(db.setDimstyle(db.clayer()), Acad::eInvalidInput);
  EXPECT_EQ(db.dimstyle(), xref);
}

TEST(DimStyles, IteratorFaultIsKeyedByTheTableClass) {
  AcDbDatabase db;
  // The fault acts on creating the iterator and not on opening the table, which still has to
  // succeed below.
  kvs::testing::faults().failAlways("host.table.iterator", Acad::eOutOfMemory, "AcDbDimStyleTable");
  AcDbDimStyleTable* table = nullptr;
  ASSERT_EQ(db.getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
  AcDbDimStyleTableIterator* it = nullptr;
  EXPECT_EQ(table->newIterator(it), Acad::eOutOfMemory);
  // The pointer stays null on failure, so there is nothing to delete.
  EXPECT_EQ(it, nullptr);
  table->close();
}

// host.append refuses with its status; the table or space keeps what it had and the caller keeps the
// object, which never became resident.
TEST(HostAppend, RefusedAddOrAppendChangesNothing) {
  AcDbDatabase db;
  db.modelSpaceId();  // the default drawing is built before the handle seed is taken
  // armed is the status given to the fault, expected the one the call must return. They differ in
  // the second case: armed with 0, the append still has to answer eInvalidInput and not success.
  struct Case {
    const char* key;
    Acad::ErrorStatus armed, expected;
  } cases[] = {
      {"AcDbTextStyleTable", Acad::eOutOfMemory, Acad::eOutOfMemory},
      {"AcDbBlockTableRecord", static_cast<Acad::ErrorStatus>(0), Acad::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    kvs::testing::faults().failAlways("host.append", c.armed, c.key);
    // Compared again after the refusal: a refused object must not use up a handle.
    const AcDbHandle seed = db.handseed();
    AcDbObjectId id;
    AcDbObject* orphan = nullptr;
    // The fault key also picks the branch: a named record for the text style table, an entity for
    // model space.
    if (std::string(c.key) == "AcDbTextStyleTable") {
      AcDbTextStyleTable* table = nullptr;
      ASSERT_EQ(db.getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
      auto* style = new AcDbTextStyleTableRecord;
      style->setName(u"Notes");
      EXPECT_EQ(table->add(id, style), c.expected);
      EXPECT_FALSE(table->has(u"Notes"));
      // One record was there before the refused add, and one must remain.
      EXPECT_EQ(table->kvsRecordIds().size(), 1u);
      table->close();
      orphan = style;
    } else {
      AcDbObject* opened = nullptr;
      ASSERT_EQ(acdbOpenObject(opened, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
      auto* space = AcDbBlockTableRecord::cast(opened);
      auto* entity = new PlainEntity;
      EXPECT_EQ(space->appendAcDbEntity(id, entity), c.expected);
      EXPECT_TRUE(space->kvsEntityIds().empty());
      space->close();
      orphan = entity;
    }
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(orphan->objectId().isNull());
    EXPECT_TRUE(orphan->ownerId().isNull());
    EXPECT_EQ(db.handseed().value(), seed.value());
    // The refused object never passed to the database, so the test frees it through the base
    // pointer set in either branch.
    delete orphan;
    // failAlways stays armed until cleared and would otherwise reach into the next case.
    kvs::testing::faults().clear();
  }
}

// resval is a union, so this suits short variables only; the type that came back is not checked.
int GetShort(const ACHAR* name) {
  resbuf value{};
  EXPECT_EQ(acedGetVar(name, &value), RTNORM);
  return value.resval.rint;
}

double GetReal(const ACHAR* name) {
  resbuf value{};
  EXPECT_EQ(acedGetVar(name, &value), RTNORM);
  return value.resval.rreal;
}

// The string is handed over to the caller, so it is copied first and then freed. A null string
// reads as empty.
std::u16string GetText(const ACHAR* name) {
  resbuf value{};
  EXPECT_EQ(acedGetVar(name, &value), RTNORM);
  std::u16string text = value.resval.rstring ? value.resval.rstring : u"";
  acutDelString(value.resval.rstring);
  return text;
}

// Returns the status instead of checking it, so that refusals can be tested too. restype tells
// acedSetVar which union member to read; number must fit in 16 bits.
int SetShort(const ACHAR* name, int number) {
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = static_cast<Adesk::Int16>(number);
  return acedSetVar(name, &value);
}

// Each new variable: its default, a value it takes and one it refuses (keeping the value taken).
TEST(StyleVariables, DefaultsAcceptedValuesAndRefusals) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  struct Case {
    const ACHAR* name;
    int initial, taken, refused;
  } cases[] = {
      {u"LUPREC", 4, 8, 9}, {u"AUPREC", 0, 3, -1}, {u"OSMODE", 4133, 0, -1}, {u"AUTOSNAP", 63, 17, 64},
  };
  // The default has to be read before the first set. The refused value comes after the taken one,
  // so the last read shows that the refusal kept it: LUPREC goes 4, 8, refuses 9 and stays 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(GetShort(c.name), c.initial);
    EXPECT_EQ(SetShort(c.name, c.taken), RTNORM);
    EXPECT_EQ(SetShort(c.name, c.refused), RTERROR);
    EXPECT_EQ(GetShort(c.name), c.taken);
  }
  AcDbDatabase* db = acdbHostApplicationServices()->workingDatabase();
  // Set through acedSetVar, read through the database: both variables live in the working
  // database.
  EXPECT_EQ(db->luprec(), 8);
  EXPECT_EQ(db->auprec(), 3);

  EXPECT_EQ(GetReal(u"LTSCALE"), 1.0);
  resbuf scale{};
  scale.restype = RTREAL;
  scale.resval.rreal = 0.0;
  // The scale must be above zero; here 0.0 is refused, and further down the setter refuses -1.0
  // and keeps 2.5.
  EXPECT_EQ(acedSetVar(u"LTSCALE", &scale), RTERROR);
  scale.resval.rreal = 2.5;
  EXPECT_EQ(acedSetVar(u"LTSCALE", &scale), RTNORM);
  EXPECT_EQ(db->ltscale(), 2.5);
  EXPECT_EQ(db->setLtscale(-1.0), Acad::eInvalidInput);
  EXPECT_EQ(db->ltscale(), 2.5);

  // DIMSTYLE names the current dimension style; only a style of the drawing is taken.
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  // Adding the style opens a table of the document's database for write, which is why the write
  // lock is held until the end of the test.
  AddDimStyle(db, u"Plan");
  EXPECT_EQ(GetText(u"DIMSTYLE"), u"Standard");
  resbuf name{};
  name.restype = RTSTR;
  // rstring is not const, hence the cast. The text is a literal, so it must not go to
  // acutDelString.
  name.resval.rstring = const_cast<ACHAR*>(u"plan");
  EXPECT_EQ(acedSetVar(u"DIMSTYLE", &name), RTNORM);
  // "plan" was set, yet "Plan" is read: the style is found without regard to case and answers with
  // its own spelling.
  EXPECT_EQ(GetText(u"DIMSTYLE"), u"Plan");
  name.resval.rstring = const_cast<ACHAR*>(u"Elevation");
  EXPECT_EQ(acedSetVar(u"DIMSTYLE", &name), RTERROR);
  EXPECT_EQ(GetText(u"DIMSTYLE"), u"Plan");
  kvs::testing::host::setDocumentWriteLocks(document, 0);
}

// The header variables and the current dimension style come back from a saved drawing.
TEST(StyleVariables, FiledWithTheDrawing) {
  const std::string path8 = (kvs::testing::scratch() / "styles.dwg").string();
  const std::u16string path(path8.begin(), path8.end());
  AcDbDatabase* source = new AcDbDatabase(false, true);
  const AcDbObjectId plan = AddDimStyle(source, u"Plan");
  ASSERT_EQ(source->setDimstyle(plan), Acad::eOk);
  // These values differ from the defaults 4, 0 and 1.0, so a value lost in filing would show.
  ASSERT_EQ(source->setLuprec(6), Acad::eOk);
  ASSERT_EQ(source->setAuprec(2), Acad::eOk);
  ASSERT_EQ(source->setLtscale(0.25), Acad::eOk);
  ASSERT_EQ(source->saveAs(path.c_str()), Acad::eOk);
  // With the source gone, what the copy holds can come only from the file.
  delete source;

  AcDbDatabase* copy = new AcDbDatabase(false, true);
  ASSERT_EQ(copy->readDwgFile(path.c_str()), Acad::eOk);
  EXPECT_EQ(copy->luprec(), 6);
  EXPECT_EQ(copy->auprec(), 2);
  EXPECT_EQ(copy->ltscale(), 0.25);
  AcDbObject* current = nullptr;
  // Object ids belong to one database, so the current style is compared by the name of its record
  // and not with plan.
  ASSERT_EQ(acdbOpenObject(current, copy->dimstyle(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(NameOf(*AcDbDimStyleTableRecord::cast(current)), u"Plan");
  current->close();
  EXPECT_EQ(DimStyleNames(copy), (std::vector<std::u16string>{u"Standard", u"Plan"}));
  delete copy;
}

TEST(SymbolNames, CheckedByTheHostRules) {
  // 255 characters is the longest name taken. Both strings must outlive the table below, which
  // keeps pointers into them.
  const std::u16string longest(255, u'a');
  const std::u16string tooLong(256, u'a');
  // pipes says whether a vertical bar is allowed: "Site|Walls" passes with 1 and fails with 0. The
  // names with other forbidden characters run with 1, so a bar rule cannot be what refuses them.
  struct Case {
    const ACHAR* name;
    int pipes;
    int expected;
  } cases[] = {
      {u"Walls 2", 0, RTNORM},
      {u"Стены-$0_#", 0, RTNORM},
      {longest.c_str(), 0, RTNORM},
      {tooLong.c_str(), 0, RTERROR},
      {u"Site|Walls", 1, RTNORM},
      {u"Site|Walls", 0, RTERROR},
      {u"", 1, RTERROR},
      {nullptr, 1, RTERROR},
      {u"a<b", 1, RTERROR},
      {u"a\\b", 1, RTERROR},
      {u"a\"b", 1, RTERROR},
      {u"a:b", 1, RTERROR},
      {u"a*b", 1, RTERROR},
      {u"a=b", 1, RTERROR},
      {u"a`b", 1, RTERROR},
      {u"a\tb", 1, RTERROR},
  };
  for (const Case& c : cases) {
    // The length stands in for the name, which may be empty or not ASCII; null is caught first,
    // since it has no length to measure.
    SCOPED_TRACE(c.name ? std::to_string(std::char_traits<char16_t>::length(c.name)) : "null");
    EXPECT_EQ(acdbSNValid(c.name, c.pipes), c.expected);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
