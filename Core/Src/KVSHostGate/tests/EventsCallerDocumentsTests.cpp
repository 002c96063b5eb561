// Tests of the event bridge's document handlers: binding a created drawing, activation, the destroy pair,
// the view limits, the association refresh and the missing referenced files.
#include "EventsCaller/CEventsCaller.h"

#include "Dimensions/DimAssocContainers.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/SuperMonitor.h"
#include "EventsCaller/ZolnGate.h"
#include "Managers/IdLinkMap.h"
#include "Palette/PaletteRows.h"
#include "ScaleBarTesting.h"
#include "Styles/KvScale.h"
#include "StylesTestFixture.h"
#include "WiringRowScope.h"

#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypXml.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/XrefTesting.h>
#include <Host/AcDbSymbolTables.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IdText;
using kvs::testing::gate::RecordRow;
using kvs::testing::gate::RowScope;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// Counts lines, not occurrences: a line that holds the text twice adds one. An empty journal gives
// 0, so a test can use it to show that something did not happen.
int CountContaining(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// The names of a document's named streams, both in its dictionary and outside it.
std::vector<std::string> DataNames(IKvDocument* document) {
  std::vector<std::string> names;
  for (bool dictionary : {false, true}) {
    // A fresh array for each pass keeps the names found outside the dictionary apart from those
    // found in it; the result lists the outside names first.
    KvsArray<KvsStringW> found;
    document->getCustomDataNames(found, dictionary);
    for (int i = 0; i < found.GetSize(); ++i) names.push_back(kvs::testing::text(found[i].GetString()));
  }
  return names;
}

// Takes the plain name Contains in this namespace, so the gmock matcher has to be written
// ::testing::Contains where a test wants it.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

double RealVariable(const ACHAR* name) {
  resbuf value{};
  // A variable that cannot be read, or that is not a real, gives -1.0. The tests expect 1.0 or
  // 2.0, so a failed read shows up as a mismatch instead of passing as a value.
  if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL) return -1.0;
  return value.resval.rreal;
}

bool DrawingHasTextStyle(AcDbDatabase* database, const ACHAR* name) {
  AcDbTextStyleTable* table = nullptr;
  // False stands for two cases, a table that did not open and a style that is not there. Once
  // open, the table is closed before the return on either result, so the next open for write is
  // not blocked by this read.
  if (database->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

// The caller shares ownership with the style manager's answers. Text that does not load is
// reported as a test failure here, but the object is still returned, so the calling test runs on.
std::shared_ptr<KvXmlSettings> Settings(const char16_t* text) {
  auto settings = std::make_shared<KvXmlSettings>();
  EXPECT_EQ(settings->LoadText(text), S_OK);
  return settings;
}

// Rows of the recording hooks, each journaled to "gate.rows".
void RecordAttach(AcApDocument* document) { RecordRow("attachMonitor", kvs::testing::text(document->fileName())); }
void RecordDetach(AcApDocument* document) { RecordRow("detachMonitor", kvs::testing::text(document->fileName())); }
void RecordArm(bool armed) { RecordRow("armMonitor", armed ? "1" : "0"); }
// Records the work id instead of the pointer, so a test can compare the line with the ids it
// collected while registering its objects.
HRESULT RecordUpdate(IKvObject* object) {
  RecordRow("updateContainer", IdText(object->getWorkID()));
  return S_OK;
}
// Writes the scale and then the drawing flag, so 4.0 with the flag set becomes "setScale 4 1". The
// database is ignored, and S_OK lets the caller carry on as after a real scale change.
HRESULT RecordScale(double scale, bool drawing, AcDbDatabase*) {
  RecordRow("setScale", kvs::testing::num(scale) + (drawing ? " 1" : " 0"));
  return S_OK;
}


// A gate whose answer a test can change between calls. It is installed by raw pointer in
// gpZolnGate and lives on the test's stack, so the pointer must not be used after the test body
// ends.
struct ZolnGate : IZolnGate {
  std::int32_t answer = 1;
  std::int32_t _slot0() override { return answer; }
};

// A platform object of a given work id.
struct Probe : IKvObject {
  // Carries an identity and no data. getWorkID returns a reference to the member, so the id stays
  // valid just as long as the probe itself.
  explicit Probe(const kvsWorkID& i) : id(i) {}
  const kvsWorkID& getWorkID() override { return id; }
  kvsWorkID id;
};

// A referenced document: its path, the paths set on it, and the database whose step follows.
class ReferenceDouble : public CKvDocument {
 public:
  // Each double generates its own identity, so two references with no database still count as
  // different documents. A null database means there is no drawing to go on to from this
  // reference.
  ReferenceDouble(std::u16string filePath, AcDbDatabase* database) : path(std::move(filePath)) {
    m_pDbBase = database;
    m_idDocument.Generate();
  }
  HRESULT getFilePath(KvsStringW& out) override {
    out = path.c_str();
    return S_OK;
  }
  // Changes the path that getFilePath reports next and also keeps a history. The history tells a
  // reference that was never rewritten from one rewritten with the path it already had, which the
  // path alone could not show.
  HRESULT setXrefPath(const WCHAR* newPath) override {
    path = newPath;
    sets.push_back(kvs::testing::text(newPath));
    return S_OK;
  }
  std::u16string path;
  std::vector<std::string> sets;
};

// A drawing's top document that lists the referenced documents given to it (slot 26).
class HolderDouble : public CKvDocument {
 public:
  HRESULT getXrefDocuments(KvsArray<IKvDocumentPtr>& documents) override {
    // Appends in the order the test filled the list, which is what lets the tests expect the
    // missing files to be offered in a fixed order.
    for (const IKvDocumentPtr& reference : references) documents.Add(reference);
    return S_OK;
  }
  std::vector<IKvDocumentPtr> references;
};

class EventsCallerDocumentsTest : public kvs::testing::gate::StylesTest {
 protected:
  // The bridge and the documents manager are globals, so their state is cleared before a test as
  // well as after it. The base fixture goes first because it provides the drawing and services the
  // rest works on.
  void SetUp() override {
    StylesTest::SetUp();
    ResetBridge();
    Forget();
  }
  // The order matters. Ids are purged while their databases still exist, the documents manager
  // lets go of its documents next, and after that the drawings are closed and the side databases
  // deleted. Opening a drawing changes the working database, so the fixture's own is put back
  // before the base fixture shuts down.
  void TearDown() override {
    for (AcApDocument* document : m_documents) gIdsManager.PurgeDatabase(document->database());
    for (AcDbDatabase* database : m_sideDatabases) gIdsManager.PurgeDatabase(database);
    gIdsManager.PurgeDatabase(m_db);
    Forget();
    for (AcApDocument* document : m_documents) kvs::testing::host::closeDocument(document);
    for (AcDbDatabase* database : m_sideDatabases) delete database;
    kvs::testing::gate::DropScaleBar();
    ResetBridge();
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    StylesTest::TearDown();
  }
  static void Forget() {
    // The current document is cleared before the documents are dropped, so the manager is not left
    // with a current document that is no longer in its list.
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
  }
  // Tests write straight into the bridge's members, such as the command depth and the database
  // being destroyed. What one test leaves there would change which steps the next test's events
  // run, so each member used that way belongs in this reset.
  static void ResetBridge() {
    ResetEventsCallerState();
    gEventsCaller.m_regenDocuments.RemoveAll();
    gEventsCaller.m_assocRefreshDbs.RemoveAll();
    gEventsCaller.m_nCommandDepth = 0;
    gEventsCaller.m_pDestroyingDb = nullptr;
    ClearDimAssocContainers();
    gpZolnGate = nullptr;
  }

  // A host drawing opened silently (current, its database the working one), titled or not.
  AcApDocument* Open(const char16_t* name, bool titled) {
    AcApDocument* document = kvs::testing::host::openDocument(name);
    // ASSERT_NE returns without a value and so cannot be used in a function that returns a
    // pointer. The failure is recorded here, null is returned, and the calling tests assert on it.
    EXPECT_NE(document, nullptr);
    if (!document) return nullptr;
    // The titled flag is how the tests tell the bridge a new drawing from an opened one: untitled
    // counts as new.
    kvs::testing::host::setDrawingTitled(document->database(), titled);
    m_documents.push_back(document);
    return document;
  }
  AcDbDatabase* SideDatabase() {
    // A default drawing that belongs to no host document. The fixture owns it and deletes it in
    // TearDown, after its ids are purged.
    auto* database = new AcDbDatabase(true, true);
    m_sideDatabases.push_back(database);
    return database;
  }
  // Shows the scale bar through its command; its window.
  static HWND InstallScaleBar() {
    ScaleBarCommand(nullptr);
    return ScaleBarWindow();
  }
  // Makes holder the top document of database (its identity the one the documents manager gave it).
  static HolderDouble* InstallHolder(AcDbDatabase* database) {
    // The regular document has to be created first, because its work id is copied into the holder.
    // Registering the holder under that same id puts it in the regular document's place, so the
    // bridge gets the holder's reference list for this database.
    IKvDocumentPtr made = gKvDocManager.GetOrCreateDocument(database, true);
    auto* holder = new HolderDouble;
    holder->m_pDbBase = database;
    holder->m_idDocument = made->getWorkID();
    kvs::testing::kvtyp::objManager().RegisterObject(holder);
    return holder;
  }

  // TearDown purges and closes what is listed here. A test that closes a drawing itself must take
  // it off the list first, or it would be closed twice.
  std::vector<AcApDocument*> m_documents;
  std::vector<AcDbDatabase*> m_sideDatabases;
};

// Runs documentCreated on each combination of kind, view limits, default parameter 1052 and
// product, and checks which steps ran. A plain new drawing gets the full treatment, one with
// context bit 24 gets part of it, and an opened one is bound and stamped.
TEST_F(EventsCallerDocumentsTest, CreatedDrawingIsBoundByItsKindAndSettings) {
  enum Kind { kNew, kOpened, kNewFlag24 };
  struct Row {
    Kind kind;
    bool viewLimits;
    bool styles;  // default parameter 1052
    int product;
  };
  std::vector<Row> rows;
  // Three kinds times two values for each of the other three settings gives 24 rows.
  for (Kind kind : {kNew, kOpened, kNewFlag24})
    for (bool viewLimits : {false, true})
      for (bool styles : {false, true})
        for (int product : {1, 2}) rows.push_back({kind, viewLimits, styles, product});

  int n = 0;
  for (const Row& row : rows) {
    const std::string what = std::string(row.kind == kNew ? "new" : row.kind == kOpened ? "opened" : "new, bit 24") +
                             (row.viewLimits ? ", view limits" : "") + (row.styles ? ", 1052" : "") +
                             ", product " + std::to_string(row.product);
    SCOPED_TRACE(what);
    // Flags, product, parameter and settings are global answers, so each row sets all four,
    // including the off values. Otherwise a row would inherit what the row before it switched on.
    kvs::testing::kvtyp::context().setFlags(row.kind == kNewFlag24 ? KVS_CONTEXT_FLAG_24 : 0);
    kvs::testing::kvtyp::context().setProductCode(row.product);
    kvs::testing::kvtyp::defParams().setParam(1052, row.styles ? 1 : 0);
    kvs::testing::kvxctl::styleManagerAnswers().xmlSettings =
        Settings(row.viewLimits ? u"<settings><view-limits w=\"420\" h=\"297\"/></settings>" : u"<settings/>");
    // Both scales are set to 2, so that a value multiplied or divided by the scale differs from
    // the plain one whichever of the two the bridge reads.
    gpKvStyleManager->SetCurrentScale(2.0, true);
    gpKvStyleManager->SetCurrentScale(2.0, false);

    const std::u16string name = u"Bound" + kvs::standin::FromUtf8(std::to_string(++n)) + u".dwg";
    AcApDocument* document = Open(name.c_str(), row.kind == kOpened);
    ASSERT_NE(document, nullptr);
    AcDbDatabase* drawing = document->database();
    IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(drawing, true);
    IKvDocumentPtr previous = gKvDocManager.GetOrCreateDocument(m_db, true);
    // Makes another drawing's document current before the event, so that the check at the end of
    // the row can tell a restored document from one that was simply left current.
    gKvDocManager.SetCurrentDocument(previous);
    {
      // The lock lasts for this block only. It must be gone before the event, because the row
      // later expects a lock count of 0 and that has to speak for the bridge's own lock.
      AcAxDocLock lock(drawing);
      KvsStreamPtr stream;
      ASSERT_EQ(kvsCreateStream(stream), S_OK);
      stream->writeInt(7);
      ASSERT_EQ(platform->writeCustomData(u"Probe", stream, true), S_OK);
      // Neither value is what the bridge would write: a style refresh gives a linetype scale of
      // 1.0 and the view limits start at 0,0. A step that was skipped therefore leaves a visible
      // trace.
      drawing->setCeltscale(0.5);
      drawing->setLimmin(AcGePoint2d(1.0, 1.0));
    }
    kvs::testing::journal("kvxctl.dispatcher").clear();
    kvs::testing::journal("host.cmd").clear();

    gEventsCaller.documentCreated(document);

    // Bit 24 splits the two notions of new. Such a drawing still gets the hatch defaults and is
    // reported as new, but its custom data stays, no document data is written, and limits and
    // styles are left alone.
    const bool isNew = row.kind != kOpened;
    const bool full = row.kind == kNew;
    EXPECT_EQ(Contains(DataNames(platform), "Probe"), !full) << "custom data cleaned";
    EXPECT_EQ(Contains(DataNames(platform), "KvDocData"), full) << "document data written";
    EXPECT_EQ(RealVariable(u"HPSCALE"), isNew ? 2.0 : 1.0) << "the hatch defaults of a new drawing applied";
    // With scale 2 a new drawing's HPSCALE of 2.0 is stored as 1.0, and an opened one's 1.0 as
    // 0.5.
    EXPECT_EQ(AsDocument(platform)->m_dHatchScale, isNew ? 1.0 : 0.5);
    EXPECT_EQ(AsDocument(platform)->m_dTextHeight, isNew ? 2.5 : 1.25) << "TEXTSIZE taken, or divided by the scale";
    const bool limits = full && row.viewLimits;
    // The sheet of 420 by 297 times the scale of 2 gives the upper corner 840, 594. Without the
    // step the upper corner stays at 12, 9 and the lower one at the 1, 1 set above.
    EXPECT_EQ(drawing->limmin(), limits ? AcGePoint2d(0.0, 0.0) : AcGePoint2d(1.0, 1.0));
    EXPECT_EQ(drawing->limmax(), limits ? AcGePoint2d(840.0, 594.0) : AcGePoint2d(12.0, 9.0));
    EXPECT_EQ(CountContaining(Lines("host.cmd"), "(command \"_zoom\" \"_e\")"), limits ? 1 : 0);
    EXPECT_EQ(DrawingHasTextStyle(drawing, u"KvText"), full && row.styles) << "styles refreshed";
    // The linetype scale needs one condition more than the text style: product 1. With product 2
    // the styles are refreshed and the 0.5 stays.
    EXPECT_EQ(drawing->celtscale(), full && row.styles && row.product == 1 ? 1.0 : 0.5);
    const std::string id = IdText(platform->getWorkID());
    // Exactly two calls in this order, the binding before the version stamp. The digit after the
    // id is 1 for both kinds of new drawing and 0 for an opened one.
    EXPECT_THAT(Lines("kvxctl.dispatcher"),
                ElementsAre("OnDocumentBound " + id + (isNew ? " 1" : " 0"), "KvWriteDocumentVersion " + id));
    IKvDocumentPtr current = gKvDocManager.GetCurrentDocument();
    ASSERT_TRUE(!!current);
    EXPECT_EQ(current->getWorkID(), previous->getWorkID()) << "the previous document current again";
    EXPECT_EQ(document->lockCount(), 0);
    EXPECT_TRUE(drawing->undoRecording());
  }
}

TEST_F(EventsCallerDocumentsTest, CreatedDrawingLocksSwitchesAndStampsInOrder) {
  RowScope<void(AcApDocument*)> attach(AttachSuperMonitorToDocument, &RecordAttach);
  // Makes the lookup of the version function fail for the first drawing. The event must get
  // through without the stamp and must not remember the failure, since the second drawing has to
  // find the function.
  kvs::testing::makeExportMissing(u"kvxctl.dll", "KvWriteDocumentVersion");
  AcApDocument* first = Open(u"First.dwg", false);
  ASSERT_NE(first, nullptr);
  gEventsCaller.documentCreated(first);
  EXPECT_EQ(gpfnWriteDocumentVersion, nullptr) << "a missing function is not cached";
  EXPECT_EQ(CountContaining(Lines("kvxctl.dispatcher"), "KvWriteDocumentVersion"), 0);
  // Brings the export back. The journals are cleared after the second drawing is open, so that
  // neither the first drawing nor the opening itself shows up in the order checked below.
  kvs::testing::faults().clear();

  AcApDocument* second = Open(u"Second.dwg", false);
  ASSERT_NE(second, nullptr);
  for (const char* channel : {"host.locks", "host.undo", "host.reactors", "gate.rows", "kvxctl.dispatcher"})
    kvs::testing::journal(channel).clear();
  gEventsCaller.documentCreated(second);
  EXPECT_NE(gpfnWriteDocumentVersion, nullptr) << "looked up again at the next drawing and cached";
  std::vector<std::string> order;
  // Merging the channels gives one sequence across locks, undo, reactors, rows and dispatcher
  // calls, which separate journals could not show. Other kinds of entry are dropped. An undo entry
  // keeps the last two characters of its text, so "disableUndoRecording 1" (off) can be told from
  // "disableUndoRecording 0" (on again).
  for (const kvs::testing::JournalEntry& entry :
       kvs::testing::merged({"host.locks", "host.undo", "host.reactors", "gate.rows", "kvxctl.dispatcher"})) {
    if (entry.kind == "lock" || entry.kind == "unlock" || entry.kind == "add" || entry.kind == "attachMonitor" ||
        entry.kind == "OnDocumentBound" || entry.kind == "KvWriteDocumentVersion" ||
        entry.kind == "disableUndoRecording")
      order.push_back(entry.kind + (entry.kind == "disableUndoRecording" ? entry.text.substr(entry.text.size() - 2) : ""));
  }
  // The monitor and the filter, then the lock; the new drawing's steps with undo off; the stamp with undo
  // off, then the lock released.
  ASSERT_GE(order.size(), 8u);
  EXPECT_EQ(order[0], "attachMonitor");
  EXPECT_EQ(order[1], "add");
  EXPECT_EQ(order[2], "lock");
  EXPECT_EQ(order.back(), "unlock");
  const auto stamp = std::find(order.begin(), order.end(), "KvWriteDocumentVersion");
  ASSERT_NE(stamp, order.end());
  // The neighbours on both sides are checked, so the stamp has an undo-off pair of its own with no
  // other listed step inside it. The size check and the fixed first three entries keep both
  // positions inside the list.
  EXPECT_EQ(*(stamp - 1), "disableUndoRecording 1");
  EXPECT_EQ(*(stamp + 1), "disableUndoRecording 0");
  EXPECT_LT(std::find(order.begin(), order.end(), "OnDocumentBound"), stamp);
  EXPECT_THAT(Lines("host.reactors"), ::testing::Contains(::testing::HasSubstr("ssgetFilter Second.dwg 15")));

  // The database being destroyed: the filter and the monitor only.
  AcApDocument* third = Open(u"Third.dwg", false);
  ASSERT_NE(third, nullptr);
  kvs::testing::journal("kvxctl.dispatcher").clear();
  kvs::testing::journal("gate.rows").clear();
  // Compared with the drawing's own database, this makes the bridge stop before it takes the lock
  // or binds anything. It is set back to null straight after the call, so later events are handled
  // normally.
  gEventsCaller.m_pDestroyingDb = third->database();
  gEventsCaller.documentCreated(third);
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_THAT(Lines("gate.rows"), ElementsAre("attachMonitor Third.dwg"));
  EXPECT_THAT(Lines("kvxctl.dispatcher"), IsEmpty());
  EXPECT_EQ(third->lockCount(), 0);

  gEventsCaller.documentCreated(nullptr);
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pAcDoc "));
}

// Activation makes the drawing's document current, tells the dispatcher and applies the scale in
// each row. The rows vary what depends on settings: PSLTSCALE, which of the two scales is used,
// and the monitor.
TEST_F(EventsCallerDocumentsTest, ActivatedDrawingBecomesCurrentAndRegensOnce) {
  RowScope<void(AcApDocument*)> attach(AttachSuperMonitorToDocument, &RecordAttach);
  RowScope<void(bool)> arm(ArmSuperMonitor, &RecordArm);
  // This hook is not held by a RowScope, so the previous one is kept here and put back by hand
  // after the rows.
  const KvScale::Hook previousHook = KvScale::SetHook(&RecordScale);
  struct Row {
    const char* what;
    DWORD flags;
    int param1040;
    bool likeScale;
    int depth;
  } rows[] = {
      {"1040 on", 0, 1, true, 0},
      {"1040 off", 0, 0, false, 0},
      {"bit 24", KVS_CONTEXT_FLAG_24, 1, true, 0},
      {"inside a command", 0, 1, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kvs::testing::kvtyp::context().setFlags(row.flags);
    kvs::testing::kvtyp::defParams().setParam(1040, row.param1040);
    kvs::testing::kvxctl::styleManagerAnswers().likeScale = row.likeScale;
    // Puts 4.0 into just the scale the row is meant to use. The recorded "setScale 4 1" or
    // "setScale 4 0" then shows both that the right one was read and which flag was passed on.
    gpKvStyleManager->SetCurrentScale(4.0, row.likeScale);
    gEventsCaller.m_nCommandDepth = row.depth;
    AcApDocument* document = Open(u"Active.dwg", true);
    ASSERT_NE(document, nullptr);
    AcDbDatabase* drawing = document->database();
    for (const char* channel : {"gate.rows", "kvxctl.dispatcher", "host.cmd"}) kvs::testing::journal(channel).clear();

    gEventsCaller.documentActivated(document);

    // PSLTSCALE is switched off only when no context flag is set and parameter 1040 is on, which
    // holds for the first and the last row. With bit 24 the parameter has no effect.
    EXPECT_EQ(drawing->psltscale(), !(row.flags == 0 && row.param1040));
    IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(drawing, false);
    ASSERT_TRUE(!!platform);
    IKvDocumentPtr current = gKvDocManager.GetCurrentDocument();
    ASSERT_TRUE(!!current);
    EXPECT_EQ(current->getWorkID(), platform->getWorkID());
    EXPECT_THAT(Lines("kvxctl.dispatcher"), ElementsAre("OnDocumentActivated " + IdText(platform->getWorkID())));
    // The scale is applied at either command depth. The monitor is attached and then armed only at
    // depth 0, so the row inside a command expects the first line alone.
    std::vector<std::string> expected = {std::string("setScale 4 ") + (row.likeScale ? "1" : "0")};
    if (row.depth == 0) {
      expected.push_back("attachMonitor Active.dwg");
      expected.push_back("armMonitor 1");
    }
    EXPECT_EQ(Lines("gate.rows"), expected);
    EXPECT_THAT(Lines("host.cmd"), IsEmpty()) << "not on the regen list";
  }
  KvScale::SetHook(previousHook);

  // A document on the regen list gets the product's Regen once and leaves the list.
  AcApDocument* document = m_documents.back();
  IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(document->database(), false);
  // The command depth was last set to 1 by the final row, so this also shows that the regen is
  // queued inside a command. The entry is a work id, and the first activation uses it up, so the
  // second queues nothing.
  gEventsCaller.m_regenDocuments.Add(platform->getWorkID());
  kvs::testing::journal("host.cmd").clear();
  gEventsCaller.documentActivated(document);
  gEventsCaller.documentActivated(document);
  EXPECT_THAT(Lines("host.cmd"), ElementsAre("queueexpr (command \"KVRegen\")\n"));
  EXPECT_EQ(gEventsCaller.m_regenDocuments.GetSize(), 0);

  kvs::testing::journal("kvxctl.dispatcher").clear();
  gEventsCaller.documentActivated(nullptr);
  EXPECT_THAT(Lines("kvxctl.dispatcher"), IsEmpty());
}

TEST_F(EventsCallerDocumentsTest, DestroyedDrawingsHideTheScaleBarAndTheNextShowsIt) {
  RowScope<void(AcApDocument*)> detach(DetachSuperMonitorFromDocument, &RecordDetach);
  HWND bar = InstallScaleBar();
  ASSERT_NE(bar, nullptr);
  // The bar has to be visible to begin with, or the later check that it was hidden would prove
  // nothing.
  ASSERT_TRUE(IsWindowVisible(bar));
  AcApDocument* first = Open(u"One.dwg", true);
  AcApDocument* second = Open(u"Two.dwg", true);
  ASSERT_TRUE(first && second);
  gEventsCaller.documentCreated(first);
  gEventsCaller.documentCreated(second);

  kvs::testing::journal("host.reactors").clear();
  gEventsCaller.documentToBeDestroyed(second);
  EXPECT_THAT(Lines("host.reactors"), ElementsAre("remove ssgetFilter Two.dwg"));
  EXPECT_THAT(Lines("gate.rows"), ElementsAre("detachMonitor Two.dwg"));
  gEventsCaller.documentToBeDestroyed(nullptr);
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pDoc "));

  kvs::testing::journal("kvxctl.dispatcher").clear();
  gEventsCaller.documentDestroyed(u"Three.dwg");  // two drawings still open
  EXPECT_TRUE(IsWindowVisible(bar));

  // Does by hand what TearDown would do for this drawing, in the same order: ids, then document,
  // then the host drawing. Taking it off the list first keeps TearDown from touching it again.
  m_documents.pop_back();
  gIdsManager.PurgeDatabase(second->database());
  gKvDocManager.DropDocument(second->database());
  kvs::testing::host::closeDocument(second);
  gEventsCaller.documentDestroyed(u"Two.dwg");
  // One.dwg is still open here, so the bar goes when one drawing is left, not when the last one
  // closes.
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_EQ(gScaleBar->ShownFlag(), 1) << "the bar is meant to come back";
  gEventsCaller.documentDestroyed(nullptr);
  // The null name between the other calls adds no entry: just the two named drawings reach the
  // dispatcher.
  EXPECT_THAT(Lines("kvxctl.dispatcher"),
              ElementsAre("OnDocumentDestroyed \"Three.dwg\"", "OnDocumentDestroyed \"Two.dwg\""));

  AcApDocument* next = Open(u"Next.dwg", true);
  ASSERT_NE(next, nullptr);
  gEventsCaller.documentCreated(next);
  EXPECT_TRUE(IsWindowVisible(bar));

  // A bar the user closed stays closed with the next drawing.
  ShowWindow(bar, SW_HIDE);
  EXPECT_EQ(gScaleBar->ShownFlag(), 0);
  AcApDocument* another = Open(u"Another.dwg", true);
  ASSERT_NE(another, nullptr);
  gEventsCaller.documentCreated(another);
  EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(EventsCallerDocumentsTest, ViewLimitsNeedPositiveWidthAndHeight) {
  gpKvStyleManager->SetCurrentScale(2.0, true);
  // The element is found at any depth, and exponent notation counts: 2.97e2 is 297. Missing, zero,
  // negative or non-numeric values and trailing text such as "420mm" reject the whole element.
  // 1e400 is already too large for a double; 1e308 still fits, but times the scale of 2 it
  // overflows, so the product has to be finite too.
  struct Row {
    const char16_t* xml;  // null: no settings document
    bool applied;
  } rows[] = {
      {nullptr, false},
      {u"<settings/>", false},
      {u"<settings><view-limits w=\"420\" h=\"297\"/></settings>", true},
      {u"<a><b><view-limits w=\"420.0\" h=\"2.97e2\"/></b></a>", true},
      {u"<settings><view-limits w=\"0\" h=\"297\"/></settings>", false},
      {u"<settings><view-limits w=\"420\" h=\"-1\"/></settings>", false},
      {u"<settings><view-limits w=\"420\"/></settings>", false},
      {u"<settings><view-limits w=\"wide\" h=\"297\"/></settings>", false},
      {u"<settings><view-limits w=\"420mm\" h=\"297\"/></settings>", false},
      {u"<settings><view-limits w=\"1e400\" h=\"297\"/></settings>", false},
      {u"<settings><view-limits w=\"1e308\" h=\"297\"/></settings>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xml ? kvs::testing::text(row.xml) : "no settings");
    kvs::testing::kvxctl::styleManagerAnswers().xmlSettings = row.xml ? Settings(row.xml) : nullptr;
    // Both corners are reset for each row, so the limits applied by one row cannot make the next
    // look applied or hide that it was not.
    m_db->setLimmin(AcGePoint2d(1.0, 1.0));
    m_db->setLimmax(AcGePoint2d(12.0, 9.0));
    kvs::testing::journal("host.cmd").clear();
    gEventsCaller.ZoomToViewLimits(m_db);
    EXPECT_EQ(m_db->limmin(), row.applied ? AcGePoint2d(0.0, 0.0) : AcGePoint2d(1.0, 1.0));
    EXPECT_EQ(m_db->limmax(), row.applied ? AcGePoint2d(840.0, 594.0) : AcGePoint2d(12.0, 9.0));
    EXPECT_EQ(Lines("host.cmd"), row.applied ? std::vector<std::string>{"queueexpr (command \"_zoom\" \"_e\")\n"}
                                             : std::vector<std::string>{});
  }
}

TEST_F(EventsCallerDocumentsTest, AssociationRefreshUpdatesTheDrawingsContainersOnce) {
  RowScope<HRESULT(IKvObject*)> update(UpdateDimAssocObject, &RecordUpdate);
  AcDbDatabase* other = SideDatabase();
  const AcDbObjectId mine1 = Add(), mine2 = Add(), unloaded = Add(), theirs = Add(other);
  std::vector<std::string> loaded;
  // The id named unloaded is left out on purpose: it is registered as a container below but has no
  // platform object, so the refresh must pass over it. The texts are collected in the order mine1,
  // mine2, theirs.
  for (const AcDbObjectId& id : {mine1, mine2, theirs}) {
    const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(id, true);
    kvs::testing::kvtyp::objManager().RegisterObject(new Probe(workId));
    loaded.push_back(IdText(workId));
  }
  // Registers mine1 twice and mixes in the other drawing's container. The refresh is then expected
  // to update mine1 once and mine2 after it, in the order they were first registered.
  for (const AcDbObjectId& id : {mine1, theirs, unloaded, mine2, mine1}) RegisterDimAssocContainer(id);

  kvs::testing::journal("kvtyp.objmgr").clear();
  // Nobody has asked for a refresh of this drawing yet, so the call must leave the containers
  // alone and must not flush the object manager either.
  gEventsCaller.RefreshAssocContainers(m_db);
  EXPECT_THAT(Lines("gate.rows"), IsEmpty()) << "not in the set";
  EXPECT_EQ(CountContaining(Lines("kvtyp.objmgr"), "Flush"), 0);

  gEventsCaller.AddAssocRefreshDb(m_db);
  gEventsCaller.AddAssocRefreshDb(other);
  gEventsCaller.RefreshAssocContainers(m_db);
  EXPECT_THAT(Lines("gate.rows"), ElementsAre("updateContainer " + loaded[0], "updateContainer " + loaded[1]));
  const std::vector<std::string> manager = Lines("kvtyp.objmgr");
  ASSERT_FALSE(manager.empty());
  EXPECT_EQ(manager.back(), "Flush");
  // Only the refreshed drawing's request is used up; the other one still waits for its own
  // refresh.
  EXPECT_FALSE(gEventsCaller.m_assocRefreshDbs.Contains(m_db));
  EXPECT_TRUE(gEventsCaller.m_assocRefreshDbs.Contains(other));

  kvs::testing::journal("gate.rows").clear();
  gEventsCaller.RefreshAssocContainers(m_db);
  EXPECT_THAT(Lines("gate.rows"), IsEmpty()) << "once per request";
}

TEST_F(EventsCallerDocumentsTest, ContainerIdsOfADrawingAreRemovedFromTheEnd) {
  AcDbDatabase* other = SideDatabase();
  const AcDbObjectId a = Add(), b = Add(), c = Add(other);
  // Appended directly to the list, so the duplicate certainly gets in. From a, c, b, a both
  // entries of a and the b must go, which leaves c. Walking from the end means that a removal does
  // not shift entries still to be visited.
  for (const AcDbObjectId& id : {a, c, b, a}) gDimAssocContainerIds.append(id);
  RemoveDimAssocContainerIds(m_db);
  ASSERT_EQ(gDimAssocContainerIds.length(), 1);
  EXPECT_EQ(gDimAssocContainerIds[0], c);
}

// Walks a small graph of references: the first drawing refers to five files, one of which leads to
// a side drawing that refers back to the first. It checks when files are offered at all, which
// answers rewrite a path, and that the loop ends.
TEST_F(EventsCallerDocumentsTest, MissingReferencesAreOfferedAndFollowedOnce) {
  const std::u16string existing = (kvs::testing::scratch() / "There.dwg").u16string();
  // The file must really exist on disk, because being there is what keeps this reference from
  // being offered.
  std::ofstream(kvs::testing::scratch() / "There.dwg") << "x";
  AcDbDatabase* side = SideDatabase();
  HolderDouble* holder = InstallHolder(m_db);
  HolderDouble* sideHolder = InstallHolder(side);
  auto* present = new ReferenceDouble(existing, nullptr);
  auto* unchanged = new ReferenceDouble(u"/gone/Unchanged.dwg", nullptr);
  auto* same = new ReferenceDouble(u"/gone/Same.dwg", nullptr);
  auto* refused = new ReferenceDouble(u"/gone/Refused.dwg", nullptr);
  auto* moved = new ReferenceDouble(u"/gone/Moved.dwg", side);
  auto* back = new ReferenceDouble(u"/gone/Back.dwg", m_db);  // leads back to the first drawing
  for (ReferenceDouble* reference : {present, unchanged, same, refused, moved})
    holder->references.push_back(IKvDocumentPtr(static_cast<IKvDocument*>(reference)));
  sideHolder->references.push_back(IKvDocumentPtr(static_cast<IKvDocument*>(back)));
  ZolnGate gate;

  // Each row breaks one of the four conditions and meets the other three: product 1, bit 24 clear,
  // a gate installed, and a gate answer other than 0. A refusal can thus be traced to one
  // condition.
  struct Gating {
    const char* what;
    int product;
    DWORD flags;
    bool installed;
    std::int32_t answer;
  } gatings[] = {
      {"product 2", 2, 0, true, 1},
      {"bit 24", 1, KVS_CONTEXT_FLAG_24, true, 1},
      {"no gate", 1, 0, false, 1},
      {"gate answers 0", 1, 0, true, 0},
  };
  for (const Gating& row : gatings) {
    SCOPED_TRACE(row.what);
    kvs::testing::kvtyp::context().setProductCode(row.product);
    kvs::testing::kvtyp::context().setFlags(row.flags);
    gate.answer = row.answer;
    gpZolnGate = row.installed ? &gate : nullptr;
    gEventsCaller.ResolveMissingReferences(m_db);
    EXPECT_THAT(Lines("kvxctl.dispatcher"), IsEmpty());
  }

  kvs::testing::kvtyp::context().setProductCode(1);
  kvs::testing::kvtyp::context().setFlags(0);
  // An answer of 7 shows that the gate opens for values other than 1 as well.
  gate.answer = 7;
  gpZolnGate = &gate;
  // With nothing scripted the platform supplies no path: every missing file is offered, none rewritten,
  // none followed; the existing one is never offered.
  gEventsCaller.ResolveMissingReferences(m_db);
  EXPECT_THAT(Lines("kvxctl.dispatcher"),
              ElementsAre("ResolveMissingFile \"/gone/Unchanged.dwg\"", "ResolveMissingFile \"/gone/Same.dwg\"",
                          "ResolveMissingFile \"/gone/Refused.dwg\"", "ResolveMissingFile \"/gone/Moved.dwg\""));
  for (ReferenceDouble* reference : {present, unchanged, same, refused, moved, back})
    EXPECT_THAT(reference->sets, IsEmpty());

  // S_FALSE, S_OK with the old path, a failure, then S_OK with a new path for Moved, whose drawing's
  // reference Back (leading back to the first drawing) gets a new path but is not followed again.
  kvs::testing::journal("kvxctl.dispatcher").clear();
  // The answers are taken in the order the files are offered, so they must match the order of the
  // reference list. S_FALSE is a success code in COM, yet it must not rewrite the path: that takes
  // S_OK together with a path that differs from the old one.
  kvs::testing::script().add(kvs::testing::KvxAnswer(static_cast<int>(S_FALSE), u"/elsewhere/Unchanged.dwg"));
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u"/gone/Same.dwg"));
  kvs::testing::script().add(kvs::testing::KvxAnswer(static_cast<int>(E_FAIL), u"/elsewhere/Refused.dwg"));
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u"/found/Moved.dwg"));
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u"/found/Back.dwg"));
  gEventsCaller.ResolveMissingReferences(m_db);
  EXPECT_TRUE(kvs::testing::script().empty());
  // Four files of the first drawing plus Back from the side drawing make five. Following Back into
  // the first drawing again would offer files a second time and raise the count.
  EXPECT_EQ(CountContaining(Lines("kvxctl.dispatcher"), "ResolveMissingFile"), 5);
  EXPECT_EQ(Lines("kvxctl.dispatcher").back(), "ResolveMissingFile \"/gone/Back.dwg\"");
  for (ReferenceDouble* reference : {present, unchanged, same, refused}) EXPECT_THAT(reference->sets, IsEmpty());
  EXPECT_THAT(moved->sets, ElementsAre("/found/Moved.dwg"));
  EXPECT_THAT(back->sets, ElementsAre("/found/Back.dwg"));
}

// Through the documents' own reference slots: a reference that was never loaded is offered, given the
// path the platform supplies, and loaded from it.
TEST_F(EventsCallerDocumentsTest, MissingReferenceOfADrawingIsRepathedAndLoaded) {
  AcDbDatabase part(true, true);
  const std::u16string found = (kvs::testing::scratch() / "Found.dwg").u16string();
  // The file has to be a real drawing, since the reference is loaded from it after the path is
  // changed.
  ASSERT_EQ(part.saveAs(found.c_str()), Acad::eOk);
  AcDbObjectId site;
  ASSERT_EQ(kvs::testing::host::attachXref(m_db, u"Site", u"/gone/Site.dwg", false, false, &site), Acad::eOk);
  kvs::testing::kvtyp::context().setProductCode(1);
  kvs::testing::kvtyp::context().setFlags(0);
  ZolnGate gate;
  gpZolnGate = &gate;
  kvs::testing::script().add(kvs::testing::KvxAnswer(0, found));
  gEventsCaller.ResolveMissingReferences(m_db);
  EXPECT_TRUE(kvs::testing::script().empty());
  EXPECT_THAT(Lines("kvxctl.dispatcher"), ElementsAre("ResolveMissingFile \"/gone/Site.dwg\""));

  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, site, AcDb::kForRead), Acad::eOk);
  const ACHAR* path = nullptr;
  record->pathName(path);
  EXPECT_EQ(std::u16string(path), found);
  // A changed path alone is not enough: the block must also be resolved and have a database, which
  // shows that the reference was loaded from the new file.
  EXPECT_EQ(record->xrefStatus(), AcDb::kXrfResolved);
  AcDbDatabase* loaded = record->xrefDatabase();
  record->close();
  ASSERT_NE(loaded, nullptr);
  IKvDocumentPtr reference = gKvDocManager.GetSpaceDocument(site, false);
  EXPECT_EQ(AsDocument(reference)->database(), loaded);
  // This database was loaded by the reference and is in neither of the fixture's lists, so
  // TearDown would not purge its ids; that has to happen here.
  gIdsManager.PurgeDatabase(loaded);
}

}  // namespace KVS_UNITY_ID
}  // namespace
