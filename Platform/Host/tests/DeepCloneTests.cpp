// wblock, insert and the copy deep clone over a small drawing: ids mapped and translated, references
// kept or nulled, the source left alone, the events' order, and failures that leave nothing behind.
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbIdMapping.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/CloneTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Opens the id as T; null (nothing left open) for an object of another class.
template <class T>
Acad::ErrorStatus OpenAs(T*& object, AcDbObjectId id, AcDb::OpenMode mode) {
  // Opened as a plain AcDbObject and cast afterwards, so that a wrong class can be told apart from
  // an id that doesn't open: the first gives eNotThatKindOfClass, the second the open's own
  // status.
  AcDbObject* opened = nullptr;
  object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(opened, id, mode);
  if (status != Acad::eOk) return status;
  object = T::cast(opened);
  // The caller gets null for a wrong class and would have no pointer to close, so the object is
  // closed here. Left open, it would block later opens for write.
  if (!object) opened->close();
  return object ? Acad::eOk : Acad::eNotThatKindOfClass;
}

using kvs::testing::host::databaseName;
using testing::ElementsAre;

std::vector<std::string> Events() { return kvs::testing::journal("host.events").lines(); }
void ClearEvents() { kvs::testing::journal("host.events").clear(); }

// The events without the per-object ones (objectAppended, objectModified).
std::vector<std::string> Sequence() {
  // Tests that care about the order of phases use this list, as the number of per-object lines
  // between them depends on how much is cloned. Searching with rfind from position 0 matches at
  // the start of a line only.
  std::vector<std::string> kept;
  for (const std::string& line : Events())
    if (line.rfind("objectAppended", 0) != 0 && line.rfind("objectModified", 0) != 0) kept.push_back(line);
  return kept;
}

// Keeps the order of the block record, which the tests rely on when they pick a clone by its
// index. Erased ids are left out, so clones undone by an abort don't count.
std::vector<AcDbObjectId> SpaceEntities(AcDbDatabase& db) {
  AcDbBlockTableRecord* space = nullptr;
  EXPECT_EQ(OpenAs(space, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  std::vector<AcDbObjectId> ids;
  for (const AcDbObjectId& id : space->kvsEntityIds())
    if (!id.isErased()) ids.push_back(id);
  space->close();
  return ids;
}

std::string LayerName(AcDbObjectId entityId) {
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(acdbOpenObject(entity, entityId, AcDb::kForRead), Acad::eOk);
  // The string belongs to the caller, so it is copied into text first and then released with
  // acutDelString.
  ACHAR* name = entity->layer();
  std::string text = kvs::testing::text(name);
  acutDelString(name);
  entity->close();
  return text;
}

AcDbObjectId AssocIdOf(AcDbObjectId hatchId) {
  AcDbHatch* hatch = nullptr;
  EXPECT_EQ(acdbOpenObject(hatch, hatchId, AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids;
  hatch->getAssocObjIds(ids);
  hatch->close();
  // Null stands for no boundary object, but also for more than one; a test expecting a certain id
  // therefore checks as well that it is the sole one.
  return ids.length() == 1 ? ids[0] : AcDbObjectId();
}

// Tells whether a clone was moved: the fixture's outline starts at (0, 0), so the result is the
// displacement itself.
AcGePoint2d FirstVertex(AcDbObjectId polylineId) {
  AcDbPolyline* polyline = nullptr;
  AcGePoint2d point;
  EXPECT_EQ(acdbOpenObject(polyline, polylineId, AcDb::kForRead), Acad::eOk);
  polyline->getPointAt(0, point);
  polyline->close();
  return point;
}

// Two saves of an unchanged database give equal bytes, so comparing them shows whether a call
// touched the database in anything that reaches the file.
std::vector<unsigned char> SavedBytes(AcDbDatabase& db, const char* name) {
  const std::filesystem::path path = kvs::testing::scratch() / name;
  EXPECT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  // Binary mode keeps the stream from translating line ends, which would alter the bytes.
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// The source drawing: a polyline on layer "Walls", a hatch whose boundary is that polyline, and a
// reference to block "B" (holding one line) at (5, 5, 0).
struct Fixture {
  std::unique_ptr<AcDbDatabase> db{new AcDbDatabase(true, true)};
  AcDbObjectId walls, polyline, hatch, reference, block, blockLine;

  // The build order follows the references: the layer before the polyline that lies on it, the
  // block before its reference, the polyline before the hatch that needs its id. An id is null
  // until its object has been appended.
  Fixture() {
    AcDbLayerTable* layers = nullptr;
    EXPECT_EQ(db->getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord;
    layer->setName(u"Walls");
    EXPECT_EQ(layers->add(walls, layer), Acad::eOk);
    layer->close();
    layers->close();

    AcDbBlockTable* blocks = nullptr;
    EXPECT_EQ(db->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(u"B");
    EXPECT_EQ(blocks->add(block, record), Acad::eOk);
    // The line goes in while the block's record is still open for write from being added; after
    // record->close() the record would have to be opened again.
    Append(record, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), blockLine);
    record->close();
    blocks->close();

    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(OpenAs(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* outline = new AcDbPolyline;
    for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 3)})
      outline->addVertexAt(outline->numVerts(), p);
    outline->setClosed(true);
    EXPECT_EQ(outline->setLayer(walls), Acad::eOk);
    Append(space, outline, polyline);
    auto* fill = new AcDbHatch;
    AcGePoint2dArray vertices;
    // The loop keeps vertices of its own besides the link to the polyline, so a transform has to
    // move both; the insert test checks that it does.
    for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 3)}) vertices.append(p);
    EXPECT_EQ(fill->appendLoop(AcDbHatch::kExternal | AcDbHatch::kPolyline, vertices, AcGeDoubleArray()), Acad::eOk);
    fill->setAssociative(true);
    AcDbObjectIdArray boundary;
    // Uses the id filled in by the Append of the outline above, so these two steps can't change
    // places.
    boundary.append(polyline);
    EXPECT_EQ(fill->setAssocObjIdsAt(0, boundary), Acad::eOk);
    Append(space, fill, hatch);
    // Last of three: model space now holds polyline, hatch, reference, in that order, and tests
    // address the clones by it.
    Append(space, new AcDbBlockReference(AcGePoint3d(5, 5, 0), block), reference);
    space->close();
    // Drops the lines written while building, so a test's list starts with its own first call. In
    // a test with two fixtures the second one clears for both.
    ClearEvents();
  }

  // Closes the entity but leaves the record open, so several appends can follow one another; the
  // caller closes the record.
  static void Append(AcDbBlockTableRecord* record, AcDbEntity* entity, AcDbObjectId& id) {
    EXPECT_EQ(record->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
  }
};

AcDbObjectIdArray Array(std::initializer_list<AcDbObjectId> ids) {
  AcDbObjectIdArray array;
  for (const AcDbObjectId& id : ids) array.append(id);
  return array;
}

// Walks from the clones to what they refer to, checking at each step that the id belongs to the
// new database. An id left untranslated would still open, but its database() would be the source.
TEST(DeepClone, WblockClonesTheEntitiesWithWhatTheyReferToAndTranslatesTheirIds) {
  Fixture source;
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(source.db->wblock(out, Array({source.polyline, source.hatch, source.reference}), AcGePoint3d::kOrigin),
            Acad::eOk);
  ASSERT_NE(out, nullptr);
  // The caller owns the database wblock makes; the unique_ptr deletes it even when an ASSERT
  // leaves the test early.
  std::unique_ptr<AcDbDatabase> owned(out);

  const std::vector<AcDbObjectId> clones = SpaceEntities(*out);
  ASSERT_EQ(clones.size(), 3u);
  for (const AcDbObjectId& id : clones) EXPECT_EQ(id.database(), out);
  // The layer came along by name; the hatch's boundary is the polyline's clone.
  EXPECT_EQ(LayerName(clones[0]), "Walls");
  // The hatch refers to an object cloned in the same call, so its id is translated to that clone
  // rather than nulled.
  EXPECT_EQ(AssocIdOf(clones[1]), clones[0]);
  EXPECT_DOUBLE_EQ(FirstVertex(clones[0]).x, 0.0);

  // The block came along with its line, owned by the new block record.
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, clones[2], AcDb::kForRead), Acad::eOk);
  const AcDbObjectId block = reference->blockTableRecord();
  EXPECT_EQ(reference->position(), AcGePoint3d(5, 5, 0));
  reference->close();
  ASSERT_EQ(block.database(), out);
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(OpenAs(record, block, AcDb::kForRead), Acad::eOk);
  const ACHAR* name = nullptr;
  record->getName(name);
  EXPECT_EQ(std::u16string(name), u"B");
  ASSERT_EQ(record->kvsEntityIds().size(), 1u);
  const AcDbObjectId line = record->kvsEntityIds()[0];
  record->close();
  EXPECT_EQ(line.database(), out);
  AcDbObject* lineObject = nullptr;
  ASSERT_EQ(acdbOpenObject(lineObject, line, AcDb::kForRead), Acad::eOk);
  // Ownership is translated like the other references: the line's owner must be the new block
  // record, not the source's.
  EXPECT_EQ(lineObject->ownerId(), block);
  lineObject->close();

  // The whole drawing saves and reads back.
  const std::filesystem::path path = kvs::testing::scratch() / "wblock.dwg";
  ASSERT_EQ(out->saveAs(path.u16string().c_str()), Acad::eOk);
  // Built without the default drawing, as it is to be filled from the file. A reference left
  // pointing outside the new database would be likely to show in this round trip.
  AcDbDatabase reread(false, true);
  ASSERT_EQ(reread.readDwgFile(path.u16string().c_str()), Acad::eOk);
  EXPECT_EQ(SpaceEntities(reread).size(), 3u);
}

// The base point becomes the written drawing's INSBASE, which survives its save; inserted as a block, that
// drawing makes a block with its origin there, so a reference at the origin puts the entity at
// (entity - base point).
TEST(DeepClone, WblockBasePointIsTheInsertedBlocksOrigin) {
  Fixture source;
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(source.db->wblock(out, Array({source.polyline}), AcGePoint3d(1, 2, 0)), Acad::eOk);
  std::unique_ptr<AcDbDatabase> owned(out);
  EXPECT_EQ(out->insbase(), AcGePoint3d(1, 2, 0));
  EXPECT_EQ(FirstVertex(SpaceEntities(*out).at(0)), AcGePoint2d(0, 0)) << "the clones keep their coordinates";
  const std::filesystem::path path = kvs::testing::scratch() / "based.dwg";
  ASSERT_EQ(out->saveAs(path.u16string().c_str()), Acad::eOk);
  // The file read back is what gets inserted, not out itself, so the base point has to survive the
  // save to reach the block.
  AcDbDatabase written(false, true);
  ASSERT_EQ(written.readDwgFile(path.u16string().c_str()), Acad::eOk);
  EXPECT_EQ(written.insbase(), AcGePoint3d(1, 2, 0));

  AcDbDatabase target(true, true);
  AcDbObjectId block;
  ASSERT_EQ(target.insert(block, u"Based", &written, AcDbObjectId()), Acad::eOk);
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(OpenAs(record, block, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(record->origin(), AcGePoint3d(1, 2, 0));
  record->close();
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(OpenAs(space, target.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId referenceId;
  Fixture::Append(space, new AcDbBlockReference(AcGePoint3d::kOrigin, block), referenceId);
  space->close();
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, referenceId, AcDb::kForRead), Acad::eOk);
  AcDbVoidPtrArray pieces;
  // Exploding yields new entities in the coordinates of the reference's space, which makes the
  // block's origin visible. They belong to no database, so the caller has to delete them.
  EXPECT_EQ(reference->explode(pieces), Acad::eOk);
  reference->close();
  ASSERT_EQ(pieces.length(), 1);
  auto* placed = AcDbPolyline::cast(static_cast<AcDbObject*>(pieces[0]));
  ASSERT_NE(placed, nullptr);
  AcGePoint2d first, second;
  placed->getPointAt(0, first);
  placed->getPointAt(1, second);
  // The base point (1, 2) is taken from each vertex: (0, 0) becomes (-1, -2), and the outline's
  // second vertex (4, 0) becomes (3, -2).
  EXPECT_EQ(first, AcGePoint2d(-1, -2));
  EXPECT_EQ(second, AcGePoint2d(3, -2));
  delete placed;
}

// A reference to an object that is not cloned: kept within one database, nulled across databases.
TEST(DeepClone, AReferenceOutsideTheCloneIsKeptWithinADatabaseAndNulledAcross) {
  struct Case {
    const char* name;
    bool acrossDatabases;
  };
  // Both cases clone the hatch alone, without its boundary polyline. The copy's link can go on
  // naming the polyline in the same database; the wblock's can't, as an id of another database
  // would mean nothing in the new one.
  for (const Case& c : {Case{"copy", false}, Case{"wblock", true}}) {
    SCOPED_TRACE(c.name);
    Fixture source;
    std::unique_ptr<AcDbDatabase> out;
    AcDbObjectId clone;
    if (c.acrossDatabases) {
      AcDbDatabase* made = nullptr;
      ASSERT_EQ(source.db->wblock(made, Array({source.hatch}), AcGePoint3d::kOrigin), Acad::eOk);
      out.reset(made);
      clone = SpaceEntities(*made).at(0);
    } else {
      AcDbIdMapping map;
      ASSERT_EQ(source.db->deepCloneObjects(Array({source.hatch}), source.db->modelSpaceId(), map), Acad::eOk);
      // The pair goes in with the source id as its key, and compute fills in the clone's id and
      // the flags. The null value and the false given here are placeholders to be overwritten.
      AcDbIdPair pair(source.hatch, AcDbObjectId(), false);
      ASSERT_TRUE(map.compute(pair));
      EXPECT_TRUE(pair.isCloned() && pair.isPrimary() && pair.isOwnerXlated());
      EXPECT_EQ(map.deepCloneContext(), AcDb::kDcCopy);
      clone = pair.value();
      // The three entities of the fixture and the copy, which was added to the same model space.
      EXPECT_EQ(SpaceEntities(*source.db).size(), 4u);
    }
    EXPECT_EQ(AssocIdOf(clone), c.acrossDatabases ? AcDbObjectId() : source.polyline);
  }
}

TEST(DeepClone, InsertMovesClonesIntoModelSpaceAndLeavesTheSourceAsItWas) {
  Fixture source;
  // Taken before the insert so that the save afterwards can be compared with it byte by byte.
  const std::vector<unsigned char> before = SavedBytes(*source.db, "source-before.dwg");
  AcDbDatabase target(true, true);
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(OpenAs(space, target.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId existing;
  // An entity already in the target shows that insert adds behind what is there: it keeps index 0
  // and the clones start at 1.
  Fixture::Append(space, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), existing);
  space->close();

  // Each clone is moved by 10 along x after its ids are mapped: the polyline starts at (10, 0),
  // the hatch vertex (4, 0) lands on (14, 0), and the reference goes from (5, 5, 0) to (15, 5, 0).
  ASSERT_EQ(target.insert(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)), source.db.get()), Acad::eOk);
  const std::vector<AcDbObjectId> ids = SpaceEntities(target);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0], existing);
  EXPECT_EQ(FirstVertex(ids[1]), AcGePoint2d(10, 0));
  EXPECT_EQ(AssocIdOf(ids[2]), ids[1]);
  AcDbHatch* hatch = nullptr;
  ASSERT_EQ(acdbOpenObject(hatch, ids[2], AcDb::kForRead), Acad::eOk);
  Adesk::Int32 type = 0;
  AcGePoint2dArray vertices;
  AcGeDoubleArray bulges;
  ASSERT_EQ(hatch->getLoopAt(0, type, vertices, bulges), Acad::eOk);
  EXPECT_EQ(vertices[1], AcGePoint2d(14, 0));
  hatch->close();
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, ids[3], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(reference->position(), AcGePoint3d(15, 5, 0));
  // The block the reference names must be the target's own record, as the moved position alone
  // wouldn't show a link still leading to the source.
  EXPECT_EQ(reference->blockTableRecord().database(), &target);
  reference->close();
  EXPECT_EQ(LayerName(ids[1]), "Walls");

  // The source saves to the same bytes as before, and a second insert maps "B" and "Walls" onto the
  // records the first one made instead of cloning them again.
  EXPECT_EQ(SavedBytes(*source.db, "source-after.dwg"), before);
  AcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(target.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
  // Counted after the first insert has brought "B" along, so an equal count later means that the
  // second insert reused that record.
  const std::size_t blockCount = blocks->kvsRecordIds().size();
  blocks->close();
  ASSERT_EQ(target.insert(AcGeMatrix3d(), source.db.get()), Acad::eOk);
  ASSERT_EQ(target.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(blocks->kvsRecordIds().size(), blockCount);
  blocks->close();
  // Entities, unlike named records, are cloned anew on each insert: one that was there, plus
  // three, plus three.
  EXPECT_EQ(SpaceEntities(target).size(), 7u);
}

// Records the deep clone's callbacks with what the map holds at each.
struct CloneProbe : AcEditorReactor {
  std::vector<std::string> seen;
  void beginDeepClone(AcDbDatabase*, AcDbIdMapping& map) override { Note("begin", map); }
  void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus*) override { Note("xlation", map); }
  void endDeepClone(AcDbIdMapping& map) override { Note("end", map); }
  void abortDeepClone(AcDbIdMapping& map) override { Note("abort", map); }
  // Walks the whole map and adds up the flags, each true counting as 1. The two totals show how
  // far the clone has come: clones are entered between begin and xlation, translations between
  // xlation and end.
  void Note(const char* event, const AcDbIdMapping& map) {
    std::size_t cloned = 0, translated = 0;
    for (AcDbIdMappingIter it(map); !it.done(); it.next()) {
      AcDbIdPair pair;
      it.getMap(pair);
      cloned += pair.isCloned();
      translated += pair.isOwnerXlated();
    }
    seen.push_back(std::string(event) + " cloned=" + std::to_string(cloned) + " translated=" + std::to_string(translated));
  }
};

// The journal gives the order of phases, and the probe gives the state of the map at each. A
// reactor that looks up clones in beginDeepCloneXlation depends on both: by then all clones are in
// the map, but their references still lead to the sources.
TEST(DeepClone, EventsFollowTheCopyOrder) {
  Fixture source;
  CloneProbe probe;
  acedEditor->addReactor(&probe);
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(source.db->wblock(out, Array({source.polyline, source.reference}), AcGePoint3d(1, 2, 3)), Acad::eOk);
  std::unique_ptr<AcDbDatabase> owned(out);
  const std::string to = databaseName(out);
  // The new database announces itself first; the clones' transaction starts after beginDeepClone and ends
  // (closing them) before endDeepClone.
  EXPECT_THAT(Sequence(), ElementsAre("databaseConstructed " + to, "beginWblock " + to + " db1",
                                      "beginDeepClone " + to + " 11", "transactionAboutToStart " + to + " 0",
                                      "transactionStarted " + to + " 1", "beginDeepCloneXlation " + to,
                                      "transactionAboutToEnd " + to + " 1", "transactionEnded " + to + " 0",
                                      "endDeepClone " + to, "endWblock " + to));
  // Clones are appended between the begin and the translation; five: polyline, reference, layer
  // "Walls", block "B" and its line.
  const std::vector<std::string> all = Events();
  const auto begin = std::find(all.begin(), all.end(), "beginDeepClone " + to + " 11");
  const auto xlation = std::find(all.begin(), all.end(), "beginDeepCloneXlation " + to);
  // Bounded by the two phase lines, so an object appended outside that stretch would make the
  // count differ from 5.
  EXPECT_EQ(std::count_if(begin, xlation, [](const std::string& l) { return l.rfind("objectAppended", 0) == 0; }), 5);
  EXPECT_THAT(probe.seen, ElementsAre("begin cloned=0 translated=0", "xlation cloned=5 translated=0",
                                      "end cloned=5 translated=5"));

  // The probe stays registered, but its entries were compared above; from here just the journal is
  // looked at.
  ClearEvents();
  AcDbDatabase target(true, true);
  ASSERT_EQ(target.insert(AcGeMatrix3d(), source.db.get()), Acad::eOk);
  const std::string into = databaseName(&target);
  EXPECT_THAT(Sequence(), ElementsAre("databaseConstructed " + into, "beginInsert " + into + " db1",
                                      "beginDeepClone " + into + " 6", "transactionAboutToStart " + into + " 0",
                                      "transactionStarted " + into + " 1", "beginDeepCloneXlation " + into,
                                      "transactionAboutToEnd " + into + " 1", "transactionEnded " + into + " 0",
                                      "endDeepClone " + into, "endInsert " + into));
  acedEditor->removeReactor(&probe);
}

// A reactor refusing at beginDeepCloneXlation aborts the clone like a failure.
struct RefusingProbe : AcEditorReactor {
  // Writing to status is how a reactor refuses, as the callback returns nothing. The cloning code
  // reads it back after the call.
  void beginDeepCloneXlation(AcDbIdMapping&, Acad::ErrorStatus* status) override { *status = Acad::eNotApplicable; }
};

// Fails the clone in three ways, by two injected faults and a reactor's refusal, and then once
// more at the start of the transaction. Each time the target must look as it did and the last
// event must be the abort matching the begin.
TEST(DeepClone, AFailureLeavesNoNewObjectBehind) {
  struct Case {
    const char* name;
    bool wblock;
    bool refuseInReactor;
  };
  // The name is more than a label in the first two cases: it is also the fault point handed to
  // failAlways. The wblock case has to stay first, because its expected list names the databases
  // by number: source db1, target db2, the new one db3.
  for (const Case& c : {Case{"host.wblock", true, false}, Case{"host.insert", false, false},
                        Case{"reactor refuses insert", false, true}}) {
    SCOPED_TRACE(c.name);
    Fixture source;
    AcDbDatabase target(true, true);
    const std::vector<AcDbObjectId> targetBefore = SpaceEntities(target);
    // The seed is the next handle to be given out, so whatever the insert creates has a handle
    // from this value up to the seed read afterwards.
    const Adesk::UInt64 firstNew = target.handseed().value();
    RefusingProbe refusing;
    if (c.refuseInReactor)
      acedEditor->addReactor(&refusing);
    else
      kvs::testing::faults().failAlways(c.name, Acad::eFileAccessErr);

    if (c.wblock) {
      // Starts as a value that isn't null, so finding null afterwards proves that wblock reset it
      // instead of leaving it alone. The pointer is never followed.
      AcDbDatabase* out = reinterpret_cast<AcDbDatabase*>(1);
      EXPECT_EQ(source.db->wblock(out, Array({source.hatch, source.reference}), AcGePoint3d::kOrigin),
                Acad::eFileAccessErr);
      EXPECT_EQ(out, nullptr);
      // The aborted transaction sends nothing.
      EXPECT_THAT(Sequence(), ElementsAre("databaseConstructed db2", "databaseConstructed db3", "beginWblock db3 db1",
                                          "beginDeepClone db3 11", "transactionAboutToStart db3 0",
                                          "transactionStarted db3 1", "beginDeepCloneXlation db3",
                                          "abortDeepClone db3", "abortWblock db3", "databaseToBeDestroyed db3",
                                          "goodbye db3"));
    } else {
      // Compared with NE because the two insert cases fail with different statuses, one from the
      // injected fault and one from the reactor.
      EXPECT_NE(target.insert(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0)), source.db.get()), Acad::eOk);
      EXPECT_EQ(SpaceEntities(target), targetBefore);
      // Every object the insert made answers as undone.
      ASSERT_GT(target.handseed().value(), firstNew);
      // Goes through every handle given out during the insert. The ASSERT_GT before it makes sure
      // that there is at least one, as an empty range would pass without checking anything.
      for (Adesk::UInt64 handle = firstNew; handle < target.handseed().value(); ++handle) {
        AcDbObjectId id;
        ASSERT_EQ(target.getAcDbObjectId(id, false, handle), Acad::eOk);
        AcDbObject* object = nullptr;
        // Opened with erased objects allowed, so a clone that was merely erased would open.
        // ePermanentlyErased says that its creation was undone.
        EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead, true), Acad::ePermanentlyErased);
      }
      AcDbLayerTable* layers = nullptr;
      ASSERT_EQ(target.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
      // The layer came along as something the entities refer to, so undoing the entities alone
      // would leave it in the table.
      EXPECT_FALSE(layers->has(u"Walls"));
      layers->close();
      EXPECT_EQ(Sequence().back(), "abortInsert " + databaseName(&target));
    }
    acedEditor->removeReactor(&refusing);
    // Faults hold until cleared, so without this the next case would fail for the wrong reason.
    kvs::testing::faults().clear();
  }

  // No transaction for the clones: nothing is cloned and nothing is left to undo.
  Fixture source;
  AcDbDatabase target(true, true);
  const std::vector<AcDbObjectId> before = SpaceEntities(target);
  // Set after the fixture and the target are ready, so that building them isn't affected.
  kvs::testing::faults().failAlways("host.txn.start");
  EXPECT_EQ(target.insert(AcGeMatrix3d(), source.db.get()), Acad::eNoTransactionStarted);
  EXPECT_EQ(SpaceEntities(target), before);
  // Even without a transaction, the insert that was announced is closed by its abort, so a
  // listener can pair the two.
  EXPECT_EQ(Sequence().back(), "abortInsert " + databaseName(&target));
  kvs::testing::faults().clear();
}

// Each call has one wrong argument, and all are refused before the first event: not even
// beginWblock or beginInsert is sent, so no abort is owed either.
TEST(DeepClone, RefusedArgumentsChangeNothing) {
  Fixture source;
  Fixture other;
  AcDbDatabase* out = nullptr;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An entity, as wblock wants, but from another database.
  EXPECT_EQ(source.db->wblock(out, Array({other.polyline}), AcGePoint3d::kOrigin), Acad::eInvalidInput);
  // From the right database, but a layer record is no entity.
  EXPECT_EQ(source.db->wblock(out, Array({source.walls}), AcGePoint3d::kOrigin), Acad::eInvalidInput);
  EXPECT_EQ(source.db->wblock(out, Array({source.polyline}), AcGePoint3d(nan, 0, 0)), Acad::eInvalidInput);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(source.db->insert(AcGeMatrix3d(), nullptr), Acad::eInvalidInput);
  // A database can't be inserted into itself: source and target have to differ.
  EXPECT_EQ(source.db->insert(AcGeMatrix3d(), source.db.get()), Acad::eInvalidInput);
  AcDbIdMapping map;
  // The owner given is a layer record, which can't hold entities.
  EXPECT_EQ(source.db->deepCloneObjects(Array({source.polyline}), source.walls, map), Acad::eInvalidInput);
  EXPECT_TRUE(Events().empty());
}

// databaseToBeDestroyed for a database its maker deletes: once, before the database's goodbye.
TEST(DeepClone, DeletingASideDatabaseTellsTheEditorReactorsOnce) {
  struct Farewells : AcEditorReactor {
    std::vector<AcDbDatabase*> seen;
    void databaseToBeDestroyed(AcDbDatabase* database) override { seen.push_back(database); }
  } farewells;
  acedEditor->addReactor(&farewells);
  auto* side = new AcDbDatabase(true, true);
  // The name is taken while the database is alive, for use after it has been deleted.
  const std::string name = databaseName(side);
  ClearEvents();
  delete side;
  // Compares the address alone; the database behind it is gone by now.
  EXPECT_THAT(farewells.seen, ElementsAre(side));
  EXPECT_THAT(Events(), ElementsAre("databaseToBeDestroyed " + name, "goodbye " + name));
  acedEditor->removeReactor(&farewells);
}

// Clones the source's polyline into model space while the ids are translated, as a reactor may.
struct CloneDuringXlation : AcEditorReactor {
  AcDbObjectId source;
  // Both start as a failure, so if the callback never ran, the test's check for eOk would notice.
  Acad::ErrorStatus status = Acad::eNotApplicable, again = Acad::eNotApplicable;
  AcDbObjectId clone;
  // Runs in the middle of a clone and adds to it through the map it is given. The polyline's clone
  // is made after the planned ones, yet in time for translation, so references to the polyline can
  // still be led to it.
  void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus*) override {
    AcDbObject* object = nullptr;
    AcDbObject* owner = nullptr;
    ASSERT_EQ(acdbOpenObject(object, source, AcDb::kForRead), Acad::eOk);
    // Open for write because the clone is appended to it.
    ASSERT_EQ(acdbOpenObject(owner, object->ownerId(), AcDb::kForWrite), Acad::eOk);
    AcDbObject* made = nullptr;
    status = object->deepClone(owner, made, map);
    // A successful deepClone hands back the clone open for write. Its id is kept for the test, and
    // closing it is up to the reactor.
    if (made) {
      EXPECT_TRUE(made->isWriteEnabled());
      clone = made->objectId();
      made->close();
    }
    AcDbObject* second = nullptr;
    // The map now holds this source, so a second request is refused and gives no object; a source
    // has one clone for each map.
    again = object->deepClone(owner, second, map);
    EXPECT_EQ(second, nullptr);
    owner->close();
    object->close();
  }
};

// Runs the same reactor twice, once with the clone ending well and once with a fault that aborts
// it, to show that the object added by the reactor shares the fate of the rest.
TEST(DeepClone, AnObjectClonedDuringTranslationJoinsTheCloneAndLeavesWithItsAbort) {
  struct Case {
    const char* name;
    bool abort;
  };
  for (const Case& c : {Case{"ended", false}, Case{"aborted", true}}) {
    SCOPED_TRACE(c.name);
    Fixture source;
    CloneDuringXlation reactor;
    // Has to be set before the clone runs, as the reactor opens this id in its callback.
    reactor.source = source.polyline;
    acedEditor->addReactor(&reactor);
    if (c.abort) kvs::testing::faults().failAlways("host.clone", Acad::eInvalidInput);
    // The hatch goes into block "B", so model space is free to take the polyline's clone.
    AcDbIdMapping map;
    const Acad::ErrorStatus status =
        kvs::testing::host::runDeepClone(Array({source.hatch}), source.block, AcDb::kDcExplode, map);
    // Fault and reactor go before the checks, so that a failing ASSERT further down can't leave
    // them in place for later tests.
    kvs::testing::faults().clear();
    acedEditor->removeReactor(&reactor);
    EXPECT_EQ(map.deepCloneContext(), AcDb::kDcExplode);
    EXPECT_EQ(reactor.status, Acad::eOk);
    EXPECT_EQ(reactor.again, Acad::eAlreadyInDb) << "a source the map holds";
    const std::string db = databaseName(source.db.get());
    AcDbIdPair pair(source.polyline, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    // Holds in both cases: the map still names the clone after an abort, though the id can no
    // longer be opened.
    EXPECT_EQ(pair.value(), reactor.clone);
    if (c.abort) {
      EXPECT_EQ(status, Acad::eInvalidInput);
      EXPECT_THAT(Sequence(), testing::Contains("abortDeepClone " + db));
      // The fixture's three entities alone; the hatch's clone would have gone to "B" and isn't
      // counted here in either case.
      EXPECT_EQ(SpaceEntities(*source.db).size(), 3u) << "the clone is undone";
      AcDbObject* gone = nullptr;
      // Even with erased objects allowed the id doesn't open, so the clone was undone rather than
      // erased.
      EXPECT_NE(acdbOpenObject(gone, reactor.clone, AcDb::kForRead, true), Acad::eOk);
      continue;
    }
    ASSERT_EQ(status, Acad::eOk);
    EXPECT_THAT(Sequence(), testing::Contains("beginDeepClone " + db + " 1"));
    EXPECT_TRUE(pair.isCloned() && pair.isPrimary() && pair.isOwnerXlated()) << "translated with the rest";
    const std::vector<AcDbObjectId> space = SpaceEntities(*source.db);
    // Three entities and the polyline's clone, which comes last as it was appended last.
    ASSERT_EQ(space.size(), 4u);
    EXPECT_EQ(space.back(), reactor.clone);
    AcDbObject* clone = nullptr;
    ASSERT_EQ(acdbOpenObject(clone, reactor.clone, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(clone->ownerId(), source.db->modelSpaceId());
    clone->close();
    EXPECT_EQ(FirstVertex(reactor.clone), AcGePoint2d(0, 0));
    // The hatch's clone, in "B", takes the polyline's clone as its boundary.
    AcDbIdPair hatch(source.hatch, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(hatch));
    // Had the reactor not cloned the polyline, this link would have stayed with the polyline
    // itself, as in the copy case above. Being in the map at translation is what redirects it.
    EXPECT_EQ(AssocIdOf(hatch.value()), reactor.clone);
  }
  // Outside a running clone there is nothing to join.
  Fixture source;
  AcDbIdMapping map;
  AcDbObject* object = nullptr;
  AcDbObject* owner = nullptr;
  ASSERT_EQ(acdbOpenObject(object, source.polyline, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(acdbOpenObject(owner, source.db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObject* clone = nullptr;
  // The same call as in the reactor, on open objects and with a map, but that map belongs to no
  // clone in progress. It is refused with eNotApplicable and makes nothing.
  EXPECT_EQ(object->deepClone(owner, clone, map), Acad::eNotApplicable);
  EXPECT_EQ(clone, nullptr);
  owner->close();
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
