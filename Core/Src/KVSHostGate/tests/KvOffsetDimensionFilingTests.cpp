// The offset dimension's filing: the platform stream block and its older sub-versions, the DWG record
// through a saved and reopened drawing, refused and damaged records, and the DXF record.
#include "OffsetDimensionFixture.h"
#include "ReopenedDrawings.h"

#include "Dimensions/DimensionHelpers.h"
#include "Documents/CKvDocumentManager.h"

#include <KvTyp/KvTypStream.h>

#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using kvs::testing::gate::OffsetDimensionPtr;

class OffsetDimensionFilingTest : public kvs::testing::gate::OffsetDimensionTest {
 protected:
  void TearDown() override {
    m_reopened.DeleteAll();
    OffsetDimensionTest::TearDown();
  }

  // The drawing saved and read into a new database, which the fixture deletes.
  AcDbDatabase* SaveAndReopen(const char* name) { return m_reopened.SaveAndReopen(m_db, name); }
  static AcDbObjectId Same(AcDbDatabase* database, const AcDbObjectId& id) {
    return kvs::testing::gate::ReopenedDrawings::Same(database, id);
  }

  // The monitor lines sent under the class's source name, from the record numbered from on.
  std::vector<std::string> ClassReports(std::size_t from = 0) const {
    std::vector<std::string> lines;
    const auto records = m_monitor.records();
    for (std::size_t i = from; i < records.size(); ++i)
      if (records[i].file == "AcDbOffsetDimension") lines.push_back(kvs::standin::ToUtf8(records[i].text));
    return lines;
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
};

KvsStreamPtr NewStream() {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  return stream;
}

// The items of a block as an older writer wrote them: no factor before sub-version 2, no reference
// axis before 3.
void WriteOldBlock(IKvsStream* s, const KvOffsetDimension& d, std::int32_t version, std::int32_t subVersion) {
  s->putVersion(version, subVersion);
  s->writeDouble(d.offsetDistance());
  s->writeDouble(d.measuredLength());
  s->writeGeometryList(d.dimensionLine(), true);
  s->writePoint(d.firstOrigin());
  s->writePoint(d.secondOrigin());
  s->writeVector(d.firstTangent());
  s->writeVector(d.secondTangent());
  s->writePoint(d.firstLineEnd());
  s->writePoint(d.textBasePoint());
  s->writePoint(d.secondLineEnd());
  s->writeVector(d.firstArrowDirection());
  s->writeVector(d.textDirection());
  s->writeVector(d.secondArrowDirection());
  d.firstReference().write(s);
  s->writeDouble(d.secondReference().m_parameter);
  s->writeDouble(d.startParameter());
  s->writeDouble(d.stepParameter());
  s->writeDouble(d.endParameter());
  s->writeInt(static_cast<std::int32_t>(d.flags()));
  if (subVersion > 1) s->writeDouble(d.factor());
  if (subVersion > 2) s->writeVector(d.referenceAxis());
  s->writeVersionBlockEnd();
}

// Every member varied from the defaults: a round trip keeps each.
TEST_F(OffsetDimensionFilingTest, StreamRoundTripKeepsEveryMember) {
  OffsetDimensionPtr source = Filled();
  KvsArray<KvsEntityGeometry> line = source->dimensionLine();
  line.Add(KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(10, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.5,
                                           0.0, std::numbers::pi / 2)));
  source->setDimensionLine(line);
  source->setFlags(KvOffsetDimension::kReverseArrows);
  source->setFactor(1.5);
  source->setReferenceAxis(KvGeVector3d(0, 1, 0));
  source->setParameters(0.1, 0.1003, 0.9);
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(source->write(stream.p), S_OK);

  OffsetDimensionPtr copy(new KvOffsetDimension);
  stream->resetRead();
  ASSERT_EQ(copy->read(stream.p), S_OK);
  ExpectSameMembers(*source, *copy);
  EXPECT_EQ(stream->getRemainingSize(), 0u);
}

// Older sub-versions: factor 1.0 before 2; the reference axis from the first arrow direction before 3.
TEST_F(OffsetDimensionFilingTest, OlderSubVersionsTakeTheirDefaults) {
  OffsetDimensionPtr source = Filled();
  source->setFactor(2.0);
  source->setDirections(KvGeVector3d(0, 1, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(1, 0, 0));
  source->setReferenceAxis(KvGeVector3d(0, 0, 1));
  struct Row {
    std::int32_t subVersion;
    double factor;
    KvGeVector3d axis;
  } rows[] = {{1, 1.0, KvGeVector3d(0, 1, 0)}, {2, 2.0, KvGeVector3d(0, 1, 0)}, {3, 2.0, KvGeVector3d(0, 0, 1)}};
  for (const Row& row : rows) {
    SCOPED_TRACE("sub-version " + std::to_string(row.subVersion));
    KvsStreamPtr stream = NewStream();
    WriteOldBlock(stream.p, *source, 1, row.subVersion);
    OffsetDimensionPtr copy(new KvOffsetDimension);
    stream->resetRead();
    ASSERT_EQ(copy->read(stream.p), S_OK);
    EXPECT_EQ(copy->factor(), row.factor);
    EXPECT_TRUE(copy->referenceAxis().isEqualTo(row.axis));
    EXPECT_EQ(copy->measuredLength(), source->measuredLength());
    ExpectSameReference(copy->secondReference(), source->secondReference());
  }
}

// Another block version is reported with the version word; a failing item answers its code and its
// report; a null stream is refused. Nothing changes on a refusal.
TEST_F(OffsetDimensionFilingTest, RefusedBlocksAreReportedAndChangeNothing) {
  OffsetDimensionPtr source = Filled();
  kvs::testing::journal("kvtyp.context").clear();
  KvsStreamPtr newer = NewStream();
  WriteOldBlock(newer.p, *source, 2, 3);
  OffsetDimensionPtr target(new KvOffsetDimension);
  newer->resetRead();
  EXPECT_EQ(target->read(newer.p), KVS_E_STREAM_FORMAT);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), ElementsAre("ReportUnreadableRecord OffsetDimension 131075"));

  // The first point written as a vector.
  KvsStreamPtr damaged = NewStream();
  damaged->putVersion(1, 3);
  damaged->writeDouble(2.5);
  damaged->writeDouble(10.0);
  damaged->writeGeometryList(source->dimensionLine(), true);
  damaged->writeVector(KvGeVector3d(1, 0, 0));
  damaged->resetRead();
  EXPECT_EQ(target->read(damaged.p), KVS_E_STREAM_FORMAT);
  EXPECT_THAT(ClassReports(), ElementsAre("ERROR(8004BA10) 'ERRRET marco'"));
  EXPECT_EQ(target->offsetDistance(), 0.0);
  EXPECT_EQ(target->dimensionLine().GetSize(), 0);

  EXPECT_EQ(target->read(nullptr), E_INVALIDARG);
  EXPECT_EQ(source->write(nullptr), E_INVALIDARG);
  EXPECT_THAT(ClassReports(), Contains("ERROR(80070057) 'RETERRIF marco, expr: !pStream '"));
}

// A dimension on a line of the drawing comes back from a saved drawing with every member and its
// reference relinked to the reopened line.
TEST_F(OffsetDimensionFilingTest, ADrawingKeepsTheDimensionAndItsReferencedIds) {
  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const kvsWorkID lineWorkId = gIdsManager.getKvsIdByAcadId(lineId, true);
  OffsetDimensionPtr expected = Filled(lineWorkId);
  const AcDbObjectId dimId = AddToModel(Filled(lineWorkId));

  AcDbDatabase* reopened = SaveAndReopen("offset-dimension.dwg");
  WithDimension(Same(reopened, dimId), AcDb::kForRead, [&](KvOffsetDimension* dim) {
    ExpectSameMembers(*expected, *dim, false);
    EXPECT_EQ(gIdsManager.getIdByKvsId(dim->firstReference().m_targetId), Same(reopened, lineId));
    EXPECT_EQ(gIdsManager.getIdByKvsId(dim->secondReference().m_targetId), Same(reopened, lineId));
  });
  EXPECT_TRUE(kvs::testing::gate::IsClosed(dimId));
}

// One record of the offset dimension: the entity's part of a probe, then the version, the size, the
// bytes and the ids, each replaceable.
struct RecordItems {
  std::optional<Adesk::Int16> version;
  std::optional<Adesk::Int32> size;
};

void WriteRecord(AcDbMemoryDwgFiler& filer, const KvOffsetDimension& dim, const RecordItems& items) {
  static_cast<const AcDbEntity&>(dim).AcDbEntity::dwgOutFields(&filer);
  KvsStreamPtr stream = NewStream();
  dim.write(stream.p);
  const auto size = static_cast<Adesk::Int32>(stream->getStreamDataSize(0));
  filer.writeInt16(items.version.value_or(1));
  filer.writeInt32(items.size.value_or(size));
  filer.writeBytes(stream->getStreamData(0), static_cast<Adesk::UIntPtr>(size));
  filer.writeInt32(0);
  filer.rewind();
}

// Refused records answer 301 and leave the object as it was; in a drawing each loads as a proxy.
TEST_F(OffsetDimensionFilingTest, RefusedRecordsAnswer301AndTheDrawingKeepsProxies) {
  OffsetDimensionPtr source = Filled(kvsWorkID());
  struct Row {
    const char* what;
    RecordItems items;
    const char* report;  // the class's report, or null
  } rows[] = {
      {"version 2", {2, {}}, nullptr},
      {"size 0", {{}, 0}, "ERROR(80004004) 'RETERRIF3 marco, expr: dwSize == 0 '"},
      {"negative size", {{}, -5}, nullptr},
      {"size beyond the record", {{}, 0x7FFFFFFF}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t from = m_monitor.records().size();
    kvs::testing::journal("kvtyp.context").clear();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, *source, row.items);
    OffsetDimensionPtr target(new KvOffsetDimension);
    target->setOffsetDistance(7.0);
    EXPECT_EQ(target->dwgInFields(&filer), Acad::eRecordNotReadable);
    EXPECT_EQ(target->offsetDistance(), 7.0);
    EXPECT_EQ(target->dimensionLine().GetSize(), 0);
    if (row.report) {
      EXPECT_THAT(ClassReports(from), ElementsAre(row.report));
    }
    if (row.items.version) {
      EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), ElementsAre("ReportUnreadableRecord KvOffsetDimension 2"));
    }
  }
  {
    AcDbMemoryDxfFiler dxf(AcDb::kFileFiler, m_db);
    EXPECT_EQ(source->dxfInFields(&dxf), Acad::eRecordNotReadable);
  }

  std::vector<AcDbObjectId> proxies;
  for (const Row& row : rows) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, *source, row.items);
    AcDbObject* proxy = kvs::testing::host::makeProxyWithRecord(u"KvOffsetDimension", filer, m_db);
    ASSERT_NE(proxy, nullptr);
    AcDbObjectId id;
    ASSERT_EQ(m_db->addAcDbObject(id, proxy), Acad::eOk);
    proxy->close();
    proxies.push_back(id);
  }
  AcDbDatabase* reopened = SaveAndReopen("refused-offset-dimensions.dwg");
  for (const AcDbObjectId& id : proxies) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, Same(reopened, id), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(KvOffsetDimension::cast(object), nullptr);
    EXPECT_TRUE(dynamic_cast<AcDbProxyEntity*>(object) || dynamic_cast<AcDbProxyObject*>(object));
    object->close();
  }
}

// Every truncation of a record after the entity's part, every byte of its stream flipped and its
// counts replaced by hostile values: no crash, and a refusal leaves the object as it was.
TEST_F(OffsetDimensionFilingTest, DamagedRecordsReadWithoutHarm) {
  OffsetDimensionPtr source = Filled(kvsWorkID());
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(source->write(stream.p), S_OK);
  const std::vector<BYTE> bytes(stream->getStreamData(0), stream->getStreamData(0) + stream->getStreamDataSize(0));

  using Write = std::function<void(AcDbMemoryDwgFiler&)>;
  auto record = [&](std::size_t keep, std::optional<Adesk::Int16> version, std::optional<Adesk::Int32> size,
                    const std::vector<BYTE>& data, std::optional<Adesk::Int32> count) {
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    static_cast<const AcDbEntity&>(*source).AcDbEntity::dwgOutFields(&filer);
    const Write items[] = {
        [&](AcDbMemoryDwgFiler& out) { out.writeInt16(version.value_or(1)); },
        [&](AcDbMemoryDwgFiler& out) { out.writeInt32(size.value_or(static_cast<Adesk::Int32>(data.size()))); },
        [&](AcDbMemoryDwgFiler& out) { out.writeBytes(data.data(), data.size()); },
        // The stream meets two ids: the null target and the null viewport of the first reference.
        [&](AcDbMemoryDwgFiler& out) { out.writeInt32(count.value_or(2)); },
        [&](AcDbMemoryDwgFiler& out) { out.writeSoftPointerId(AcDbObjectId()); },
        [&](AcDbMemoryDwgFiler& out) { out.writeSoftPointerId(AcDbObjectId()); },
    };
    for (std::size_t i = 0; i < keep && i < 6; ++i) items[i](filer);
    filer.rewind();
    OffsetDimensionPtr target(new KvOffsetDimension);
    target->setOffsetDistance(7.0);
    const Acad::ErrorStatus status = target->dwgInFields(&filer);
    if (status != Acad::eOk) {
      EXPECT_EQ(target->offsetDistance(), 7.0) << "keep " << keep;
      EXPECT_EQ(target->dimensionLine().GetSize(), 0);
    }
    return status == Acad::eOk;
  };

  int read = 0, refused = 0;
  auto count = [&](bool ok) { ok ? ++read : ++refused; };
  for (std::size_t keep = 0; keep <= 6; ++keep) count(record(keep, {}, {}, bytes, {}));
  EXPECT_EQ(read, 1) << "only the whole record reads";
  for (Adesk::Int16 version : {0, -1, 0x7FFF}) count(record(6, version, {}, bytes, {}));
  for (Adesk::Int32 size : {-1, 0, 1, static_cast<Adesk::Int32>(bytes.size()) + 1, 0x7FFFFFFF})
    count(record(6, {}, size, bytes, {}));
  for (Adesk::Int32 ids : {-1, 1, 0x7FFFFFFF}) count(record(6, {}, {}, bytes, ids));
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    count(record(6, {}, {}, std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), {}));
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    count(record(6, {}, {}, flipped, {}));
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

// DXF output: the entity's part and the class's subclass marker; the drawing passes the DXF check.
TEST_F(OffsetDimensionFilingTest, ADrawingWithAnOffsetDimensionPassesTheDxfCheck) {
  AddToModel(Filled());
  const std::filesystem::path file = kvs::testing::scratch() / "offset-dimension.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  EXPECT_THAT(check.lines, Contains(StartsWith("class "))) << check.report;
  bool hasClass = false;
  for (const std::string& line : check.lines) hasClass = hasClass || line.find(" KvOffsetDimension ") != std::string::npos;
  EXPECT_TRUE(hasClass) << check.report;
}

// The "<>" of a user text stands for the factor times the measured length.
TEST_F(OffsetDimensionFilingTest, UserTextShowsTheFactorTimesTheLength) {
  OffsetDimensionPtr dim = Filled();
  dim->setFactor(2.0);
  dim->setMeasuredLength(3.0);
  dim->setDimensionText(u"L=<>");
  KvsStringW text;
  EXPECT_EQ(GetDimensionText(dim.get(), text), 6.0);
  EXPECT_EQ(kvs::standin::ToUtf8(std::u16string(text.GetString())), "L=6.00");
}

}  // namespace KVS_UNITY_ID
}  // namespace
