// Tests of the stream-ids watcher: ids collected while a stream is written, filed after it, read back
// and handed to the stream in order; screening in copies, hard ids in clone filers, corrupt records.
#include "EventsCaller/DeepCloneState.h"
#include "GateHostFixture.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbFiler.h>
#include <IKvGeomObject.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsMem.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NewWorkId;
using IdKind = AcDbMemoryDwgFiler::IdKind;

// One reference to write: the work id and the flags that go with it. The flags decide how the
// watcher files the id and whether screening keeps it.
struct Ref {
  kvsWorkID workId;
  DWORD flags;
};

// A platform geometry object with a flag word and a clone-along list.
class GeomObject final : public IKvGeomObject {
 public:
  // The flag word and the list are what the watcher can ask of the object when it files ids; the
  // tests vary the first and keep the second fixed.
  GeomObject(DWORD flags, KvsArray<kvsWorkID> cloneAlong) : m_flags(flags), m_cloneAlong(cloneAlong) {}
  // Declared noexcept, so when the allocation returns null the new expression yields null and
  // skips the constructor. It pairs with the delete below; the two must use the same allocator.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* p) noexcept { KvsDelete(p); }
  DWORD GetFlags() override { return m_flags; }
  HRESULT GetCloneAlongIds(KvsArray<kvsWorkID>& ids) override {
    // Appends to the caller's array and leaves in place what is already there.
    ids.Append(m_cloneAlong);
    return S_OK;
  }

 private:
  DWORD m_flags;
  KvsArray<kvsWorkID> m_cloneAlong;
};

// Follows ids through the watcher in both directions. On the way out, Start, the stream's writes
// and Stop collect them, and WriteIds files them. On the way back, ReadIds loads the host ids, and
// each id read from the stream takes the next one. The tests use a memory filer, whose items can
// be inspected and rewound.
class StreamIdsWatcherTest : public GateHostTest {
 protected:
  void TearDown() override {
    // A failed ASSERT leaves a test early, possibly with a deep clone still running. Ending it
    // here keeps the screening out of the next test.
    gDeepCloneState.End();
    // The link map is global, so this database's links are removed before the base teardown. Links
    // into other databases are purged by the tests that make them.
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }
  // A host object of the working database linked to a new work id.
  kvsWorkID Linked(AcDbObjectId& host, AcDbDatabase* database = nullptr) {
    // Without a database argument the object goes into the fixture's default one; the screening
    // tests pass a foreign drawing here.
    host = Add(database);
    const kvsWorkID work = NewWorkId();
    EXPECT_TRUE(gIdsManager.Link(work, host));
    return work;
  }
  // Writes the references into a new stream while the watcher is started.
  static KvsStreamPtr WriteStream(CAcGateStreamIdsWatcher& watcher, const std::vector<Ref>& refs) {
    KvsStreamPtr stream;
    EXPECT_EQ(kvsCreateStream(stream), S_OK);
    // The watcher collects ids between Start and Stop, so the writes have to lie between the two
    // calls.
    watcher.Start();
    for (const Ref& ref : refs) EXPECT_EQ(stream->writeWorkID(ref.workId, ref.flags), S_OK);
    watcher.Stop();
    return stream;
  }
  // The kinds of the pointer ids filed after the count.
  static std::vector<IdKind> FiledKinds(const AcDbMemoryDwgFiler& filer) {
    std::vector<IdKind> kinds;
    // Item 0 is the count, so the ids begin at 1.
    for (std::size_t i = 1; i < filer.itemCount(); ++i) kinds.push_back(filer.idKindAt(i));
    return kinds;
  }
  // Reads a record of one id for the working database.
  void ReadRecord(CAcGateStreamIdsWatcher& watcher, const AcDbObjectId& id) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    filer.writeInt32(1);
    filer.writeSoftPointerId(id);
    // The filer stands behind the last item after writing; without the rewind the read would not
    // start at the count.
    filer.rewind();
    ASSERT_EQ(watcher.ReadIds(&filer, m_db, nullptr), Acad::eOk);
  }
  static std::vector<AcDbObjectId> Ids(CAcGateStreamIdsWatcher& watcher) {
    std::vector<AcDbObjectId> ids;
    // Copies the host ids not yet consumed into a vector, so that they can be compared and printed
    // as a whole.
    for (int i = 0; i < watcher.Ids().length(); ++i) ids.push_back(watcher.Ids()[i]);
    return ids;
  }
};

TEST_F(StreamIdsWatcherTest, FiledIdsRoundTripThroughTheWatcher) {
  AcDbObjectId a;
  AcDbObjectId b;
  const kvsWorkID workA = Linked(a);
  const kvsWorkID workB = Linked(b);
  // Has no host object. It still takes a place in the record, as a null id, because reading
  // matches ids by position.
  const kvsWorkID notFiled = NewWorkId();
  CAcGateStreamIdsWatcher writer;
  KvsStreamPtr stream = WriteStream(writer, {{workA, KVS_REF_NONE}, {workB, 20}, {notFiled, 8}});
  EXPECT_EQ(Ids(writer), (std::vector<AcDbObjectId>{a, b, AcDbObjectId::kNull}));
  // The reference written without flags is recorded as 4; the other two keep their values.
  EXPECT_EQ(std::vector<std::int32_t>(writer.Kinds().GetData(), writer.Kinds().GetData() + 3),
            (std::vector<std::int32_t>{4, 20, 8}));

  AcDbMemoryDwgFiler filer(AcDb::kWblockCloneFiler, m_db);
  ASSERT_EQ(writer.WriteIds(&filer, m_db, nullptr), Acad::eOk);
  // Of the kinds 4, 20 and 8, just 20 is filed as a hard pointer.
  EXPECT_EQ(FiledKinds(filer), (std::vector<IdKind>{IdKind::kSoftPointer, IdKind::kHardPointer,
                                                    IdKind::kSoftPointer}));

  filer.rewind();
  CAcGateStreamIdsWatcher reader;
  ASSERT_EQ(reader.ReadIds(&filer, m_db, nullptr), Acad::eOk);
  EXPECT_EQ(Ids(reader), (std::vector<AcDbObjectId>{a, b, AcDbObjectId::kNull}));

  // Reads the same stream that was written, now with the watcher that holds the filed ids.
  ASSERT_EQ(stream->resetRead(), S_OK);
  reader.Start();
  std::vector<kvsWorkID> read(3);
  for (kvsWorkID& id : read) EXPECT_EQ(stream->readWorkID(id), S_OK);
  kvsWorkID extra;
  // The three reads used up the three entries. A fourth, made directly on the watcher, has nothing
  // to take and fails.
  EXPECT_EQ(reader.OnIdRead(extra, KVS_REF_NONE), E_FAIL) << "no host id left";
  reader.Stop();
  EXPECT_EQ(read, (std::vector<kvsWorkID>{workA, workB, notFiled}));
}

TEST_F(StreamIdsWatcherTest, ReadRelinksWorkIdsToTheFiledHostIds) {
  AcDbObjectId a;
  AcDbObjectId b;
  // The work ids made here are not needed; what matters is that both host objects already have a
  // link before the read.
  Linked(a);
  Linked(b);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  filer.writeInt32(2);
  // Filed as b, then a, so the expected links cannot come from the order of creation.
  filer.writeSoftPointerId(b);
  filer.writeSoftPointerId(a);
  filer.rewind();
  CAcGateStreamIdsWatcher watcher;
  ASSERT_EQ(watcher.ReadIds(&filer, m_db, nullptr), Acad::eOk);

  // Fresh work ids without a link, as when the ids in a stream are unknown to the session.
  kvsWorkID first = NewWorkId();
  kvsWorkID second = NewWorkId();
  EXPECT_EQ(watcher.OnIdRead(first, KVS_REF_NONE), S_OK);
  EXPECT_EQ(watcher.OnIdRead(second, 1), S_OK);
  // The first id read takes the first host id filed, b, and the second takes a, even though both
  // host objects were linked to other work ids.
  EXPECT_EQ(gIdsManager.getIdByKvsId(first), b);
  EXPECT_EQ(gIdsManager.getIdByKvsId(second), a);
  // An entry leaves the list once it is used, so two reads empty a record of two.
  EXPECT_TRUE(watcher.Ids().isEmpty());
}

TEST_F(StreamIdsWatcherTest, OwnIdTakesTheFirstEntry) {
  const AcDbObjectId own = Add();
  const AcDbObjectId other = Add();
  struct Case {
    const char* name;
    std::vector<AcDbObjectId> filed;
    std::vector<AcDbObjectId> expected;
  };
  // The own id goes into the first place and does not push the rest along: {other, other} becomes
  // {own, other}, still two entries. A record with a count of 0 grows to the one entry {own}.
  for (const Case& c : {Case{"replaces the first", {other, other}, {own, other}},
                        Case{"empty record", {}, {own}}}) {
    SCOPED_TRACE(c.name);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    filer.writeInt32(static_cast<Adesk::Int32>(c.filed.size()));
    for (const AcDbObjectId& id : c.filed) filer.writeSoftPointerId(id);
    filer.rewind();
    CAcGateStreamIdsWatcher watcher;
    ASSERT_EQ(watcher.ReadIds(&filer, m_db, &own), Acad::eOk);
    EXPECT_EQ(Ids(watcher), c.expected);
  }
}

TEST_F(StreamIdsWatcherTest, CopyFilerScreensReferences) {
  AcDbDatabase foreign(true, true);
  AcDbObjectId local;
  AcDbObjectId kept;
  AcDbObjectId outside;
  const kvsWorkID workLocal = Linked(local);
  const kvsWorkID workKept = Linked(kept);
  const kvsWorkID workOutside = Linked(outside, &foreign);
  CAcGateStreamIdsWatcher writer;
  // The local object is written twice, without flags and with 128, so the difference in the result
  // can come from the flags alone. The kept one carries 68.
  WriteStream(writer, {{workLocal, KVS_REF_NONE}, {workKept, 68}, {workOutside, KVS_REF_NONE},
                       {workLocal, 128}});
  AcDbMemoryDwgFiler filer(AcDb::kCopyFiler, m_db);
  ASSERT_EQ(writer.WriteIds(&filer, m_db, nullptr), Acad::eOk);
  filer.rewind();
  CAcGateStreamIdsWatcher reader;
  ASSERT_EQ(reader.ReadIds(&filer, m_db, nullptr), Acad::eOk);
  // Screened references become null and keep their place; dropping them would move every later id
  // to the wrong reference.
  EXPECT_EQ(Ids(reader), (std::vector<AcDbObjectId>{AcDbObjectId::kNull, kept, AcDbObjectId::kNull, local}));
  // The foreign drawing is a local variable and dies at the end of the test, so its links have to
  // go first.
  gIdsManager.PurgeDatabase(&foreign);
}

TEST_F(StreamIdsWatcherTest, DeepCloneTranslationScreensReferences) {
  AcDbDatabase foreign(true, true);
  AcDbObjectId local, source, clone, outside, outsideSource;
  const kvsWorkID workLocal = Linked(local);
  const kvsWorkID workSource = Linked(source);
  const kvsWorkID workClone = Linked(clone);
  const kvsWorkID workOutside = Linked(outside, &foreign);
  const kvsWorkID workOutsideSource = Linked(outsideSource, &foreign);
  gDeepCloneState.Begin();
  gDeepCloneState.Map(source, clone);
  // The source lies in the foreign drawing and its clone in this one.
  gDeepCloneState.Map(outsideSource, Add());
  struct Case {
    const char* name;
    kvsWorkID work;
    AcDbObjectId expected;
  };
  // All are written without flags, so what keeps an id is its part in the clone map, as source or
  // as clone. That holds for a source in another drawing too.
  const Case cases[] = {
      {"unkept local id", workLocal, AcDbObjectId::kNull},
      {"source of the clone", workSource, source},
      {"clone", workClone, clone},
      {"other drawing", workOutside, AcDbObjectId::kNull},
      {"other drawing, source of the clone", workOutsideSource, outsideSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CAcGateStreamIdsWatcher writer;
    WriteStream(writer, {{c.work, KVS_REF_NONE}});
    // A plain file filer, so the screening seen here comes from the running clone and not from the
    // filer's type.
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    ASSERT_EQ(writer.WriteIds(&filer, m_db, nullptr), Acad::eOk);
    filer.rewind();
    CAcGateStreamIdsWatcher reader;
    ASSERT_EQ(reader.ReadIds(&filer, m_db, nullptr), Acad::eOk);
    EXPECT_EQ(Ids(reader), std::vector<AcDbObjectId>{c.expected});
  }
  gDeepCloneState.End();
  CAcGateStreamIdsWatcher writer;
  WriteStream(writer, {{workLocal, KVS_REF_NONE}});
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(writer.WriteIds(&filer, m_db, nullptr), Acad::eOk);
  // The same local id that became null in the first case stays in the list now.
  EXPECT_EQ(Ids(writer), std::vector<AcDbObjectId>{local}) << "no screening once the clone ended";
  gIdsManager.PurgeDatabase(&foreign);
}

TEST_F(StreamIdsWatcherTest, CloneAlongIdsFiledHardInClones) {
  AcDbObjectId along;
  AcDbObjectId other;
  const kvsWorkID workAlong = Linked(along);
  const kvsWorkID workOther = Linked(other);
  KvsArray<kvsWorkID> cloneAlong;
  cloneAlong.Add(workAlong);
  struct Case {
    const char* name;
    AcDb::FilerType type;
    DWORD flags;
    bool deepCloneRunning;
    IdKind alongKind;
  };
  // The first case is the reference. The others change the flag, the filer type or the clone
  // state, and a hard pointer needs all of them to fit: flag 4 or 16, a clone filer and no
  // translation running. The last case differs from the first in the running clone alone.
  const Case cases[] = {
      {"flag 4, deep-clone filer", AcDb::kDeepCloneFiler, 4, false, IdKind::kHardPointer},
      {"flag 16, wblock-clone filer", AcDb::kWblockCloneFiler, 16, false, IdKind::kHardPointer},
      {"no flag", AcDb::kDeepCloneFiler, 2, false, IdKind::kSoftPointer},
      {"file filer", AcDb::kFileFiler, 4, false, IdKind::kSoftPointer},
      {"screened in a translation", AcDb::kDeepCloneFiler, 4, true, IdKind::kSoftPointer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deepCloneRunning) gDeepCloneState.Begin();
    GeomObject* object = new GeomObject(c.flags, cloneAlong);
    // The test holds its own reference while the watcher uses the object, and gives it back after
    // the checks.
    object->AddRef();
    CAcGateStreamIdsWatcher writer;
    // The first id is not on the clone-along list and has to stay a soft pointer in every case,
    // which shows that the object's flag does not harden the whole record.
    WriteStream(writer, {{workOther, KVS_REF_KEPT}, {workAlong, 68}});
    AcDbMemoryDwgFiler filer(c.type, m_db);
    ASSERT_EQ(writer.WriteIds(&filer, m_db, object), Acad::eOk);
    EXPECT_EQ(FiledKinds(filer), (std::vector<IdKind>{IdKind::kSoftPointer, c.alongKind}));
    object->Release();
    // Called whether or not this case began a clone, so the next one starts without.
    gDeepCloneState.End();
  }
}

TEST_F(StreamIdsWatcherTest, ObjectManagerStateDecidesSpecialReads) {
  AcDbDatabase foreign(true, true);
  AcDbObjectId host;
  AcDbObjectId outside;
  const kvsWorkID linkedHere = Linked(host);
  const kvsWorkID linkedOutside = Linked(outside, &foreign);
  auto& objManager = kvs::testing::kvtyp::objManager();
  struct Case {
    const char* name;
    DWORD state;
    DWORD flags;
    kvsWorkID work;
    bool cleared;
  };
  // With bit 64 alone, an id without a host object in this drawing is cleared. In the last case
  // the state is 96, that is 64 + 32, and the added bit 32 keeps such an id.
  const Case cases[] = {
      {"bit 64, unlinked id", 64, 128, NewWorkId(), true},
      {"bit 64, id of another drawing", 64, 128, linkedOutside, true},
      {"bit 64, id of this drawing", 64, 128, linkedHere, false},
      {"bits 64 and 32", 96, 128, NewWorkId(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    objManager.setStateWord(c.state);
    CAcGateStreamIdsWatcher watcher;
    // One null entry, so the read succeeds without a host id to link to and the manager's state
    // decides what becomes of the work id.
    ReadRecord(watcher, AcDbObjectId::kNull);
    // A copy, since the call may clear the id it is given.
    kvsWorkID id = c.work;
    EXPECT_EQ(watcher.OnIdRead(id, c.flags), S_OK);
    EXPECT_EQ(id.isNull(), c.cleared);
  }
  objManager.setStateWord(64);
  CAcGateStreamIdsWatcher watcher;
  // Same state and flags as the first case, but the record now holds a real host id. That wins
  // over clearing, though the work id is unlinked.
  ReadRecord(watcher, host);
  kvsWorkID id = NewWorkId();
  // Emptied just before the read, so the question looked for below must come from it.
  kvs::testing::journal("kvtyp.objmgr").clear();
  EXPECT_EQ(watcher.OnIdRead(id, 128), S_OK);
  EXPECT_EQ(gIdsManager.getIdByKvsId(id), host) << "a host id is re-linked";
  const std::vector<std::string> asked = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "GetMode 1 0 0"), asked.end()) << "the mode of a read";
  gIdsManager.PurgeDatabase(&foreign);
}

TEST_F(StreamIdsWatcherTest, UnlinkedSubentityIdsCollected) {
  auto& subents = kvs::testing::kvtyp::subentIdent();
  AcDbObjectId host;
  const kvsWorkID linked = Linked(host);
  const kvsWorkID subent = NewWorkId();
  const kvsWorkID plain = NewWorkId();
  // Describes the id as part 3 of type 14 on the linked object. The id has no host object of its
  // own.
  subents.setSubent(subent, KvSubentId{linked, 14, 3});
  CAcGateStreamIdsWatcher writer;
  WriteStream(writer, {{linked, KVS_REF_NONE}, {subent, KVS_REF_NONE}, {plain, KVS_REF_NONE}});
  // The linked id is left out because its host id already answers for it.
  EXPECT_EQ(subents.asked(), (std::vector<kvsWorkID>{subent, plain})) << "only ids without a host id";
  // The plain id was asked about too, but it is no subentity, so one entry remains. The size is
  // asserted because the next lines index into the array.
  ASSERT_EQ(writer.Unresolved().GetSize(), 1);
  EXPECT_EQ(writer.Unresolved()[0].owner, linked);
  EXPECT_EQ(writer.Unresolved()[0].type, 14);
  EXPECT_EQ(writer.Unresolved()[0].index, 3);
}

// A count that is negative or above the ids filed is unreadable (301, as the host's own counts); a
// record that is not there at all is a filer error.
TEST_F(StreamIdsWatcherTest, CorruptRecordsRefused) {
  const AcDbObjectId id = Add();
  struct Case {
    const char* name;
    void (*fill)(AcDbMemoryDwgFiler&, const AcDbObjectId&);
    Acad::ErrorStatus expected;
  };
  // The first three differ in how the count disagrees with the ids: -1, then 3 with one id behind
  // it, then 2147483647 with none. In the last two the count itself cannot be read, since a double
  // or nothing stands in its place, and the status changes accordingly.
  const Case cases[] = {
      {"negative count",
       [](AcDbMemoryDwgFiler& f, const AcDbObjectId& i) {
         f.writeInt32(-1);
         f.writeSoftPointerId(i);
       },
       Acad::eRecordNotReadable},
      {"count above the ids",
       [](AcDbMemoryDwgFiler& f, const AcDbObjectId& i) {
         f.writeInt32(3);
         f.writeSoftPointerId(i);
       },
       Acad::eRecordNotReadable},
      {"huge count", [](AcDbMemoryDwgFiler& f, const AcDbObjectId&) { f.writeInt32(0x7FFFFFFF); },
       Acad::eRecordNotReadable},
      {"count of another type", [](AcDbMemoryDwgFiler& f, const AcDbObjectId&) { f.writeDouble(1.0); },
       Acad::eFilerError},
      {"empty record", [](AcDbMemoryDwgFiler&, const AcDbObjectId&) {}, Acad::eFilerError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    c.fill(filer, id);
    filer.rewind();
    CAcGateStreamIdsWatcher watcher;
    EXPECT_EQ(watcher.ReadIds(&filer, m_db, nullptr), c.expected);
    // The filer has to carry the same error, so that code that checks its status and not the
    // returned value also stops.
    EXPECT_EQ(filer.filerStatus(), c.expected);
    // Nothing of a refused record is kept, not even the one readable id that follows the count of
    // 3.
    EXPECT_TRUE(watcher.Ids().isEmpty());
  }
}

// A stream damaged after its first ids fails its read; the watcher heard none of them, so no work id is
// linked and every filed host id is still waiting for its reference.
TEST_F(StreamIdsWatcherTest, DamagedStreamLinksNothing) {
  AcDbObjectId a;
  AcDbObjectId b;
  Linked(a);
  Linked(b);
  // Not linked to anything, so a link found after the failed read could only have been made by it.
  const kvsWorkID first = NewWorkId();
  const kvsWorkID second = NewWorkId();
  KvsArray<kvsWorkID> ids;
  ids.Add(first);
  ids.Add(second);
  KvsStreamPtr written;
  ASSERT_EQ(kvsCreateStream(written), S_OK);
  ASSERT_EQ(written->writeWorkIDArray(ids), S_OK);  // array header 6 bytes, then 25 bytes an id
  // 56 bytes are the whole array: 6 + 2 * 25.
  const std::vector<BYTE> bytes(written->getStreamData(0), written->getStreamData(0) + 56);
  struct Case {
    const char* name;
    std::vector<BYTE> data;
  };
  std::vector<BYTE> flipped = bytes;
  // Offset 31 is where the second id begins. The first id and the length stay intact, so the
  // damage shows up only once the reader gets that far.
  flipped[6 + 25] = kMST_Guid;  // the second id's tag
  // The cut leaves 41 bytes: the header, the whole first id and 10 of the 25 bytes of the second.
  const Case cases[] = {
      {"cut in the last id", std::vector<BYTE>(bytes.begin(), bytes.begin() + 6 + 25 + 10)},
      {"last id of another type", flipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    filer.writeInt32(2);
    filer.writeSoftPointerId(a);
    filer.writeSoftPointerId(b);
    filer.rewind();
    CAcGateStreamIdsWatcher watcher;
    ASSERT_EQ(watcher.ReadIds(&filer, m_db, nullptr), Acad::eOk);
    KvsStreamPtr damaged;
    ASSERT_EQ(kvsCreateStream(damaged), S_OK);
    ASSERT_EQ(damaged->setStreamRawData(c.data.data(), static_cast<DWORD>(c.data.size())), S_OK);
    KvsArray<kvsWorkID> read;
    // The watcher is listening during the failed read, so the unchanged list below is not due to a
    // watcher that was off.
    watcher.Start();
    EXPECT_EQ(damaged->readWorkIDArray(read), KVS_E_STREAM_FORMAT);
    watcher.Stop();
    // Both ids are still there, though the first one in the stream was undamaged: a reference
    // passed on early would have used up a.
    EXPECT_EQ(Ids(watcher), (std::vector<AcDbObjectId>{a, b}));
    EXPECT_TRUE(gIdsManager.getIdByKvsId(first).isNull());
    EXPECT_TRUE(gIdsManager.getIdByKvsId(second).isNull());
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
