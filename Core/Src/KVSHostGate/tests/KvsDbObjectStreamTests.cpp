// The platform object chain in a stream: the constraint's version framing, the base block and the
// parameter redefinitions, with corrupt counts refused before anything is made.
#include <CKvDbConstraint.h>

#include <KT/KtWatcher.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypStream.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DbObjectClasses.h"
#include "MonitorWindow.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Describe;
using kvs::testing::core::MonitorWindow;

KvsStreamPtr NewStream() {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  return stream;
}

// The texts of the monitor lines, in UTF-8.
std::vector<std::string> Lines(const MonitorWindow& monitor) {
  std::vector<std::string> lines;
  for (const std::u16string& text : monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
  return lines;
}

// The redefinitions as "id=type:text" in id order.
std::string Redefinitions(CDbObjectPrototype& object) {
  if (!object.m_pRedefinitions) return "none";
  KvsArray<std::int32_t> ids;
  object.GetRedefined(ids);
  std::vector<std::int32_t> sorted(ids.GetData(), ids.GetData() + ids.GetSize());
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (std::int32_t id : sorted) out += std::to_string(id) + "=" + Describe(object.GetParamValue(id)) + " ";
  return out;
}

// A constraint with something in every part of the base block.
MObjPtr<CKvDbConstraint> FilledConstraint() {
  MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
  object->setProperty(u"Mark", 0x2000, KVSVariant(u"A1"));
  object->setProperty(u"Load", 0x2000, KVSVariant(12.5));
  object->SetIntParam(1032, 3);
  object->SetStringParam(77, u"text");
  object->SetBoolParam(-4, true);
  object->checkGUID();
  return object;
}

// The object's stream block as text: work id, GUID, named values and redefinitions.
std::string BlockText(CDbObjectPrototype& object) {
  std::string out = std::to_string(object.m_ID.guid.Data1) + " " + std::to_string(object.m_guid.Data1) + " ";
  for (int i = 0; i < object.m_xdataNames.GetSize(); ++i)
    out += kvs::standin::ToUtf8(std::u16string(object.m_xdataNames[i].GetString())) + "=" +
           Describe(object.m_xdataValues[i]) + " ";
  return out + Redefinitions(object);
}

// A watcher that counts the ids it hears read.
class CountingWatcher : public KtStreamIdsWatcher {
 public:
  HRESULT OnIdRead(kvsWorkID&, DWORD) override {
    ++heard;
    return S_OK;
  }
  int heard = 0;
};

TEST(DbObjectStream, ConstraintRoundTrip) {
  MonitorWindow monitor;
  MObjPtr<CKvDbConstraint> written = FilledConstraint();
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(written->write(stream.p), S_OK);

  // One outer block 1.0 around the base's block.
  stream->resetRead();
  std::int32_t major = 0, minor = -1;
  ASSERT_EQ(stream->getVersion(&major, &minor), S_OK);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, 0);
  EXPECT_EQ(stream->getCurrentTagType(), kMST_Version);

  stream->resetRead();
  MObjPtr<CKvDbConstraint> read(new CKvDbConstraint);
  ASSERT_EQ(read->read(stream.p), S_OK);
  EXPECT_EQ(stream->getCurrentTagType(), kMST_None);
  EXPECT_EQ(read->m_ID, written->m_ID);
  EXPECT_EQ(read->m_guid, written->m_guid);
  ASSERT_EQ(read->m_xdataNames.GetSize(), 2);
  EXPECT_EQ(read->m_xdataNames[1], KvsStringW(u"Load"));
  EXPECT_EQ(Describe(read->m_xdataValues[1]), "3:12.5");
  EXPECT_EQ(Redefinitions(*read), Redefinitions(*written));
  EXPECT_EQ(Redefinitions(*read), "-4=8:1 77=9:text 1032=1:3 ");
  EXPECT_TRUE(monitor.texts().empty());
}

// A block of a later minor version is read; the minor is not looked at.
TEST(DbObjectStream, ConstraintReadsAnyMinorVersion) {
  MObjPtr<CKvDbConstraint> written = FilledConstraint();
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(stream->putVersion(1, 7), S_OK);
  ASSERT_EQ(written->CKvDbObject::write(stream.p), S_OK);
  ASSERT_EQ(stream->writeVersionBlockEnd(), S_OK);
  MObjPtr<CKvDbConstraint> read(new CKvDbConstraint);
  EXPECT_EQ(read->read(stream.p), S_OK);
  EXPECT_EQ(read->m_ID, written->m_ID);
}

// Another first item or another major version is refused before anything of the object is read.
TEST(DbObjectStream, ConstraintRefusesForeignFraming) {
  const struct {
    const char* name;
    void (*fill)(IKvsStream*);
    const char* line;
  } cases[] = {
      {"no version tag", [](IKvsStream* s) { s->writeInt(1); },
       "ERROR(8004BA10) 'RETERRIF marco, expr: !pStream || pStream->getCurrentTagType() != kMST_Version '"},
      {"empty stream", [](IKvsStream*) {},
       "ERROR(8004BA10) 'RETERRIF marco, expr: !pStream || pStream->getCurrentTagType() != kMST_Version '"},
      {"version 2.0",
       [](IKvsStream* s) {
         s->putVersion(2, 0);
         s->putVersion(1, 0);
       },
       "ERROR(8004BA10) 'RETERRIF marco, expr: major != 1 '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorWindow monitor;
    KvsStreamPtr stream = NewStream();
    c.fill(stream.p);
    MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
    const kvsWorkID id = object->m_ID;
    EXPECT_EQ(object->read(stream.p), static_cast<HRESULT>(0x8004BA10));
    EXPECT_EQ(object->m_ID, id);
    EXPECT_EQ(Lines(monitor), (std::vector<std::string>{c.line}));
  }
  MonitorWindow monitor;
  MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
  EXPECT_EQ(object->read(nullptr), static_cast<HRESULT>(0x8004BA10));
  EXPECT_EQ(object->write(nullptr), E_POINTER);
}

// A damaged inner block is reported by each level it passes and answered unchanged.
TEST(DbObjectStream, InnerFailureIsReportedByEachLevel) {
  MonitorWindow monitor;
  KvsStreamPtr stream = NewStream();
  stream->putVersion(1, 0);
  stream->putVersion(3, 0);  // the base's block in a version it does not read
  MObjPtr<CKvDbConstraint> object(new CKvDbConstraint);
  EXPECT_EQ(object->read(stream.p), static_cast<HRESULT>(0x8004BA10));
  EXPECT_EQ(Lines(monitor),
            (std::vector<std::string>{"ERROR(8004BA10) 'ERRRET2 marco, expr:CDbObjectPrototype::read(pStream) '",
                                      "ERROR(8004BA10) 'ERRRET2 marco, expr:CKvDbObject::read(pStream) '"}));
}

// CDbObject's part: absent (S_FALSE), skipped in a copy stream.
TEST(DbObjectStream, ObjectPartIsOptional) {
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  KvsStreamPtr stream = NewStream();
  EXPECT_EQ(object->CDbObject::read(stream.p), S_FALSE);
  KvsStreamPtr copy;
  ASSERT_EQ(kvsCreateStream(copy, KVS_STREAM_COPY), S_OK);
  EXPECT_EQ(object->CDbObject::write(copy.p), S_OK);
  EXPECT_EQ(copy->getStreamDataSize(), 0u);
}

// CDbObject's id count is refused when negative or beyond the data.
TEST(DbObjectStream, ObjectPartRefusesCorruptCount) {
  for (const std::int32_t count : {-1, 50}) {
    SCOPED_TRACE(count);
    KvsStreamPtr stream = NewStream();
    stream->putVersion(1, 0);
    stream->writeInt(count);
    stream->writeWorkID(kvsWorkID(KvsPlatformGuid(1, 1)));
    stream->writeVersionBlockEnd();
    MObjPtr<CKvDbObject> object(new CKvDbObject);
    EXPECT_EQ(object->CDbObject::read(stream.p), static_cast<HRESULT>(0x8004BA10));
  }
}

TEST(DbObjectStream, RedefinitionsRoundTrip) {
  MObjPtr<CKvDbObject> none(new CKvDbObject);
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(none->writeRedefinitions(stream.p), S_OK);
  std::int32_t count = -1;
  ASSERT_EQ(stream->readInt(count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stream->getCurrentTagType(), kMST_None);

  // Reading a 0 drops the redefinitions an object had.
  MObjPtr<CKvDbConstraint> filled = FilledConstraint();
  stream->resetRead();
  EXPECT_EQ(filled->readRedefinitions(stream.p), S_OK);
  EXPECT_EQ(filled->m_pRedefinitions, nullptr);

  MObjPtr<CKvDbConstraint> source = FilledConstraint();
  KvsStreamPtr full = NewStream();
  ASSERT_EQ(source->writeRedefinitions(full.p), S_OK);
  MObjPtr<CKvDbObject> target(new CKvDbObject);
  target->SetIntParam(5, 5);  // replaced, not merged
  EXPECT_EQ(target->readRedefinitions(full.p), S_OK);
  EXPECT_EQ(Redefinitions(*target), Redefinitions(*source));

  // A later pair of the same id replaces the earlier one.
  KvsStreamPtr twice = NewStream();
  twice->writeInt(2);
  twice->writeInt(9);
  twice->writeVariant(KVSVariant(std::int32_t(1)));
  twice->writeInt(9);
  twice->writeVariant(KVSVariant(std::int32_t(2)));
  EXPECT_EQ(target->readRedefinitions(twice.p), S_OK);
  EXPECT_EQ(Redefinitions(*target), "9=1:2 ");
}

// Every cut of the base block, down to its last byte (the block's end): the read fails, the object
// keeps its own block, the stream is back at the block's start and an ids watcher heard nothing. The
// whole block is read and heard once.
TEST(DbObjectStream, BaseBlockTakenWholeOrNotAtAll) {
  MObjPtr<CKvDbConstraint> written = FilledConstraint();
  KvsStreamPtr whole = NewStream();
  ASSERT_EQ(written->CDbObjectPrototype::write(whole.p), S_OK);
  const DWORD size = whole->getStreamDataSize(0);
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  object->setProperty(u"Own", 0x2000, KVSVariant(std::int32_t(1)));
  object->SetRealParam(3, 0.5);
  const std::string before = BlockText(*object);
  CountingWatcher watcher;
  watcher.Start();
  for (DWORD kept = 0; kept < size; ++kept) {
    SCOPED_TRACE(kept);
    KvsStreamPtr cut = NewStream();
    ASSERT_EQ(cut->setStreamRawData(whole->getStreamData(0), kept), S_OK);
    EXPECT_NE(object->CDbObjectPrototype::read(cut.p), S_OK);
    EXPECT_EQ(BlockText(*object), before);
    EXPECT_EQ(cut->getPosition(), 0u);
    EXPECT_EQ(watcher.heard, 0);
  }
  whole->resetRead();
  EXPECT_EQ(object->CDbObjectPrototype::read(whole.p), S_OK);
  watcher.Stop();
  EXPECT_EQ(BlockText(*object), BlockText(*written));
  EXPECT_EQ(watcher.heard, 1) << "the work id, heard once";
}

// Running out of memory at any allocation of the read answers the failure, keeps the object's block and
// leaves no block of the read behind.
TEST(DbObjectStream, BaseBlockReadOutOfMemoryLeaksNothing) {
  MObjPtr<CKvDbConstraint> written = FilledConstraint();
  KvsStreamPtr stream = NewStream();
  ASSERT_EQ(written->CDbObjectPrototype::write(stream.p), S_OK);
  MObjPtr<CKvDbObject> object(new CKvDbObject);
  object->SetRealParam(3, 0.5);
  const std::string before = BlockText(*object);
  HRESULT hr = E_OUTOFMEMORY;
  for (int nth = 1; hr == E_OUTOFMEMORY && nth < 500; ++nth) {
    SCOPED_TRACE(nth);
    stream->resetRead();
    const std::size_t blocks = kvs::testing::kt::liveBlocks().size();
    kvs::testing::failNthAllocation(nth);
    hr = object->CDbObjectPrototype::read(stream.p);
    kvs::testing::faults().clear();
    if (hr == S_OK) break;
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(BlockText(*object), before);
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks);
  }
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(BlockText(*object), BlockText(*written));
}

// A negative count, a count beyond the data, or a damaged pair: refused, nothing kept or allocated, the
// object's redefinitions as they were.
TEST(DbObjectStream, CorruptRedefinitionsAreRefused) {
  const struct {
    const char* name;
    void (*fill)(IKvsStream*);
    HRESULT expected;
  } cases[] = {
      {"negative count", [](IKvsStream* s) { s->writeInt(-1); }, static_cast<HRESULT>(0x8004BA10)},
      {"count beyond the data",
       [](IKvsStream* s) {
         s->writeInt(1000);
         s->writeInt(1);
         s->writeVariant(KVSVariant(std::int32_t(1)));
       },
       static_cast<HRESULT>(0x8004BA10)},
      {"pair of another type",
       [](IKvsStream* s) {
         s->writeInt(2);
         s->writeInt(1);
         s->writeVariant(KVSVariant(std::int32_t(1)));
         s->writeString(u"not an id");
         s->writeVariant(KVSVariant(std::int32_t(2)));
       },
       static_cast<HRESULT>(0x8004BA10)},
      {"no count", [](IKvsStream* s) { s->writeDouble(1.0); }, static_cast<HRESULT>(0x8004BA10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KvsStreamPtr stream = NewStream();
    c.fill(stream.p);
    MObjPtr<CKvDbObject> object(new CKvDbObject);
    object->SetRealParam(3, 0.5);
    const auto* map = object->m_pRedefinitions;
    const std::size_t blocks = kvs::testing::kt::liveBlocks().size();
    EXPECT_EQ(object->readRedefinitions(stream.p), c.expected);
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks);
    EXPECT_EQ(object->m_pRedefinitions, map);
    EXPECT_EQ(Redefinitions(*object), "3=3:0.5 ");
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
