// Result-buffer chains and objects' extended data: set, get, remove and the host's refusals.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::ValueObject;

// A chain's group codes in order.
std::vector<int> Codes(const resbuf* chain) {
  std::vector<int> codes;
  for (; chain; chain = chain->rbnext) codes.push_back(chain->restype);
  return codes;
}

// An application name and n binary chunks of the given sizes.
resbuf* ChunkChain(const ACHAR* app, const std::vector<int>& sizes) {
  static const std::vector<char> bytes(300, 'x');
  resbuf* head = acutBuildList(kXdRegAppName, app, 0);
  resbuf* tail = head;
  for (int size : sizes) {
    tail->rbnext = acutBuildList(kXdBinaryChunk, size, bytes.data(), 0);
    tail = tail->rbnext;
  }
  return head;
}

// A database with "APP1" and "APP2" registered and one object open for write.
class Xdata : public testing::Test {
 public:
  void SetUp() override {
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_db = new AcDbDatabase(true, true);
    ASSERT_TRUE(kvsAddRegApp(m_db, u"APP1"));
    ASSERT_TRUE(kvsAddRegApp(m_db, u"App2"));
    m_object = new ValueObject;
    ASSERT_EQ(m_db->addAcDbObject(m_object), Acad::eOk);
  }
  void TearDown() override {
    if (m_object) m_object->close();
    delete m_db;
  }
  // Sets the chain and releases it; the status.
  Acad::ErrorStatus Set(resbuf* chain) {
    const Acad::ErrorStatus status = m_object->setXData(chain);
    acutRelRb(chain);
    return status;
  }
  std::vector<int> CodesOf(const ACHAR* app) {
    resbuf* chain = m_object->xData(app);
    std::vector<int> codes = Codes(chain);
    acutRelRb(chain);
    return codes;
  }

  AcDbDatabase* m_db = nullptr;
  ValueObject* m_object = nullptr;
};

TEST(ResultBuffers, BuildListCopiesEveryKindAndReleasesWhole) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  const double point[3] = {1, 2, 3};
  const char bytes[3] = {1, 2, 3};
  resbuf* chain = acutBuildList(kXdRegAppName, u"APP1", kXdAsciiString, u"text", kXdBinaryChunk, 3, bytes,
                                kXdInteger16, 7, kXdInteger32, 70000, kXdReal, 2.5, kXdXCoord, point, 0);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(Codes(chain), (std::vector<int>{1001, 1000, 1004, 1070, 1071, 1040, 1010}));
  resbuf* copy = kvsCopyRbChain(chain);
  acutRelRb(chain);
  const resbuf* rb = copy->rbnext;
  EXPECT_EQ(std::u16string(rb->resval.rstring), u"text");
  rb = rb->rbnext;
  EXPECT_EQ(rb->resval.rbinary.clen, 3);
  EXPECT_EQ(rb->resval.rbinary.buf[2], 3);
  EXPECT_EQ(rb->rbnext->resval.rint, 7);
  EXPECT_EQ(rb->rbnext->rbnext->resval.rlong, 70000);
  EXPECT_EQ(rb->rbnext->rbnext->rbnext->resval.rreal, 2.5);
  EXPECT_EQ(rb->rbnext->rbnext->rbnext->rbnext->resval.rpoint[2], 3.0);
  acutRelRb(copy);
  EXPECT_EQ(acutBuildList(12345, 1, 0), nullptr);  // a code without a value kind
}

TEST_F(Xdata, SetGetReplaceAndRemoveByApplication) {
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP1", kXdInteger32, 16, kXdAsciiString, u"a", 0)), Acad::eOk);
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP2", kXdInteger16, 1, 0)), Acad::eOk);
  EXPECT_EQ(CodesOf(u"app1"), (std::vector<int>{1001, 1071, 1000}));
  EXPECT_EQ(CodesOf(nullptr), (std::vector<int>{1001, 1071, 1000, 1001, 1070}));
  EXPECT_TRUE(CodesOf(u"APP3").empty());

  // Replacing APP1's part keeps APP2's; a lone 1001 removes only its own application's part.
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP1", kXdReal, 1.5, 0)), Acad::eOk);
  EXPECT_EQ(CodesOf(nullptr), (std::vector<int>{1001, 1040, 1001, 1070}));
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP1", 0)), Acad::eOk);
  EXPECT_TRUE(CodesOf(u"APP1").empty());
  EXPECT_EQ(CodesOf(nullptr), (std::vector<int>{1001, 1070}));
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP2", 0)), Acad::eOk);
  EXPECT_EQ(m_object->xData(), nullptr);
}

TEST_F(Xdata, RefusalsChangeNothing) {
  ASSERT_EQ(Set(acutBuildList(kXdRegAppName, u"APP1", kXdInteger16, 5, 0)), Acad::eOk);
  struct Case {
    const char* what;
    resbuf* chain;
    Acad::ErrorStatus expected;
  };
  const std::vector<Case> cases = {
      {"unregistered application", acutBuildList(kXdRegAppName, u"NOAPP", kXdInteger16, 1, 0),
       Acad::eRegappIdNotFound},
      {"chunk of 128 bytes", ChunkChain(u"APP1", {127, 128}), Acad::eInvalidInput},
      {"no 1001 first", acutBuildList(kXdInteger16, 1, 0), Acad::eInvalidInput},
      {"not an xdata code", acutBuildList(kXdRegAppName, u"APP1", RTSHORT, 1, 0), Acad::eInvalidInput},
      {"over 16 384 bytes", ChunkChain(u"APP1", std::vector<int>(128, 127)), Acad::eXdataSizeExceeded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Set(c.chain), c.expected);
    EXPECT_EQ(CodesOf(nullptr), (std::vector<int>{1001, 1070}));
  }
}

TEST_F(Xdata, SizeLimitCountsEveryApplication) {
  // The largest stream the system writes fits: 16 000 bytes in 126 chunks after a 1071.
  std::vector<int> sizes(125, 127);
  sizes.push_back(125);
  resbuf* chain = ChunkChain(u"APP1", sizes);
  resbuf* length = acutBuildList(kXdInteger32, 16000, 0);
  length->rbnext = chain->rbnext;
  chain->rbnext = length;
  ASSERT_EQ(Set(chain), Acad::eOk);
  resbuf* back = m_object->xData(u"APP1");
  EXPECT_EQ(Codes(back).size(), 128u);
  EXPECT_LE(kvsXdataSize(back), kXdataMaxBytes);
  acutRelRb(back);
  // Another application's data may not push the object over the limit.
  EXPECT_EQ(Set(ChunkChain(u"APP2", {127, 127, 127})), Acad::eXdataSizeExceeded);
  EXPECT_TRUE(CodesOf(u"APP2").empty());
}

TEST_F(Xdata, NeedsWriteAccessAndTheDatabaseRegistration) {
  m_object->close();
  const AcDbObjectId id = m_object->objectId();
  m_object = nullptr;
  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, id, AcDb::kForRead), Acad::eOk);
  resbuf* chain = acutBuildList(kXdRegAppName, u"APP1", kXdInteger16, 1, 0);
  EXPECT_EQ(reader->setXData(chain), Acad::eNotOpenForWrite);
  reader->close();

  // A registration belongs to its database; "ACAD" to every one; an object not yet resident takes any.
  AcDbDatabase* other = new AcDbDatabase(true, true);
  EXPECT_FALSE(kvsIsRegApp(other, u"APP1"));
  EXPECT_TRUE(kvsIsRegApp(other, u"acad"));
  // A record added to the registered-application table registers the name too.
  AcDbRegAppTable* table = nullptr;
  ASSERT_EQ(other->getRegAppTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbRegAppTableRecord;
  ASSERT_EQ(record->setName(u"TabledApp"), Acad::eOk);
  ASSERT_EQ(table->add(record), Acad::eOk);
  record->close();
  EXPECT_TRUE(kvsIsRegApp(other, u"TABLEDAPP"));  // asked while the table is open for write
  table->close();
  ValueObject loose;
  EXPECT_EQ(loose.setXData(chain), Acad::eOk);
  acutRelRb(chain);
  delete other;
}

}  // namespace KVS_UNITY_ID
}  // namespace
