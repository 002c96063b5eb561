// The non-graphic object: its DWG record through a file filer (the referenced ids, the binding, the
// object manager's mode and load bracket, the refusals and a damage walk), its close, erase and
// hand-over, its DXF record, and the document's add operation making it.
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/kvsDbDataContainer.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"
#include "scenario/BoundSamples.h"

#include <CDbObject.h>
#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>

#include "DocumentTestFixture.h"
#include "GateHostFixture.h"
#include "StartupTestSupport.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestNote;
using kvs::testing::gate::GuidText;
using ItemType = AcDbMemoryDwgFiler::ItemType;

std::vector<std::string> ManagerLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

// The drawing has its platform document, so an object in its named objects dictionary has an owner.
class NoGraphicTest : public kvs::testing::gate::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvsDbNoGraphicObject::rxInit();
    kvsDbObject::rxInit();
    kvs::testing::registerBoundSamples();
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(!!m_top);
  }
  void TearDown() override {
    m_top.Release();
    DocumentTest::TearDown();
  }

  IKvDocumentPtr m_top;

  // A new no-graphic object carrying platform (none for null), stored under key in the named objects
  // dictionary and closed; its id.
  AcDbObjectId Store(IKvDbObject* platform, const ACHAR* key) {
    auto* object = new kvsDbNoGraphicObject(platform);
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(named->setAt(key, object, id), Acad::eOk);
    named->close();
    object->close();
    return id;
  }
  AcDbObjectId Line() {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, line), Acad::eOk);
    space->close();
    line->close();
    return id;
  }
  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use, bool erased = false) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, mode, erased), Acad::eOk);
    use(static_cast<kvsDbNoGraphicObject*>(object));
    object->close();
  }
  // The record of the object of id through a file filer of the working drawing.
  static void Write(const AcDbObjectId& id, AcDbMemoryDwgFiler& filer) {
    With(id, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->dwgOutFields(&filer), Acad::eOk); });
    filer.rewind();
  }
  static Acad::ErrorStatus Read(const AcDbObjectId& id, AcDbMemoryDwgFiler& filer) {
    Acad::ErrorStatus status = Acad::eOk;
    With(id, AcDb::kForWrite, [&](kvsDbNoGraphicObject* object) { status = object->dwgInFields(&filer); });
    return status;
  }
  static TestNote* NoteOf(const AcDbObjectId& id) {
    TestNote* note = nullptr;
    With(id, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) { note = dynamic_cast<TestNote*>(object->dbObject()); });
    return note;
  }
  // The base fields' item count of a no-graphic object.
  static std::size_t BaseItems() {
    kvsDbNoGraphicObject blank;
    AcDbMemoryDwgFiler filer;
    blank.AcDbObject::dwgOutFields(&filer);
    return filer.itemCount();
  }
};

// ---- DWG ----

TEST_F(NoGraphicTest, TheRecordCarriesTheStreamAndItsIdsAndBindsTheReadObject) {
  // The stream holds the note's own work id first, then the reference to the line.
  const AcDbObjectId line = Line();
  MObjPtr<TestNote> note(new TestNote);
  note->references = {gIdsManager.getKvsIdByAcadId(line, true)};
  const AcDbObjectId source = Store(note.p, u"SOURCE");
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  Write(source, filer);

  const std::size_t at = BaseItems();
  Adesk::Int32 version = 0, length = 0, count = 0;
  GUID classId{};
  filer.seek(static_cast<Adesk::Int64>(at), 0);
  filer.readInt32(&version);
  filer.readBytes(&classId, sizeof classId);
  filer.readInt32(&length);
  EXPECT_EQ(version, 1);
  EXPECT_TRUE(classId == kvs::testing::CLSID_TestNote);
  ASSERT_GT(length, 0);
  std::vector<BYTE> bytes(static_cast<std::size_t>(length));
  filer.readBytes(bytes.data(), bytes.size());
  filer.readInt32(&count);
  // The note's own id first, the line's last (kind 20: a hard pointer), whatever the record's part holds
  // in between.
  ASSERT_GE(count, 2);
  const std::size_t last = at + 4 + static_cast<std::size_t>(count);
  EXPECT_EQ(filer.idKindAt(at + 5), AcDbMemoryDwgFiler::IdKind::kSoftPointer);
  EXPECT_EQ(filer.idKindAt(last), AcDbMemoryDwgFiler::IdKind::kHardPointer) << "kind 20";
  EXPECT_EQ(filer.itemCount(), last + 1);
  filer.rewind();

  // Read into a new object: a note made from the class id, bound to the object and registered.
  const AcDbObjectId target = Store(nullptr, u"TARGET");
  kvs::testing::journal("kvtyp.objmgr").clear();
  ASSERT_EQ(Read(target, filer), Acad::eOk);
  TestNote* read = NoteOf(target);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(AcDbObjectId(read->m_acadId), target);
  ASSERT_EQ(read->readBack.size(), 1u);
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(target, false), read->m_ID) << "the first id is the object's own";
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(line, false), read->readBack[0]);
  EXPECT_EQ(read->m_lStatus & KVS_DB_CHANGED, 0);
  EXPECT_EQ(ManagerLines("SetMode"), (std::vector<std::string>{"SetMode 32", "SetMode 0"}));
  const std::vector<std::string> brackets = ManagerLines("Begin");
  EXPECT_EQ(brackets.size(), 2u);
  EXPECT_EQ(ManagerLines("End").size(), 2u);
  EXPECT_FALSE(ManagerLines("RegisterObject " + GuidText(read->m_ID)).empty());

  // Read into an object whose platform object has a sink: that object is kept, the class id ignored.
  MObjPtr<TestNote> kept(new TestNote);
  const AcDbObjectId keeper = Store(kept.p, u"KEEPER");
  AcDbMemoryDwgFiler changed(AcDb::kFileFiler, m_db);
  Write(source, changed);
  ASSERT_EQ(Read(keeper, changed), Acad::eOk);
  EXPECT_EQ(NoteOf(keeper), kept.p);
  EXPECT_EQ(kept->readBack.size(), 1u);
}

// Each refused record answers 301, leaves the object's platform object as it was and closes the load.
TEST_F(NoGraphicTest, RefusedRecordsAnswer301) {
  MObjPtr<TestNote> note(new TestNote);
  const AcDbObjectId source = Store(note.p, u"SOURCE");
  const AcDbObjectId bare = Store(nullptr, u"BARE");
  const std::size_t at = BaseItems();
  // A record of the object's base fields, then the items the row writes.
  auto head = [&](AcDbMemoryDwgFiler& f) {
    With(source, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) { object->AcDbObject::dwgOutFields(&f); });
  };
  const GUID noteClass = kvs::testing::CLSID_TestNote;
  struct Row {
    const char* name;
    std::function<void(AcDbMemoryDwgFiler&)> tail;
    const char* report;
  };
  const Row rows[] = {
      {"version 2", [](AcDbMemoryDwgFiler& f) { f.writeInt32(2); }, "RETERRIF3 marco, expr: iVersion != 1 "},
      {"no platform object",
       [](AcDbMemoryDwgFiler& f) {
         f.writeInt32(1);
         const GUID none{};
         f.writeBytes(&none, sizeof none);
       },
       "RETERRIF3 marco, expr: !m_pDbObject "},
      {"a negative length",
       [&](AcDbMemoryDwgFiler& f) {
         f.writeInt32(1);
         f.writeBytes(&noteClass, sizeof noteClass);
         f.writeInt32(-1);
       },
       nullptr},
      {"a length above the cap",
       [&](AcDbMemoryDwgFiler& f) {
         f.writeInt32(1);
         f.writeBytes(&noteClass, sizeof noteClass);
         f.writeInt32(0x7FFFFFFF);
         f.writeBytes("x", 1);
       },
       nullptr},
      {"a negative count",
       [&](AcDbMemoryDwgFiler& f) {
         f.writeInt32(1);
         f.writeBytes(&noteClass, sizeof noteClass);
         f.writeInt32(0);
         f.writeInt32(-1);
       },
       nullptr},
      {"a count above what remains",
       [&](AcDbMemoryDwgFiler& f) {
         f.writeInt32(1);
         f.writeBytes(&noteClass, sizeof noteClass);
         f.writeInt32(0);
         f.writeInt32(16 * 1024 * 1024 + 1);
       },
       nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    head(filer);
    row.tail(filer);
    filer.rewind();
    EXPECT_EQ(Read(bare, filer), Acad::eRecordNotReadable);
    With(bare, AcDb::kForRead, [](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->dbObject(), nullptr); });
    if (row.report) {
      EXPECT_TRUE(Logged(row.report)) << row.report;
    }
  }
  EXPECT_GE(at, 1u);

  // A stream that cannot be made, a read that throws: 301, the load bracket closed.
  AcDbMemoryDwgFiler good(AcDb::kFileFiler, m_db);
  Write(source, good);
  kvs::testing::faults().failNth("kvtyp.stream", 1);
  EXPECT_EQ(Read(bare, good), Acad::eRecordNotReadable);
  EXPECT_TRUE(Logged("ERRRET3 marco, expr:kvsCreateStream(pStream) "));
  kvs::testing::faults().clear();
  good.rewind();
  kvs::testing::kvxctl::prototypeAnswers().readThrows = true;
  kvs::testing::journal("kvtyp.objmgr").clear();
  EXPECT_EQ(Read(bare, good), Acad::eRecordNotReadable);
  kvs::testing::kvxctl::prototypeAnswers().readThrows = false;
  EXPECT_EQ(ManagerLines("BeginLoad").size(), ManagerLines("EndLoad").size());
  EXPECT_EQ(ManagerLines("BeginBatch").size(), ManagerLines("EndBatch").size());
  EXPECT_TRUE(Logged("ERRRET3 marco, expr:hRes "));
}

// Every cut of a valid record and every item replaced by a hostile integer: refused without a change,
// or read whole.
TEST_F(NoGraphicTest, DamagedRecordsAreRefusedUnchangedOrReadWhole) {
  const AcDbObjectId line = Line();
  MObjPtr<TestNote> note(new TestNote);
  note->references = {gIdsManager.getKvsIdByAcadId(line, true)};
  const AcDbObjectId source = Store(note.p, u"SOURCE");
  AcDbMemoryDwgFiler sample(AcDb::kFileFiler, m_db);
  Write(source, sample);
  const std::size_t at = BaseItems();
  const std::size_t n = sample.itemCount();
  const Adesk::Int32 hostile[] = {-1, 0, 2, 0x7FFFFFFF};
  std::size_t refused = 0, read = 0;
  for (std::size_t cut = at; cut <= n; ++cut) {
    for (std::size_t change = at; change <= cut; ++change) {
      for (const Adesk::Int32 value : hostile) {
        SCOPED_TRACE(std::to_string(cut) + " " + std::to_string(change) + " " + std::to_string(value));
        AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
        With(source, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) { object->AcDbObject::dwgOutFields(&filer); });
        // Copy the items of the record's own part up to the cut, one replaced.
        sample.seek(static_cast<Adesk::Int64>(at), 0);
        for (std::size_t i = at; i < cut; ++i) {
          const ItemType type = sample.typeAt(i);
          if (type == ItemType::kInt32) {
            Adesk::Int32 v = 0;
            sample.readInt32(&v);
            filer.writeInt32(i == change ? value : v);
          } else if (type == ItemType::kBytes) {
            std::vector<unsigned char> bytes(sample.bytesLengthAt(i));
            sample.readBytes(bytes.data(), bytes.size());
            if (i == change)
              filer.writeInt32(value);
            else
              filer.writeBytes(bytes.data(), bytes.size());
          } else {
            AcDbObjectId id;
            sample.readSoftPointerId(&id);
            if (i == change)
              filer.writeInt32(value);
            else
              filer.writeSoftPointerId(id);
          }
        }
        sample.rewind();
        filer.rewind();
        const std::string key = "T" + std::to_string(refused + read);
        const AcDbObjectId target = Store(nullptr, std::u16string(key.begin(), key.end()).c_str());
        if (Read(target, filer) == Acad::eOk) {
          ++read;
        } else {
          ++refused;
          With(target, AcDb::kForRead, [](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->dbObject(), nullptr); });
        }
        With(target, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) { object->erase(); });
        if (change == cut) break;
      }
    }
  }
  EXPECT_GT(refused, 0u);
  EXPECT_GT(read, 0u);
}

// ---- Close, erase, hand-over ----

TEST_F(NoGraphicTest, CloseBindsTheObjectAndGivesItAWorkId) {
  MObjPtr<TestNote> note(new TestNote);
  note->m_ID = kvsWorkID();
  const std::size_t updates = kvs::testing::kvxctl::prototypeAnswers().updates.size();
  kvs::testing::journal("kvtyp.objmgr").clear();
  const AcDbObjectId id = Store(note.p, u"NEW");
  EXPECT_FALSE(note->m_ID.isNull());
  EXPECT_EQ(AcDbObjectId(note->m_acadId), id);
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(id, false), note->m_ID);
  EXPECT_EQ(ManagerLines("RegisterObject " + GuidText(note->m_ID)).size(), 1u);
  EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), updates + 1);
  const std::vector<std::string> lines = MonitorLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("m_pDbObject->m_ID.IsNull()") != std::string::npos; }),
            1);

  // A modified write open tells the sink of the close, unless the manager's mode has 0x10.
  note->sink()->closes.clear();
  With(id, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) { object->assertWriteEnabled(); });
  With(id, AcDb::kForRead, [](kvsDbNoGraphicObject*) {});
  EXPECT_EQ(note->sink()->closes, std::vector<bool>{false});
  gpKvObjManager->SetMode(0x10);
  With(id, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) { object->assertWriteEnabled(); });
  gpKvObjManager->SetMode(0);
  EXPECT_EQ(note->sink()->closes.size(), 1u) << "mode bit 0x10";
}

// As a reactor of a line: a change is told as kind 1 to the object manager, but not while the drawing
// is saved.
TEST_F(NoGraphicTest, AWatchedChangeIsToldButNotWhileSaving) {
  MObjPtr<TestNote> note(new TestNote);
  const AcDbObjectId id = Store(note.p, u"WATCHER");
  const AcDbObjectId line = Line();
  {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->addPersistentReactor(id), Acad::eOk);
    object->close();
  }
  const std::string notice = "OnDependency " + GuidText(note->m_ID) + " " +
                             GuidText(gIdsManager.getKvsIdByAcadId(line, true)) + " 1";
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "saving" : "not saving");
    if (saving) gEventsCaller.m_savingDbs.Add(m_db);
    kvs::testing::journal("kvtyp.objmgr").clear();
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite), Acad::eOk);
    object->assertWriteEnabled();
    object->close();
    EXPECT_EQ(ManagerLines("OnDependency"),
              saving ? std::vector<std::string>{} : std::vector<std::string>{notice});
    gEventsCaller.m_savingDbs.RemoveAll();
  }
}

// A close under another host id than the one the platform object names tells the manager (slot 10) the
// old work id, then the new one, and takes the new id.
TEST_F(NoGraphicTest, CloseUnderAChangedHostIdTellsTheManagerBothWorkIds) {
  MObjPtr<TestNote> note(new TestNote);
  const AcDbObjectId id = Store(note.p, u"MOVED");
  const kvsWorkID own = note->m_ID;
  const AcDbObjectId other = Line();
  const kvsWorkID otherWork = gIdsManager.getKvsIdByAcadId(other, true);
  note->m_acadId = other;
  kvs::testing::journal("kvtyp.objmgr").clear();
  With(id, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) { object->assertWriteEnabled(); });
  EXPECT_EQ(ManagerLines("OnIdChanged"),
            (std::vector<std::string>{"OnIdChanged " + GuidText(otherWork), "OnIdChanged " + GuidText(own)}));
  EXPECT_EQ(AcDbObjectId(note->m_acadId), id);
}

// An object closed while its drawing is being destroyed (by a reactor of the destruction after the
// gate's) changes nothing: no registration, no notice to the sink.
TEST_F(NoGraphicTest, ACloseWhileTheDrawingIsDestroyedChangesNothing) {
  struct Closer : AcEditorReactor {
    AcDbObjectId id;
    bool closed = false;
    void databaseToBeDestroyed(AcDbDatabase* database) override {
      AcDbObject* object = nullptr;
      if (id.isNull() || id.database() != database || acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk)
        return;
      object->assertWriteEnabled();
      object->close();
      closed = true;
    }
  } closer;
  auto* other = new AcDbDatabase(true, true);
  MObjPtr<TestNote> note(new TestNote);
  {
    auto* object = new kvsDbNoGraphicObject(note.p);
    AcDbDictionary* named = nullptr;
    ASSERT_EQ(other->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(named->setAt(u"DYING", object, closer.id), Acad::eOk);
    named->close();
    object->close();
  }
  const kvsWorkID own = note->m_ID;
  note->sink()->closes.clear();
  kvs::testing::journal("kvtyp.objmgr").clear();
  acedEditor->addReactor(&gEventsCaller);
  acedEditor->addReactor(&closer);
  delete other;
  acedEditor->removeReactor(&closer);
  acedEditor->removeReactor(&gEventsCaller);
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_TRUE(closer.closed);
  EXPECT_TRUE(note->sink()->closes.empty());
  EXPECT_TRUE(ManagerLines("RegisterObject " + GuidText(own)).empty());
  EXPECT_TRUE(ManagerLines("OnIdChanged " + GuidText(own)).empty());
}

TEST_F(NoGraphicTest, EraseSetsTheFlagsAndARefusalAnswers2) {
  MObjPtr<TestNote> note(new TestNote);
  const AcDbObjectId id = Store(note.p, u"E");
  // Refused while 0x200 is set: 2, the flags as they were.
  note->m_lStatus |= 0x200;
  const LONG before = note->m_lStatus;
  With(id, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) {
    EXPECT_EQ(object->erase(), static_cast<Acad::ErrorStatus>(2));
  });
  EXPECT_EQ(note->m_lStatus, before);
  note->m_lStatus &= ~0x200;

  With(id, AcDb::kForWrite, [&](kvsDbNoGraphicObject* object) {
    EXPECT_EQ(object->erase(), Acad::eOk);
    EXPECT_TRUE(note->m_ownerId.isNull()) << "until the close resolves it again";
  });
  EXPECT_NE(note->m_lStatus & KVS_DB_HOST_MARKED, 0);
  note->m_lStatus |= KVS_DB_HOST_GONE | 0x10;
  kvs::testing::journal("kvtyp.objmgr").clear();
  With(id, AcDb::kForWrite, [](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->erase(false), Acad::eOk); }, true);
  EXPECT_EQ(note->m_lStatus & (KVS_DB_HOST_MARKED | KVS_DB_HOST_GONE | 0x10), 0);
  EXPECT_FALSE(ManagerLines("RegisterObject").empty()) << "an unerase registers first";
}

TEST_F(NoGraphicTest, HandOverToAPlatformEntityTellsTheSinkOfItsSuccessor) {
  MObjPtr<TestNote> note(new TestNote);
  const AcDbObjectId id = Store(note.p, u"H");
  const kvsWorkID oldId = note->m_ID;
  MObjPtr<TestNote> next(new TestNote);
  auto* successor = new kvsDbObject;
  successor->setDbObject(next.p);
  kvs::testing::journal("kvtyp.objmgr").clear();
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(object->handOverTo(successor), Acad::eObjectToBeDeleted);
  delete object;
  successor->close();
  const KvsParamList& params = note->sink()->parameters;
  EXPECT_EQ(note->sink()->parameterFlags, 0x40000u);
  ASSERT_EQ(params.m_params.GetSize(), 1);
  EXPECT_EQ(std::u16string(params.m_params[0].m_name), u"newobject");
  EXPECT_EQ(std::bit_cast<std::uint64_t>(params.m_params[0].m_real), reinterpret_cast<std::uint64_t>(next->m_pSink.p));
  EXPECT_EQ(ManagerLines("OnIdChanged " + GuidText(oldId)).size(), 1u);
  EXPECT_NE(note->m_ID, oldId);
}

// ---- DXF ----

TEST_F(NoGraphicTest, TheDxfRecordHasTwoClassNameMarkersTheVersionAndThePairs) {
  MObjPtr<TestNote> note(new TestNote);
  note->setProperty(KvsStringW(u"Tag"), 0x2000, KVSVariant(u"Заметка"));
  const AcDbObjectId id = Store(note.p, u"D");
  AcDbMemoryDxfFiler base, filer;
  With(id, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) {
    object->AcDbObject::dxfOutFields(&base);
    EXPECT_EQ(object->dxfOutFields(&filer), Acad::eOk);
  });
  const std::size_t at = base.itemCount();
  ASSERT_GE(filer.itemCount(), at + 3);
  EXPECT_EQ(filer.itemAt(at).code, 100);
  EXPECT_EQ(filer.itemAt(at).text, u"kvsDbNoGraphicObject");
  EXPECT_EQ(filer.itemAt(at + 1).text, u"kvsDbNoGraphicObject");
  EXPECT_EQ(filer.itemAt(at + 2).code, 90);
  bool tag = false;
  for (std::size_t i = at + 3; i + 1 < filer.itemCount(); ++i)
    if (filer.itemAt(i).code == 301 && filer.itemAt(i).text == u"Tag")
      tag = filer.itemAt(i + 1).code == 300 && filer.itemAt(i + 1).text == u"Заметка";
  EXPECT_TRUE(tag);
  filer.rewind();
  note->setProperty(KvsStringW(u"Tag"), 0x2000, KVSVariant(u"-"));
  With(id, AcDb::kForWrite, [&](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->dxfInFields(&filer), Acad::eOk); });
  KVSVariant title;
  note->getProperty(KvsStringW(u"Tag"), 0x2000, title);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(title)), u"Заметка");

  struct Row {
    const char* name;
    std::function<void(AcDbMemoryDxfFiler&)> tail;
    Acad::ErrorStatus status;
  };
  const Row rows[] = {
      {"one marker", [](AcDbMemoryDxfFiler& f) { f.writeString(100, u"kvsDbNoGraphicObject"); f.writeInt32(90, 1); },
       Acad::eMissingSubclass},
      {"no data",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"kvsDbNoGraphicObject");
         f.writeString(100, u"kvsDbNoGraphicObject");
       },
       Acad::eRecordNotReadable},
      {"version 2",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"kvsDbNoGraphicObject");
         f.writeString(100, u"kvsDbNoGraphicObject");
         f.writeInt32(90, 2);
       },
       Acad::eRecordNotReadable},
      {"a valueless name pushed back",
       [](AcDbMemoryDxfFiler& f) {
         f.writeString(100, u"kvsDbNoGraphicObject");
         f.writeString(100, u"kvsDbNoGraphicObject");
         f.writeInt32(90, 1);
         f.writeString(301, u"Gone");
         f.writeString(301, u"Tag");
         f.writeString(300, u"B");
       },
       Acad::eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbMemoryDxfFiler damaged;
    With(id, AcDb::kForRead, [&](kvsDbNoGraphicObject* object) { object->AcDbObject::dxfOutFields(&damaged); });
    row.tail(damaged);
    damaged.rewind();
    With(id, AcDb::kForWrite, [&](kvsDbNoGraphicObject* object) { EXPECT_EQ(object->dxfInFields(&damaged), row.status); });
  }
  note->getProperty(KvsStringW(u"Tag"), 0x2000, title);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(title)), u"B");
}

// ---- The outside reader ----

// A drawing holding a module solid, a non-graphic object with a Cyrillic text property and a data
// container: ezdxf reads and audits it without a finding, lists the three classes and keeps the objects
// as tag storage with their markers and pairs in order.
TEST_F(NoGraphicTest, ADrawingOfTheThreeClassesPassesTheOutsideCheck) {
  kvsDbObject3dSolid::rxInit();
  kvsDbDataContainer::rxInit();
  MObjPtr<CKvDbEntity> body(new CKvDbEntity);
  IKvObject* shape = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(body.p), &shape), S_OK);
  auto* solid = new kvsDbObject3dSolid;
  ASSERT_EQ(solid->kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2)), Acad::eOk);
  solid->setDbObject(body.p);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId solidId;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(solidId, solid), Acad::eOk);
  space->close();
  solid->close();
  MObjPtr<TestNote> note(new TestNote);
  ASSERT_EQ(note->setProperty(KvsStringW(u"Tag"), 0x2000, KVSVariant(u"Стена №2")), S_OK);
  Store(note.p, u"NOTE");
  auto* container = new kvsDbDataContainer;
  ASSERT_EQ(container->setData("abc", 3), Acad::eOk);
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId blob;
  ASSERT_EQ(named->setAt(u"BLOB", container, blob), Acad::eOk);
  named->close();
  container->close();

  const std::filesystem::path file = kvs::testing::scratch() / "three-classes.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  auto starting = [&](const std::string& prefix) {
    return std::count_if(check.lines.begin(), check.lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(starting("class KVSOBJECT3DSOLID kvsDbObject3dSolid "), 1) << check.report;
  EXPECT_EQ(starting("class KVSNOGRAPHICOBJECT kvsDbNoGraphicObject "), 1) << check.report;
  EXPECT_EQ(starting("class KVSDATACONTAINER kvsDbDataContainer "), 1) << check.report;
  EXPECT_EQ(starting("storage KVSOBJECT3DSOLID KVSOBJECT3DSOLID 90=1 301=\"Width\" 40=1 301=\"Tag\" 300=\"\" "
                     "301=\"Origin\""),
            1)
      << check.report;
  EXPECT_EQ(starting("storage KVSNOGRAPHICOBJECT kvsDbNoGraphicObject|kvsDbNoGraphicObject 90=1 301=\"Tag\" "
                     "300=\"Стена №2\""),
            1)
      << check.report;
  EXPECT_EQ(starting("storage KVSDATACONTAINER kvsDbDataContainer 90=1"), 1) << check.report;
}

// Each class's DXF record cut at every item, each item dropped and each replaced by a 70 group: no
// crash, and a refusal neither updates the platform object nor changes the container's data.
TEST_F(NoGraphicTest, DamagedDxfRecordsOfTheThreeClassesAreRefusedWithoutAChange) {
  kvsDbObject3dSolid::rxInit();
  kvsDbDataContainer::rxInit();
  MObjPtr<CKvDbEntity> body(new CKvDbEntity);
  IKvObject* shape = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(body.p), &shape), S_OK);
  auto* solid = new kvsDbObject3dSolid;
  solid->setDbObject(body.p);
  AcDbObject* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId solidId;
  ASSERT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(solidId, solid), Acad::eOk);
  space->close();
  solid->close();
  MObjPtr<TestNote> note(new TestNote);
  note->setProperty(KvsStringW(u"Tag"), 0x2000, KVSVariant(u"x"));
  const AcDbObjectId noteId = Store(note.p, u"NOTE");
  auto* container = new kvsDbDataContainer;
  ASSERT_EQ(container->setData("abc", 3), Acad::eOk);
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId blob;
  ASSERT_EQ(named->setAt(u"BLOB", container, blob), Acad::eOk);
  named->close();
  container->close();

  std::size_t refused = 0;
  for (const AcDbObjectId& id : {solidId, noteId, blob}) {
    AcDbMemoryDxfFiler sample;
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(object->dxfOutFields(&sample), Acad::eOk);
    object->close();
    const std::size_t n = sample.itemCount();
    for (int damage = 0; damage < 3; ++damage) {
      for (std::size_t at = 0; at < n; ++at) {
        SCOPED_TRACE(std::to_string(damage) + " at " + std::to_string(at));
        AcDbMemoryDxfFiler filer;
        for (std::size_t i = 0; i < n; ++i) {
          if (damage == 0 && i >= at) break;
          if (i == at && damage == 1) continue;
          if (i == at && damage == 2) {
            filer.writeInt16(70, 5);
            continue;
          }
          kvs::testing::host::writeDxfItem(filer, sample.itemAt(i));
        }
        filer.rewind();
        const std::size_t updates = kvs::testing::kvxctl::prototypeAnswers().updates.size();
        ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
        const Acad::ErrorStatus status = object->dxfInFields(&filer);
        if (const auto* held = kvsDbDataContainer::cast(object)) {
          EXPECT_EQ(held->m_data.GetSize(), 3);
        }
        object->close();
        if (status != Acad::eOk) {
          ++refused;
          EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), updates);
        }
      }
    }
  }
  EXPECT_GT(refused, 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
