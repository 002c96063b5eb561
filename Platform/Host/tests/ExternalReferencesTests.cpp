// External references: attaching saved drawings as references, the references to a block, insert as a
// block (new, or in place of a reference's block), detaching, reloading and binding a reference, its
// path and the file lock of a reference edited in place.
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/XrefTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::attachXref;
using Lines = std::vector<std::string>;

// Runs read on the block record of the id, open for read.
template <class Read>
void WithBlock(AcDbObjectId id, Read read) {
  // The assertions need a function that returns void, so results leave through what read captures.
  // An assertion failing inside read ends only read, and the record is still closed below. The
  // record must not be used after that.
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  auto* record = AcDbBlockTableRecord::cast(object);
  ASSERT_NE(record, nullptr);
  read(*record);
  object->close();
}

// Copies the name into a string of its own, so it does not depend on the record staying open.
std::string NameOf(const AcDbBlockTableRecord& record) {
  const ACHAR* name = nullptr;
  record.getName(name);
  return kvs::testing::text(name);
}

// The record's id list can still hold erased entities, so they are filtered out here; the order is
// kept.
std::vector<AcDbObjectId> LiveEntities(const AcDbBlockTableRecord& record) {
  std::vector<AcDbObjectId> ids;
  for (const AcDbObjectId& id : record.kvsEntityIds())
    if (!id.isErased()) ids.push_back(id);
  return ids;
}

// Works for any block, including that of an external reference. The entity passes to the database
// and is closed along with the block, so callers keep only the id.
AcDbObjectId Append(AcDbDatabase& /*db*/, AcDbObjectId block, AcDbEntity* entity) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(AcDbBlockTableRecord::cast(object)->appendAcDbEntity(id, entity), Acad::eOk);
  entity->close();
  object->close();
  return id;
}

// A saved drawing of two lines in model space, and a drawing to attach it to.
class ExternalReferencesTest : public ::testing::Test {
 protected:
  // The source drawing exists only inside this function; the tests work from the saved file. The
  // journal is cleared last, so each test begins with an empty one.
  void SetUp() override {
    AcDbDatabase source(true, true);
    Append(source, source.modelSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    Append(source, source.modelSpaceId(), new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));
    m_path = (kvs::testing::scratch() / "part.dwg").u16string();
    ASSERT_EQ(source.saveAs(m_path.c_str()), Acad::eOk);
    kvs::testing::journal("host.xrefs").clear();
  }
  // Attaches through the testing helper, which can also leave a reference unresolved. A failure is
  // reported here, and the id then stays null.
  AcDbObjectId Attach(const char16_t* name, bool overlay = false, bool resolved = true) {
    AcDbObjectId id;
    EXPECT_EQ(attachXref(&m_db, name, m_path.c_str(), overlay, resolved, &id), Acad::eOk);
    return id;
  }
  // Places a reference in model space whatever the block, so tests can also use it for blocks that
  // are not external references.
  AcDbObjectId Reference(AcDbObjectId block) {
    return Append(m_db, m_db.modelSpaceId(), new AcDbBlockReference(AcGePoint3d(2, 2, 0), block));
  }
  // Asks the block for the references to it and copies the array into a vector, so that the order
  // can be compared as well.
  std::vector<AcDbObjectId> References(AcDbObjectId block) {
    AcDbObjectIdArray ids;
    WithBlock(block, [&](AcDbBlockTableRecord& record) { EXPECT_EQ(record.getBlockReferenceIds(ids), Acad::eOk); });
    return {ids.asArrayPtr(), ids.asArrayPtr() + ids.length()};
  }

  std::u16string m_path;
  AcDbDatabase m_db{true, true};
};

TEST_F(ExternalReferencesTest, AttachKeepsTheStatePathAndSideDatabase) {
  const AcDbObjectId attached = Attach(u"part");
  const AcDbObjectId overlay = Attach(u"over", true);
  const AcDbObjectId unresolved = Attach(u"lost", false, false);
  WithBlock(attached, [&](AcDbBlockTableRecord& record) {
    EXPECT_TRUE(record.isFromExternalReference());
    EXPECT_FALSE(record.isFromOverlayReference());
    EXPECT_EQ(record.xrefStatus(), AcDb::kXrfResolved);
    const ACHAR* path = nullptr;
    ASSERT_EQ(record.pathName(path), Acad::eOk);
    EXPECT_EQ(std::u16string(path), m_path);
    AcDbDatabase* side = record.xrefDatabase();
    ASSERT_NE(side, nullptr);
    // The link runs both ways: the record knows its side database, and that database knows the
    // record it was loaded for.
    EXPECT_EQ(side->xrefBlockId(), attached);
    const ACHAR* fileName = nullptr;
    ASSERT_EQ(side->getFilename(fileName), Acad::eOk);
    EXPECT_EQ(std::u16string(fileName), m_path);
  });
  WithBlock(overlay, [](AcDbBlockTableRecord& record) {
    EXPECT_TRUE(record.isFromExternalReference());
    EXPECT_TRUE(record.isFromOverlayReference());
  });
  WithBlock(unresolved, [](AcDbBlockTableRecord& record) {
    EXPECT_EQ(record.xrefStatus(), AcDb::kXrfUnresolved);
    EXPECT_EQ(record.xrefDatabase(), nullptr);
    // Passing true makes no difference either: an unresolved reference has no side database to
    // hand out.
    EXPECT_EQ(record.xrefDatabase(true), nullptr);
  });
  WithBlock(m_db.modelSpaceId(), [](AcDbBlockTableRecord& record) {
    EXPECT_EQ(record.xrefStatus(), AcDb::kXrfNotAnXref);
    EXPECT_EQ(record.xrefDatabase(), nullptr);
  });
  const std::string path = kvs::standin::ToUtf8(m_path);
  // One line per attachment, in order, with the path in UTF-8. The unresolved one is recorded too.
  EXPECT_EQ(kvs::testing::journal("host.xrefs").lines(),
            (Lines{"attach part " + path + " attachment resolved", "attach over " + path + " overlay resolved",
                   "attach lost " + path + " attachment unresolved"}));

  // A file that does not read adds nothing.
  AcDbObjectId none;
  const std::u16string missing = (kvs::testing::scratch() / "missing.dwg").u16string();
  EXPECT_EQ(attachXref(&m_db, u"gone", missing.c_str(), false, true, &none), Acad::eFileAccessErr);
  EXPECT_TRUE(none.isNull());
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db.getBlockTable(table, AcDb::kForRead), Acad::eOk);
  // The name must not remain in the table either, as it would block a later attachment under that
  // name.
  EXPECT_FALSE(table->has(u"gone"));
  table->close();
}

TEST_F(ExternalReferencesTest, BlockReferenceIdsSkipErasedOnes) {
  const AcDbObjectId block = Attach(u"part");
  const AcDbObjectId first = Reference(block);
  const AcDbObjectId erased = Reference(block);
  const AcDbObjectId second = Reference(block);
  // A reference to a different block, which must not turn up in the list.
  Reference(m_db.paperSpaceId());
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, erased, AcDb::kForWrite), Acad::eOk);
  object->erase();
  object->close();
  EXPECT_EQ(References(block), (std::vector<AcDbObjectId>{first, second}));
  // A block that nothing refers to gives an empty list with eOk; only a record outside any
  // database, as below, gives an error.
  EXPECT_TRUE(References(m_db.modelSpaceId()).empty());
  AcDbBlockTableRecord loose;
  AcDbObjectIdArray ids;
  EXPECT_EQ(loose.getBlockReferenceIds(ids), Acad::eNoDatabase);
}

// In place: the reference's block keeps its id and references, takes the name and the drawing's
// entities, and is no reference any more. New: a record of its own.
TEST_F(ExternalReferencesTest, InsertAsABlockInPlaceOrNew) {
  const AcDbObjectId block = Attach(u"part");
  const AcDbObjectId reference = Reference(block);
  // Gives the reference's block something to lose: inserting in place has to erase this line, and
  // the count of two live entities below would be three if it stayed.
  const AcDbObjectId former = Append(m_db, block, new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 5, 0)));
  AcDbDatabase* side = nullptr;
  WithBlock(block, [&](AcDbBlockTableRecord& record) { side = record.xrefDatabase(); });

  AcDbObjectId bound;
  ASSERT_EQ(m_db.insert(bound, u"Bound", side, block), Acad::eOk);
  EXPECT_EQ(bound, block);
  WithBlock(block, [&](AcDbBlockTableRecord& record) {
    EXPECT_EQ(NameOf(record), "Bound");
    EXPECT_FALSE(record.isFromExternalReference());
    EXPECT_EQ(record.xrefStatus(), AcDb::kXrfNotAnXref);
    const std::vector<AcDbObjectId> entities = LiveEntities(record);
    ASSERT_EQ(entities.size(), 2u);
    // The entities are copies owned by this drawing, not the side database's own.
    EXPECT_EQ(entities[0].database(), &m_db);
  });
  EXPECT_TRUE(former.isErased());
  // The reference in model space needs no change, because the block it names kept its id.
  EXPECT_EQ(References(block), (std::vector<AcDbObjectId>{reference}));

  AcDbObjectId fresh;
  // A null id asks for a new record. The same side database serves a second time, so the insert in
  // place has not used it up.
  ASSERT_EQ(m_db.insert(fresh, u"Fresh", side, AcDbObjectId()), Acad::eOk);
  EXPECT_NE(fresh, block);
  WithBlock(fresh, [](AcDbBlockTableRecord& record) {
    EXPECT_EQ(NameOf(record), "Fresh");
    EXPECT_EQ(LiveEntities(record).size(), 2u);
  });
  EXPECT_EQ(kvs::testing::journal("host.xrefs").lines().back(), "insert Fresh new");
}

TEST_F(ExternalReferencesTest, RefusedOrFailedInsertChangesNothing) {
  const AcDbObjectId block = Attach(u"part");
  Attach(u"other");  // holds the name "other"
  AcDbDatabase* side = nullptr;
  WithBlock(block, [&](AcDbBlockTableRecord& record) { side = record.xrefDatabase(); });
  AcDbObjectId id;
  // Every row is wrong in one respect only, so the status belongs to that mistake. The id is
  // shared by all rows and must stay null throughout.
  const struct {
    const char* name;
    const char16_t* blockName;
    AcDbDatabase* source;
    AcDbObjectId replace;
    Acad::ErrorStatus status;
  } rows[] = {
      {"empty name", u"", side, block, Acad::eInvalidInput},
      {"no source", u"X", nullptr, block, Acad::eInvalidInput},
      {"itself", u"X", &m_db, block, Acad::eInvalidInput},
      {"a layout", u"X", side, m_db.modelSpaceId(), Acad::eInvalidInput},
      {"name taken", u"other", side, block, Acad::eDuplicateRecordName},
      {"new, name taken", u"part", side, AcDbObjectId(), Acad::eDuplicateRecordName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(m_db.insert(id, row.blockName, row.source, row.replace), row.status);
    EXPECT_TRUE(id.isNull());
  }
  // The failure is forced for both forms, since inserting in place and making a new record leave
  // different things behind when they stop halfway.
  for (const AcDbObjectId& replace : {block, AcDbObjectId()}) {
    kvs::testing::faults().failAlways("host.insert", Acad::eFileAccessErr);
    EXPECT_EQ(m_db.insert(id, u"Bound", side, replace), Acad::eFileAccessErr);
    kvs::testing::faults().clear();
  }
  WithBlock(block, [](AcDbBlockTableRecord& record) {
    EXPECT_EQ(NameOf(record), "part");
    EXPECT_EQ(record.xrefStatus(), AcDb::kXrfResolved);
    // An attached block has no entities of its own here; the lines are in its side database. Any
    // entity found would be left over from a failed insert.
    EXPECT_TRUE(LiveEntities(record).empty());
  });
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db.getBlockTable(table, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(table->has(u"Bound"));
  table->close();
}

TEST_F(ExternalReferencesTest, DetachErasesTheBlockAndItsReferences) {
  const AcDbObjectId block = Attach(u"part");
  const AcDbObjectId first = Reference(block);
  const AcDbObjectId second = Reference(block);
  // Detaching takes only a name and looks it up in the working database, so that has to be set
  // first.
  acdbHostApplicationServices()->setWorkingDatabase(&m_db);
  // The name is matched without regard to case, while the journal records it as it was typed.
  EXPECT_EQ(acedXrefDetach(u"PART"), Acad::eOk);
  EXPECT_TRUE(first.isErased());
  EXPECT_TRUE(second.isErased());
  EXPECT_TRUE(block.isErased());
  EXPECT_EQ(kvs::testing::journal("host.xrefs").lines().back(), "detach PART");
  EXPECT_EQ(acedXrefDetach(u"part"), Acad::eKeyNotFound);
  // Model space is found by its name but is no external reference, hence a different status from
  // the unknown name above.
  EXPECT_EQ(acedXrefDetach(u"*Model_Space"), Acad::eInvalidInput);
  EXPECT_EQ(acedXrefDetach(u""), Acad::eInvalidInput);
  // Taken back before the fixture destroys the database; it also sets up the last check, a detach
  // with no working database.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(acedXrefDetach(u"part"), Acad::eNoDatabase);
}

TEST_F(ExternalReferencesTest, AttachReloadAndBindThroughTheEditor) {
  AcDbObjectId part;
  ASSERT_EQ(acdbAttachXref(&m_db, m_path.c_str(), u"part", part), Acad::eOk);
  AcDbDatabase* first = nullptr;
  // Kept only to be compared after the reload; it must not be followed then, as the reload puts
  // another database in its place.
  WithBlock(part, [&](AcDbBlockTableRecord& record) { first = record.xrefDatabase(); });
  ASSERT_NE(first, nullptr);
  AcDbObjectId taken;
  EXPECT_EQ(acdbAttachXref(&m_db, m_path.c_str(), u"part", taken), Acad::eDuplicateRecordName);
  EXPECT_TRUE(taken.isNull());

  // Reloading reads the drawing again into a new side database.
  AcDbObjectIdArray ids;
  ids.append(part);
  ASSERT_EQ(acedXrefReload(ids, true, &m_db), Acad::eOk);
  WithBlock(part, [&](AcDbBlockTableRecord& record) {
    EXPECT_NE(record.xrefDatabase(), first);
    ASSERT_NE(record.xrefDatabase(), nullptr);
    EXPECT_EQ(record.xrefDatabase()->xrefBlockId(), part);
  });
  // Binding: the block keeps its id and name, takes the drawing's lines and is no reference any more.
  ASSERT_EQ(acdbBindXrefs(&m_db, ids, false, false, true), Acad::eOk);
  WithBlock(part, [](AcDbBlockTableRecord& record) {
    EXPECT_FALSE(record.isFromExternalReference());
    EXPECT_EQ(NameOf(record), "part");
    EXPECT_EQ(LiveEntities(record).size(), 2u);
  });
  const Lines lines = kvs::testing::journal("host.xrefs").lines();
  // Four lines for five calls or steps: the attachment refused for its name leaves none, and
  // binding writes two, because it does its work through an insert in place of the block.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "attach part " + kvs::testing::text(m_path) + " attachment resolved");
  EXPECT_EQ(lines[1], "reload part");
  // An rfind from position 0 that returns 0 means "starts with". The rest of the line is left
  // unchecked.
  EXPECT_EQ(lines[2].rfind("insert part replacing ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "bind part bind");
  // A block that is no reference any more is refused by both.
  EXPECT_EQ(acedXrefReload(ids, true, &m_db), Acad::eInvalidInput);
  EXPECT_EQ(acdbBindXrefs(&m_db, ids, true), Acad::eInvalidInput);
}

TEST_F(ExternalReferencesTest, FaultPointsChangeNothing) {
  const AcDbObjectId part = Attach(u"part");
  AcDbObjectIdArray ids;
  ids.append(part);
  AcDbDatabase* side = nullptr;
  WithBlock(part, [&](AcDbBlockTableRecord& record) { side = record.xrefDatabase(); });
  // Cleared after the one attachment that is meant to succeed, so that any line found at the end
  // comes from a call that failed.
  kvs::testing::journal("host.xrefs").clear();
  // Armed only now, because the attachment above goes through one of these points itself.
  for (const char* point : {"host.xref.attach", "host.xref.reload", "host.xref.bind", "host.xref.lock",
                            "host.xref.setPath"})
    kvs::testing::faults().failAlways(point, Acad::eFileAccessErr);
  AcDbObjectId other;
  EXPECT_EQ(acdbAttachXref(&m_db, m_path.c_str(), u"other", other), Acad::eFileAccessErr);
  EXPECT_EQ(acedXrefReload(ids, true, &m_db), Acad::eFileAccessErr);
  EXPECT_EQ(acdbBindXrefs(&m_db, ids, true), Acad::eFileAccessErr);
  AcEdXrefFileLock lock;
  EXPECT_EQ(lock.lockFile(part), Acad::eFileAccessErr);
  EXPECT_FALSE(lock.isLocked());
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, part, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(acdbSetXrefPathName(AcDbBlockTableRecord::cast(object), u"elsewhere.dwg"), Acad::eFileAccessErr);
  object->close();
  WithBlock(part, [&](AcDbBlockTableRecord& record) {
    EXPECT_TRUE(record.isFromExternalReference());
    // The same side database as before: the failed reload neither dropped nor replaced it.
    EXPECT_EQ(record.xrefDatabase(), side);
    const ACHAR* path = nullptr;
    record.pathName(path);
    EXPECT_EQ(std::u16string(path), m_path);
  });
  EXPECT_TRUE(kvs::testing::journal("host.xrefs").lines().empty());
}

TEST_F(ExternalReferencesTest, FileLockAndPathSetter) {
  const AcDbObjectId part = Attach(u"part");
  // An ordinary line, whose id is valid but names no external reference.
  const AcDbObjectId plain = Append(m_db, m_db.modelSpaceId(), new AcDbLine);
  kvs::testing::journal("host.xrefs").clear();
  {
    AcEdXrefFileLock lock;
    EXPECT_EQ(lock.lockFile(plain), Acad::eInvalidInput);
    // The refused lock has left nothing to release.
    EXPECT_EQ(lock.releaseFile(), Acad::eNotApplicable);
    ASSERT_EQ(lock.lockFile(part), Acad::eOk);
    // One lock object holds a file once; asking again is refused, and the first lock stays in
    // force until the scope ends.
    EXPECT_EQ(lock.lockFile(part), Acad::eWasOpenForWrite);
    EXPECT_EQ(acdbRestoreOriginalXrefSymbols(nullptr), Acad::eInvalidInput);
  }  // released by the destructor
  // Only the calls that succeeded are recorded, so the refused ones leave no trace between these
  // two lines.
  EXPECT_EQ(kvs::testing::journal("host.xrefs").lines(), (Lines{"lock part", "release part"}));

  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, part, AcDb::kForWrite), Acad::eOk);
  auto* record = AcDbBlockTableRecord::cast(object);
  EXPECT_EQ(acdbSetXrefPathName(record, nullptr), Acad::eInvalidInput);
  // The path is only stored here and not looked for on disk, so a file that does not exist is
  // accepted.
  EXPECT_EQ(acdbSetXrefPathName(record, u"moved.dwg"), Acad::eOk);
  const ACHAR* path = nullptr;
  record->pathName(path);
  EXPECT_EQ(std::u16string(path), u"moved.dwg");
  object->close();
  // The next reload reads the new path.
  AcDbObjectIdArray ids;
  ids.append(part);
  // The original drawing is still in its place, so this failure shows that the path is taken from
  // the record and not remembered from the attachment.
  EXPECT_EQ(acedXrefReload(ids, true, &m_db), Acad::eFileAccessErr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
