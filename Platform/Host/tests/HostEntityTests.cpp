// Entities' common properties (defaults, refusals, a saved drawing keeping them) and the hand-over of
// an object's identity.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendOpen;

// Copies a string handed out by a getter and frees the original, so getters can be used directly
// inside an expectation. A null result reads as "(null)", which fails the comparison with a clear
// message instead of crashing.
std::u16string Take(ACHAR* text) {
  std::u16string copy = text ? text : u"(null)";
  acutDelString(text);
  return copy;
}

AcDbObjectId AppendClosedSolid(AcDbDatabase& db) { return kvs::testing::host::AppendClosed(db, new AcDb3dSolid); }

AcDbObjectId AddLayer(AcDbDatabase& db, const ACHAR* name) {
  return kvs::testing::host::AddRecord(db, &AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, name);
}

// The first half works on a solid outside any database: defaults, then refused values, then the
// defaults once more. The second half appends a solid, because layers, linetypes and materials can
// only be checked against a database.
TEST(HostEntity, NewEntityDefaultsAndRefusedValuesChangeNothing) {
  AcDb3dSolid solid;
  // 256 is the colour index that stands for "by layer", in line with the entity colour checked
  // next.
  EXPECT_EQ(solid.colorIndex(), 256);
  EXPECT_TRUE(solid.entityColor().isByLayer());
  EXPECT_EQ(Take(solid.layer()), u"0");
  EXPECT_EQ(Take(solid.linetype()), u"ByLayer");
  EXPECT_EQ(solid.linetypeScale(), 1.0);
  EXPECT_EQ(solid.lineWeight(), AcDb::kLnWtByLayer);
  EXPECT_EQ(Take(solid.plotStyleName()), u"ByLayer");
  EXPECT_EQ(solid.visibility(), AcDb::kVisible);
  EXPECT_TRUE(solid.materialId().isNull());
  EXPECT_TRUE(solid.transparency().isByLayer());
  AcDbExtents extents;
  // A new solid has no body yet and therefore no extents to report.
  EXPECT_EQ(solid.getGeomExtents(extents), Acad::eInvalidExtents);

  // Colour indexes end at 256, so 257 is the first value past the range.
  EXPECT_EQ(solid.setColorIndex(257), Acad::eInvalidInput);
  // NaN is tried as well because every ordered comparison with it is false: a check written as
  // scale <= 0 would let it through.
  for (double scale : {0.0, -1.0, std::nan("")}) EXPECT_EQ(solid.setLinetypeScale(scale), Acad::eInvalidInput);
  // Line weights are a fixed set of values, not a range. 7 falls between two of them, so a check
  // of the limits alone would accept it.
  EXPECT_EQ(solid.setLineWeight(static_cast<AcDb::LineWeight>(7)), Acad::eInvalidInput);
  EXPECT_EQ(solid.setPlotStyleName(u""), Acad::eInvalidInput);
  EXPECT_EQ(solid.setVisibility(static_cast<AcDb::Visibility>(2)), Acad::eInvalidInput);
  EXPECT_EQ(solid.visibility(), AcDb::kVisible);
  AcCmTransparency invalid;
  invalid.setMethod(AcCmTransparency::kErrorValue);
  EXPECT_EQ(solid.setTransparency(invalid), Acad::eInvalidInput);
  EXPECT_TRUE(solid.transparency().isByLayer());
  EXPECT_EQ(solid.setLayer(u"0"), Acad::eNoDatabase);  // no working database
  // Read again after all the refusals, to show that none of them stored its value before returning
  // the error.
  EXPECT_EQ(solid.colorIndex(), 256);
  EXPECT_EQ(solid.linetypeScale(), 1.0);
  EXPECT_EQ(solid.lineWeight(), AcDb::kLnWtByLayer);

  // Added to a database, the entity takes its current layer; names and ids are checked there.
  AcDbDatabase db(true, true);
  const AcDbObjectId walls = AddLayer(db, u"Walls");
  // Made current before the solid is appended, so that the layer found on it below can only come
  // from this setting and not from the default layer "0".
  ASSERT_EQ(db.setClayer(walls), Acad::eOk);
  auto* added = new AcDb3dSolid;
  AppendOpen(db, added);
  EXPECT_EQ(added->layerId(), walls);
  EXPECT_EQ(added->linetypeId(), db.celtype());
  // An unknown name and an id of the wrong kind get different answers: eKeyNotFound when the
  // lookup fails, eInvalidInput when a linetype's id is given as a layer or a layer's id as a
  // linetype.
  EXPECT_EQ(added->setLayer(u"Roof"), Acad::eKeyNotFound);
  EXPECT_EQ(added->setLayer(db.continuousLinetype()), Acad::eInvalidInput);
  EXPECT_EQ(added->setLinetype(walls), Acad::eInvalidInput);
  EXPECT_EQ(added->setLayer(u"0"), Acad::eOk);
  EXPECT_EQ(Take(added->layer()), u"0");
  // A material is a live object of the entity's database (or null: by layer).
  AcDbDatabase other(true, true);
  // The foreign object is live and valid in its own database, so belonging to another database is
  // the only ground for refusing it.
  const AcDbObjectId foreign = kvs::testing::host::AddClosed(&other, new kvs::testing::host::ValueObject);
  EXPECT_EQ(added->setMaterial(foreign), Acad::eInvalidInput);
  EXPECT_EQ(added->setMaterial(AcDbObjectId::kNull), Acad::eOk);
  EXPECT_TRUE(added->materialId().isNull());
  // Closed before the databases leave scope. The solid belongs to db and must not be deleted here.
  added->close();
}

TEST(HostEntity, SavedDrawingKeepsTheCommonProperties) {
  const std::u16string path = (kvs::testing::scratch() / "props.dwg").u16string();
  // Object ids belong to one database in memory, while handles are stored in the file. The handles
  // are what finds the same objects again after reading.
  AcDbHandle handle, materialHandle;
  {
    // The inner scope destroys this database before the file is read, so every value checked below
    // must have come from the file.
    AcDbDatabase db(true, true);
    AddLayer(db, u"Walls");
    // A plain dictionary serves as the material, since setMaterial accepts it as a live object of
    // the same database.
    const AcDbObjectId material = kvs::testing::host::AddClosed(&db, new AcDbDictionary);
    materialHandle = material.handle();
    auto* solid = new AcDb3dSolid;
    handle = AppendOpen(db, solid).handle();
    AcCmColor green;
    green.setRGB(0, 200, 10);
    EXPECT_EQ(solid->setColor(green), Acad::eOk);
    // The name is given in lower case on purpose: lookup ignores case, and the layer later reads
    // back under its record's own spelling, "Walls".
    EXPECT_EQ(solid->setLayer(u"walls"), Acad::eOk);
    EXPECT_EQ(solid->setLinetype(u"Continuous"), Acad::eOk);
    EXPECT_EQ(solid->setLinetypeScale(2.5), Acad::eOk);
    EXPECT_EQ(solid->setLineWeight(AcDb::kLnWt035), Acad::eOk);
    EXPECT_EQ(solid->setPlotStyleName(u"Heavy"), Acad::eOk);
    EXPECT_EQ(solid->setMaterial(material), Acad::eOk);
    // The explicit UInt8 selects the constructor that takes an alpha value, which is what alpha()
    // returns below.
    EXPECT_EQ(solid->setTransparency(AcCmTransparency(Adesk::UInt8{77})), Acad::eOk);
    solid->close();
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
  }
  // The first argument is false because a database about to be filled by readDwgFile must not be
  // given default contents first.
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId id;
  // The false means that a handle not found is an error, so no new entry is made for it.
  ASSERT_EQ(copy.getAcDbObjectId(id, false, handle), Acad::eOk);
  AcDb3dSolid* solid = nullptr;
  ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(solid->entityColor().isByColor());
  EXPECT_EQ(solid->color().green(), 200);
  EXPECT_EQ(Take(solid->layer()), u"Walls");
  // The id has to point into the database just read. Comparing names alone would not show that.
  EXPECT_EQ(solid->layerId().database(), &copy);
  EXPECT_EQ(Take(solid->linetype()), u"Continuous");
  EXPECT_EQ(solid->linetypeScale(), 2.5);
  EXPECT_EQ(solid->lineWeight(), AcDb::kLnWt035);
  EXPECT_EQ(Take(solid->plotStyleName()), u"Heavy");
  EXPECT_EQ(solid->materialId().handle(), materialHandle);
  EXPECT_EQ(solid->materialId().database(), &copy);
  EXPECT_EQ(solid->transparency().alpha(), 77);

  // setPropertiesFrom copies all eight and the visibility; setDatabaseDefaults makes it visible again.
  AcDb3dSolid other;
  // The visibility is checked in both directions: other starts invisible and turns visible from
  // solid, then invisible again from hidden. Starting out visible, the first copy would prove
  // nothing.
  ASSERT_EQ(other.setVisibility(AcDb::kInvisible), Acad::eOk);
  AcDb3dSolid hidden;
  ASSERT_EQ(hidden.setVisibility(AcDb::kInvisible), Acad::eOk);
  EXPECT_EQ(other.setPropertiesFrom(solid), Acad::eOk);
  EXPECT_EQ(other.visibility(), AcDb::kVisible);
  EXPECT_EQ(other.setPropertiesFrom(&hidden), Acad::eOk);
  EXPECT_EQ(other.visibility(), AcDb::kInvisible);
  other.setDatabaseDefaults(&copy);
  EXPECT_EQ(other.visibility(), AcDb::kVisible);
  // Copied a second time because hidden and the database defaults have meanwhile replaced the
  // values taken from solid.
  EXPECT_EQ(other.setPropertiesFrom(solid), Acad::eOk);
  EXPECT_EQ(other.layerId(), solid->layerId());
  EXPECT_EQ(other.color(), solid->color());
  EXPECT_EQ(Take(other.plotStyleName()), u"Heavy");
  EXPECT_EQ(other.materialId(), solid->materialId());
  EXPECT_EQ(other.transparency(), solid->transparency());
  solid->close();
}

// Persistent reactors: listed once each in the order added, by a writer (or the maker of an object not
// resident yet), journaled, and readable while the object is closed.
TEST(HostEntity, PersistentReactorsAreListedOnceInTheOrderAdded) {
  AcDbDatabase db(true, true);
  const AcDbObjectId first = AppendClosedSolid(db);
  const AcDbObjectId second = AppendClosedSolid(db);
  auto* solid = new AcDb3dSolid;
  const AcDbObjectId id = AppendOpen(db, solid);
  EXPECT_EQ(solid->addPersistentReactor(AcDbObjectId::kNull), Acad::eNullObjectId);
  // The second reactor goes in before the first, so a list sorted by id or creation would not
  // match. Adding it again answers eOk but changes neither the list nor the journal.
  EXPECT_EQ(solid->addPersistentReactor(second), Acad::eOk);
  EXPECT_EQ(solid->addPersistentReactor(first), Acad::eOk);
  EXPECT_EQ(solid->addPersistentReactor(second), Acad::eOk);
  solid->close();
  // The solid is closed by now, and the pointer stays usable because the database keeps the
  // object.
  EXPECT_EQ(kvs::testing::host::persistentReactors(solid), (std::vector<AcDbObjectId>{second, first}));
  EXPECT_TRUE(solid->hasPersistentReactor(first));
  EXPECT_FALSE(solid->hasPersistentReactor(id));
  const std::string name = kvs::testing::host::idName(id);
  // Two lines for four calls: the refused null id and the repeated id leave no trace in the
  // journal.
  EXPECT_EQ(kvs::testing::journal("host.reactors").lines(),
            (std::vector<std::string>{"addPersistent " + name + " " + kvs::testing::host::idName(second),
                                      "addPersistent " + name + " " + kvs::testing::host::idName(first)}));

  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, first, AcDb::kForRead), Acad::eOk);
  // Open for read is not enough to add a reactor. The list of this object stays empty, although it
  // is itself listed on the solid: the link goes one way.
  EXPECT_EQ(reader->addPersistentReactor(id), Acad::eNotOpenForWrite);
  EXPECT_TRUE(kvs::testing::host::persistentReactors(reader).empty());
  reader->close();
  // An object outside any database cannot be opened for write, yet whoever made it may already add
  // reactors.
  AcDb3dSolid loose;
  EXPECT_EQ(loose.addPersistentReactor(first), Acad::eOk);
  EXPECT_EQ(kvs::testing::host::persistentReactors(&loose), (std::vector<AcDbObjectId>{first}));
  EXPECT_TRUE(kvs::testing::host::persistentReactors(nullptr).empty());
}

// Removing a persistent reactor: by a writer, in place (the others keep their order), journaled; an id
// not listed changes nothing and is not journaled.
TEST(HostEntity, PersistentReactorsAreRemovedInPlace) {
  AcDbDatabase db(true, true);
  const AcDbObjectId first = AppendClosedSolid(db);
  const AcDbObjectId second = AppendClosedSolid(db);
  const AcDbObjectId third = AppendClosedSolid(db);
  auto* solid = new AcDb3dSolid;
  const AcDbObjectId id = AppendOpen(db, solid);
  // Three reactors are needed so that the one removed has a neighbour on each side, which makes a
  // change of order visible.
  for (const AcDbObjectId& reactor : {first, second, third}) ASSERT_EQ(solid->addPersistentReactor(reactor), Acad::eOk);
  solid->close();
  // Drops the three lines written by adding, so that the last check sees removals only.
  kvs::testing::journal("host.reactors").clear();

  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(reader->removePersistentReactor(second), Acad::eNotOpenForWrite);
  reader->close();
  AcDbObject* writer = nullptr;
  ASSERT_EQ(acdbOpenObject(writer, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(writer->removePersistentReactor(AcDbObjectId::kNull), Acad::eNullObjectId);
  EXPECT_EQ(writer->removePersistentReactor(second), Acad::eOk);
  // The id is gone already, and asking again is still eOk. The same holds for the solid's own id
  // on the next line, which was never listed.
  EXPECT_EQ(writer->removePersistentReactor(second), Acad::eOk);
  EXPECT_EQ(writer->removePersistentReactor(id), Acad::eOk);
  // Exactly first and third remain, in their old order. Filling the gap with the last entry would
  // also pass here, but closing it by re-adding would show in the journal.
  EXPECT_EQ(writer->persistentReactorIds(), (std::vector<AcDbObjectId>{first, third}));
  EXPECT_TRUE(writer->isModified());
  writer->close();
  EXPECT_FALSE(kvs::testing::host::persistentReactors(writer).empty());
  // One line in all: the refusals for the reader and the null id, the repeated removal and the
  // unlisted id are not journaled.
  EXPECT_EQ(kvs::testing::journal("host.reactors").lines(),
            (std::vector<std::string>{"removePersistent " + kvs::testing::host::idName(id) + " " +
                                      kvs::testing::host::idName(second)}));
}

class HandOver : public testing::Test {
 protected:
  // Leaves m_old open for write, since handOverTo requires that. It carries xdata and an extension
  // dictionary, so that there is something to move besides the id.
  void SetUp() override {
    // The application name must be registered in the database before xdata under that name is
    // accepted.
    ASSERT_TRUE(kvsAddRegApp(&m_db, u"KVSAPP"));
    m_old = new AcDb3dSolid;
    m_id = AppendOpen(m_db, m_old);
    // The 0 ends the argument list. The chain belongs to the caller, so it is released after
    // setXData.
    resbuf* xdata = acutBuildList(kXdRegAppName, u"KVSAPP", kXdInteger16, 7, 0);
    EXPECT_EQ(m_old->setXData(xdata), Acad::eOk);
    acutRelRb(xdata);
    EXPECT_EQ(m_old->createExtensionDictionary(), Acad::eOk);
    m_dictionary = m_old->extensionDictionary();
    m_owner = m_old->ownerId();
  }

  AcDbDatabase m_db{true, true};
  AcDb3dSolid* m_old = nullptr;
  AcDbObjectId m_id, m_dictionary, m_owner;
};

// Success is reported as eObjectToBeDeleted, not eOk: the id now belongs to the new object, and
// the old one is left for the caller to delete.
TEST_F(HandOver, NewObjectTakesTheIdXdataAndExtensionDictionary) {
  ASSERT_EQ(m_old->addPersistentReactor(m_dictionary), Acad::eOk);
  auto* copy = new AcDb3dSolid;
  ASSERT_EQ(m_old->handOverTo(copy), Acad::eObjectToBeDeleted);
  EXPECT_TRUE(copy->hasPersistentReactor(m_dictionary)) << "the reactors follow the id";
  // The reactors are moved and not copied, so the old object has none left.
  EXPECT_FALSE(m_old->hasPersistentReactor(m_dictionary));
  EXPECT_EQ(copy->objectId(), m_id);
  EXPECT_EQ(copy->ownerId(), m_owner);
  EXPECT_EQ(copy->extensionDictionary(), m_dictionary);
  // The new object takes over the open state as well, which is why it has to be closed below.
  EXPECT_TRUE(copy->isWriteEnabled());
  resbuf* xdata = copy->xData(u"KVSAPP");
  ASSERT_NE(xdata, nullptr);
  // The first node of the chain is the application name, so the integer 7 is in the node after it.
  EXPECT_EQ(xdata->rbnext->resval.rint, 7);
  acutRelRb(xdata);
  // With no id and no longer open, the old object has left the database. Only then may it be
  // deleted directly.
  EXPECT_TRUE(m_old->objectId().isNull());
  EXPECT_FALSE(m_old->isReadEnabled());
  delete m_old;  // not resident any more: no misuse
  copy->close();

  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, m_id, AcDb::kForRead), Acad::eOk);
  // Opening the unchanged id now yields the new object's pointer, so holders of the id need not
  // know about the exchange.
  EXPECT_EQ(opened, copy);
  opened->close();
}

TEST_F(HandOver, RefusalsLeaveBothObjectsAsTheyWere) {
  // A successor that already lives in the database has an id of its own and cannot take another.
  auto* resident = new AcDb3dSolid;
  AppendOpen(m_db, resident);
  resident->close();
  // A local object is enough here because every hand-over to it is refused. After a success the
  // database would own it.
  AcDb3dSolid copy;
  EXPECT_EQ(m_old->handOverTo(nullptr), Acad::eInvalidInput);
  EXPECT_EQ(m_old->handOverTo(m_old), Acad::eInvalidInput);
  EXPECT_EQ(m_old->handOverTo(resident), Acad::eInvalidInput);
  AcDb3dSolid loose;
  EXPECT_EQ(loose.handOverTo(&copy), Acad::eNoDatabase);
  // The fault is tied to this one object's name, and its status comes back to the caller
  // unchanged.
  kvs::testing::faults().failAlways("host.handOver", Acad::eWasOpenForRead, kvs::testing::host::idName(m_id));
  EXPECT_EQ(m_old->handOverTo(&copy), Acad::eWasOpenForRead);
  kvs::testing::faults().clear();
  // eObjectToBeDeleted is the code for success. Passed on from a failure, it would lead the caller
  // to delete an object still in the database, so it is answered as eInvalidInput.
  kvs::testing::faults().failAlways("host.handOver", Acad::eObjectToBeDeleted);
  EXPECT_EQ(m_old->handOverTo(&copy), Acad::eInvalidInput);
  kvs::testing::faults().clear();
  m_old->close();
  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, m_id, AcDb::kForRead), Acad::eOk);
  // The object is the same one that reader points to, now open for read only, and that is refused
  // too.
  EXPECT_EQ(m_old->handOverTo(&copy), Acad::eNotOpenForWrite);
  // After all the refusals the old object still has its id and dictionary, and the intended
  // successor has received neither.
  EXPECT_EQ(m_old->objectId(), m_id);
  EXPECT_EQ(m_old->extensionDictionary(), m_dictionary);
  EXPECT_TRUE(copy.objectId().isNull());
  EXPECT_TRUE(copy.extensionDictionary().isNull());
  reader->close();
}

// A solid whose class parts note what they saw: subHandOverTo answers a settable status; subClose
// notes whether the object was still open for write and new.
class NotingSolid : public AcDb3dSolid {
 public:
  Acad::ErrorStatus handOverAnswer = Acad::eOk;
  std::vector<std::string> seen;

 protected:
  Acad::ErrorStatus subHandOverTo(AcDbObject* newObject) override {
    // Equal ids would mean that the id had already moved when the class part ran. Different ids
    // mean that the old object still held it.
    seen.push_back(std::string("handOver ") + (objectId() == newObject->objectId() ? "moved" : "in place"));
    return handOverAnswer;
  }
  Acad::ErrorStatus subClose() override {
    // The state is noted before the base class runs, so it is the state in which the class part
    // was called.
    seen.push_back(std::string("close") + (isWriteEnabled() ? " write" : "") + (isNewObject() ? " new" : ""));
    return AcDb3dSolid::subClose();
  }
};

// Covers the order in which the class parts run: subClose while the object is still open, and
// subHandOverTo before anything has moved, so that it can still refuse.
TEST(HostClassParts, HandOverRunsTheClassPartFirstAndCloseSeesTheOpenObject) {
  AcDbDatabase db(true, true);
  auto* solid = new NotingSolid;
  const AcDbObjectId id = AppendOpen(db, solid);
  // The object counts as new until its first close, and opening it again does not make it new once
  // more.
  EXPECT_TRUE(solid->isNewObject());
  solid->close();
  EXPECT_FALSE(solid->isNewObject());
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_FALSE(opened->isNewObject());
  solid->assertWriteEnabled();
  opened->close();
  // Both closes see the object still open for write, but only the first sees it as new.
  EXPECT_EQ(solid->seen, (std::vector<std::string>{"close write new", "close write"}));

  // A refusal of the class part (36 included) hands nothing over.
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite), Acad::eOk);
  AcDb3dSolid copy;
  // An ordinary refusal reaches the caller as it is. eObjectToBeDeleted would read as success, so
  // it becomes eInvalidInput. The solid stays open for write after a refusal, which lets the loop
  // try again.
  for (Acad::ErrorStatus refusal : {Acad::eNotApplicable, Acad::eObjectToBeDeleted}) {
    solid->handOverAnswer = refusal;
    EXPECT_EQ(solid->handOverTo(&copy), refusal == Acad::eObjectToBeDeleted ? Acad::eInvalidInput : refusal);
    EXPECT_EQ(solid->objectId(), id);
    EXPECT_TRUE(copy.objectId().isNull());
  }
  // Clears the notes of the two closes and the two refused attempts, so that only the successful
  // hand-over is compared.
  solid->seen.clear();
  solid->handOverAnswer = Acad::eOk;
  auto* successor = new AcDb3dSolid;
  EXPECT_EQ(solid->handOverTo(successor), Acad::eObjectToBeDeleted);
  // "in place" shows that the class part ran before the id moved. There is no "close" entry, so
  // the hand-over does not go through subClose.
  EXPECT_EQ(solid->seen, (std::vector<std::string>{"handOver in place"}));
  // The solid has left the database and is deleted here, while the successor is now resident and
  // only needs closing.
  delete solid;
  successor->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
