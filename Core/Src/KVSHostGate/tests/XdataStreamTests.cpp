// Tests of named values in xdata: chunking at the edges, the size limit, removal, damaged chains and the
// round trip of names and values.
#include "GateHostFixture.h"
#include "GateObjects/XdataStream.h"

#include <Host/AcDbXdata.h>

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// The tests store xdata on a single database object, close it, then reopen it for read and judge
// the result by the sizes of its binary chunks or by the data read back. Open leaves the object in
// m_object, and Close has to follow before the next Open. Named values end up in the same chunks
// as raw bytes, so ChunkSizes serves both. Damaged chains bypass the writer: SetChain puts a
// hand-built list straight on the object, so the reader alone is on trial.
constexpr const WCHAR* kApp = u"KvsXdata5";
constexpr const WCHAR* kOtherApp = u"OtherApp";

class XdataStreamTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The host refuses xdata whose application name is not registered, so both names go in before
    // the object takes any.
    ASSERT_TRUE(kvsAddRegApp(m_db, kApp));
    ASSERT_TRUE(kvsAddRegApp(m_db, kOtherApp));
    m_id = Add();
  }
  // Opens the object for write for the scope of a call; closed by Close.
  AcDbObject* Open(AcDb::OpenMode mode = AcDb::kForWrite) {
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed open is
    // therefore reported and the caller still goes on with m_object.
    EXPECT_EQ(acdbOpenObject(m_object, m_id, mode), Acad::eOk);
    return m_object;
  }
  void Close() {
    if (m_object) m_object->close();
    m_object = nullptr;
  }
  // An ASSERT that fails between Open and Close leaves the test with the object still open, so it
  // is closed here before the base teardown.
  void TearDown() override {
    Close();
    GateHostTest::TearDown();
  }
  // The sizes of the application's 1004 chunks, or {-1} when it has no xdata.
  std::vector<int> ChunkSizes() {
    // xData hands over a list of its own, so the object can be closed before the walk, and the
    // list must be released afterwards. The -1 tells "no xdata" apart from a list without binary
    // chunks, which gives an empty vector.
    resbuf* chain = Open(AcDb::kForRead)->xData(kApp);
    Close();
    if (!chain) return {-1};
    std::vector<int> sizes;
    for (const resbuf* node = chain; node; node = node->rbnext)
      if (node->restype == kXdBinaryChunk) sizes.push_back(node->resval.rbinary.clen);
    acutRelRb(chain);
    return sizes;
  }
  // Takes over the chain and releases it whether or not the host accepts it, so the caller must
  // not touch it again.
  HRESULT SetChain(resbuf* chain) {
    const Acad::ErrorStatus status = Open()->setXData(chain);
    Close();
    acutRelRb(chain);
    return status == Acad::eOk ? S_OK : E_FAIL;
  }
  HRESULT Read(KvsArray<BYTE>& bytes) {
    const HRESULT hr = ReadXdataChunks(Open(AcDb::kForRead), kApp, bytes);
    Close();
    return hr;
  }

  AcDbObjectId m_id;
  AcDbObject* m_object = nullptr;
};

// Successive chunks start with different bytes: the first with 3, the second, at i = 127, with 892
// mod 256 = 124. A chunk repeated or out of order therefore breaks the comparison.
std::vector<BYTE> Pattern(int length) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(i * 7 + 3);
  return bytes;
}

TEST_F(XdataStreamTest, ChunksAtTheEdgesRoundTrip) {
  struct Case {
    int length;
    int chunks;
    int lastChunk;
  };
  // A chunk holds at most 127 bytes. 128 bytes spill one byte into a second chunk, and 16000, the
  // largest size taken, is 125 full chunks (15875 bytes) plus one of 125.
  for (const Case& c : {Case{1, 1, 1}, Case{127, 1, 127}, Case{128, 2, 1}, Case{16000, 126, 125}}) {
    SCOPED_TRACE(c.length);
    const std::vector<BYTE> data = Pattern(c.length);
    EXPECT_EQ(WriteXdataChunks(Open(), kApp, data.data(), c.length), S_OK);
    Close();
    const std::vector<int> sizes = ChunkSizes();
    ASSERT_EQ(static_cast<int>(sizes.size()), c.chunks);
    EXPECT_EQ(sizes.back(), c.lastChunk);
    KvsArray<BYTE> bytes;
    ASSERT_EQ(Read(bytes), S_OK);
    ASSERT_EQ(bytes.GetSize(), c.length);
    EXPECT_EQ(std::vector<BYTE>(bytes.GetData(), bytes.GetData() + c.length), data);
  }
}

TEST_F(XdataStreamTest, OversizeStreamRefusedAndPreviousDataKept) {
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  names.Add(KvsStringW(u"small"));
  values.Add(KVSVariant(std::int32_t{1}));
  ASSERT_EQ(WriteStreamToXdata(Open(), kApp, names, values), S_OK);
  Close();
  const std::vector<int> before = ChunkSizes();

  KvsArray<KvsStringW> bigNames;
  KvsArray<KVSVariant> bigValues;
  bigNames.Add(KvsStringW(u"big"));
  bigValues.Add(KVSVariant(KvsStringW(std::u16string(8000, u'x').c_str())));  // above 16000 bytes
  // The text alone is 8000 * 2 = 16000 bytes, so the rest of the stream takes it over the limit.
  // The refusal must come before the old chunks are touched.
  EXPECT_EQ(WriteStreamToXdata(Open(), kApp, bigNames, bigValues), E_FAIL);
  Close();
  EXPECT_EQ(ChunkSizes(), before);

  KvsArray<KvsStringW> readNames;
  KvsArray<KVSVariant> readValues;
  EXPECT_EQ(ReadStreamFromXdata(Open(AcDb::kForRead), kApp, readNames, readValues), S_OK);
  Close();
  ASSERT_EQ(readNames.GetSize(), 1);
  EXPECT_EQ(std::u16string(readNames[0].GetString()), u"small");
}

TEST_F(XdataStreamTest, EmptyStreamRemovesOnlyThisApplicationsData) {
  const std::vector<BYTE> data = Pattern(10);
  // Data of a second application on the same object, there to show at the end that removal spares
  // it.
  ASSERT_EQ(SetChain(acutBuildList(kXdRegAppName, kOtherApp, kXdInteger16, 5, 0)), S_OK);
  // Removing when there is nothing to remove.
  EXPECT_EQ(WriteXdataChunks(Open(), kApp, nullptr, 0), S_OK);
  Close();
  EXPECT_EQ(ChunkSizes(), std::vector<int>{-1});

  ASSERT_EQ(WriteXdataChunks(Open(), kApp, data.data(), 10), S_OK);
  Close();
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  EXPECT_EQ(WriteStreamToXdata(Open(), kApp, names, values), S_OK);
  Close();
  EXPECT_EQ(ChunkSizes(), std::vector<int>{-1});
  resbuf* other = Open(AcDb::kForRead)->xData(kOtherApp);
  Close();
  ASSERT_NE(other, nullptr);
  acutRelRb(other);
  // Absent data reads as S_FALSE, which is not an error.
  EXPECT_EQ(ReadStreamFromXdata(Open(AcDb::kForRead), kApp, names, values), S_FALSE);
  Close();
}

TEST_F(XdataStreamTest, RemovalRefusedByTheHostFails) {
  const std::vector<BYTE> data = Pattern(10);
  ASSERT_EQ(WriteXdataChunks(Open(), kApp, data.data(), 10), S_OK);
  Close();
  EXPECT_EQ(WriteXdataChunks(Open(AcDb::kForRead), kApp, nullptr, 0), E_FAIL);  // not open for write
  Close();
  EXPECT_EQ(ChunkSizes(), std::vector<int>{10});
}

TEST_F(XdataStreamTest, DamagedChainsRefusedWithoutOverrun) {
  const std::vector<BYTE> data = Pattern(127);
  const void* bytes = data.data();
  struct Case {
    const char* name;
    resbuf* chain;
    HRESULT expected;
    int length;
  };
  // Every chain is one the host stores without complaint. With 130 declared, 127 bytes arrive and
  // the next node is an integer, so the missing 3 bytes must not be taken from it. A zero length
  // counts as no data, while surplus bytes are ignored: 100 declared out of 127 gives 100.
  const Case cases[] = {
      {"declared length above the chunks",
       acutBuildList(kXdRegAppName, kApp, kXdInteger32, 200, kXdBinaryChunk, 127, bytes, 0), E_FAIL, 0},
      {"chunk of another group code",
       acutBuildList(kXdRegAppName, kApp, kXdInteger32, 130, kXdBinaryChunk, 127, bytes, kXdInteger16, 3,
                     0),
       E_FAIL, 0},
      {"no length after the name", acutBuildList(kXdRegAppName, kApp, kXdBinaryChunk, 127, bytes, 0), E_FAIL,
       0},
      {"length above the limit",
       acutBuildList(kXdRegAppName, kApp, kXdInteger32, 16001, kXdBinaryChunk, 127, bytes, 0), E_FAIL, 0},
      {"negative length", acutBuildList(kXdRegAppName, kApp, kXdInteger32, -1, kXdBinaryChunk, 127, bytes, 0),
       E_FAIL, 0},
      {"zero length", acutBuildList(kXdRegAppName, kApp, kXdInteger32, 0, kXdBinaryChunk, 127, bytes, 0),
       S_FALSE, 0},
      {"chunks beyond the length",
       acutBuildList(kXdRegAppName, kApp, kXdInteger32, 100, kXdBinaryChunk, 127, bytes, 0), S_OK, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.chain, nullptr);
    ASSERT_EQ(SetChain(c.chain), S_OK);
    KvsArray<BYTE> read;
    // The leftover byte shows that reading replaces the array: a refused chain must leave 0
    // entries, and the last case 100, not 101.
    read.Add(BYTE{9});
    EXPECT_EQ(Read(read), c.expected);
    EXPECT_EQ(read.GetSize(), c.length);
  }
}

TEST_F(XdataStreamTest, NamedValuesRoundTrip) {
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  names.Add(KvsStringW(u"Width"));
  names.Add(KvsStringW(u"Count"));
  names.Add(KvsStringW(u"Label"));
  values.Add(KVSVariant(2.5));
  values.Add(KVSVariant(std::int32_t{7}));
  values.Add(KVSVariant(u"text"));
  ASSERT_EQ(WriteStreamToXdata(Open(), kApp, names, values), S_OK);
  Close();
  const std::vector<int> written = ChunkSizes();

  KvsArray<KvsStringW> readNames;
  KvsArray<KVSVariant> readValues;
  // A name left from earlier use must be gone after reading, or the count would be 4.
  readNames.Add(KvsStringW(u"stale"));
  ASSERT_EQ(ReadStreamFromXdata(Open(AcDb::kForRead), kApp, readNames, readValues), S_OK);
  Close();
  ASSERT_EQ(readNames.GetSize(), 3);
  ASSERT_EQ(readValues.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::u16string(readNames[i].GetString()), names[i].GetString());
  EXPECT_DOUBLE_EQ(static_cast<double>(readValues[0]), 2.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(readValues[1]), 7.0);

  // Leaves three names against two values, a mismatch that is refused as a bad argument before the
  // object changes.
  values.RemoveAt(2);
  EXPECT_EQ(WriteStreamToXdata(Open(), kApp, names, values), E_INVALIDARG);
  Close();
  EXPECT_EQ(ChunkSizes(), written) << "unequal counts write nothing";
}

}  // namespace KVS_UNITY_ID
}  // namespace
