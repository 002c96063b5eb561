// The record filer reads a record's bytes exactly as the memory filer reads the record decoded.
#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EveryItemRecord.h"
#include "HostTestObjects.h"
#include "container/RecordCodec.h"
#include "container/RecordFiler.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::host::RecordCodec;
using kvs::standin::host::RecordFiler;
using Bytes = std::vector<unsigned char>;

template <class T>
std::string Number(T value) {
  return std::to_string(value);
}

std::string Text(const std::u16string& text) {
  std::string out;
  for (char16_t c : text)
    out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
  return out;
}

template <int N, class T>
std::string Coordinates(const T& value) {
  std::string out;
  for (int i = 0; i < N; ++i) out += std::to_string(value[i]) + " ";
  return out;
}

// One read of each kind, answering what it read as text.
struct Read {
  const char* name;
  std::function<std::string(AcDbDwgFiler&)> run;
};

template <class T, class F>
Read Scalar(const char* name, F read) {
  return {name, [read](AcDbDwgFiler& f) {
            T value{};
            (f.*read)(&value);
            return Number(value);
          }};
}

// A point or vector read over a value that is not the default, so a read that leaves it shows.
template <class T, int N, class F>
Read Geometry(const char* name, T before, F read) {
  return {name, [before, read](AcDbDwgFiler& f) {
            T value = before;
            (f.*read)(&value);
            return Coordinates<N>(value);
          }};
}

std::vector<Read> Reads() {
  using F = AcDbDwgFiler;
  return {
      {"id",
       [](F& f) {
         AcDbObjectId id;
         f.readSoftPointerId(&id);
         return id.isNull() ? std::string("null") : Number(id.handle().value());
       }},
      Scalar<Adesk::Int8>("int8", &F::readInt8),
      Scalar<Adesk::Int16>("int16", &F::readInt16),
      Scalar<Adesk::Int32>("int32", &F::readInt32),
      Scalar<Adesk::Int64>("int64", &F::readInt64),
      Scalar<Adesk::UInt8>("uint8", &F::readUInt8),
      Scalar<Adesk::UInt16>("uint16", &F::readUInt16),
      Scalar<Adesk::UInt32>("uint32", &F::readUInt32),
      Scalar<Adesk::UInt64>("uint64", &F::readUInt64),
      Scalar<Adesk::Boolean>("boolean", &F::readBoolean),
      Scalar<bool>("bool", &F::readBool),
      Scalar<double>("double", &F::readDouble),
      {"heap text",
       [](F& f) {
         ACHAR* text = nullptr;
         f.readString(&text);
         const std::string out = text ? "'" + Text(text) + "'" : "null";
         acutDelString(text);
         return out;
       }},
      {"text",
       [](F& f) {
         std::u16string text = u"old";
         f.readString(text);
         return Text(text);
       }},
      {"chunk",
       [](F& f) {
         ads_binary chunk{5, nullptr};
         f.readBChunk(&chunk);
         std::string out = Number(chunk.clen) + (chunk.buf ? " bytes" : " none");
         for (int i = 0; i < chunk.clen; ++i) out += " " + Number(static_cast<int>(chunk.buf[i]));
         acHeapFree(nullptr, chunk.buf);
         return out;
       }},
      {"handle",
       [](F& f) {
         AcDbHandle handle;
         f.readAcDbHandle(&handle);
         return Number(handle.value());
       }},
      Geometry<AcGePoint2d, 2>("point2d", AcGePoint2d(9, 9), &F::readPoint2d),
      Geometry<AcGePoint3d, 3>("point3d", AcGePoint3d(9, 9, 9), &F::readPoint3d),
      Geometry<AcGeVector2d, 2>("vector2d", AcGeVector2d(9, 9), &F::readVector2d),
      Geometry<AcGeVector3d, 3>("vector3d", AcGeVector3d(9, 9, 9), &F::readVector3d),
      {"bytes 4",
       [](F& f) {
         unsigned char bytes[4] = {9, 9, 9, 9};
         f.readBytes(bytes, 4);
         return Number(bytes[0] + 10 * bytes[3]);
       }},
      {"bytes 0", [](F& f) { return Number(static_cast<int>(f.readBytes(nullptr, 0))); }},
      {"null int32", [](F& f) { return Number(static_cast<int>(f.readInt32(nullptr))); }},
  };
}

// What a read answered, with the filer's status and position after it.
std::string Step(AcDbDwgFiler& filer, const Read& read) {
  const std::string value = read.run(filer);
  return std::string(read.name) + "=" + value + " status " + Number(static_cast<int>(filer.filerStatus())) +
         " at " + Number(filer.tell());
}

class RecordFilerTest : public testing::Test {
 protected:
  void SetUp() override {
    m_db = new AcDbDatabase(false, true);
    m_a = kvs::testing::host::AddClosed(m_db, new kvs::testing::host::ValueObject);
    m_b = kvs::testing::host::AddClosed(m_db, new kvs::testing::host::ValueObject);
    AcDbMemoryDwgFiler source(AcDb::kFileFiler, m_db);
    kvs::testing::host::WriteEveryItem(source, m_a, m_b);
    RecordCodec::Encode(source, m_db, m_bytes);
    ASSERT_TRUE(RecordCodec::Check(m_bytes.data(), m_bytes.size(), &m_items));
    ASSERT_EQ(m_items, source.itemCount());
    ASSERT_TRUE(RecordCodec::Decode(m_bytes.data(), m_bytes.size(), m_resolve, m_decoded));
  }
  void TearDown() override { delete m_db; }

  AcDbDatabase* m_db = nullptr;
  AcDbObjectId m_a, m_b;
  Bytes m_bytes;
  std::size_t m_items = 0;
  RecordFiler::Resolve m_resolve = [this](Adesk::UInt64 handle) {
    AcDbObjectId id;
    m_db->getAcDbObjectId(id, false, handle);
    return id;
  };
  AcDbMemoryDwgFiler m_decoded{AcDb::kFileFiler, nullptr};
};

// From every position, every pair of reads (so every mismatch, and every read after one) answers the
// same values, statuses and positions from both filers.
TEST_F(RecordFilerTest, EveryPairOfReadsFromEveryPositionMatchesTheDecodedRecord) {
  RecordFiler filer(m_db, m_resolve);
  filer.Start(m_bytes, m_items);
  const std::vector<Read> reads = Reads();
  for (std::size_t position = 0; position <= m_items; ++position) {
    for (const Read& first : reads) {
      for (const Read& second : reads) {
        SCOPED_TRACE(std::to_string(position) + " " + first.name + " " + second.name);
        for (AcDbDwgFiler* f : {static_cast<AcDbDwgFiler*>(&m_decoded), static_cast<AcDbDwgFiler*>(&filer)}) {
          f->resetFilerStatus();
          ASSERT_EQ(f->seek(static_cast<Adesk::Int64>(position), 0), Acad::eOk);
        }
        EXPECT_EQ(Step(filer, first), Step(m_decoded, first));
        EXPECT_EQ(Step(filer, second), Step(m_decoded, second));
      }
    }
  }
}

TEST_F(RecordFilerTest, ReadsInOrderAndSeeksAsTheDecodedRecord) {
  RecordFiler filer(m_db, m_resolve);
  filer.Start(m_bytes, m_items);
  const std::vector<Read> reads = Reads();
  const auto byName = [&](const std::string& name) {
    for (const Read& read : reads)
      if (name == read.name) return read;
    return reads.front();
  };
  const std::vector<std::string> order = {
      "id",        "id",       "id",        "id",      "int8",  "int16",   "int32",   "int64",
      "uint8",     "uint16",   "uint32",    "uint64",  "bool",  "boolean", "double",  "heap text",
      "heap text", "text",     "heap text", "chunk",   "chunk", "handle",  "point2d", "point3d",
      "vector2d",  "vector3d", "bytes 4",   "bytes 0", "int8"};
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Step(filer, byName(name)), Step(m_decoded, byName(name)));
  }
  EXPECT_EQ(filer.filerStatus(), Acad::eFilerError);  // the last read passed the end
  // Positions outside the items, relative seeks and an unknown method.
  const std::vector<std::pair<Adesk::Int64, int>> seeks = {{0, 2}, {-1, 2}, {1, 2}, {-1, 0}, {3, 0},
                                                           {2, 1}, {-6, 1}, {0, 3}, {0, -1}};
  for (const auto& [offset, method] : seeks) {
    SCOPED_TRACE(std::to_string(offset) + " " + std::to_string(method));
    filer.resetFilerStatus();
    m_decoded.resetFilerStatus();
    EXPECT_EQ(filer.seek(offset, method), m_decoded.seek(offset, method));
    EXPECT_EQ(Step(filer, byName("int16")), Step(m_decoded, byName("int16")));
  }
  // Writes are refused; a started filer reads from the first item again.
  EXPECT_EQ(filer.writeInt32(1), Acad::eNotApplicable);
  filer.Start(m_bytes, m_items);
  EXPECT_EQ(Step(filer, byName("id")), "id=" + std::to_string(m_a.handle().value()) + " status 0 at 1");
}

// From every position the record filer's bytes left hold at least what the decoded record's byte items
// do, and never more than the record; none at the end.
TEST_F(RecordFilerTest, BytesLeftBoundWhatByteReadsCanTake) {
  RecordFiler filer(m_db, m_resolve);
  filer.Start(m_bytes, m_items);
  for (std::size_t position = 0; position <= m_items; ++position) {
    SCOPED_TRACE(position);
    ASSERT_EQ(filer.seek(static_cast<Adesk::Int64>(position), 0), Acad::eOk);
    ASSERT_EQ(m_decoded.seek(static_cast<Adesk::Int64>(position), 0), Acad::eOk);
    EXPECT_GE(filer.bytesLeft(), m_decoded.bytesLeft());
    EXPECT_LE(filer.bytesLeft(), static_cast<Adesk::Int64>(m_bytes.size()));
  }
  EXPECT_EQ(filer.bytesLeft(), 0);
}

// A text or chunk whose copy the host heap refuses fails the read in both filers: no null or empty value
// is answered as if it had been read.
TEST_F(RecordFilerTest, AHeapRefusalFailsATextOrChunkRead) {
  RecordFiler filer(m_db, m_resolve);
  const auto byName = [](const std::string& name) {
    for (const Read& read : Reads())
      if (name == read.name) return read;
    return Read{};
  };
  // The record's items: the text, the empty text and the 3-byte chunk.
  const struct {
    int position;
    const char* read;
    const char* expected;
  } cases[] = {{15, "heap text", "heap text=null"}, {17, "heap text", "heap text=null"}, {19, "chunk", "chunk=0 none"}};
  const std::string failed = " status " + Number(static_cast<int>(Acad::eFilerError)) + " at ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    for (AcDbDwgFiler* f : {static_cast<AcDbDwgFiler*>(&filer), static_cast<AcDbDwgFiler*>(&m_decoded)}) {
      filer.Start(m_bytes, m_items);
      m_decoded.resetFilerStatus();
      ASSERT_EQ(f->seek(c.position, 0), Acad::eOk);
      kvs::testing::faults().failNth("host.heap", 1);
      EXPECT_EQ(Step(*f, byName(c.read)), c.expected + failed + Number(c.position + 1));
      kvs::testing::faults().clear();
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
