// The export of host objects to a new drawing file, over a small model space (a polyline, a hatch, a
// block reference and a line) in an open document, read back from the saved file.
#include "DocumentTestFixture.h"
#include "EventsCaller/CEventsCaller.h"

#include "KVSHostGate/KvDimStyles.h"
#include "Styles/StyleTables.h"
#include "GateUtils/ExportObjectsToFile.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "ModuleEntityTestClasses.h"
#include "Resources/GateStrings.h"

#include <KvMVGlobal.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/HostTesting.h>
#include <MFC/AfxResource.h>
#include <MFC/Testing/FileDialogTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;
using Lines = std::vector<std::string>;

// What the event bridge will do with a database that goes away: its platform document is dropped.
struct DropOnDestroy : AcEditorReactor {
  void databaseToBeDestroyed(AcDbDatabase* database) override {
    destroyed.push_back(kvs::testing::host::databaseName(database));
    gKvDocManager.DropDocument(database);
  }
  std::vector<std::string> destroyed;
};

// One entity read back from a saved drawing.
struct SavedEntity {
  std::string className;
  AcGePoint3d point;  // the polyline's first vertex, the block reference's position, the line's start
};

// A pointer as the ZEVove module journals it.
std::string PointerText(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

// The document parameters: the document each ApplyTo was given, journaled to "test.params".
class ParamsObject : public IKvDocumentParams {
 public:
  HRESULT SetDocument(IKvDocument* /*document*/) override { return S_OK; }
  HRESULT ApplyTo(IKvDocument* document) override {
    kvs::testing::record("test.params", "ApplyTo", PointerText(document));
    return S_OK;
  }
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  static HRESULT Create(IKvObject** object) {
    *object = static_cast<IKvObject*>(new ParamsObject);
    return S_OK;
  }

 protected:
  ParamsObject() { AddInterface(IID_IKvDocumentParams, static_cast<IKvDocumentParams*>(this)); }
};

// The extents of the fixture's objects. The host gives extents of its curves only, so the line
// (2,3)-(31,21) carries them; the polyline, the hatch and the block reference lie inside. Their lower
// corner is the base point.
const AcGePoint3d kExtentsLow(2, 3, 0);
const AcGePoint3d kExtentsHigh(31, 21, 0);
const AcGePoint3d kBase = kExtentsLow;

// The call before comes before the host's write-out, the call after after its end.
void ExpectAroundTheWriteOut(const std::string& before, const std::string& after) {
  const std::vector<kvs::testing::JournalEntry> entries = kvs::testing::merged({"kvxctl.samples", "host.events"});
  auto position = [&](const std::string& kind) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.kind == kind; }) -
           entries.begin();
  };
  const auto size = static_cast<std::ptrdiff_t>(entries.size());
  EXPECT_LT(position(before), position("beginWblock"));
  EXPECT_LT(position("endWblock"), position(after));
  EXPECT_LT(position(after), size);
}

// A point as the journals write it: "x,y,z".
std::string Text(const AcGePoint3d& point) {
  return kvs::testing::num(point.x) + "," + kvs::testing::num(point.y) + "," + kvs::testing::num(point.z);
}

class ExportTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    m_work = m_document->database();
    // The module's strings come from its resource handle.
    m_previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(kResources);
    kvs::standin::RegisterStringTable(kResources, kvs::gate::GateStringTable(), kvs::gate::GateStringCount());
    acedEditor->addReactor(&m_bridge);
    kvs::testing::registerSamples();
    gpKvObjManager->RegisterFactory(CLSID_KvDocumentParams, &ParamsObject::Create, nullptr, -1, 0, 0);
    gpKvStyleManager = &kvs::testing::kvtyp::styleManager();
    // The current document makes the host object of what is added to it: the format's box as a line.
    kvs::testing::kvtyp::objManager().setAddObjectHandler([this](IKvObject* object) {
      auto* format = dynamic_cast<kvs::testing::TestFormat*>(object);
      if (!format) return E_FAIL;
      KvGePoint3d low, high;
      format->box().getMinMaxPoints(low, high);
      const AcDbObjectId id = Append(new AcDbLine(AcGePoint3d(low.x, low.y, 0), AcGePoint3d(high.x, high.y, 0)));
      gIdsManager.Link(object->getWorkID(), id);
      m_formatLine = id;
      return S_OK;
    });

    // The working drawing's platform document exists before the export, as in the running program.
    m_workDocument = gKvDocManager.GetOrCreateDocument(m_work, true);
    m_documents = gKvDocManager.documentCount();
    m_polyline = AddPolyline();
    m_hatch = AddHatch();
    m_reference = AddBlockReference(AcGePoint3d(30, 20, 0));
    m_line = Append(new AcDbLine(kExtentsLow, kExtentsHigh));
    m_path = Path("out.dwg");
  }
  void TearDown() override {
    gpKvStyleManager = nullptr;
    acedEditor->removeReactor(&m_bridge);
    kvs::standin::UnregisterStringTable(kResources);
    AfxSetResourceHandle(m_previousResources);
    kvs::testing::faults().clear();
    m_workDocument.Release();
    Forget();
    gIdsManager.PurgeDatabase(m_work);
    kvs::testing::host::closeDocument(m_document);
    DocumentTest::TearDown();
  }

  // Appends the entity to the working drawing's model space under a document lock; its id.
  AcDbObjectId Append(AcDbEntity* entity) {
    AcAxDocLock lock(m_work);
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_work->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(table->getAt(u"*Model_Space", space, AcDb::kForWrite), Acad::eOk);
    table->close();
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return id;
  }
  AcDbObjectId AddPolyline() {
    auto* polyline = new AcDbPolyline;
    polyline->addVertexAt(0, AcGePoint2d(2, 3));
    polyline->addVertexAt(1, AcGePoint2d(12, 3));
    polyline->addVertexAt(2, AcGePoint2d(12, 8));
    return Append(polyline);
  }
  AcDbObjectId AddHatch() {
    auto* hatch = new AcDbHatch;
    hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
    AcGePoint2dArray vertices;
    for (const AcGePoint2d& point : {AcGePoint2d(4, 4), AcGePoint2d(6, 4), AcGePoint2d(6, 6)}) vertices.append(point);
    AcGeDoubleArray bulges;
    for (int i = 0; i < 3; ++i) bulges.append(0.0);
    hatch->appendLoop(AcDbHatch::kPolyline, vertices, bulges);
    return Append(hatch);
  }
  // A block "Mark" holding one line, referenced at the position.
  AcDbObjectId AddBlockReference(const AcGePoint3d& position) {
    AcAxDocLock lock(m_work);
    auto* block = new AcDbBlockTableRecord;
    block->setName(u"Mark");
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_work->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId blockId;
    EXPECT_EQ(table->add(blockId, block), Acad::eOk);
    table->close();
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    EXPECT_EQ(block->appendAcDbEntity(line), Acad::eOk);
    line->close();
    block->close();
    return Append(new AcDbBlockReference(position, blockId));
  }

  // The name of the current text style of the written drawing; empty when it does not read.
  std::string SavedTextStyle() const {
    auto* database = new AcDbDatabase(false, true);
    std::string name;
    if (database->readDwgFile(m_path.c_str()) == Acad::eOk)
      name = kvs::standin::ToUtf8(static_cast<const WCHAR*>(kvs::gate::SymbolRecordName(database->textstyle())));
    delete database;
    return name;
  }
  // The model-space entities of the saved file, in order; empty when it does not read.
  std::vector<SavedEntity> ReadBack() const {
    std::vector<SavedEntity> entities;
    auto* database = new AcDbDatabase(false, true);
    if (database->readDwgFile(m_path.c_str()) == Acad::eOk) {
      AcDbObject* object = nullptr;
      acdbOpenObject(object, database->modelSpaceId(), AcDb::kForRead);
      if (auto* space = AcDbBlockTableRecord::cast(object)) {
        AcDbBlockTableRecordIterator* iterator = nullptr;
        space->newIterator(iterator);
        for (iterator->start(); !iterator->done(); iterator->step()) {
          AcDbEntity* entity = nullptr;
          if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
          SavedEntity saved{kvs::standin::ToUtf8(entity->isA()->name()), AcGePoint3d()};
          if (auto* polyline = AcDbPolyline::cast(entity)) polyline->getPointAt(0, saved.point);
          if (auto* reference = AcDbBlockReference::cast(entity)) saved.point = reference->position();
          if (auto* line = AcDbLine::cast(entity)) saved.point = line->startPoint();
          entities.push_back(saved);
          entity->close();
        }
        delete iterator;
        space->close();
      }
    }
    delete database;
    return entities;
  }
  static std::vector<std::string> ClassNames(const std::vector<SavedEntity>& entities) {
    std::vector<std::string> names;
    for (const SavedEntity& entity : entities) names.push_back(entity.className);
    return names;
  }
  bool FileWritten() const { return std::filesystem::exists(std::filesystem::path(m_path)); }

  // What every way out leaves: no new platform document, the lock given back.
  void ExpectCleanedUp() const {
    EXPECT_EQ(gKvDocManager.documentCount(), m_documents);
    EXPECT_EQ(m_document->lockCount(), 0);
  }

  KvsExportParams Options(bool allObjects = false) const {
    KvsExportParams options;
    options.path = m_path.c_str();
    options.bAllObjects = allObjects;
    return options;
  }
  KvsArray<AcDbObjectId> Ids(std::initializer_list<AcDbObjectId> ids) const {
    KvsArray<AcDbObjectId> array;
    for (const AcDbObjectId& id : ids) array.Add(id);
    return array;
  }
  KvsArray<AcDbObjectId> AllIds() const { return Ids({m_polyline, m_hatch, m_reference, m_line}); }

  static inline const HINSTANCE kResources = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A100});
  HINSTANCE m_previousResources = nullptr;
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_work = nullptr;
  IKvDocumentPtr m_workDocument;
  std::int32_t m_documents = 0;
  DropOnDestroy m_bridge;
  AcDbObjectId m_polyline, m_hatch, m_reference, m_line, m_formatLine;
  std::u16string m_path;
};

// The given ids, or every entity of the current space, go into the file with their base point (the
// lower corner of their extents) on the origin; the working drawing keeps them. With the all-objects
// flag the space's entities follow the ids given, and one given twice, or also in the space, is written
// once.
TEST_F(ExportTest, GivenIdsOrTheCurrentSpace) {
  // A line of the working drawing's paper space, inside the model space entities' extents.
  auto* paperLine = new AcDbLine(AcGePoint3d(5, 6, 0), AcGePoint3d(7, 8, 0));
  {
    AcAxDocLock lock(m_work);
    AcDbObject* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_work->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(paperLine), Acad::eOk);
    paperLine->close();
    space->close();
  }
  const AcDbObjectId paper = paperLine->objectId();
  struct Row {
    const char* name;
    bool allObjects;
    std::vector<AcDbObjectId> ids;
    Lines classes;
  } rows[] = {
      {"given ids",
       false,
       {m_polyline, m_hatch, m_reference, m_line},
       {"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine"}},
      {"all objects after an id of the space",
       true,
       {m_polyline},
       {"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine"}},
      {"all objects after ids of the space and of another",
       true,
       {m_line, paper},
       {"AcDbLine", "AcDbLine", "AcDbPolyline", "AcDbHatch", "AcDbBlockReference"}},
      {"all objects after ids given twice",
       true,
       {paper, m_hatch, paper, m_hatch},
       {"AcDbLine", "AcDbHatch", "AcDbPolyline", "AcDbBlockReference", "AcDbLine"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvsArray<AcDbObjectId> ids;
    for (const AcDbObjectId& id : row.ids) ids.Add(id);
    m_bridge.destroyed.clear();
    ASSERT_EQ(ExportObjectsToFile(ids, Options(row.allObjects)), S_OK);
    const std::vector<SavedEntity> saved = ReadBack();
    EXPECT_EQ(ClassNames(saved), row.classes);
    for (const SavedEntity& entity : saved)
      if (entity.className == "AcDbPolyline") {
        EXPECT_EQ(entity.point, AcGePoint3d(2, 3, 0) - (kBase - AcGePoint3d()));
      }
    ExpectCleanedUp();
    EXPECT_FALSE(m_bridge.destroyed.empty()) << "the new database is deleted";
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// Reading the current space: a missing space document or iterator ends the export; an entity that
// does not open is left out.
TEST_F(ExportTest, CurrentSpaceFailures) {
  kvs::testing::faults().failAlways("host.space.iterator");
  EXPECT_EQ(ExportObjectsToFile(KvsArray<AcDbObjectId>(), Options(true)), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pIter "));
  kvs::testing::faults().clear();
  EXPECT_FALSE(FileWritten());

  kvs::testing::host::failOpen(m_hatch, Acad::eWasErased);
  EXPECT_EQ(ExportObjectsToFile(KvsArray<AcDbObjectId>(), Options(true)), S_OK);
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: Acad::eOk != pIter->getEntity(pEntity, AcDb::kForRead) "));
  EXPECT_EQ(ClassNames(ReadBack()), (Lines{"AcDbPolyline", "AcDbBlockReference", "AcDbLine"}));
  ExpectCleanedUp();
}

// Without ids the user selects; an empty or cancelled selection ends the export before anything is
// made.
TEST_F(ExportTest, SelectionFromTheUser) {
  const kvsWorkID polyline = gIdsManager.getKvsIdByAcadId(m_polyline, true);
  const kvsWorkID hatch = gIdsManager.getKvsIdByAcadId(m_hatch, true);
  struct Row {
    const char* name;
    std::vector<kvsWorkID> selected;
    HRESULT answer;
    HRESULT expected;
    Lines saved;
  } rows[] = {
      {"two objects", {polyline, hatch}, S_OK, S_OK, {"AcDbPolyline", "AcDbHatch"}},
      {"nothing", {}, S_OK, E_FAIL, {}},
      {"cancelled", {polyline}, E_ABORT, E_FAIL, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("kvtyp.objmgr").clear();
    m_bridge.destroyed.clear();
    kvs::testing::script().add(kvs::testing::ObjectSelection(row.selected, row.answer));
    EXPECT_EQ(ExportObjectsToFile(KvsArray<AcDbObjectId>(), Options()), row.expected);
    EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines().front(), "SelectObjects 0 Select objects");
    if (FAILED(row.expected)) {
      EXPECT_TRUE(m_bridge.destroyed.empty()) << "no new database was made";
    }
    EXPECT_EQ(ClassNames(ReadBack()), row.saved);
    ExpectCleanedUp();
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// A single block reference, given once or twice, is placed by its position, not by the lower corner of
// its extents (its block reaches below and left of its base).
TEST_F(ExportTest, SingleBlockReferenceLandsOnTheOrigin) {
  {
    AcAxDocLock lock(m_work);
    AcDbBlockReference* reference = nullptr;
    ASSERT_EQ(acdbOpenObject(reference, m_reference, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForWrite), Acad::eOk);
    reference->close();
    auto* below = new AcDbLine(AcGePoint3d(-5, -5, 0), AcGePoint3d(0, 0, 0));
    ASSERT_EQ(block->appendAcDbEntity(below), Acad::eOk);
    below->close();
    block->close();
  }
  for (const std::vector<AcDbObjectId>& given :
       {std::vector<AcDbObjectId>{m_reference}, std::vector<AcDbObjectId>{m_reference, m_reference}}) {
    SCOPED_TRACE(given.size());
    KvsArray<AcDbObjectId> ids;
    for (const AcDbObjectId& id : given) ids.Add(id);
    ASSERT_EQ(ExportObjectsToFile(ids, Options()), S_OK);
    const std::vector<SavedEntity> saved = ReadBack();
    ASSERT_EQ(ClassNames(saved), (Lines{"AcDbBlockReference"}));
    EXPECT_EQ(saved[0].point, AcGePoint3d(0, 0, 0));
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// The format around the objects (their box swelled by 40 × the current scale 0.5) gives the base
// point; it is written to its host entity before the write-out, goes out with the objects, and leaves
// the working drawing after it.
TEST_F(ExportTest, KeptFormat) {
  gpKvStyleManager->SetCurrentScale(0.5, true);
  KvsExportParams options = Options();
  options.bFormat = options.bEditFormat = true;
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u""));
  ASSERT_EQ(ExportObjectsToFile(AllIds(), options), S_OK);

  const AcGePoint3d low = kExtentsLow - AcGeVector3d(20, 20, 20), high = kExtentsHigh + AcGeVector3d(20, 20, 20);
  const std::string box = Text(low) + " " + Text(high);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (Lines{"TestFormat.setBox " + box, "TestFormat.getBasePoint", "TestFormat.update", "TestFormat.erase"}));
  // The format's base point: the box's lower corner on the drawing plane.
  const AcGePoint3d base(low.x, low.y, 0);
  EXPECT_EQ(kvs::testing::journal("kvxctl.entity").lines(), (Lines{"onEdit " + Text(base) + " 0x20000000"}));
  ExpectAroundTheWriteOut("TestFormat.update", "TestFormat.erase");

  const std::vector<SavedEntity> saved = ReadBack();
  EXPECT_EQ(ClassNames(saved), (Lines{"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine", "AcDbLine"}));
  if (saved.size() == 5) {
    EXPECT_EQ(saved[0].point, AcGePoint3d(20, 20, 0)) << "(2,3) from the base point (-18,-17)";
    EXPECT_EQ(saved[4].point, AcGePoint3d(0, 0, 0)) << "the format's entity starts at the base point";
  }
  ExpectCleanedUp();
}

// A non-zero answer of the edit drops the format: the object manager takes it back, nothing of it is
// written out.
TEST_F(ExportTest, FormatDroppedByTheEdit) {
  KvsExportParams options = Options();
  options.bFormat = options.bEditFormat = true;
  kvs::testing::script().add(kvs::testing::KvxAnswer(1, u""));
  ASSERT_EQ(ExportObjectsToFile(AllIds(), options), S_OK);
  const Lines samples = kvs::testing::journal("kvxctl.samples").lines();
  EXPECT_EQ(std::count(samples.begin(), samples.end(), "TestFormat.update"), 0);
  EXPECT_EQ(std::count(samples.begin(), samples.end(), "TestFormat.erase"), 0);
  const Lines manager = kvs::testing::journal("kvtyp.objmgr").lines();
  const auto added = std::find_if(manager.begin(), manager.end(),
                                  [](const std::string& line) { return line.rfind("AddObject ", 0) == 0; });
  ASSERT_NE(added, manager.end());
  const std::string removed = "RemoveObject " + added->substr(std::string("AddObject ").size());
  EXPECT_NE(std::find(added, manager.end(), removed), manager.end());
  EXPECT_EQ(ClassNames(ReadBack()), (Lines{"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine"}));
  ExpectCleanedUp();
}

TEST_F(ExportTest, FormatThatCannotBeMadeIsLoggedAndTheExportGoesOn) {
  kvs::testing::faults().failAlways("kvtyp.create", 0, "{F000001C-0004-AAAA-AAAA-050B00000000}");
  KvsExportParams options = Options();
  options.bFormat = true;
  EXPECT_EQ(ExportObjectsToFile(AllIds(), options), S_OK);
  EXPECT_TRUE(Logged("Can not create format"));
  EXPECT_EQ(ClassNames(ReadBack()), (Lines{"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine"}));
  ExpectCleanedUp();
}

// The parameters of the current document go to the new one; the ZEVove module carries its data over
// and is given the new document only for products 8 and 2, and only while something has it loaded.
TEST_F(ExportTest, ParametersAndTheZEVoveModule) {
  struct Row {
    std::int32_t product;
    bool loaded;
    bool called;
  } rows[] = {{8, true, true}, {2, true, true}, {1, true, false}, {32, true, false}, {8, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.product) + (row.loaded ? " loaded" : " not loaded"));
    kvs::testing::kvtyp::context().setProductCode(row.product);
    HMODULE module = row.loaded ? LoadLibraryW(KVS_MV_MODULE) : nullptr;
    kvs::testing::journal("modules.zevove").clear();
    kvs::testing::journal("test.params").clear();
    IKvDocumentPtr current = gKvDocManager.GetCurrentDocument();
    ASSERT_TRUE(!!current);
    ASSERT_EQ(ExportObjectsToFile(AllIds(), Options()), S_OK);

    const Lines applied = kvs::testing::journal("test.params").lines();
    ASSERT_EQ(applied.size(), 1u);
    const std::string newDocument = applied[0].substr(std::string("ApplyTo ").size());
    EXPECT_NE(newDocument, PointerText(current.p));
    const Lines expected = row.called ? Lines{"ReadDocumentState " + PointerText(current.p),
                                              "WriteDocumentState " + newDocument + " " + PointerText(current.p),
                                              "AttachDocument " + newDocument}
                                      : Lines{};
    EXPECT_EQ(kvs::testing::journal("modules.zevove").lines(), expected);
    if (module) FreeLibrary(module);
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// Default parameter 1052 puts the standard styles into the new drawing; the explode flag replaces the
// module entities of the new drawing by their parts, quietly (the square becomes its four sides, the
// platform told of it), and leaves the working drawing alone.
TEST_F(ExportTest, StylesAndExplodeRunOnTheNewDatabase) {
  kvs::testing::gate::TestModuleSquare::rxInit();
  const AcDbObjectId square = Append(new kvs::testing::gate::TestModuleSquare(AcGePoint3d(3, 3, 0), 2));
  struct Row {
    bool styles;
    bool explode;
  } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.styles) + " " + std::to_string(row.explode));
    m_bridge.destroyed.clear();
    kvs::testing::journal("kvtyp.objmgr").clear();
    kvs::testing::journal("host.prompt").clear();
    kvs::testing::kvtyp::defParams().setParam(KVS_PARAM_STANDARD_STYLES, row.styles ? 1 : 0);
    KvsExportParams options = Options();
    options.bExplode = row.explode;
    ASSERT_EQ(ExportObjectsToFile(Ids({m_polyline, m_hatch, m_reference, m_line, square}), options), S_OK);
    ASSERT_FALSE(m_bridge.destroyed.empty());
    const std::string newDatabase = m_bridge.destroyed.back();
    EXPECT_EQ(SavedTextStyle(), row.styles ? "KvText" : "Standard") << "the standard text style made current";
    const Lines kept{"AcDbPolyline", "AcDbHatch", "AcDbBlockReference", "AcDbLine"};
    Lines expected = kept;
    if (row.explode)
      expected.insert(expected.end(), 4, "AcDbLine");
    else
      expected.push_back("kvsDbObjectTestSquare");
    EXPECT_EQ(ClassNames(ReadBack()), expected);
    Lines handedOver;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line.starts_with("OnIdsHandedOver")) handedOver.push_back(line.substr(0, std::string("OnIdsHandedOver 1").size()));
    const Lines expectedHandedOver = row.explode ? Lines{"OnIdsHandedOver 1", "OnIdsHandedOver 0"} : Lines{};
    EXPECT_EQ(handedOver, expectedHandedOver);
    EXPECT_TRUE(kvs::testing::journal("host.prompt").empty()) << "quiet";
    EXPECT_FALSE(square.isErased());
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// The current viewport of the new drawing shows its extents (the line from the origin to (29,18)) with
// a tenth more, centred on the origin, looking at the extents' centre.
TEST_F(ExportTest, ZoomRecordOfTheNewDrawing) {
  ASSERT_EQ(ExportObjectsToFile(AllIds(), Options()), S_OK);
  auto* database = new AcDbDatabase(false, true);
  ASSERT_EQ(database->readDwgFile(m_path.c_str()), Acad::eOk);
  AcDbViewportTable* table = nullptr;
  ASSERT_EQ(database->getViewportTable(table, AcDb::kForRead), Acad::eOk);
  AcDbViewportTableRecord* view = nullptr;
  EXPECT_EQ(table->getAt(u"*Active", view, AcDb::kForRead), Acad::eOk);
  table->close();
  if (view) {
    EXPECT_DOUBLE_EQ(view->width(), 1.1 * 29);
    EXPECT_DOUBLE_EQ(view->height(), 1.1 * 18);
    EXPECT_EQ(view->centerPoint(), AcGePoint2d(0, 0));
    EXPECT_EQ(view->target(), AcGePoint3d(14.5, 9, 0));
    view->close();
  }
  delete database;
}

// Every failure after the new drawing exists deletes it (its document dropped on the way), writes no
// file and gives the working document's lock back; the save dialog's Cancel is S_FALSE.
TEST_F(ExportTest, FailuresAndCancelWriteNoFile) {
  struct Row {
    const char* name;
    const char* fault;
    bool ask;
    int dialogAnswer;
    HRESULT expected;
  } rows[] = {
      {"cancelled dialog", nullptr, true, IDCANCEL, S_FALSE},
      {"path from the dialog", nullptr, true, IDOK, S_OK},
      {"write-out fails", "host.wblock", false, 0, E_FAIL},
      {"copy into the new drawing fails", "host.insert", false, 0, E_FAIL},
      {"save fails", "host.saveAs", false, 0, E_FAIL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_bridge.destroyed.clear();
    kvs::testing::journal("mfc.dialog").clear();
    if (row.fault) kvs::testing::faults().failAlways(row.fault);
    KvsExportParams options = Options();
    if (row.ask) {
      options.path.Empty();
      kvs::testing::script().add(kvs::testing::FileDialogAnswer(row.dialogAnswer, m_path));
    }
    EXPECT_EQ(ExportObjectsToFile(AllIds(), options), row.expected);
    kvs::testing::faults().clear();
    EXPECT_EQ(FileWritten(), row.expected == S_OK);
    if (row.ask) {
      EXPECT_EQ(kvs::testing::journal("mfc.dialog").lines().front(), "fileDialog save 0x4 ");
    }
    EXPECT_FALSE(m_bridge.destroyed.empty()) << "the new database is deleted";
    ExpectCleanedUp();
    std::filesystem::remove(std::filesystem::path(m_path));
  }
}

// With the module's event bridge as the editor reactor in place of the test's own, the databases an
// export makes and deletes leave nothing behind: no platform document and no id links, whether the
// export succeeds, is cancelled or fails in the write-out.
TEST_F(ExportTest, TheEventBridgeCleansUpAfterTheExportsDatabases) {
  struct Row {
    const char* name;
    const char* fault;
    bool cancel;
    HRESULT expected;
  } rows[] = {
      {"succeeds", nullptr, false, S_OK},
      {"cancelled", nullptr, true, S_FALSE},
      {"write-out fails", "host.wblock", false, E_FAIL},
  };
  acedEditor->removeReactor(&m_bridge);
  acedEditor->addReactor(static_cast<AcEditorReactor*>(&gEventsCaller));
  gIdsManager.PurgeDatabase(m_work);
  const std::int32_t hostLinks = gIdsManager.HostIdCount();
  const std::int32_t workLinks = gIdsManager.WorkIdCount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fault) kvs::testing::faults().failAlways(row.fault);
    KvsExportParams options = Options();
    if (row.cancel) {
      options.path.Empty();
      kvs::testing::script().add(kvs::testing::FileDialogAnswer(IDCANCEL, m_path));
    }
    EXPECT_EQ(ExportObjectsToFile(AllIds(), options), row.expected);
    kvs::testing::faults().clear();
    ExpectCleanedUp();
    gIdsManager.PurgeDatabase(m_work);
    EXPECT_EQ(gIdsManager.HostIdCount(), hostLinks) << "no links of the deleted databases are left";
    EXPECT_EQ(gIdsManager.WorkIdCount(), workLinks);
    std::filesystem::remove(std::filesystem::path(m_path));
  }
  acedEditor->removeReactor(static_cast<AcEditorReactor*>(&gEventsCaller));
  acedEditor->addReactor(&m_bridge);
}

// The gate's export slot: the work ids that map reach the file; ids none of which maps fail at once.
TEST_F(ExportTest, GateSlotExportsTheObjectsOfWorkIds) {
  CKvNativeGate gate;
  KvsArray<kvsWorkID> ids;
  ids.Add(kvs::testing::gate::NewWorkId());
  EXPECT_EQ(gate.KVSExportToFile(ids, Options()), E_FAIL);
  EXPECT_FALSE(FileWritten());
  ids.Add(gIdsManager.getKvsIdByAcadId(m_line, true));
  ASSERT_EQ(gate.KVSExportToFile(ids, Options()), S_OK);
  EXPECT_EQ(ClassNames(ReadBack()), Lines{"AcDbLine"});
  ExpectCleanedUp();
  gIdsManager.PurgeDatabase(m_work);
}

}  // namespace KVS_UNITY_ID
}  // namespace
