// Geometry references: the parameter record and its stream block, the object reference's snap query
// and the 3D server double.
#include <KT/KtWatcher.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvtyp::geomRefOsnaps;
using kvs::testing::kvtyp::PartIdServer;

kvsWorkID Id(std::uint32_t n) { return kvsWorkID(KvsPlatformGuid(n, 0x0042)); }

TEST(KvGeometryParam, InitCopyAndPurge) {
  KvGeometryParam param;
  EXPECT_TRUE(param.m_targetId.isNull() && param.leafId().isNull());
  EXPECT_TRUE(param.m_transform.isIdentity());
  EXPECT_EQ(param.m_parameter, 0.0);
  EXPECT_EQ(param.m_kind, 0);

  kvsComplexWorkID chain(Id(1));
  chain.append(Id(2));
  chain.setOverallTfm(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
  param.m_parameter = 9.0;
  param.init(chain, KvGePoint3d(1, 2, 3), Id(7), 2);
  EXPECT_EQ(param.m_targetId, Id(2));
  EXPECT_EQ(param.leafId(), Id(2));
  EXPECT_EQ(param.m_viewportId, Id(7));
  EXPECT_TRUE(param.m_point.isEqualTo(KvGePoint3d(1, 2, 3)));
  EXPECT_TRUE(param.m_transform.isEqualTo(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0))));
  EXPECT_EQ(param.m_parameter, 0.0);
  EXPECT_EQ(param.m_kind, 2);

  KvGeometryParam copy(param);
  EXPECT_EQ(copy, param);
  copy.m_parameter = 1.5;
  EXPECT_NE(copy, param);
  KvGeometryParam assigned;
  assigned = copy;
  EXPECT_EQ(assigned, copy);
  assigned.purge();
  EXPECT_EQ(assigned, KvGeometryParam());
  EXPECT_EQ(copy.leafId(), Id(2)) << "copies own their chain";
}

// Each call is recorded with its reference and arguments; the scripted points come with a success.
TEST(KvsObjGeomRef, OsnapQueryRecordsAndAnswersScriptedPoints) {
  kvsObjGeomRef reference;
  reference.id = Id(3);
  reference.transform = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1));
  KvsArray<KvGePoint3d> points;
  EXPECT_EQ(reference.getOsnapPoints(1, KvGePoint3d(1, 1, 0), KvGePoint3d(), points, 0.0), S_FALSE);
  EXPECT_EQ(points.GetSize(), 0);
  geomRefOsnaps().answer = S_OK;
  geomRefOsnaps().points = {KvGePoint3d(4, 4, 0), KvGePoint3d(5, 5, 0)};
  EXPECT_EQ(reference.getOsnapPoints(0x20, KvGePoint3d(2, 2, 0), KvGePoint3d(3, 3, 0), points, 0.5), S_OK);
  EXPECT_EQ(points.GetSize(), 2);
  geomRefOsnaps().answer = E_FAIL;
  EXPECT_EQ(reference.getOsnapPoints(1, KvGePoint3d(), KvGePoint3d(), points, 0.0), E_FAIL);
  EXPECT_EQ(points.GetSize(), 2) << "no points with a failure";
  const auto& calls = geomRefOsnaps().calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].id, Id(3));
  EXPECT_TRUE(calls[1].transform.isEqualTo(reference.transform));
  EXPECT_EQ(calls[1].mode, 0x20);
  EXPECT_TRUE(calls[1].pickPoint.isEqualTo(KvGePoint3d(2, 2, 0)));
  EXPECT_TRUE(calls[1].lastPoint.isEqualTo(KvGePoint3d(3, 3, 0)));
  EXPECT_EQ(calls[1].value, 0.5);
}

// The interface's default empties the ids; the test server answers its table while it is installed.
TEST(PartIdServer, AnswersPartIdsWhileInstalled) {
  m3dServer* before = gp3dServer;
  {
    PartIdServer server;
    EXPECT_EQ(gp3dServer, &server);
    server.setPartIds(Id(1), 0x7F0000, {Id(10), Id(11)});
    KvsArray<kvsWorkID> ids;
    ids.Add(Id(99));
    EXPECT_EQ(gp3dServer->getBodyPartIds(Id(1), 0xFF00, ids), E_NOTIMPL);
    EXPECT_EQ(ids.GetSize(), 0);
    EXPECT_EQ(gp3dServer->getBodyPartIds(Id(1), 0x7F0000, ids), S_OK);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[1], Id(11));
    ASSERT_EQ(server.calls().size(), 2u);
    EXPECT_EQ(server.calls()[0].second, 0xFF00u);
  }
  EXPECT_EQ(gp3dServer, before);
}

// A reference with every field set: a two-link chain with a face key and a transform.
KvGeometryParam FullReference() {
  kvsComplexWorkID chain(Id(1));
  chain.append(Id(2));
  KvSubentIdData face;
  face.type = 3;
  face.index = 4;
  face.key.kind = 5;
  face.key.key.Add(0xAB);
  face.key.key.Add(0xCD);
  chain.setSubentId(face);
  chain.setOverallTfm(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)));
  KvGeometryParam param;
  param.init(chain, KvGePoint3d(1, 2, 3), Id(7), 2);
  param.m_parameter = 0.25;
  return param;
}

KvsStreamPtr NewStream() {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  return stream;
}

// Notes every id it hears, by the id's first field.
class IdNotes : public KtStreamIdsWatcher {
 public:
  HRESULT OnId(kvsWorkID& id, DWORD) override {
    heard.push_back(id.guid.Data1);
    return S_OK;
  }
  std::vector<std::uint32_t> heard;
};

// The block round-trips every field, and its ids (target, chain, viewport) reach the watcher both ways.
TEST(KvGeometryParam, StreamRoundTripReportsItsIds) {
  const KvGeometryParam written = FullReference();
  KvsStreamPtr stream = NewStream();
  IdNotes writing;
  writing.Start();
  ASSERT_EQ(written.write(stream), S_OK);
  ASSERT_EQ(stream->writeInt(99), S_OK);  // whatever follows stays for the caller
  writing.Stop();
  EXPECT_EQ(writing.heard, (std::vector<std::uint32_t>{2, 1, 2, 7}));

  IdNotes reading;
  reading.Start();
  KvGeometryParam read;
  ASSERT_EQ(read.read(stream), S_OK);
  reading.Stop();
  EXPECT_EQ(reading.heard, writing.heard);
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.m_complexId.subentId(), written.m_complexId.subentId());
  EXPECT_TRUE(read.m_complexId.getOverallTfm().isEqualTo(written.m_complexId.getOverallTfm()));
  std::int32_t next = 0;
  EXPECT_EQ(stream->readInt(next), S_OK);
  EXPECT_EQ(next, 99);

  KvGeometryParam empty;
  KvsStreamPtr second = NewStream();
  ASSERT_EQ(KvGeometryParam().write(second), S_OK);
  read.m_kind = 9;
  ASSERT_EQ(read.read(second), S_OK);
  EXPECT_EQ(read, empty);
  EXPECT_EQ(empty.write(nullptr), E_INVALIDARG);
  EXPECT_EQ(read.read(nullptr), E_INVALIDARG);
}

// Every truncation and byte flip of a valid block: no crash, and a refusal leaves the record and the
// stream's position alone and tells the watcher nothing; an accepted flip is a whole block.
TEST(KvGeometryParam, DamagedStreamBlock) {
  KvsStreamPtr good = NewStream();
  ASSERT_EQ(FullReference().write(good), S_OK);
  const BYTE* data = good->getStreamData(0);
  const std::vector<BYTE> bytes(data, data + good->getStreamDataSize(0));
  KvGeometryParam before;
  before.m_kind = 42;

  auto readBack = [&](const std::vector<BYTE>& damaged, std::size_t size) {
    KvsStreamPtr stream = NewStream();
    EXPECT_EQ(stream->setStreamRawData(damaged.data(), static_cast<DWORD>(size)), S_OK);
    KvGeometryParam param = before;
    IdNotes watcher;
    watcher.Start();
    const HRESULT hr = param.read(stream);
    watcher.Stop();
    if (FAILED(hr)) {
      EXPECT_EQ(param, before);
      EXPECT_EQ(stream->getPosition(), 0u);
      EXPECT_TRUE(watcher.heard.empty());
    }
    return hr;
  };
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    SCOPED_TRACE("cut at " + std::to_string(kept));
    EXPECT_EQ(readBack(bytes, kept), KVS_E_STREAM_FORMAT);
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    SCOPED_TRACE("flip at " + std::to_string(at));
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    readBack(flipped, flipped.size());
  }
  // A chain or key length past the end is refused before anything is read for it.
  KvsStreamPtr huge = NewStream();
  ASSERT_EQ(huge->putVersion(1, 0), S_OK);
  ASSERT_EQ(huge->writeWorkID(Id(1)), S_OK);
  ASSERT_EQ(huge->writeInt(0x7FFFFFFF), S_OK);
  KvGeometryParam param = before;
  EXPECT_EQ(param.read(huge), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(param, before);
}

// A chain of 40,000 links (a 1 MB block) reads in well under a second under a watcher, and the same
// chain with its last link repeating an earlier one is refused: repeats are not found by comparing
// each link with all before it. A chain count that fits the bytes left but not as many work ids is
// refused before a link is read.
TEST(KvGeometryParam, ALongChainReadsPromptlyAndARepeatedLinkIsRefused) {
  constexpr std::uint32_t kLinks = 40000;
  auto blockWith = [&](bool repeatLast) {
    KvsArray<kvsWorkID> links;
    for (std::uint32_t i = 1; i <= kLinks; ++i) links.Add(Id(repeatLast && i == kLinks ? 1 : i));
    KvGeometryParam param;
    KvsStreamPtr stream = NewStream();
    if (repeatLast) {
      // No chain holds a repeat, so the block is written by hand.
      EXPECT_EQ(stream->putVersion(1, 0), S_OK);
      EXPECT_EQ(stream->writeWorkID(Id(1)), S_OK);
      EXPECT_EQ(stream->writeInt(static_cast<std::int32_t>(kLinks)), S_OK);
      for (int i = 0; i < links.GetSize(); ++i) EXPECT_EQ(stream->writeWorkID(links[i]), S_OK);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(stream->writeInt(0), S_OK);
      EXPECT_EQ(stream->writeMatrix(KvGeMatrix3d()), S_OK);
      EXPECT_EQ(stream->writePoint(KvGePoint3d()), S_OK);
      EXPECT_EQ(stream->writeWorkID(Id(7)), S_OK);
      EXPECT_EQ(stream->writeMatrix(KvGeMatrix3d()), S_OK);
      EXPECT_EQ(stream->writeDouble(0.0), S_OK);
      EXPECT_EQ(stream->writeInt(0), S_OK);
      EXPECT_EQ(stream->writeVersionBlockEnd(), S_OK);
    } else {
      EXPECT_TRUE(param.m_complexId.setChain(links));
      EXPECT_EQ(param.write(stream), S_OK);
    }
    return std::make_pair(param, stream);
  };
  auto [written, good] = blockWith(false);
  EXPECT_GT(good->getStreamDataSize(0), 1000000u);
  for (bool repeatLast : {false, true}) {
    SCOPED_TRACE(repeatLast ? "last link repeats the first" : "every link once");
    KvsStreamPtr stream = repeatLast ? blockWith(true).second : good;
    KvGeometryParam read;
    read.m_kind = 42;
    IdNotes watcher;
    watcher.Start();
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = read.read(stream);
    const auto took = std::chrono::steady_clock::now() - start;
    watcher.Stop();
    EXPECT_LT(took, std::chrono::seconds(1));
    if (repeatLast) {
      EXPECT_EQ(hr, KVS_E_STREAM_FORMAT);
      EXPECT_EQ(read.m_kind, 42);
      EXPECT_TRUE(watcher.heard.empty());
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(read, written);
      EXPECT_EQ(watcher.heard.size(), kLinks + 2);
    }
  }

  // 40 bytes after the count: room for 40 one-byte links, not for two work ids.
  KvsStreamPtr few = NewStream();
  ASSERT_EQ(few->putVersion(1, 0), S_OK);
  ASSERT_EQ(few->writeWorkID(Id(1)), S_OK);
  ASSERT_EQ(few->writeInt(2), S_OK);
  ASSERT_EQ(few->writeWorkID(Id(2)), S_OK);
  ASSERT_EQ(few->writeInt(0), S_OK);
  ASSERT_EQ(few->writeInt(0), S_OK);
  ASSERT_EQ(few->writeByte(0), S_OK);
  ASSERT_LT(few->getStreamDataSize(0) - 13 - 25 - 5, 50u);
  KvGeometryParam param;
  param.m_kind = 42;
  EXPECT_EQ(param.read(few), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(param.m_kind, 42);
}

// The chain set whole: in order, with the sub-entity data kept; a null or repeated id changes nothing.
TEST(KvGeometryParam, AChainSetWholeRefusesNullAndRepeatedIds) {
  kvsComplexWorkID chain(Id(9));
  KvSubentIdData face;
  face.type = 3;
  chain.setSubentId(face);
  KvsArray<kvsWorkID> links;
  for (std::uint32_t n : {1u, 2u, 3u}) links.Add(Id(n));
  ASSERT_TRUE(chain.setChain(links));
  EXPECT_EQ(chain.length(), 3);
  EXPECT_EQ(chain.topId(), Id(1));
  EXPECT_EQ(chain.getTargetId(), Id(3));
  EXPECT_EQ(chain.subentId().type, 3);
  for (const kvsWorkID& bad : {Id(2), kvsWorkID()}) {
    KvsArray<kvsWorkID> damaged = links;
    damaged.Add(bad);
    EXPECT_FALSE(chain.setChain(damaged));
    EXPECT_EQ(chain.length(), 3);
  }
  kvsComplexWorkID empty;
  EXPECT_TRUE(empty.setChain(KvsArray<kvsWorkID>()));
  EXPECT_TRUE(empty.isNull());
}

// Another block version is refused whole.
TEST(KvGeometryParam, OtherVersionIsRefused) {
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(stream->putVersion(2, 0), S_OK);
  ASSERT_EQ(stream->writeVersionBlockEnd(), S_OK);
  KvGeometryParam param;
  param.m_kind = 3;
  EXPECT_EQ(param.read(stream), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(param.m_kind, 3);
}

// Slot 14 of the double records the composite id and flags and answers its settable geometry.
TEST(PartIdServer, SubentGeometryIsRecordedAndAnswered) {
  PartIdServer server;
  server.subentGeometry = KvsEntityGeometry(KvGePoint3d(1, 1, 1));
  KvGeometryParam param = FullReference();
  KvsEntityGeometry geometry;
  ASSERT_EQ(gp3dServer->GetSubentGeometry(param.m_complexId, KVS_SUBENT_GEOMETRY_WORLD, geometry), S_OK);
  EXPECT_EQ(geometry, server.subentGeometry);
  server.subentAnswer = E_FAIL;
  EXPECT_EQ(gp3dServer->GetSubentGeometry(param.m_complexId, 0, geometry), E_FAIL);
  EXPECT_TRUE(geometry.isNull());
  ASSERT_EQ(server.subentCalls.size(), 2u);
  EXPECT_EQ(server.subentCalls[0].id, param.m_complexId);
  EXPECT_EQ(server.subentCalls[0].flags, 273u);
  EXPECT_EQ(kvs::testing::journal("kvtyp.3dserver").lines(),
            (std::vector<std::string>{"GetSubentGeometry 2 273", "GetSubentGeometry 2 0"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
