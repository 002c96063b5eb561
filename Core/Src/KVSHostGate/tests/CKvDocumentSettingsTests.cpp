// Tests of a document's checks and settings: the layer check, undo recording, restoring an erased host
// object, the custom summary information and the album module.
#include "DocumentTestFixture.h"
#include "Documents/AlbumModule.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSummaryInfo.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;
using Lines = std::vector<std::string>;

// Checks what a document reports and changes in its drawing: layer locks, undo recording, custom
// summary information and albums. A test prepares the database through the host's own calls, calls
// the document, then compares the HRESULT with the state read back from the host. Message boxes
// and calls into the album module are read from journals, and error reports from the log. Scripted
// answers and faults are process-wide and have to be in place before the call that meets them.
class DocumentSettingsTest : public DocumentTest {
 protected:
  // The new record is handed to AddRecord, which puts it into the layer table, so it is not
  // deleted here.
  AcDbObjectId AddLayer(const char16_t* name, bool locked) {
    auto* layer = new AcDbLayerTableRecord;
    layer->setIsLocked(locked);
    return AddRecord(&AcDbDatabase::getLayerTable, layer, name);
  }
  // A table that cannot be opened counts as not having the layer. It is closed before returning,
  // since an object left open for reading blocks a later open for writing.
  static bool HasLayer(AcDbDatabase* database, const char16_t* name) {
    AcDbLayerTable* table = nullptr;
    if (database->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  }
  static Lines MessageBoxes() { return kvs::testing::journal("win.msgbox").lines(); }
};

TEST_F(DocumentSettingsTest, LayerCheck) {
  // The module's string table, under a module handle of the test's own.
  const HINSTANCE module = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A162});
  // Saved so that the end of the test can put it back; the made-up handle must not stay in the
  // module state after its strings are unregistered.
  const HINSTANCE previous = TheModuleState().instance;
  TheModuleState().instance = module;
  kvs::gate::RegisterGateResources(module);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  AddLayer(u"Walls", true);
  AddLayer(u"Doors", false);
  struct Case {
    const char* what;
    const char16_t* name;
    bool lockCurrent;
    bool refused;
    const char* message;  // part of the message shown; null for none
  };
  const Case cases[] = {
      {"current layer unlocked", u"", false, false, nullptr},
      {"current layer locked", nullptr, true, true, "Current layer is read-only."},
      {"named layer locked", u"Walls", false, true, "Layer \"Walls\" is read-only."},
      {"named layer unlocked", u"Doors", false, false, nullptr},
      {"missing layer made", u"Roof", false, false, nullptr},
      {"invalid name", u"A<B", false, true, "Invalid characters in layer name \"A<B\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbLayerTableRecord* current = nullptr;
    // Set anew in each round, so the lock of the second case does not reach the later ones. The
    // record is closed before the check, which could not open it while it is open for writing.
    ASSERT_EQ(acdbOpenObject(current, m_db->clayer(), AcDb::kForWrite), Acad::eOk);
    current->setIsLocked(c.lockCurrent);
    current->close();
    kvs::testing::journal("win.msgbox").clear();
    // An answer is queued only where a box is expected, so none is left over for a later case.
    if (c.message) kvs::testing::script().push(std::make_unique<kvs::testing::MessageBoxAnswer>(IDOK));
    // The result runs against the name: true means the layer was refused. Walls is locked and
    // gives true, Doors is unlocked and gives false.
    EXPECT_EQ(top->CheckLayerWritable(c.name), c.refused);
    const Lines boxes = MessageBoxes();
    if (!c.message) {
      EXPECT_TRUE(boxes.empty());
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
    // Takes the journal line from its last separator on, which is the field with the box's flags.
    EXPECT_EQ(boxes[0].substr(boxes[0].rfind('|')), "|0x10") << boxes[0];  // MB_ICONERROR
  }
  // The check itself made the missing layer Roof, while the invalid name was refused before
  // anything was added.
  EXPECT_TRUE(HasLayer(m_db, u"Roof"));
  EXPECT_FALSE(HasLayer(m_db, u"A<B"));
  kvs::gate::UnregisterGateResources(module);
  TheModuleState().instance = previous;
}

TEST_F(DocumentSettingsTest, UndoRecording) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  IKvDocumentPtr owning;
  ASSERT_EQ(gKvDocManager.NewDocument(owning), S_OK);
  struct Case {
    const char* what;
    IKvDocument* document;
    bool disable;
    bool recording;
    HRESULT expected;
    bool recordingAfter;
  };
  // The table holds plain pointers without references; top, model and owning keep the documents
  // alive during the loop. The last two cases expect no change: a sub-document refuses with
  // E_FAIL, and a document with its own database answers S_FALSE.
  const Case cases[] = {
      {"disable while on", top, true, true, S_OK, false},
      {"disable while off", top, true, false, S_FALSE, false},
      {"enable while off", top, false, false, S_OK, true},
      {"enable while on", top, false, true, S_FALSE, true},
      {"sub-document", model, true, true, E_FAIL, true},
      {"own database", owning, true, true, S_FALSE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbDatabase* database = Impl(c.document)->database();
    // The host's call takes the opposite sense, hence the negation: recording true passes false,
    // which leaves undo on as the case's starting state.
    database->disableUndoRecording(!c.recording);
    EXPECT_EQ(c.document->DisableUndoRecording(c.disable), c.expected);
    EXPECT_EQ(database->undoRecording(), c.recordingAfter);
  }
  // Comes after the table, whose cases need the database. A document without one answers
  // E_UNEXPECTED rather than S_FALSE.
  ASSERT_EQ(Impl(top)->DetachDatabase(), S_OK);
  EXPECT_EQ(top->DisableUndoRecording(true), E_UNEXPECTED);
}

TEST_F(DocumentSettingsTest, SummaryInformation) {
  AcDbDatabaseSummaryInfo* info = nullptr;
  ASSERT_EQ(acdbGetSummaryInfo(m_db, info), Acad::eOk);
  info->addCustomSummaryInfo(u"Client", u"Harbour");
  info->addCustomSummaryInfo(u"Empty", u"");
  info->addCustomSummaryInfo(u"Stage", u"2");
  ASSERT_EQ(acdbPutSummaryInfo(info, m_db), Acad::eOk);
  // The summary object belongs to the caller on both sides of the put; the database keeps its own
  // data, as the reads below show.
  delete info;
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  CKvDocument* document = Impl(top);

  KvsArray<KvsStringW> keys;
  ASSERT_EQ(document->getSummaryInfoKeys(keys), S_OK);
  // Three keys were stored but two are listed: Empty is left out. Reading it below gives E_FAIL,
  // unlike a key that does not exist, which gives E_INVALIDARG.
  ASSERT_EQ(keys.GetSize(), 2);
  EXPECT_EQ(std::u16string(keys[0].GetString()), u"Client");
  EXPECT_EQ(std::u16string(keys[1].GetString()), u"Stage");

  KVSVariant value;
  // The key was stored as Client, so keys are matched without regard to case.
  EXPECT_EQ(document->getSummaryInfo(u"client", value), S_OK);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"Harbour");
  EXPECT_EQ(document->getSummaryInfo(u"Missing", value), E_INVALIDARG);
  EXPECT_EQ(document->getSummaryInfo(u"Empty", value), E_FAIL);

  // Set changes an existing key and adds a new one, through the property source's kind 8192 too.
  EXPECT_EQ(document->setSummaryInfo(u"Stage", KVSVariant(std::int32_t(3))), S_OK);
  EXPECT_EQ(top->setProperty(u"Owner", 8192, KVSVariant(u"City")), S_OK);
  EXPECT_EQ(top->getProperty(u"Stage", 8192, value), S_OK);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"3");
  ASSERT_EQ(top->getProperties(keys, 8192), S_OK);
  // Client, Stage and Owner: changing Stage replaced its value without adding a second entry, and
  // the new key went to the end.
  ASSERT_EQ(keys.GetSize(), 3);
  EXPECT_EQ(std::u16string(keys[2].GetString()), u"Owner");
  // Read straight from the host, to show that the value reached the database and not just the
  // document. The host allocates the returned string, so it is freed with acutDelString.
  ASSERT_EQ(acdbGetSummaryInfo(m_db, info), Acad::eOk);
  ACHAR* stored = nullptr;
  EXPECT_EQ(info->getCustomSummaryInfo(u"Owner", stored), Acad::eOk);
  EXPECT_EQ(std::u16string(stored), u"City");
  acutDelString(stored);
  delete info;

  kvs::testing::faults().failAlways("host.summaryInfo", Acad::eFileAccessErr);
  EXPECT_EQ(document->getSummaryInfoKeys(keys), E_FAIL);
  EXPECT_EQ(document->setSummaryInfo(u"Stage", KVSVariant(u"4")), E_FAIL);
  // The log quotes the failed condition as it is written in the source, so renaming a variable in
  // that condition changes this text.
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != (es = acdbGetSummaryInfo(m_pDbBase, pDBSI)) "));
}

TEST_F(DocumentSettingsTest, SummaryInformationNeedsTheDrawingLock) {
  // The drawing is opened in the host here, because the lock is taken on a host document. A failed
  // lock gives E_ACCESSDENIED, apart from the E_FAIL of unreadable summary information.
  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(host->database(), true);
  kvs::testing::faults().failAlways("host.docLock");
  KvsArray<KvsStringW> keys;
  EXPECT_EQ(Impl(top)->getSummaryInfoKeys(keys), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != docLock.lockStatus() "));
}

// ---- Albums ----

std::string PointerText(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

TEST_F(DocumentSettingsTest, AlbumsThroughTheAlbumModule) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  // Taken before the first module call, to show at the end that loading the module left the
  // current folder as it was.
  const std::filesystem::path folder = std::filesystem::current_path();
  kvs::testing::script().push(
      std::make_unique<kvs::testing::ModuleAnswer>("wrengate!GetDocumentAlbum", S_OK));
  // 7 is neither S_OK nor a usual error, so getting it back from setAlbum shows that the module's
  // result is passed on unchanged.
  kvs::testing::script().push(std::make_unique<kvs::testing::ModuleAnswer>("wrengate!SetDocumentAlbum", 7));
  // The module's album object is the caller's alone; the module stays loaded while the document lives,
  // so releasing the album runs the module's code.
  MComQIPtr<IKvObject, &IID_IKvObject> albums;
  EXPECT_EQ(top->getAlbums(albums), S_OK);
  ASSERT_TRUE(albums);
  EXPECT_EQ(albums->GetKtRefCount(), 1);
  EXPECT_EQ(top->setAlbum(albums.p), 7);
  const std::string document = PointerText(static_cast<IKvDocument*>(top));
  // Written down before the Release below, which clears the pointer.
  const std::string album = PointerText(albums.p);
  albums.Release();
  Lines calls;
  // Both spellings are needed: the calls are journalled with a capital, as in GetDocumentAlbum,
  // but the end of the object as "album destroyed". Other lines of the module are skipped.
  for (const std::string& line : kvs::testing::journal("modules.wrengate").lines())
    if (line.find("album") != std::string::npos || line.find("Album") != std::string::npos) calls.push_back(line);
  EXPECT_EQ(calls, (Lines{"GetDocumentAlbum " + document, "SetDocumentAlbum " + document + " " + album,
                          "album destroyed"}));
  EXPECT_EQ(std::filesystem::current_path(), folder);
}

// The album module is kept for the gate's life, not its document's: an album released after its
// document closed still runs the module's code. Freeing it at unload unloads it.
TEST_F(DocumentSettingsTest, AnAlbumOutlivesItsDocument) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  kvs::testing::script().push(
      std::make_unique<kvs::testing::ModuleAnswer>("wrengate!GetDocumentAlbum", S_OK));
  MComQIPtr<IKvObject, &IID_IKvObject> albums;
  ASSERT_EQ(top->getAlbums(albums), S_OK);
  ASSERT_TRUE(albums);
  top.Release();
  Forget();
  EXPECT_NE(GetModuleHandleW(u"WrenGate.dll"), nullptr);
  // The last reference has to go before FreeAlbumModule: the album's destruction runs code inside
  // the module, which must still be loaded then.
  albums.Release();
  EXPECT_EQ(kvs::testing::journal("modules.wrengate").lines().back(), "album destroyed");
  FreeAlbumModule();
  EXPECT_EQ(GetModuleHandleW(u"WrenGate.dll"), nullptr);
}

TEST_F(DocumentSettingsTest, AlbumsWithoutTheModuleOrAnExport) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  MComQIPtr<IKvObject, &IID_IKvObject> albums;
  // With the module missing, both album calls answer E_NOINTERFACE, the same result as for a
  // missing export below.
  kvs::testing::makeModuleMissing(u"WrenGate");
  EXPECT_EQ(top->getAlbums(albums), E_NOINTERFACE);
  EXPECT_EQ(top->setAlbum(nullptr), E_NOINTERFACE);
  kvs::testing::faults().clear();
  // The module, once loaded, stays; its missing export still answers E_NOINTERFACE.
  kvs::testing::makeExportMissing(u"WrenGate", "GetDocumentAlbum");
  EXPECT_EQ(top->getAlbums(albums), E_NOINTERFACE);
  // The journal must show no album call at all, so the failure came before anything in the module
  // was called.
  for (const std::string& line : kvs::testing::journal("modules.wrengate").lines())
    EXPECT_EQ(line.find("DocumentAlbum"), std::string::npos) << line;
}

}  // namespace KVS_UNITY_ID
}  // namespace
