// Objects passed through a platform stream as a drawing file (the native gate's slots 64 and 65), and
// the temporary files both ways go through.
#include "EventsCaller/CEventsCaller.h"
#include "GateUtils/CTempFile.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
namespace fs = std::filesystem;

// A line's two points, as compared after a round trip.
struct Segment {
  AcGePoint3d start, end;
  bool operator==(const Segment&) const = default;
};

const std::vector<Segment> kSegments = {
    {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)},
    {AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 5)},
    {AcGePoint3d(-7, 8, 0), AcGePoint3d(9, -1, 0)},
};

// The model-space lines of a database, in order.
std::vector<Segment> Segments(AcDbDatabase* database) {
  std::vector<Segment> segments;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return segments;
  auto* space = AcDbBlockTableRecord::cast(object);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  space->newIterator(iterator);
  for (iterator->start(); !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
    if (auto* line = AcDbLine::cast(entity)) segments.push_back({line->startPoint(), line->endPoint()});
    entity->close();
  }
  delete iterator;
  space->close();
  return segments;
}

// Slots 64 and 65 between the fixture's drawing (three lines with work ids) and a second drawing that
// the event bridge watches; the process's temporary folder is a folder of the test's own.
class GateStreamTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_temp = kvs::testing::scratch() / "tmp";
    fs::create_directories(m_temp);
    kvs::standin::SetEnvironmentOverlay(u"TMPDIR", kvs::standin::FromUtf8(m_temp.string()));
    for (const Segment& segment : kSegments)
      m_ids.Add(gIdsManager.getKvsIdByAcadId(Append(new AcDbLine(segment.start, segment.end)), true));
    m_target = new AcDbDatabase(true, true);
    m_target->addReactor(&gEventsCaller);
  }
  void TearDown() override {
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    m_target->removeReactor(&gEventsCaller);
    gIdsManager.PurgeDatabase(m_target);
    delete m_target;
    NativeGateTest::TearDown();
  }

  // The fixture's lines written into a new stream; null when the slot fails.
  IKvsStream* Written() {
    IKvsStream* stream = nullptr;
    EXPECT_EQ(m_gate.WriteObjectsToStream(&stream, m_ids), S_OK);
    return stream;
  }
  // A copy of a stream's data in a new stream (one reference for the caller).
  static IKvsStream* Copy(const std::string& data) {
    IKvsStream* stream = nullptr;
    EXPECT_EQ(kvsCreateStream(&stream, KVS_STREAM_COPY), S_OK);
    stream->setStreamRawData(data.data(), static_cast<DWORD>(data.size()));
    return stream;
  }
  static std::string Data(IKvsStream* stream) {
    const BYTE* data = stream->getStreamData();
    return std::string(reinterpret_cast<const char*>(data), stream->getStreamDataSize());
  }
  // Slot 65 into the second drawing (the working drawing meanwhile).
  HRESULT ReadInto(KvsArray<kvsWorkID>& ids, IKvsStream* stream) {
    acdbHostApplicationServices()->setWorkingDatabase(m_target);
    const HRESULT hr = m_gate.ReadObjectsFromStream(ids, stream);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    return hr;
  }
  // The files left in the temporary folder.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_temp))
      names.push_back(entry.path().string());
    return names;
  }

  fs::path m_temp;
  KvsArray<kvsWorkID> m_ids;
  AcDbDatabase* m_target = nullptr;
};

TEST_F(GateStreamTest, RoundTripGivesNewEntitiesWithTheSameGeometry) {
  IKvsStream* stream = Written();
  ASSERT_TRUE(stream);
  EXPECT_TRUE(TempFiles().empty()) << "the written file is deleted";
  std::int32_t tag = 0, major = 0, minor = -1;
  EXPECT_EQ(stream->readInt(tag), S_OK);
  EXPECT_EQ(tag, 4096);
  EXPECT_EQ(stream->getVersion(&major, &minor), S_OK);
  EXPECT_EQ(major * 10 + minor, 10) << "version 1.0";
  EXPECT_EQ(stream->getMode() >> 16, 1u) << "the pure-data kind";

  KvsArray<kvsWorkID> ids;
  ids.Add(m_ids[0]);  // emptied first
  kvs::testing::journal("host.sysvar").clear();
  ASSERT_EQ(ReadInto(ids, stream), S_OK);
  // The written drawing has empty extents (their minimum far right of the origin): reset before the insert.
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(),
              testing::IsSupersetOf({"set EXTMIN=0,0,0", "set EXTMAX=10,10,0"}));
  EXPECT_EQ(Segments(m_target), kSegments);
  ASSERT_EQ(ids.GetSize(), 3);
  for (int i = 0; i < ids.GetSize(); ++i) {
    SCOPED_TRACE(i);
    const AcDbObjectId hostId = gIdsManager.getIdByKvsId(ids[i]);
    EXPECT_EQ(hostId.database(), m_target);
    for (int j = 0; j < m_ids.GetSize(); ++j) EXPECT_FALSE(ids[i] == m_ids[j]) << "a new work id";
  }
  EXPECT_EQ(Segments(m_db), kSegments) << "the source drawing keeps its lines";
  EXPECT_EQ(m_gate.m_pAppendedEntities, nullptr);
  EXPECT_TRUE(TempFiles().empty()) << "the read file is deleted";
}

// Every refusal answers E_FAIL (E_POINTER without a stream), inserts nothing and leaves no file.
TEST_F(GateStreamTest, RefusedStreamsInsertNothing) {
  IKvsStream* good = Written();
  ASSERT_TRUE(good);
  KVSVariant drawing;
  std::int32_t skipped = 0;
  good->readInt(skipped);
  good->getVersion(&skipped);
  ASSERT_EQ(good->readVariant(drawing), S_OK);
  good->Release();
  KVSVariant number, junk;
  number = 5;
  junk.ByteArray().Add(7);
  struct Row {
    const char* name;
    std::int32_t tag, major;
    const KVSVariant* value;
  } rows[] = {
      {"another tag", 4097, 1, &drawing},
      {"version 2.0", 4096, 2, &drawing},
      {"no byte block", 4096, 1, &number},
      {"bytes that are no drawing", 4096, 1, &junk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IKvsStream* stream = nullptr;
    ASSERT_EQ(kvsCreateStream(&stream, KVS_STREAM_COPY), S_OK);
    stream->writeInt(row.tag);
    stream->putVersion(row.major, 0);
    stream->writeVariant(*row.value);
    stream->writeVersionBlockEnd();
    KvsArray<kvsWorkID> ids;
    ids.Add(m_ids[0]);
    EXPECT_EQ(ReadInto(ids, stream), E_FAIL);
    EXPECT_EQ(ids.GetSize(), 0);
    EXPECT_TRUE(Segments(m_target).empty());
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(m_gate.m_pAppendedEntities, nullptr);
  }
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(ReadInto(ids, nullptr), E_POINTER);
}

// Writing fails without objects, for a failed save and without a temporary file; no file is left and
// no stream handed out.
TEST_F(GateStreamTest, WriteFailures) {
  KvsArray<kvsWorkID> unknown;
  unknown.Add(kvs::testing::gate::NewWorkId());
  struct Row {
    const char* name;
    const char* fault;
    const KvsArray<kvsWorkID>* ids;
  } rows[] = {
      {"no ids", nullptr, nullptr},
      {"no id maps", nullptr, &unknown},
      {"the save fails", "host.saveAs", &m_ids},
      {"no temporary file", "win.tempFile", &m_ids},
  };
  const KvsArray<kvsWorkID> none;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::faults().clear();
    if (row.fault) kvs::testing::faults().failAlways(row.fault);
    IKvsStream* stream = reinterpret_cast<IKvsStream*>(this);
    EXPECT_EQ(m_gate.WriteObjectsToStream(&stream, row.ids ? *row.ids : none), E_FAIL);
    EXPECT_EQ(stream, nullptr);
    EXPECT_TRUE(TempFiles().empty());
  }
  EXPECT_EQ(m_gate.WriteObjectsToStream(nullptr, m_ids), E_POINTER);
}

// Every truncation and byte flips of a written stream are refused with nothing inserted, or read the
// same three lines. Every byte of the envelope (the tag, the version and the block's header and end) is
// flipped, and every 13th byte of the drawing inside: the drawing's own damage is the host reader's,
// walked whole by its own tests, and each flip there costs a file written and read.
TEST_F(GateStreamTest, DamagedStreamsNeverInsertChangedContent) {
  IKvsStream* good = Written();
  ASSERT_TRUE(good);
  const std::string data = Data(good);
  good->Release();
  auto check = [&](const std::string& damaged, const std::string& what) {
    KvsArray<kvsWorkID> ids;
    const HRESULT hr = ReadInto(ids, Copy(damaged));
    const std::vector<Segment> inserted = Segments(m_target);
    if (hr != S_OK) {
      EXPECT_TRUE(inserted.empty()) << what;
      EXPECT_EQ(ids.GetSize(), 0) << what;
      return;
    }
    EXPECT_EQ(inserted, kSegments) << what;
    for (int i = 0; i < ids.GetSize(); ++i) Erase(gIdsManager.getIdByKvsId(ids[i]));
  };
  for (std::size_t size = 0; size < data.size(); ++size)
    check(data.substr(0, size), "cut at " + std::to_string(size));
  constexpr std::size_t kHead = 64, kTail = 16, kStride = 13;
  for (std::size_t at = 0; at < data.size(); at += (at < kHead || at + kTail >= data.size()) ? 1 : kStride) {
    std::string damaged = data;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    check(damaged, "flip at " + std::to_string(at));
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(GateStreamTest, TemporaryFilesArePrivateAndGoWithTheirHolder) {
  std::string path;
  {
    const CTempFile file(u"dwg");
    ASSERT_TRUE(file.valid());
    path = kvs::standin::ToUtf8(file.name());
    EXPECT_EQ(fs::path(path).parent_path(), m_temp);
    EXPECT_EQ(fs::path(path).filename().string().rfind("dwg", 0), 0u);
    ASSERT_TRUE(file.Write("abc", 3));
    std::string read;
    ASSERT_TRUE(file.Read(read));
    EXPECT_EQ(read, "abc");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "kept through the rewrite";
  }
  EXPECT_FALSE(fs::exists(path));
  kvs::testing::faults().failAlways("win.tempFile");
  const CTempFile refused(u"dwg");
  EXPECT_FALSE(refused.valid());
  std::string read;
  EXPECT_FALSE(refused.Read(read));
  EXPECT_FALSE(refused.Write("x", 1));
}

}  // namespace KVS_UNITY_ID
}  // namespace
