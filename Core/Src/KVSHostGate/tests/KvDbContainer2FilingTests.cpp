// The dimension associativity container's filing: its DWG record through the filers and a saved and
// reopened drawing, refused records, copies and deep clones, the DXF record, and damaged records.
#include "BridgeDeepCopy.h"
#include "DimContainerFixture.h"
#include "ReopenedDrawings.h"

#include "Dimensions/DimAssocIdMaps.h"
#include "EventsCaller/CEventsCaller.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/DeepCloneState.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbProxy.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using Type = AcDbMemoryDwgFiler::ItemType;

// A GUID is 16 bytes without padding, so comparing the raw memory compares exactly its fields.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<BYTE> Bytes(const KvsArray<BYTE>& bytes) {
  return std::vector<BYTE>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

// Adds to the container fixture the databases reopened from saved drawings and the containers that
// belong to no dimension. Both must be cleaned up or kept apart per test, which TearDown and
// m_loose see to.
class DimAssocFilingTest : public kvs::testing::gate::DimContainerTest {
 protected:
  void TearDown() override {
    // The deep clone state is global, so a test that stops between Begin and End would pass its
    // mapping on to the next one. End therefore has to accept being called with no clone in
    // progress.
    gDeepCloneState.End();
    // The callback takes each reopened database out of the global refresh list, which would
    // otherwise keep a pointer to a deleted database. The base TearDown comes last, after the
    // databases of this class are gone.
    m_reopened.DeleteAll([](AcDbDatabase* database) { gEventsCaller.m_assocRefreshDbs.Remove(database); });
    DimContainerTest::TearDown();
  }

  AcDbObjectId AddLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0))); }

  // The drawing saved and read into a new database, which the fixture deletes.
  AcDbDatabase* SaveAndReopen(const char* name) { return m_reopened.SaveAndReopen(m_db, name); }
  // An id belongs to one database, so an id taken from m_db has to be translated before it can be
  // used on the reopened drawing.
  static AcDbObjectId Same(AcDbDatabase* database, const AcDbObjectId& id) {
    return kvs::testing::gate::ReopenedDrawings::Same(database, id);
  }

  // A resident container of its own in the drawing's named objects dictionary; closed.
  AcDbObjectId AddLooseContainer() {
    AcDbDictionary* named = nullptr;
    EXPECT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    auto* container = new KvDbContainer2;
    AcDbObjectId id;
    // The counter makes a new key for each call, LOOSEA, LOOSEB and so on. Using a key again would
    // replace the earlier entry instead of adding a container.
    const std::u16string key = u"LOOSE" + std::u16string(1, static_cast<char16_t>(u'A' + m_loose++));
    // From here the database owns the container, so it is closed and not deleted. It must be
    // closed before WithContainer can open it for writing.
    EXPECT_EQ(named->setAt(key.c_str(), container, id), Acad::eOk);
    container->close();
    named->close();
    return id;
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
  int m_loose = 0;
};

// An empty container's record ends with a single zero: no bytes, no second count and no dimension
// id follow it.
TEST_F(DimAssocFilingTest, AnEmptyContainerFilesTheMarkerTheClassIdAndZero) {
  const AcDbObjectId id = AddLooseContainer();
  const GUID classId = KvsPlatformGuid(0x00000042, KVS_GUID_GROUP_0006);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WithContainer(id, AcDb::kForWrite, [&](KvDbContainer2* container) {
    container->m_classId = classId;
    // The flag is raised first so that finding it false after the write proves that dwgOutFields
    // cleared it.
    container->m_oldFormat = true;
    ASSERT_EQ(container->dwgOutFields(&filer), Acad::eOk);
    EXPECT_FALSE(container->m_oldFormat) << "every write clears the old-format flag";
  });
  // The base class writes its own fields first, so the container's items are addressed from the
  // end of the record. The check for at least 3 also keeps the unsigned n - 3 from wrapping
  // around.
  const std::size_t n = filer.itemCount();
  ASSERT_GE(n, 3u);
  EXPECT_EQ(filer.typeAt(n - 3), Type::kDouble);
  EXPECT_EQ(filer.typeAt(n - 2), Type::kBytes);
  EXPECT_EQ(filer.bytesLengthAt(n - 2), 16u);
  EXPECT_EQ(filer.typeAt(n - 1), Type::kInt32);
  WithContainer(id, AcDb::kForWrite, [&](KvDbContainer2* container) {
    // Wiped before reading, so a matching class id afterwards can come from the record and not
    // from the earlier assignment.
    container->m_classId = GUID_NULL;
    filer.rewind();
    ASSERT_EQ(container->dwgInFields(&filer), Acad::eOk);
    // The filer's position counts items. Standing at n means that the read took the whole record
    // and stopped there.
    EXPECT_EQ(filer.tell(), static_cast<Adesk::Int64>(n));
    EXPECT_TRUE(SameGuid(container->m_classId, classId));
    EXPECT_EQ(container->m_bytes.GetSize(), 0);
    EXPECT_TRUE(container->m_ids.isEmpty());
  });

  AcDbDatabase* reopened = SaveAndReopen("empty-container.dwg");
  WithContainer(Same(reopened, id), AcDb::kForRead, [&](KvDbContainer2* container) {
    EXPECT_TRUE(SameGuid(container->m_classId, classId));
    EXPECT_EQ(container->m_bytes.GetSize(), 0);
    EXPECT_TRUE(container->m_dimensionId.isNull());
  });
}

TEST_F(DimAssocFilingTest, ALiveContainerRoundTripsThroughTheFilerAndTheDrawing) {
  const AcDbObjectId lineId = AddLine();
  m_assoc->referenced = gIdsManager.getKvsIdByAcadId(lineId, true);
  ASSERT_EQ(Attach(Assoc()), S_OK);
  const AcDbObjectId containerId = EntryOf(m_dimId);
  // The expected bytes are taken before count is changed below, since they are compared again with
  // what the reopened drawing holds.
  const std::vector<BYTE> bytes = StreamBytes(*m_assoc);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WithContainer(containerId, AcDb::kForRead, [&](KvDbContainer2* container) {
    ASSERT_EQ(container->dwgOutFields(&filer), Acad::eOk);
  });
  const std::size_t n = filer.itemCount();
  // ... the bytes, the count 3 (two referenced ids and the dimension), the ids, the dimension id.
  ASSERT_GE(n, 7u);
  // Counted from the end: n - 5 is the bytes, n - 4 the id count, n - 3 and n - 2 the referenced
  // ids and n - 1 the dimension.
  EXPECT_EQ(filer.typeAt(n - 5), Type::kBytes);
  EXPECT_EQ(filer.bytesLengthAt(n - 5), bytes.size());
  EXPECT_EQ(filer.typeAt(n - 4), Type::kInt32);
  for (std::size_t i = n - 3; i < n; ++i) EXPECT_EQ(filer.idKindAt(i), AcDbMemoryDwgFiler::IdKind::kSoftPointer);

  // Read back by the live container: the object reads its bytes, its counter is reset.
  m_assoc->count = 0;
  // Any value but zero will do here: the read has to bring the counter back to 0.
  m_assoc->m_lChangeCount = 5;
  // Emptied so that the Linked check after the read proves that dwgInFields itself records the
  // link, and does not just find the one left by Attach.
  gContainerToDimIds.RemoveAll();
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    filer.rewind();
    ASSERT_EQ(container->dwgInFields(&filer), Acad::eOk);
    // With a live object attached, the bytes are handed to it and not kept. The dimension, filed
    // last, moves from the id list to m_dimensionId, so three filed ids leave two in the list.
    EXPECT_EQ(container->m_bytes.GetSize(), 0);
    EXPECT_EQ(container->m_dimensionId, m_dimId);
    EXPECT_THAT(IdsOf(container->m_ids),
                ElementsAre(AcDbObjectId(), lineId));
  });
  // The field was set to 0 before the read, so 7 comes from the stream.
  EXPECT_EQ(m_assoc->count, 7);
  EXPECT_EQ(m_assoc->m_lChangeCount, 0);
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_assoc->readOwn), m_dimId);
  EXPECT_EQ(gIdsManager.getIdByKvsId(m_assoc->readReferenced), lineId);
  EXPECT_TRUE(Linked(containerId, m_dimId));

  // Saved and reopened: the bytes and ids as filed, the dimension out of the list, the links recorded.
  AcDbDatabase* reopened = SaveAndReopen("live-container.dwg");
  const AcDbObjectId reopenedId = Same(reopened, containerId), reopenedDim = Same(reopened, m_dimId);
  WithContainer(reopenedId, AcDb::kForRead, [&](KvDbContainer2* container) {
    EXPECT_TRUE(SameGuid(container->m_classId, m_assoc->classId));
    EXPECT_EQ(Bytes(container->m_bytes), bytes);
    // The double's own work id is linked to no host object (the dimension's work id is the adapter's),
    // so the save files it as null, as the first write did.
    EXPECT_THAT(IdsOf(container->m_ids), ElementsAre(AcDbObjectId(), Same(reopened, lineId)));
    EXPECT_EQ(container->m_dimensionId, reopenedDim);
    // No association object is attached after reopening, so the container keeps the raw bytes,
    // unlike the live one above, whose m_bytes was empty after reading.
    EXPECT_EQ(container->m_pAssocObject.p, nullptr);
  });
  EXPECT_TRUE(Linked(reopenedId, reopenedDim));
  EXPECT_TRUE(Registered(reopenedId, reopened));
}

// Refused records answer 301 with the fields empty (class id, bytes, ids); in a drawing the object is
// kept as a proxy.
TEST_F(DimAssocFilingTest, RefusedRecordsAnswer301AndTheDrawingKeepsAProxy) {
  const AcDbObjectId lineId = AddLine();
  const std::vector<BYTE> bytes = StreamBytes(*m_assoc);
  // Each row spoils one number of an otherwise good record. An empty optional means that the row
  // leaves that number alone.
  struct Row {
    const char* what;
    double marker;
    std::optional<Adesk::Int32> length;
    std::optional<Adesk::Int32> count;
  };
  // The record carries two ids and a short stream, so a count of 0x10000 = 65536 or a length of
  // 0x7FFFFFFF asks for far more than is there. Such numbers must be refused before they size an
  // array.
  const std::vector<Row> rows = {
      {"marker 1.0", 1.0, {}, {}},
      {"marker 2.5", 2.5, {}, {}},
      {"negative byte count", KVS_DIM_ASSOC_MARKER, -1, {}},
      {"byte count above the cap", KVS_DIM_ASSOC_MARKER, 0x7FFFFFFF, {}},
      {"negative id count", KVS_DIM_ASSOC_MARKER, {}, -2},
      {"id count beyond the record", KVS_DIM_ASSOC_MARKER, {}, 0x10000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, row.marker, m_assoc->classId, bytes, {lineId, m_dimId}, row.length, row.count);
    const AcDbObjectId id = AddLooseContainer();
    WithContainer(id, AcDb::kForWrite, [&](KvDbContainer2* container) {
      container->m_classId = KvsPlatformGuid(0x00000042, KVS_GUID_GROUP_0006);  // what it held before
      EXPECT_EQ(container->dwgInFields(&filer), Acad::eRecordNotReadable);
      EXPECT_EQ(container->m_bytes.GetSize(), 0);
      EXPECT_TRUE(container->m_ids.isEmpty());
      EXPECT_TRUE(SameGuid(container->m_classId, GUID_NULL)) << "no class id either";
    });
    if (row.marker > 0) {
      // Nothing after the marker was read.
      EXPECT_EQ(filer.typeAt(static_cast<std::size_t>(filer.tell())), Type::kBytes);
    }
  }

  // One refused record of each kind in a drawing: it opens, each object a proxy.
  std::vector<AcDbObjectId> proxies;
  // The records are written afresh because the filers of the first loop are gone. Wrapping them in
  // proxies is what gets a bad record into the saved file, where reopening then hands it to the
  // container class.
  for (const Row& row : rows) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, row.marker, m_assoc->classId, bytes, {lineId, m_dimId}, row.length, row.count);
    AcDbObject* proxy = kvs::testing::host::makeProxyWithRecord(u"KvDbContainer2", filer, m_db);
    ASSERT_NE(proxy, nullptr);
    AcDbObjectId id;
    ASSERT_EQ(m_db->addAcDbObject(id, proxy), Acad::eOk);
    proxy->close();
    proxies.push_back(id);
  }
  AcDbDatabase* reopened = SaveAndReopen("refused-containers.dwg");
  // The proxies must open without error: a refused record costs its own object, not the drawing.
  for (const AcDbObjectId& id : proxies) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, Same(reopened, id), AcDb::kForRead), Acad::eOk);
    EXPECT_NE(dynamic_cast<AcDbProxyObject*>(object), nullptr);
    object->close();
  }
}

// Copies and deep clones carry only the references the clone maps; the container's own id stays.
TEST_F(DimAssocFilingTest, CopiesAndDeepClonesFileUnmappedReferencesAsNull) {
  const AcDbObjectId lineId = AddLine(), otherId = AddLine();
  // The container refers to two lines and to itself, and names the dimension separately, so one
  // record shows how each kind of reference fares under each filer type.
  const AcDbObjectId id = AddLooseContainer();
  WithContainer(id, AcDb::kForWrite, [&](KvDbContainer2* container) {
    const BYTE data[] = {1, 2, 3};
    container->m_bytes.Append(3, data);
    container->m_ids = AcDbObjectIdArray(0, 4);
    for (const AcDbObjectId& ref : {lineId, id, otherId}) container->m_ids.append(ref);
    container->m_dimensionId = m_dimId;
  });
  // Files the container through a filer of the given type and returns the last four ids: the three
  // references, then the dimension. They are read raw, without the container's own reading code.
  auto filed = [&](AcDb::FilerType type) {
    AcDbMemoryDwgFiler filer(type, m_db);
    std::vector<AcDbObjectId> ids;
    WithContainer(id, AcDb::kForRead, [&](KvDbContainer2* container) { container->dwgOutFields(&filer); });
    filer.rewind();
    for (std::size_t i = filer.itemCount() - 4; i < filer.itemCount(); ++i) {
      // Seeks by item index from the start, in step with the item count used in the loop.
      filer.seek(static_cast<Adesk::Int64>(i), 0);
      AcDbObjectId read;
      filer.readSoftPointerId(&read);
      ids.push_back(read);
    }
    return ids;
  };
  EXPECT_THAT(filed(AcDb::kFileFiler), ElementsAre(lineId, id, otherId, m_dimId));
  // A plain copy has no mapping to consult, so both lines and the dimension become null, and the
  // container's own id is the one kept.
  EXPECT_THAT(filed(AcDb::kCopyFiler), ElementsAre(AcDbObjectId(), id, AcDbObjectId(), AcDbObjectId()));
  gDeepCloneState.Begin();
  // Both sources are mapped to otherId. The expected list shows that the record carries the source
  // ids, not their targets, and that otherId, being a target but not a source, is filed as null.
  gDeepCloneState.Map(lineId, otherId);
  gDeepCloneState.Map(m_dimId, otherId);
  EXPECT_THAT(filed(AcDb::kIdXlateFiler), ElementsAre(lineId, id, AcDbObjectId(), m_dimId));
  gDeepCloneState.End();
}

// A dimension copied together with the line its association refers to: the copy's container is filed
// in before it has an id, keeps what it read for the translation, and so ends linked with the copied
// dimension and naming the copied line, which an association object attached to the copy then reads.
TEST_F(DimAssocFilingTest, ADimensionCopiedWithItsLineKeepsItsAssociation) {
  using kvs::testing::gate::CloneIn;
  const AcDbObjectId lineId = AddLine();
  m_assoc->referenced = gIdsManager.getKvsIdByAcadId(lineId, true);
  ASSERT_EQ(Attach(Assoc()), S_OK);
  const AcDbObjectId containerId = EntryOf(m_dimId);

  AcDbIdMapping map;
  // The read set gathers ids across reads, so it is emptied to leave just what this copy adds.
  m_gate.ClearReadDimIDs();
  // The line has to be in the same copy as the dimension. An unmapped reference would be filed as
  // null and the copied association would lose it.
  ASSERT_EQ(kvs::testing::gate::CopyThroughTheBridge(m_db, {m_dimId, lineId}, map), Acad::eOk);
  const AcDbObjectId dimCopy = CloneIn(map, m_dimId), lineCopy = CloneIn(map, lineId);
  // Only the copy was read: its dimension enters the read set, the source's does not.
  KvsArray<kvsWorkID> read;
  m_gate.GetReadDimIDs(read);
  EXPECT_THAT(std::vector<kvsWorkID>(read.GetData(), read.GetData() + read.GetSize()),
              ElementsAre(gIdsManager.getKvsIdByAcadId(dimCopy, false)));
  ASSERT_FALSE(dimCopy.isNull());
  ASSERT_FALSE(lineCopy.isNull());
  const AcDbObjectId containerCopy = EntryOf(dimCopy);
  ASSERT_FALSE(containerCopy.isNull());
  EXPECT_NE(containerCopy, containerId);
  WithContainer(containerCopy, AcDb::kForRead, [&](KvDbContainer2* container) {
    EXPECT_EQ(container->m_dimensionId, dimCopy);
    // The first id was already null in the source, as the double's own work id has no host object.
    // The second now names the copied line, not the source line.
    EXPECT_THAT(IdsOf(container->m_ids), ElementsAre(AcDbObjectId(), lineCopy));
    EXPECT_EQ(container->m_pAssocObject.p, nullptr);
  });
  EXPECT_TRUE(Linked(containerCopy, dimCopy));
  EXPECT_TRUE(Registered(containerCopy, m_db));
  EXPECT_TRUE(Linked(containerId, m_dimId)) << "the source keeps its own";

  // A second association object with a work id of its own is attached to the copied dimension, so
  // what it reads can come only from the copied container, not from m_assoc.
  MObjPtr<kvs::testing::gate::AssocObjectDouble> copied(new kvs::testing::gate::AssocObjectDouble);
  copied->m_ID = kvs::testing::gate::NewWorkId();
  ASSERT_EQ(
      Attach(static_cast<IKvObject*>(static_cast<IKvDbObject*>(copied.p)), true, AcDb::kForWrite, dimCopy),
      S_OK);
  EXPECT_EQ(gIdsManager.getIdByKvsId(copied->readOwn), dimCopy);
  EXPECT_EQ(gIdsManager.getIdByKvsId(copied->readReferenced), lineCopy);
}

// A platform dimension class id puts the association's work id (or the dimension's) into the native
// gate's set of dimensions read from drawings.
TEST_F(DimAssocFilingTest, DimensionClassIdsEnterTheReadSet) {
  // The live flag decides which work id is expected: the association's own if an object is
  // attached, otherwise that of the dimension's adapter.
  struct Row {
    const char* what;
    GUID classId;
    bool live;
    bool entered;
  };
  // The rows sit on the edges of the range: 0x00 and 0x0A of the dimension group count, 0x0B does
  // not, and 0x03 does not count in another group although the number itself is in range.
  const std::vector<Row> rows = {
      {"first dimension class, stored", KvsPlatformGuid(0x00000000, KVS_GUID_GROUP_0006), false, true},
      {"last dimension class, live", KvsPlatformGuid(0x0000000A, KVS_GUID_GROUP_0006), true, true},
      {"past the last", KvsPlatformGuid(0x0000000B, KVS_GUID_GROUP_0006), false, false},
      {"another group", KvsPlatformGuid(0x00000003, KVS_GUID_GROUP_0004), true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Without this, an id entered by an earlier row would still be there and spoil the rows that
    // expect an empty set.
    m_gate.ClearReadDimIDs();
    const AcDbObjectId id = AddLooseContainer();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, KVS_DIM_ASSOC_MARKER, row.classId, StreamBytes(*m_assoc), {m_dimId});
    WithContainer(id, AcDb::kForWrite, [&](KvDbContainer2* container) {
      // The container borrows the fixture's association for the length of the read. It is let go
      // again below, so no loose container still holds it when the row ends.
      if (row.live) container->m_pAssocObject = static_cast<IKvDbObject*>(m_assoc.p);
      ASSERT_EQ(container->dwgInFields(&filer), Acad::eOk);
      container->m_pAssocObject = nullptr;
    });
    KvsArray<kvsWorkID> read;
    m_gate.GetReadDimIDs(read);
    std::vector<kvsWorkID> ids(read.GetData(), read.GetData() + read.GetSize());
    if (row.entered)
      EXPECT_THAT(ids, ElementsAre(row.live ? m_assoc->m_ID : m_adapter->m_ID));
    else
      EXPECT_TRUE(ids.empty());
  }
}

TEST_F(DimAssocFilingTest, DxfInputMakesAProxyAndADrawingWithAContainerPassesTheDxfCheck) {
  ASSERT_EQ(Attach(Assoc()), S_OK);
  const AcDbObjectId containerId = EntryOf(m_dimId);
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    AcDbMemoryDxfFiler dxf(AcDb::kFileFiler, m_db);
    // Reading from DXF is refused with the same status as a bad DWG record, which is what makes
    // the host keep the object as a proxy.
    EXPECT_EQ(container->dxfInFields(&dxf), Acad::eRecordNotReadable);
  });
  const std::filesystem::path file = kvs::testing::scratch() / "dim-container.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  EXPECT_THAT(check.lines, Contains(StartsWith("class KVSDIMCONTAINER2 KvDbContainer2 "))) << check.report;
  // Picks the container's class line out of the report. The space after the class name in the
  // prefix keeps a longer name with the same beginning from matching.
  std::string classLine;
  for (const std::string& line : check.lines)
    if (line.rfind("class KVSDIMCONTAINER2 ", 0) == 0) classLine = line;
  EXPECT_THAT(classLine, ::testing::HasSubstr(" 4095 1 0")) << "one instance, no entity";
  EXPECT_THAT(check.lines, Contains(StartsWith("entity DIMENSION "))) << check.report;
}

// Every truncation of a valid record after the base fields, and each of its items replaced by hostile
// values: no crash, a refusal leaves the fields empty, and whatever reads holds no more than the record
// gave.
TEST_F(DimAssocFilingTest, DamagedRecordsReadWithoutHarm) {
  const AcDbObjectId lineId = AddLine();
  const std::vector<BYTE> bytes = StreamBytes(*m_assoc);
  const GUID classId = m_assoc->classId;
  using Write = std::function<void(AcDbMemoryDwgFiler&, int)>;  // variant -1: as valid
  // Makes the writer for a 32-bit number. For the id count 3 the four variants are ~3 = -4, the
  // largest value, -1 and 4, the last being just one more than the ids that follow.
  auto integer = [](Adesk::Int32 value) {
    return Write([value](AcDbMemoryDwgFiler& out, int variant) {
      const Adesk::Int32 hostile[] = {~value, 0x7FFFFFFF, -1, value + 1};
      out.writeInt32(variant < 0 ? value : hostile[variant]);
    });
  };
  auto id = [lineId](const AcDbObjectId& value) {
    return Write([value, lineId](AcDbMemoryDwgFiler& out, int variant) {
      // A damaged id is still a readable one: odd variants write null and even ones the line.
      // These records test a wrong meaning, not a broken layout.
      out.writeSoftPointerId(variant < 0 ? value : (variant % 2 ? AcDbObjectId() : lineId));
    });
  };
  const std::vector<Write> items = {
      [](AcDbMemoryDwgFiler& out, int variant) {
        // The NaN matters because it compares unequal to everything, itself included, so a marker
        // test built from less-than and greater-than alone could let it through.
        const double hostile[] = {1.1, 1e308, std::nan(""), -1.0};
        out.writeDouble(variant < 0 ? KVS_DIM_ASSOC_MARKER : hostile[variant]);
      },
      [classId](AcDbMemoryDwgFiler& out, int variant) {
        GUID value = classId;
        if (variant >= 0) value.Data1 = ~value.Data1;
        // Variant 1 files 8 bytes where the reader expects 16. The other variants keep the length
        // and change just the value.
        out.writeBytes(&value, variant == 1 ? 8 : sizeof value);
      },
      integer(static_cast<Adesk::Int32>(bytes.size())),
      [&bytes](AcDbMemoryDwgFiler& out, int variant) {
        std::vector<BYTE> data = bytes;
        if (variant >= 0)
          for (BYTE& b : data) b = static_cast<BYTE>(~b);
        // The length item before this one stays valid, so variant 1 holds one byte less than
        // announced and variant 2 one more. Variants 0 and 3 keep the size and invert the content.
        if (variant == 1) data.pop_back();
        if (variant == 2) data.push_back(0);
        out.writeBytes(data.data(), data.size());
      },
      integer(3),
      id(lineId),
      id(AcDbObjectId()),
      id(m_dimId),
  };
  // Writes the first keep items and spoils the one at index damaged. Passing items.size() as
  // damaged matches no index, so the items are then written as valid.
  auto build = [&](AcDbMemoryDwgFiler& out, std::size_t keep, std::size_t damaged, int variant) {
    KvDbContainer2 probe;
    // The qualified call bypasses the container's override and files just the base fields, which
    // every record needs in front for the read to reach the container's own items.
    static_cast<AcDbObject&>(probe).AcDbObject::dwgOutFields(&out);
    for (std::size_t i = 0; i < keep; ++i) items[i](out, i == damaged ? variant : -1);
    out.rewind();
  };

  // One container takes all the records in turn, so a refusal also has to clear what an earlier
  // successful read left in it.
  const AcDbObjectId containerId = AddLooseContainer();
  int refused = 0, read = 0;
  auto check = [&](AcDbMemoryDwgFiler& filer) {
    WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
      const Acad::ErrorStatus status = container->dwgInFields(&filer);
      // A read that runs past the end may show in the filer's status and not in the returned one,
      // so either error counts as a refusal.
      if (status != Acad::eOk || filer.filerStatus() != Acad::eOk) {
        ++refused;
        EXPECT_EQ(container->m_bytes.GetSize(), 0);
        EXPECT_TRUE(container->m_ids.isEmpty());
        EXPECT_TRUE(SameGuid(container->m_classId, GUID_NULL));
      } else {
        ++read;
        // Bounds, not equality: a shortened or altered record that still reads may hold less than
        // the valid one, but not more.
        EXPECT_LE(static_cast<std::size_t>(container->m_bytes.GetSize()), bytes.size());
        EXPECT_LE(container->m_ids.length(), 3);
      }
      // Reset by hand so that a dimension id read from one record is not carried into the next.
      container->m_dimensionId.setNull();
    });
  };
  // Runs from 0, the base fields alone, up to and including the full count, so the last of the
  // nine records is the undamaged one.
  for (std::size_t keep = 0; keep <= items.size(); ++keep) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    build(filer, keep, items.size(), -1);
    check(filer);
  }
  // Eight items with four variants each give 32 damaged records. The trace names the item and the
  // variant when a check fails.
  for (std::size_t damaged = 0; damaged < items.size(); ++damaged)
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE("item " + std::to_string(damaged) + " variant " + std::to_string(variant));
      AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
      build(filer, items.size(), damaged, variant);
      check(filer);
    }
  // Both outcomes must have occurred. Otherwise one branch of check would have been skipped and
  // its expectations would have proved nothing.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
