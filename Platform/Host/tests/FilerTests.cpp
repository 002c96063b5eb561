// The typed in-memory DWG filer: round trips of every item type, wrong-type reads and pointer ids.
#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using Type = AcDbMemoryDwgFiler::ItemType;
using Kind = AcDbMemoryDwgFiler::IdKind;

// Each item is read back with the type it was written as and in the same order, so the writes and
// the reads below must stay in step. A type added here needs a write, a matching read and a higher
// item count.
TEST(MemoryDwgFiler, EveryTypeRoundTrips) {
  AcDbMemoryDwgFiler filer(AcDb::kCopyFiler);
  EXPECT_EQ(filer.filerType(), AcDb::kCopyFiler);
  const char chunk[3] = {7, 8, 9};
  const unsigned char bytes[4] = {1, 2, 3, 4};
  filer.writeInt8(-8);
  filer.writeInt16(-16);
  filer.writeInt32(-32);
  // Minus two to the 40th needs more than 32 bits, so a value cut to its low half would come back
  // as 0. The unsigned values below likewise lie above the signed maximum of their width, as 200
  // does above 127.
  filer.writeInt64(-(Adesk::Int64(1) << 40));
  filer.writeUInt8(200);
  filer.writeUInt16(60000);
  filer.writeUInt32(0xFFFFFFF0u);
  filer.writeUInt64(~Adesk::UInt64(0));
  filer.writeBool(true);
  filer.writeBoolean(true);
  filer.writeDouble(-0.125);
  filer.writeString(u"text");
  // A null text is an item of its own: it counts towards the 20 and reads back as null, not as an
  // empty text.
  filer.writeString(nullptr);
  filer.writeBChunk(ads_binary{3, const_cast<char*>(chunk)});
  filer.writeAcDbHandle(AcDbHandle(0x2A));
  filer.writePoint2d(AcGePoint2d(1, 2));
  filer.writePoint3d(AcGePoint3d(1, 2, 3));
  filer.writeVector2d(AcGeVector2d(4, 5));
  filer.writeVector3d(AcGeVector3d(4, 5, 6));
  ASSERT_EQ(filer.writeBytes(bytes, sizeof bytes), Acad::eOk);
  // Eleven numbers and flags, two texts, a chunk, a handle, two points, two vectors and one run of
  // bytes make 20. The four bytes are one item, not four.
  EXPECT_EQ(filer.itemCount(), 20u);
  // Indexes start at 0 and the eight integers take 0 to 7. The two flag types are recorded apart
  // although both were written as true.
  EXPECT_EQ(filer.typeAt(8), Type::kBool);
  EXPECT_EQ(filer.typeAt(9), Type::kBoolean);

  filer.rewind();
  Adesk::Int8 i8 = 0;
  Adesk::Int16 i16 = 0;
  Adesk::Int32 i32 = 0;
  Adesk::Int64 i64 = 0;
  Adesk::UInt8 u8 = 0;
  Adesk::UInt16 u16 = 0;
  Adesk::UInt32 u32 = 0;
  Adesk::UInt64 u64 = 0;
  bool b = false;
  Adesk::Boolean boolean = false;
  double d = 0;
  filer.readInt8(&i8);
  filer.readInt16(&i16);
  filer.readInt32(&i32);
  filer.readInt64(&i64);
  filer.readUInt8(&u8);
  filer.readUInt16(&u16);
  filer.readUInt32(&u32);
  filer.readUInt64(&u64);
  filer.readBool(&b);
  filer.readBoolean(&boolean);
  filer.readDouble(&d);
  EXPECT_EQ(i8, -8);
  EXPECT_EQ(i16, -16);
  EXPECT_EQ(i32, -32);
  EXPECT_EQ(i64, -(Adesk::Int64(1) << 40));
  EXPECT_EQ(u8, 200);
  EXPECT_EQ(u16, 60000);
  EXPECT_EQ(u32, 0xFFFFFFF0u);
  EXPECT_EQ(u64, ~Adesk::UInt64(0));
  EXPECT_TRUE(b);
  EXPECT_TRUE(boolean);
  EXPECT_EQ(d, -0.125);

  ACHAR* text = nullptr;
  // This overload hands the caller a copy, which has to be released with acutDelString.
  filer.readString(&text);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"text");
  acutDelString(text);
  // The variable still holds the released pointer here, so the null seen next can only have been
  // stored by this read.
  filer.readString(&text);
  EXPECT_EQ(text, nullptr);
  ads_binary binary{};
  // The read supplies the chunk's buffer and the caller frees it. The length is asserted first so
  // that the comparison stays inside three bytes.
  filer.readBChunk(&binary);
  ASSERT_EQ(binary.clen, 3);
  EXPECT_EQ(std::memcmp(binary.buf, chunk, 3), 0);
  acHeapFree(nullptr, binary.buf);
  AcDbHandle handle;
  filer.readAcDbHandle(&handle);
  EXPECT_EQ(handle.value(), 0x2Au);
  AcGePoint2d p2;
  AcGePoint3d p3;
  AcGeVector2d v2;
  AcGeVector3d v3;
  filer.readPoint2d(&p2);
  filer.readPoint3d(&p3);
  filer.readVector2d(&v2);
  filer.readVector3d(&v3);
  EXPECT_EQ(p2, AcGePoint2d(1, 2));
  EXPECT_EQ(p3, AcGePoint3d(1, 2, 3));
  EXPECT_EQ(v2, AcGeVector2d(4, 5));
  EXPECT_EQ(v3, AcGeVector3d(4, 5, 6));
  unsigned char back[4] = {};
  filer.readBytes(back, sizeof back);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  // One check at the end covers the whole sequence, because a failed read leaves the error
  // standing until a rewind or reset.
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
}

// A read of another type, of another byte length or past the end is a filer error; later reads give
// defaults and consume nothing.
TEST(MemoryDwgFiler, MismatchedReadSetsTheStatusAndAnswersDefaults) {
  struct Case {
    const char* what;
    void (*read)(AcDbMemoryDwgFiler&);
  };
  const Case cases[] = {
      {"Bool read as Boolean",
       [](AcDbMemoryDwgFiler& f) {
         // The variables start at something other than the default, so a read that left them
         // untouched would fail the check.
         Adesk::Boolean v = true;
         f.readBoolean(&v);
         EXPECT_FALSE(v);
       }},
      {"Bool read as Int32",
       [](AcDbMemoryDwgFiler& f) {
         Adesk::Int32 v = 5;
         f.readInt32(&v);
         EXPECT_EQ(v, 0);
       }},
      {"Bool read as string",
       [](AcDbMemoryDwgFiler& f) {
         std::u16string v = u"x";
         f.readString(v);
         EXPECT_TRUE(v.empty());
       }},
      {"Bool read as id",
       [](AcDbMemoryDwgFiler& f) {
         AcDbObjectId v;
         f.readSoftPointerId(&v);
         EXPECT_TRUE(v.isNull());
       }},
      {"bytes of another length",
       [](AcDbMemoryDwgFiler& f) {
         // Reading the Bool first puts the position on the three-byte item. Asking for two of its
         // bytes is then an error, not a partial read.
         bool v = false;
         f.readBool(&v);
         char buffer[2];
         f.readBytes(buffer, 2);
       }},
      {"past the end",
       [](AcDbMemoryDwgFiler& f) {
         // These two reads match and use up both items, so the third finds nothing left.
         bool v = false;
         f.readBool(&v);
         char buffer[3];
         f.readBytes(buffer, 3);
         f.readBool(&v);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own filer, since the error it provokes would spoil the next one.
    AcDbMemoryDwgFiler filer;
    filer.writeBool(true);
    filer.writeBytes("abc", 3);
    c.read(filer);
    EXPECT_EQ(filer.filerStatus(), Acad::eFilerError);
    // Stuck: the next read answers a default even where the type would match.
    const Adesk::Int64 position = filer.tell();
    bool v = true;
    EXPECT_EQ(filer.readBool(&v), Acad::eFilerError);
    EXPECT_EQ(filer.tell(), position);
    // Rewinding clears the error as well as the position, so the first item reads normally again.
    filer.rewind();
    EXPECT_EQ(filer.readBool(&v), Acad::eOk);
    EXPECT_TRUE(v);
  }
}

// Pointer ids form one family: each read accepts any kind, and the kind written stays recorded.
TEST(MemoryDwgFiler, PointerIdsOfEveryKind) {
  AcDbDatabase* db = new AcDbDatabase(true, true);
  const AcDbObjectId a = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject);
  const AcDbObjectId b = kvs::testing::host::AddClosed(db, new kvs::testing::host::ValueObject);
  AcDbMemoryDwgFiler filer(AcDb::kWblockCloneFiler, db);
  EXPECT_EQ(filer.database(), db);
  // The leading count takes index 0, which puts the four ids at indexes 1 to 4.
  filer.writeInt32(4);
  filer.writeHardOwnershipId(a);
  filer.writeSoftOwnershipId(b);
  filer.writeHardPointerId(AcDbObjectId::kNull);
  filer.writeSoftPointerId(a);
  EXPECT_EQ(filer.idKindAt(1), Kind::kHardOwnership);
  EXPECT_EQ(filer.idKindAt(2), Kind::kSoftOwnership);
  EXPECT_EQ(filer.idKindAt(3), Kind::kHardPointer);
  EXPECT_EQ(filer.idKindAt(4), Kind::kSoftPointer);

  filer.rewind();
  Adesk::Int32 count = 0;
  AcDbObjectId ids[4];
  filer.readInt32(&count);
  // The kinds are asked for in the reverse of the order written, so no read matches its item's
  // recorded kind: the hard ownership id is read as a soft pointer, and so on.
  filer.readSoftPointerId(&ids[0]);
  filer.readHardPointerId(&ids[1]);
  filer.readSoftOwnershipId(&ids[2]);
  filer.readHardOwnershipId(&ids[3]);
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], b);
  EXPECT_TRUE(ids[2].isNull());
  EXPECT_EQ(ids[3], a);
  delete db;
}

TEST(MemoryDwgFiler, SeekAndResetStayWithinTheItems) {
  AcDbMemoryDwgFiler filer;
  filer.writeInt16(1);
  filer.writeInt16(2);
  Adesk::Int16 v = 0;
  // Offsets count items, not bytes. One back from the end (method 2) is index 1, which holds the
  // value 2.
  EXPECT_EQ(filer.seek(-1, 2), Acad::eOk);
  filer.readInt16(&v);
  EXPECT_EQ(v, 2);
  // That read left the position at 2, the end. One more step from there (method 1) would be 3,
  // past the two items, and is refused.
  EXPECT_EQ(filer.seek(1, 1), Acad::eFilerError);
  filer.reset();
  EXPECT_EQ(filer.itemCount(), 0u);
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
}

// The bytes left count the byte and chunk items from the read position on, whatever stands before them.
TEST(MemoryDwgFiler, BytesLeftCountTheByteItemsFromTheReadPosition) {
  AcDbMemoryDwgFiler filer;
  char data[5] = {1, 2, 3, 4, 5};
  filer.writeInt32(5);
  filer.writeBytes(data, 5);
  filer.writeString(u"text");
  const ads_binary chunk{3, data};
  filer.writeBChunk(chunk);
  filer.writeInt32(0);
  // From the start 5 + 3 = 8 bytes lie ahead. Passing the byte item at index 1 leaves the chunk's
  // 3, and passing the chunk at index 3 leaves 0. Position 5 is the end itself, which seek
  // accepts.
  const Adesk::Int64 expected[] = {8, 8, 3, 3, 0, 0};
  for (Adesk::Int64 position = 0; position <= 5; ++position) {
    ASSERT_EQ(filer.seek(position, 0), Acad::eOk);
    EXPECT_EQ(filer.bytesLeft(), expected[position]) << position;
  }
}

// Texts and bytes written after a reset read back whole, not what the earlier items held there.
TEST(MemoryDwgFiler, TextsAndBytesAfterAResetAreTheNewOnes) {
  AcDbMemoryDwgFiler filer;
  const unsigned char first[3] = {1, 2, 3};
  filer.writeString(u"a longer first text");
  filer.writeBytes(first, 3);
  filer.reset();
  const unsigned char second[2] = {9, 8};
  filer.writeString(u"new");
  filer.writeBytes(second, 2);
  filer.writeString(nullptr);
  std::u16string text;
  unsigned char bytes[2] = {0, 0};
  // Any non-null value will do, as it is never dereferenced; it shows that the read stores the
  // null.
  ACHAR* missing = reinterpret_cast<ACHAR*>(&text);
  EXPECT_EQ(filer.readString(text), Acad::eOk);
  EXPECT_EQ(text, u"new");
  EXPECT_EQ(filer.bytesLengthAt(1), 2u);
  EXPECT_EQ(filer.readBytes(bytes, 2), Acad::eOk);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[1], 8);
  EXPECT_EQ(filer.readString(&missing), Acad::eOk);
  EXPECT_EQ(missing, nullptr);
}

// Units copied from any address (a record in a file image) end at the first zero unit, as a text
// given to writeString would.
TEST(MemoryDwgFiler, StringUnitsFromUnalignedBytesEndAtTheFirstZero) {
  struct Case {
    const char* name;
    std::u16string units;
    std::u16string read;
  };
  const Case cases[] = {
      {"plain", u"Layer 7", u"Layer 7"},
      {"empty", u"", u""},
      {"zero inside", std::u16string(u"ab\0cd", 5), u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char raw[32] = {};
    std::memcpy(raw + 1, c.units.data(), c.units.size() * sizeof(char16_t));  // odd address
    AcDbMemoryDwgFiler filer;
    // The length is given in 16-bit units, not bytes.
    ASSERT_EQ(filer.writeStringUnits(raw + 1, c.units.size()), Acad::eOk);
    // This number follows the text to show that reading the text passes exactly one item, even
    // when units after a zero were left out.
    filer.writeInt16(5);
    ACHAR* copy = nullptr;
    ASSERT_EQ(filer.readString(&copy), Acad::eOk);
    // An empty text comes back as an allocated empty string, unlike a null one.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), c.read);
    acutDelString(copy);
    filer.rewind();
    std::u16string text;
    filer.readString(text);
    EXPECT_EQ(text, c.read);
    Adesk::Int16 next = 0;
    EXPECT_EQ(filer.readInt16(&next), Acad::eOk);
    EXPECT_EQ(next, 5);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
