// CKvDbObject over its host object: update as one table over the base's answer, the pending bits and
// the host object's state; syncEntity and markHostModified once per refresh stamp; erase.
#include "CKvDbObjectFixture.h"

#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "GateObjects/XdataStream.h"

#include <KT/KtWatcher.h>
#include <KvxCtl/Testing/Samples.h>
#include <KvTyp/KvTypStream.h>

#include <optional>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BoundObjectTest;

constexpr LONG kDependents = KVS_DB_DEPENDENTS_CHANGED;
constexpr LONG kXdata = KVS_DB_XDATA_CHANGED;
constexpr LONG kChanged = KVS_DB_CHANGED;
constexpr LONG kMarked = KVS_DB_HOST_MARKED;
constexpr LONG kMirrored = KVS_DB_DEPENDENTS_MIRRORED;
constexpr const char* kOpenLine = "ERRRET2 marco, expr:OpenObject(pObj, m_acadId, AcDb::kForWrite) ";

class CKvDbObjectTest : public BoundObjectTest {
 protected:
  // The named values the host object holds under the application (empty when none).
  KvsArray<KvsStringW> HostNames() {
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, m_line, AcDb::kForRead) != Acad::eOk) return names;
    ReadStreamFromXdata(object, KVS_XDATA_APP, names, values);
    object->close();
    return names;
  }
};

enum class Host { Live, Erased, OpenFails, Unbound };

// Each row: the base update's answer (unscripted: S_OK when 0x1 is set), the bits before, the host
// object's state, then the answer, the bits after, the write opens that marked the host object modified
// without undo, whether the dependent was mirrored and the named values written, and the line logged.
TEST_F(CKvDbObjectTest, UpdateTable) {
  struct Row {
    const char* name;
    std::optional<HRESULT> base;
    LONG before;
    Host host;
    HRESULT answer;
    LONG after;
    int marks;
    bool mirrored;  // the dependent is a persistent reactor of the host object
    bool named;     // the named values are in the host object's xdata
    const char* logged;
    bool oversized = false;  // named values beyond what one object's xdata takes
  };
  const HRESULT refused = KVS_E_CHANGE_REFUSED;
  const Row rows[] = {
      {"erased host object", {}, kChanged | kXdata | kDependents | kMarked, Host::Erased, KVS_E_HOST_OBJECT_ERASED,
       kChanged | kMarked | KVS_DB_HOST_GONE, 0, false, false, nullptr},
      {"refused change opens nothing", refused, kChanged | kMarked | kXdata | kDependents, Host::OpenFails, refused,
       kMarked, 0, false, false, nullptr},
      {"other base failure", E_UNEXPECTED, kChanged | kXdata, Host::Live, E_UNEXPECTED, kChanged | kXdata, 0, false,
       false, nullptr},
      {"S_FALSE, nothing pending", S_FALSE, kMarked, Host::OpenFails, S_FALSE, kMarked, 0, false, false, nullptr},
      {"0x0004BA09, nothing pending", KVS_S_UNCHANGED, 0, Host::OpenFails, KVS_S_UNCHANGED, 0, 0, false, false,
       nullptr},
      {"unbound", {}, kChanged | kXdata, Host::Unbound, S_FALSE, kChanged | kXdata, 0, false, false, nullptr},
      {"changed, nothing pending", {}, kChanged | kMarked, Host::Live, S_OK, 0, 1, false, false, nullptr},
      {"changed with pending dependents and xdata", {}, kChanged | kMarked | kXdata | kDependents, Host::Live, S_OK,
       kMirrored, 2, true, true, nullptr},
      {"unchanged with pending dependents and xdata", S_FALSE, kMarked | kXdata | kDependents, Host::Live, S_FALSE,
       kMarked | kMirrored, 1, true, true, nullptr},
      {"failed open", {}, kChanged, Host::OpenFails, E_FAIL, kChanged, 0, false, false, kOpenLine},
      {"failed open with pending xdata", S_FALSE, kXdata, Host::OpenFails, E_FAIL, kXdata, 0, false, false,
       kOpenLine},
      // The host refuses the named values: the rest is done, the bits cleared, the refusal answered.
      {"xdata refused", {}, kChanged | kMarked | kXdata | kDependents, Host::Live, E_FAIL, kMirrored, 2, true, false,
       "WriteStreamToXdata", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_line = AppendLine(m_db->modelSpaceId());
    const AcDbObjectId dependentLine = AppendLine(m_db->modelSpaceId());
    MObjPtr<CKvDbObject> object = Bind(m_line);
    MObjPtr<CKvDbObject> dependent = Bind(dependentLine);
    object->m_dependentIDs.Add(dependent->m_ID);
    object->m_xdataNames.Add(KvsStringW(u"Mark"));
    object->m_xdataValues.Add(row.oversized ? KVSVariant(std::u16string(9000, u'x').c_str()) : KVSVariant(u"A1"));
    object->m_lStatus = row.before;
    kvs::testing::kvxctl::prototypeAnswers().update = row.base;
    if (row.host == Host::Erased) Erase(m_line);
    if (row.host == Host::OpenFails) kvs::testing::host::failOpen(m_line, Acad::eInvalidInput);
    if (row.host == Host::Unbound) object->m_acadId = KvsHostObjectId();
    kvs::testing::journal("host.undo").clear();
    const std::size_t linesBefore = MonitorLines().size();

    EXPECT_EQ(object->update(), row.answer);
    kvs::testing::faults().clear();
    EXPECT_EQ(object->m_lStatus, row.after);
    EXPECT_EQ(Marks(m_line, false), row.marks);
    EXPECT_EQ(Reactors(m_line) == std::vector<AcDbObjectId>{dependentLine}, row.mirrored);
    if (row.host != Host::Erased) {
      EXPECT_EQ(HostNames().GetSize(), row.named ? 1 : 0);
    }
    const std::vector<std::string> lines = MonitorLines();
    const std::vector<std::string> added(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end());
    if (row.logged) {
      ASSERT_EQ(added.size(), 1u);
      EXPECT_NE(added[0].find(row.logged), std::string::npos) << added[0];
    } else {
      EXPECT_TRUE(added.empty()) << added.front();
    }
  }
}

// The refresh stamp rules: syncEntity once per stamp, markHostModified once per stamp with undo, and
// an object that was never synced (both stamps -1) never marks.
TEST_F(CKvDbObjectTest, OncePerRefreshStamp) {
  auto& manager = kvs::testing::kvtyp::objManager();
  EXPECT_EQ(m_object->markHostModified(), S_OK);
  EXPECT_EQ(Marks(m_line, true), 0) << "neither synced nor added";

  EXPECT_EQ(m_object->syncEntity(nullptr), S_OK);
  EXPECT_EQ(m_object->m_lStamp, manager.GetRefreshStamp());
  EXPECT_FALSE(m_object->m_ownerId.isNull());
  kvs::testing::host::failOpen(m_line, Acad::eInvalidInput);
  EXPECT_EQ(m_object->syncEntity(nullptr), S_FALSE) << "a second call in the stamp opens nothing";
  kvs::testing::faults().clear();

  EXPECT_EQ(m_object->markHostModified(), S_OK);
  EXPECT_EQ(Marks(m_line, true), 1);
  EXPECT_EQ(m_object->m_lStatus & kMarked, kMarked);
  EXPECT_EQ(m_object->m_hostStamp, m_object->m_lStamp);
  EXPECT_EQ(m_object->markHostModified(), S_OK);
  m_object->m_lStatus &= ~kMarked;
  EXPECT_EQ(m_object->markHostModified(), S_OK);
  EXPECT_EQ(Marks(m_line, true), 1) << "once in the stamp, even after the bit is cleared";
  EXPECT_EQ(m_object->m_lStatus & kMarked, 0);

  // A new stamp: synced again, then a change marks once more; update clears the bit for the next one.
  manager.bumpStamp();
  EXPECT_EQ(m_object->markHostModified(), S_OK);
  EXPECT_EQ(Marks(m_line, true), 1) << "the object's own stamp has not moved yet";
  EXPECT_EQ(m_object->syncEntity(nullptr), S_OK);
  EXPECT_EQ(m_object->writeEnabled(4), S_OK);
  EXPECT_EQ(m_object->writeEnabled(4), S_OK);
  EXPECT_EQ(Marks(m_line, true), 2);
  EXPECT_EQ(m_object->update(), S_OK);
  EXPECT_EQ(m_object->m_lStatus & (kMarked | kChanged), 0);
  EXPECT_EQ(m_object->markHostModified(), S_OK);
  EXPECT_EQ(Marks(m_line, true), 2);

  // Suspended refreshing and an unbound object refresh nothing.
  manager.bumpStamp();
  manager.setRefreshSuspended(true);
  const LONG stamp = m_object->m_lStamp;
  EXPECT_EQ(m_object->syncEntity(nullptr), S_FALSE);
  EXPECT_EQ(m_object->m_lStamp, stamp);
  manager.setRefreshSuspended(false);
  MObjPtr<CKvDbObject> unbound(new CKvDbObject);
  EXPECT_EQ(unbound->syncEntity(nullptr), S_FALSE);
  EXPECT_EQ(unbound->m_lStamp, -1);

  // A new stamp with a host object that does not open: syncEntity answers the open's failure, and
  // markHostModified refuses.
  kvs::testing::host::failOpen(m_line, Acad::eInvalidInput);
  EXPECT_EQ(m_object->syncEntity(nullptr), E_FAIL);
  EXPECT_EQ(m_object->markHostModified(), E_ACCESSDENIED);
  EXPECT_EQ(m_object->m_lStatus & kMarked, 0);
}

// syncEntity reloads the named values from the host object, answers named values it cannot read, and
// flags an erased owner.
TEST_F(CKvDbObjectTest, SyncEntityReloadsAndFlagsAnErasedOwner) {
  MObjPtr<CKvDbObject> writer = Bind(m_line);
  writer->m_xdataNames.Add(KvsStringW(u"Load"));
  writer->m_xdataValues.Add(KVSVariant(12.5));
  writer->m_lStatus = kXdata;
  ASSERT_EQ(writer->update(), S_FALSE);
  m_object->m_xdataNames.Add(KvsStringW(u"Old"));
  m_object->m_xdataValues.Add(KVSVariant(1.0));
  EXPECT_EQ(m_object->syncEntity(nullptr), S_OK);
  ASSERT_EQ(m_object->m_xdataNames.GetSize(), 1);
  EXPECT_EQ(m_object->m_xdataNames[0], KvsStringW(u"Load"));

  // Named values that cannot be read: the refresh reports and answers it, the values are empty.
  {
    const BYTE bytes[127] = {1, 2, 3};
    resbuf* chain = acutBuildList(kXdRegAppName, KVS_XDATA_APP, kXdInteger32, 200, kXdBinaryChunk, 127, bytes, 0);
    AcDbObject* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, m_line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(line->setXData(chain), Acad::eOk);
    line->close();
    acutRelRb(chain);
  }
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(m_object->syncEntity(nullptr), E_FAIL);
  EXPECT_TRUE(Logged("ReadStreamFromXdata"));
  EXPECT_EQ(m_object->m_xdataNames.GetSize(), 0);

  const AcDbObjectId block = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
  const AcDbObjectId inBlock = AppendLine(block);
  Erase(block);
  MObjPtr<CKvDbObject> orphan = Bind(inBlock);
  orphan->m_lStatus = kXdata | kDependents;
  EXPECT_EQ(orphan->syncEntity(nullptr), KVS_E_HOST_OBJECT_ERASED);
  EXPECT_EQ(orphan->m_lStatus, KVS_DB_HOST_GONE);
}

// erase: refused while the host object is locked, E_FAIL when it does not open, else the host object is
// erased with the owner id cleared.
TEST_F(CKvDbObjectTest, EraseRows) {
  ASSERT_FALSE(m_object->getOwnerId().isNull());
  struct Row {
    const char* name;
    LONG status;
    bool openFails;
    HRESULT answer;
    bool erased;
  };
  const Row rows[] = {
      {"locked", KVS_DB_UPDATE_REFUSED, false, E_ACCESSDENIED, false},
      {"open fails", 0, true, E_FAIL, false},
      {"erased", 0, false, S_OK, true},
      {"erased already", 0, false, E_FAIL, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_object->m_lStatus = row.status;
    if (row.openFails) kvs::testing::host::failOpen(m_line, Acad::eInvalidInput);
    const kvsWorkID owner = m_object->m_ownerId;
    EXPECT_EQ(m_object->erase(), row.answer);
    kvs::testing::faults().clear();
    EXPECT_EQ(m_line.isErased(), row.erased);
    EXPECT_EQ(m_object->m_ownerId.isNull(), row.answer == S_OK || owner.isNull());
  }
  // An erased host object resolves no owner.
  EXPECT_TRUE(m_object->getOwnerId().isNull());
  EXPECT_EQ(m_object->getDocument().p, nullptr);
}

// The owner id resolves on demand, and the document comes from the documents manager by it; system
// event 1 clears it for an entity only, and the base hears the event.
TEST_F(CKvDbObjectTest, OwnerAndDocument) {
  const kvsWorkID owner = m_object->getOwnerId();
  EXPECT_EQ(owner, WorkId(m_db->modelSpaceId()));
  IKvDocumentPtr document = m_object->getDocument();
  ASSERT_NE(document.p, nullptr);
  EXPECT_EQ(document->getWorkID(), owner);
  EXPECT_EQ(m_object->onSystemEvent(1, 0, 0), E_NOTIMPL) << "no entity part";
  EXPECT_EQ(m_object->m_ownerId, owner);
  IKvObject* sink = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(m_object.p, &sink), S_OK);
  EXPECT_EQ(m_object->onSystemEvent(2, 0, 0), E_NOTIMPL);
  EXPECT_EQ(m_object->m_ownerId, owner);
  kvs::testing::journal("kvxctl.object").clear();
  EXPECT_EQ(m_object->onSystemEvent(1, 7, 9), S_OK);
  EXPECT_TRUE(m_object->m_ownerId.isNull());
  EXPECT_EQ(kvs::testing::journal("kvxctl.object").lines(), std::vector<std::string>{"onSystemEvent 1 7 9"});
  EXPECT_EQ(m_object->getOwnerId(), owner) << "resolved again on demand";
  MObjPtr<CKvDbObject> unbound(new CKvDbObject);
  EXPECT_TRUE(unbound->getOwnerId().isNull());
  EXPECT_EQ(unbound->getDocument().p, nullptr);
}

// The object's stream part carries the work ids of the host ids the gate's watcher recorded before it
// (each written id is recorded again); a read hands each id to the reading watcher, which relinks it.
// Another kind of watcher records nothing for the part.
TEST_F(CKvDbObjectTest, StreamPartCarriesTheWatchersIds) {
  class ReadingWatcher : public CAcGateStreamIdsWatcher {
   public:
    HRESULT OnIdRead(kvsWorkID& id, DWORD flags) override {
      heard.push_back(id);
      return CAcGateStreamIdsWatcher::OnIdRead(id, flags);
    }
    std::vector<kvsWorkID> heard;
  };
  const AcDbObjectId first = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId second = AppendLine(m_db->modelSpaceId());
  const kvsWorkID firstId = WorkId(first), secondId = WorkId(second);
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  CAcGateStreamIdsWatcher writer;
  writer.Ids().append(first);
  writer.Ids().append(second);
  writer.Start();
  EXPECT_EQ(m_object->CDbObject::write(stream.p), S_OK);
  writer.Stop();
  EXPECT_EQ(writer.Ids().length(), 4);

  stream->resetRead();
  std::int32_t major = 0, count = 0;
  ASSERT_EQ(stream->getVersion(&major), S_OK);
  ASSERT_EQ(stream->readInt(count), S_OK);
  ASSERT_EQ(count, 2);
  for (const kvsWorkID& id : {firstId, secondId}) {
    kvsWorkID read;
    ASSERT_EQ(stream->readWorkID(read), S_OK);
    EXPECT_EQ(read, id);
  }

  stream->resetRead();
  ReadingWatcher reader;
  reader.Ids().append(first);
  reader.Ids().append(second);
  reader.Start();
  EXPECT_EQ(m_object->CDbObject::read(stream.p), S_OK);
  reader.Stop();
  EXPECT_EQ(reader.heard, (std::vector<kvsWorkID>{firstId, secondId}));

  KvsStreamPtr plain;
  ASSERT_EQ(kvsCreateStream(plain), S_OK);
  KtStreamIdsWatcher other;
  other.Start();
  EXPECT_EQ(m_object->CDbObject::write(plain.p), S_OK);
  other.Stop();
  plain->resetRead();
  ASSERT_EQ(plain->getVersion(&major), S_OK);
  ASSERT_EQ(plain->readInt(count), S_OK);
  EXPECT_EQ(count, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
