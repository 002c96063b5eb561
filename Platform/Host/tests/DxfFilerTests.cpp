// The in-memory DXF filer (value types by code, push-back, subclass markers, the end of an object's
// groups) and the groups every object and entity writes and reads through it.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/DxfTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::AddRecord;
using kvs::testing::host::AppendOpen;
using kvs::testing::host::PlainEntity;
using kvs::testing::host::ValueObject;
using T = KvsDxfValueType;

// ---- The filer ----

TEST(MemoryDxfFiler, EachValueRangeRoundTripsThroughReadItem) {
  const double real = 0.1 + 0.2;  // needs all 17 digits to read back the same
  // The zero in the middle shows that the length, not a terminator, decides how much is kept. The
  // -1 is the same byte as the 0xFF that the typed read expects further down.
  const char chunk[3] = {1, 0, -1};
  AcDbMemoryDxfFiler filer;
  ASSERT_EQ(filer.writeInt16(70, -16), Acad::eOk);
  ASSERT_EQ(filer.writeInt32(90, -32), Acad::eOk);
  // Two to the power of 40 has only zeros in its low 32 bits, so a value cut to 32 bits anywhere
  // on the way would come back as 0.
  ASSERT_EQ(filer.writeInt64(160, -(Adesk::Int64(1) << 40)), Acad::eOk);
  ASSERT_EQ(filer.writeDouble(40, real), Acad::eOk);
  ASSERT_EQ(filer.writeBool(290, true), Acad::eOk);
  ASSERT_EQ(filer.writeString(1, u"Текст"), Acad::eOk);
  ASSERT_EQ(filer.writeAcDbHandle(5, AcDbHandle(0x2AF)), Acad::eOk);
  ASSERT_EQ(filer.writePoint3d(10, AcGePoint3d(1, -2, 3.5)), Acad::eOk);
  ASSERT_EQ(filer.writeBChunk(310, ads_binary{3, const_cast<char*>(chunk)}), Acad::eOk);
  // Code 280 holds 16-bit integers, so an 8-bit write is widened: the item's type is kInt16 and
  // the value is read back from rint with its sign kept.
  ASSERT_EQ(filer.writeInt8(280, -3), Acad::eOk);
  // Code 420 holds signed 32-bit integers. All bits set therefore reads back as -1 from rlong: the
  // bit pattern is kept, not the unsigned value.
  ASSERT_EQ(filer.writeUInt32(420, 0xFFFFFFFFu), Acad::eOk);
  // Item 3 is the real under code 40, the fourth write. It was written without a precision, so the
  // default one is recorded with it.
  EXPECT_EQ(filer.itemAt(3).precision, AcDbDxfFiler::kDfltPrec);

  struct Row {
    int code;
    T type;
  };
  // The rows follow the order of the writes above, because the loop matches them to items by
  // index. Each type is checked twice: on the stored item, and as the answer of kvsDxfValueType
  // for the bare code.
  const Row rows[] = {{70, T::kInt16},   {90, T::kInt32},  {160, T::kInt64}, {40, T::kReal},
                      {290, T::kBool},   {1, T::kText},    {5, T::kHandle},  {10, T::kPoint},
                      {310, T::kBinary}, {280, T::kInt16}, {420, T::kInt32}};
  // A fatal check, since the loop would otherwise ask for items that do not exist if a write had
  // been dropped.
  ASSERT_EQ(filer.itemCount(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].code);
    EXPECT_EQ(filer.itemAt(i).code, rows[i].code);
    EXPECT_EQ(filer.itemAt(i).type, rows[i].type);
    EXPECT_EQ(kvsDxfValueType(rows[i].code), rows[i].type);
  }

  resbuf rb{};
  // Steps to the next item and returns its code, leaving the value in rb for the check that
  // follows. It uses EXPECT because a fatal gtest assertion cannot stand in a function that
  // returns a value.
  auto next = [&] {
    EXPECT_EQ(filer.readItem(&rb), Acad::eOk);
    return static_cast<int>(rb.restype);
  };
  EXPECT_EQ(next(), 70);
  EXPECT_EQ(rb.resval.rint, -16);
  EXPECT_EQ(next(), 90);
  EXPECT_EQ(rb.resval.rlong, -32);
  EXPECT_EQ(next(), 160);
  EXPECT_EQ(rb.resval.mnInt64, -(Adesk::Int64(1) << 40));
  EXPECT_EQ(next(), 40);
  EXPECT_EQ(rb.resval.rreal, real);
  EXPECT_EQ(next(), 290);
  // A bool has no member of its own in the result buffer; true arrives as the integer 1.
  EXPECT_EQ(rb.resval.rint, 1);
  EXPECT_EQ(next(), 1);
  EXPECT_EQ(std::u16string(rb.resval.rstring), u"Текст");
  EXPECT_EQ(next(), 5);
  EXPECT_EQ(std::u16string(rb.resval.rstring), u"2AF");  // handles travel as their hexadecimal text
  EXPECT_EQ(next(), 10);
  EXPECT_EQ(rb.resval.rpoint[1], -2);
  EXPECT_EQ(rb.resval.rpoint[2], 3.5);
  EXPECT_EQ(next(), 310);
  ASSERT_EQ(rb.resval.rbinary.clen, 3);
  EXPECT_EQ(std::memcmp(rb.resval.rbinary.buf, chunk, 3), 0);
  EXPECT_EQ(next(), 280);
  EXPECT_EQ(rb.resval.rint, -3);
  EXPECT_EQ(next(), 420);
  EXPECT_EQ(rb.resval.rlong, -1);
  // All eleven items have been read. Running out is reported by the return value and by the
  // invalid code in rb, while the filer's status stays eOk.
  EXPECT_EQ(filer.readItem(&rb), Acad::eEndOfFile);
  EXPECT_EQ(rb.restype, AcDb::kDxfInvalid);
  EXPECT_EQ(filer.readItem(&rb), Acad::eEndOfFile);  // the end stays the end, not an error
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);

  // The typed reads take the same items.
  filer.rewind();
  Adesk::Int16 i16 = 0;
  Adesk::Int32 i32 = 0;
  Adesk::Int64 i64 = 0;
  double d = 0;
  bool b = false;
  std::u16string text;
  AcDbHandle handle;
  AcGePoint3d point;
  std::vector<unsigned char> bytes;
  int code = 0;
  // These calls must keep the order of the writes, since a typed read of an item of another type
  // is an error. Their results are not checked one by one; the filer's status after the last call
  // covers them together. The final two items, 280 and 420, are left unread.
  filer.readInt16(&i16, &code);
  EXPECT_EQ(code, 70);
  filer.readInt32(&i32);
  filer.readInt64(&i64);
  filer.readDouble(&d);
  filer.readBool(&b);
  filer.readString(text);
  filer.readAcDbHandle(&handle);
  filer.readPoint3d(&point);
  filer.readBinaryChunk(bytes);
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
  EXPECT_EQ(i16, -16);
  EXPECT_EQ(i32, -32);
  EXPECT_EQ(d, real);
  EXPECT_TRUE(b);
  EXPECT_EQ(text, u"Текст");
  EXPECT_EQ(handle, AcDbHandle(0x2AF));
  EXPECT_EQ(point, AcGePoint3d(1, -2, 3.5));
  EXPECT_EQ(bytes, std::vector<unsigned char>({1, 0, 0xFF}));
}

TEST(MemoryDxfFiler, AWriteWhoseValueDoesNotFitItsCodeIsRefused) {
  struct Row {
    const char* what;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    Acad::ErrorStatus (*write)(AcDbDxfFiler&);
  };
  const Row rows[] = {
      {"16-bit integer as a real", [](AcDbDxfFiler& f) { return f.writeInt16(40, 1); }},
      {"real as a 16-bit integer", [](AcDbDxfFiler& f) { return f.writeDouble(70, 1.0); }},
      {"text as a point", [](AcDbDxfFiler& f) { return f.writeString(10, u"x"); }},
      {"handle that is not hexadecimal", [](AcDbDxfFiler& f) { return f.writeString(5, u"xyz"); }},
      {"id as text", [](AcDbDxfFiler& f) { return f.writeObjectId(1, AcDbObjectId::kNull); }},
      {"code without a type", [](AcDbDxfFiler& f) { return f.writeInt32(-5, 1); }},
      {"negative chunk",
       [](AcDbDxfFiler& f) {
         return f.writeBChunk(310, ads_binary{-1, nullptr});
       }},
      // A longer one would come back from readItem with a wrong length (a 16-bit count).
      {"chunk over 32767 bytes",
       [](AcDbDxfFiler& f) {
         // 0x8000 is 32768, one byte more than a signed 16-bit count can hold.
         const std::vector<unsigned char> bytes(0x8000);
         return f.writeBinaryChunk(310, bytes.data(), bytes.size());
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs a new filer, because the first refused write leaves the filer in error and
    // would make the next row fail for the wrong reason.
    AcDbMemoryDxfFiler filer;
    EXPECT_EQ(row.write(filer), Acad::eFilerError);
    EXPECT_EQ(filer.filerStatus(), Acad::eFilerError);
    EXPECT_EQ(filer.itemCount(), 0u);
    // This write would be valid on its own: 70 takes a 16-bit integer. It is refused only because
    // of the earlier error, so a caller may write a whole object and check the status once at the
    // end.
    EXPECT_EQ(filer.writeInt16(70, 1), Acad::eFilerError);  // later writes are ignored
    EXPECT_EQ(filer.itemCount(), 0u);
  }
}

// A filer holding 100 AcDbEntity, 8 "0", then xdata.
void FillMarkerLayerXdata(AcDbMemoryDxfFiler& filer) {
  // Positions matter to the tests below: the marker is item 0, the layer item 1 and the
  // application name item 2. The object's own groups therefore end at position 2, although the
  // filer holds four items.
  filer.writeString(100, u"AcDbEntity");
  filer.writeString(8, u"0");
  filer.writeString(1001, u"KvsXdata5");
  filer.writeInt32(1071, 7);
}

TEST(MemoryDxfFiler, PushBackGivesTheSameItemOnceAndASecondIsMisuse) {
  AcDbMemoryDxfFiler filer;
  FillMarkerLayerXdata(filer);
  resbuf rb{};
  ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
  // Pushing back makes the next readItem return the marker again instead of moving on to code 8.
  ASSERT_EQ(filer.pushBackItem(), Acad::eOk);
  ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
  EXPECT_EQ(rb.restype, 100);
  EXPECT_EQ(std::u16string(rb.resval.rstring), u"AcDbEntity");

  ASSERT_EQ(filer.pushBackItem(), Acad::eOk);
  // Only one item can be pushed back between reads. The second call finds none to give back, puts
  // the filer in error and is logged as misuse too.
  EXPECT_EQ(filer.pushBackItem(), Acad::eFilerError);
  EXPECT_EQ(filer.filerStatus(), Acad::eFilerError);
  EXPECT_EQ(kvs::testing::misuseLog().size(), 1u);
  kvs::testing::acknowledgeMisuse();

  // A push-back after the end was answered would hand back an item dealt with already.
  filer.rewind();
  // The rewind above also clears the error left by the misuse, otherwise this read would answer
  // eFilerError. Two reads use up the object's groups and the third meets the 1001 group, which
  // counts as the end.
  ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
  ASSERT_EQ(filer.readItem(&rb), Acad::eOk);
  ASSERT_EQ(filer.readItem(&rb), Acad::eEndOfFile);
  EXPECT_EQ(filer.pushBackItem(), Acad::eFilerError);
  kvs::testing::acknowledgeMisuse();
}

TEST(MemoryDxfFiler, SubclassDataIsConsumedOnlyUnderItsName) {
  AcDbMemoryDxfFiler filer;
  FillMarkerLayerXdata(filer);
  // A name that does not match leaves the position and the status alone, so a caller can test for
  // one marker after another without losing its place.
  EXPECT_FALSE(filer.atSubclassData(u"AcDbLine"));
  EXPECT_FALSE(filer.atSubclassData(u"acdbentity"));  // the name's case counts
  EXPECT_EQ(filer.readPosition(), 0u);
  EXPECT_TRUE(filer.atSubclassData(u"AcDbEntity"));
  EXPECT_EQ(filer.readPosition(), 1u);
  EXPECT_FALSE(filer.atSubclassData(u"AcDbEntity"));  // 8 is next
  EXPECT_EQ(filer.filerStatus(), Acad::eOk);
}

TEST(MemoryDxfFiler, TheObjectsGroupsEndAtItsXdataAndReadsPastThemFail) {
  AcDbMemoryDxfFiler filer;
  FillMarkerLayerXdata(filer);
  resbuf rb{};
  // These two reads pass the marker and the layer, which puts the filer just before the xdata.
  filer.readItem(&rb);
  filer.readItem(&rb);
  EXPECT_TRUE(filer.atEndOfObject());
  EXPECT_TRUE(filer.atExtendedData());
  // Items remain in the filer, but readItem does not run on into the xdata; readXData is the way
  // to get at it.
  EXPECT_EQ(filer.readItem(&rb), Acad::eEndOfFile);
  resbuf* xdata = nullptr;
  // The xdata comes back as a linked chain, here 1001 followed by 1071 with the value 7. The chain
  // belongs to the caller, who releases it with acutRelRb.
  ASSERT_EQ(filer.readXData(&xdata), Acad::eOk);
  ASSERT_NE(xdata, nullptr);
  EXPECT_EQ(xdata->restype, 1001);
  ASSERT_NE(xdata->rbnext, nullptr);
  EXPECT_EQ(xdata->rbnext->resval.rlong, 7);
  acutRelRb(xdata);

  // A typed read at the end, or of another value type, sets the status and answers the default.
  struct Row {
    const char* what;
    std::size_t skip;
  };
  // Skipping 2 items stops right before the 1001 group, so the integer read is past the object's
  // end. Skipping 0 leaves the text marker next, so the integer read meets the wrong type.
  for (const Row& row : {Row{"past the end", 2}, Row{"text read as an integer", 0}}) {
    SCOPED_TRACE(row.what);
    filer.rewind();
    for (std::size_t i = 0; i < row.skip; ++i) filer.readItem(&rb);
    // Starts at 5 so that the default of 0 written by the failed read can be told from a value
    // left untouched.
    Adesk::Int32 value = 5;
    EXPECT_EQ(filer.readInt32(&value), Acad::eFilerError);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(filer.filerStatus(), Acad::eFilerError);
    EXPECT_FALSE(filer.atSubclassData(u"AcDbEntity"));
  }
  // In error every readItem answers the error and steps on, so a loop that goes on still ends.
  filer.rewind();
  // The status has to be set after the rewind, which would clear it.
  filer.setFilerStatus(Acad::eFilerError);
  int reads = 0;
  while (filer.readItem(&rb) == Acad::eFilerError && reads < 10) ++reads;
  // The reads at positions 0 and 1 answer the error and still advance. At position 2 the answer is
  // no longer eFilerError, so the loop ends by itself; the limit of 10 only keeps a filer that
  // does not advance from hanging the test.
  EXPECT_EQ(reads, 2);
}

// ---- Object and entity groups ----

class ObjectDxf : public testing::Test {
 public:
  void SetUp() override {
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    // Xdata is kept under a registered application name, so the name used throughout these tests
    // is registered before any entity carries it.
    ASSERT_TRUE(kvsAddRegApp(db(), u"KvsXdata5"));
  }
  AcDbDatabase* db() const { return m_document->database(); }

  // A layer named name, with the linetype "Continuous".
  AcDbObjectId AddLayer(const ACHAR* name) {
    return AddRecord(*db(), &AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, name);
  }

  // An entity in model space with every common property set away from its default, xdata, a
  // persistent reactor and an extension dictionary; left open for write.
  PlainEntity* MakeRichEntity() {
    // The layer has to exist before setLayer can find it by name.
    AddLayer(u"Слой");
    auto* entity = new PlainEntity;
    m_reactor = AddClosed(db(), new ValueObject);
    // The entity joins the drawing before its properties are set, since the layer and linetype
    // names and the extension dictionary all belong to a drawing.
    AppendOpen(*db(), entity);
    EXPECT_EQ(entity->setLayer(u"Слой"), Acad::eOk);
    EXPECT_EQ(entity->setLinetype(u"Continuous"), Acad::eOk);
    AcCmColor color;
    color.setRGB(10, 20, 30);
    EXPECT_EQ(entity->setColor(color), Acad::eOk);
    EXPECT_EQ(entity->setLineWeight(AcDb::kLnWt035), Acad::eOk);
    EXPECT_EQ(entity->setLinetypeScale(0.1 + 0.2), Acad::eOk);
    EXPECT_EQ(entity->setVisibility(AcDb::kInvisible), Acad::eOk);
    EXPECT_EQ(entity->setTransparency(AcCmTransparency(77)), Acad::eOk);
    EXPECT_EQ(entity->addPersistentReactor(m_reactor), Acad::eOk);
    EXPECT_EQ(entity->createExtensionDictionary(), Acad::eOk);
    unsigned char bytes[300];
    // The pattern wraps at 256, for example byte 37 is 259 and becomes 3, so neighbouring bytes
    // differ and the three chunks do not look alike.
    for (int i = 0; i < 300; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
    // The 300 bytes go out as chunks of 127, 127 and 46, starting at offsets 0, 127 and 254, with
    // the total ahead of them under 1071. The closing 0 ends the argument list.
    resbuf* xdata = acutBuildList(1001, u"KvsXdata5", 1071, 300, 1004, 127, bytes, 1004, 127, bytes + 127,
                                  1004, 46, bytes + 254, 1000, u"строка", 1040, 0.1 + 0.2, 0);
    EXPECT_EQ(entity->setXData(xdata), Acad::eOk);
    acutRelRb(xdata);
    return entity;
  }

 protected:
  AcApDocument* m_document = nullptr;
  // Null until MakeRichEntity has run; it then names the object that the reactor group must refer
  // to.
  AcDbObjectId m_reactor;
};

// The items of a filer as comparable text, from item first on.
std::vector<std::string> Items(const AcDbMemoryDxfFiler& filer, std::size_t first = 0) {
  std::vector<std::string> items;
  for (std::size_t i = first; i < filer.itemCount(); ++i) {
    const AcDbMemoryDxfFiler::Item& item = filer.itemAt(i);
    // An item's bytes enter the line only as their count, so two chunks of equal length compare as
    // equal here whatever they hold.
    std::string line = std::to_string(item.code) + ":" + kvs::testing::text(item.text) + "|" +
                       std::to_string(item.integer) + "|" + std::to_string(item.handle.value()) + "|" +
                       std::to_string(item.id.asOldId()) + "|" + std::to_string(item.bytes.size());
    // Coordinates are compared by bit pattern, not by rounded text: 0.1 + 0.2 and 0.3 give
    // different lines, and so do 0.0 and -0.0.
    for (double c : item.coords) line += "|" + std::to_string(std::bit_cast<std::uint64_t>(c));
    items.push_back(line);
  }
  return items;
}

TEST_F(ObjectDxf, AnEntityWithXdataAReactorAndAnExtensionDictionaryRoundTrips) {
  PlainEntity* source = MakeRichEntity();
  // Counted with the source entity already made, and compared once the block below has destroyed
  // both filers and the copy. Anything they leave behind would raise the count.
  const std::size_t heapBlocks = kvs::testing::host::liveHeapBlocks().size();
  {
    AcDbMemoryDxfFiler out;
    ASSERT_EQ(source->dxfOut(&out), Acad::eOk);
    // The groups in the order the format gives them.
    std::vector<int> codes;
    for (std::size_t i = 0; i < out.itemCount(); ++i) codes.push_back(out.itemAt(i).code);
    // Code 330 appears twice with different meanings. Inside the first pair of 102 groups it is a
    // reactor, at index 2; outside them it is the owner, at index 7. The second pair of 102 groups
    // encloses the extension dictionary, at index 5. The colour takes two groups, 62 and 420, and
    // everything from 1001 on is xdata.
    EXPECT_EQ(codes, std::vector<int>({5,   102, 330, 102, 102, 360,  102,  330,  100,  8,    6,    62,
                                       420, 370, 48,  60,  440, 1001, 1071, 1004, 1004, 1004, 1000, 1040}));
    EXPECT_EQ(out.itemAt(7).id, db()->modelSpaceId());
    EXPECT_EQ(out.itemAt(2).id, m_reactor);
    EXPECT_EQ(out.itemAt(5).id, source->extensionDictionary());

    // Read into a new entity, then written again: the same groups but for its own handle.
    auto* copy = new PlainEntity;
    out.rewind();
    ASSERT_EQ(copy->dxfIn(&out), Acad::eOk);
    // The owner comes from the groups alone. The copy is never added to the drawing, which is why
    // it can simply be deleted at the end.
    EXPECT_EQ(copy->ownerId(), db()->modelSpaceId());
    EXPECT_EQ(copy->extensionDictionary(), source->extensionDictionary());
    EXPECT_EQ(copy->persistentReactorIds(), std::vector<AcDbObjectId>({m_reactor}));
    EXPECT_EQ(copy->layerId(), source->layerId());
    EXPECT_EQ(copy->color(), source->color());
    EXPECT_EQ(copy->transparency(), source->transparency());
    EXPECT_EQ(copy->linetypeScale(), 0.1 + 0.2);
    AcDbMemoryDxfFiler again;
    ASSERT_EQ(copy->dxfOut(&again), Acad::eOk);
    // Item 0 is the handle under code 5, so the comparison starts at item 1.
    EXPECT_EQ(Items(again, 1), Items(out, 1));
    resbuf* a = source->xData(u"KvsXdata5");
    resbuf* b = copy->xData(u"KvsXdata5");
    EXPECT_EQ(kvsXdataSize(a), kvsXdataSize(b));
    acutRelRb(a);
    acutRelRb(b);
    delete copy;
  }
  // The copy, the filers' handed-out text and the xdata read are all given back.
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heapBlocks);
  source->close();
}

TEST_F(ObjectDxf, GroupsThatDoNotReadLeaveTheEntityAsItWas) {
  PlainEntity* source = MakeRichEntity();
  AcDbMemoryDxfFiler good;
  ASSERT_EQ(source->dxfOut(&good), Acad::eOk);
  source->close();

  // Each row copies the good groups, changing one thing on the way.
  struct Row {
    const char* what;
    Acad::ErrorStatus status;
    // Writes its own form of item i; false copies the item as it is.
    bool (*spoil)(const AcDbMemoryDxfFiler::Item& item, std::size_t i, AcDbMemoryDxfFiler& to);
  };
  const Row rows[] = {
      {"a layer the drawing lacks", Acad::eRecordNotReadable,
       [](const AcDbMemoryDxfFiler::Item& item, std::size_t, AcDbMemoryDxfFiler& to) {
         // For any other code the test stops before writing and returns false, so the item is
         // copied. For code 8 the new layer name is written and true keeps the original from
         // following it.
         return item.code == 8 && to.writeString(8, u"missing") == Acad::eOk;
       }},
      {"a lineweight that is none", Acad::eRecordNotReadable,
       [](const AcDbMemoryDxfFiler::Item& item, std::size_t, AcDbMemoryDxfFiler& to) {
         return item.code == 370 && to.writeInt16(370, 7) == Acad::eOk;
       }},
      {"xdata that starts without its application", Acad::eRecordNotReadable,
       [](const AcDbMemoryDxfFiler::Item& item, std::size_t, AcDbMemoryDxfFiler& to) {
         // Puts a 1070 group in front of the application name and still returns false, so the 1001
         // group is copied after it and the xdata begins with the wrong code.
         if (item.code == 1001) to.writeInt16(1070, 1);
         return false;
       }},
      {"a reactor block without its end", Acad::eRecordNotReadable,
       [](const AcDbMemoryDxfFiler::Item&, std::size_t i, AcDbMemoryDxfFiler&) { return i > 2; }},
      {"no subclass marker", Acad::eMissingSubclass,
       [](const AcDbMemoryDxfFiler::Item& item, std::size_t, AcDbMemoryDxfFiler&) {
         // Claims the marker as handled without writing anything, which drops it from the copy.
         return item.code == 100;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AcDbMemoryDxfFiler spoilt;
    for (std::size_t i = 0; i < good.itemCount(); ++i)
      if (!row.spoil(good.itemAt(i), i, spoilt)) kvs::testing::host::writeDxfItem(spoilt, good.itemAt(i));
    // The spoilt groups must be well formed for the filer itself; the refusal below then comes
    // from what dxfIn makes of them, not from a filer already in error.
    ASSERT_EQ(spoilt.filerStatus(), Acad::eOk);

    auto* target = new PlainEntity;
    // The target gets values that differ from both the defaults and the groups. A read that
    // applied some groups before failing, or reset the entity first, would show up in the
    // comparison.
    ASSERT_EQ(target->setLinetypeScale(2.0), Acad::eOk);
    ASSERT_EQ(target->addPersistentReactor(db()->modelSpaceId()), Acad::eOk);
    AcDbMemoryDxfFiler before;
    target->dxfOut(&before);
    EXPECT_EQ(target->dxfIn(&spoilt), row.status);
    AcDbMemoryDxfFiler after;
    target->dxfOut(&after);
    // Compared from item 0 this time, as it is the same object before and after and its handle
    // must not change either.
    EXPECT_EQ(Items(after), Items(before));
    EXPECT_EQ(target->xData(), nullptr);
    delete target;
  }
}

// Custom classes for the DXF form rule: one under a host class with a form, one under a host class
// without one.
class KvsDxfCurve : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(KvsDxfCurve)
};
ACRX_DEFINE_MEMBERS_BY_NAME(KvsDxfCurve)
class KvsDxfImage : public AcDbRasterImage {
 public:
  ACRX_DECLARE_MEMBERS(KvsDxfImage)
};
ACRX_DEFINE_MEMBERS_BY_NAME(KvsDxfImage)

TEST(DxfForm, ADerivedClassHasTheFormOfItsNearestHostClass) {
  // Each class is registered with the name of its parent, and the classes are linked only by the
  // later call to acrxBuildClassHierarchy. The loop below relies on that gap.
  newAcRxClass(u"KvsDxfCurve", u"AcDbCurve", 0, nullptr, u"KVSDXFCURVE");
  newAcRxClass(u"KvsDxfImage", u"AcDbRasterImage", 0, nullptr, u"KVSDXFIMAGE");
  struct Row {
    const char* what;
    AcDbObject* (*make)();
    Acad::ErrorStatus status;
  };
  const Row rows[] = {
      {"entity", [] { return static_cast<AcDbObject*>(new PlainEntity); }, Acad::eOk},
      {"custom curve", [] { return static_cast<AcDbObject*>(new KvsDxfCurve); }, Acad::eOk},
      {"host raster image", [] { return static_cast<AcDbObject*>(new AcDbRasterImage); },
       Acad::eNotImplementedYet},
      {"custom raster image", [] { return static_cast<AcDbObject*>(new KvsDxfImage); },
       Acad::eNotImplementedYet},
      {"proxy entity", [] { return kvs::testing::host::makeProxy(true); }, Acad::eNotImplementedYet},
  };
  // The unlinked pass has to come first, because linking changes the class tree for the rest of
  // the program. The answers must be the same in both passes.
  for (bool linked : {false, true}) {
    if (linked) acrxBuildClassHierarchy();
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (linked ? " linked" : " not linked"));
      AcDbObject* object = row.make();
      AcDbMemoryDxfFiler filer;
      EXPECT_EQ(object->dxfOutFields(&filer), row.status);
      if (row.status != Acad::eOk) {
        // A refusal comes before the first group is written, so the caller is not left with half
        // an object in the filer.
        EXPECT_EQ(filer.itemCount(), 0u);
      }
      filer.rewind();
      // Without a drawing the groups read may not apply; only the refusal before any read counts.
      if (row.status == Acad::eOk) {
        EXPECT_NE(object->dxfInFields(&filer), Acad::eNotImplementedYet);
      } else {
        EXPECT_EQ(object->dxfInFields(&filer), row.status);
        EXPECT_EQ(filer.readPosition(), 0u);
      }
      delete object;
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// ---- Tables, records, dictionaries and xrecords ----

// Writes the object, reads the groups into copy and writes that again: the same groups but for the
// handle (and a table's record count, the last group: records are objects of their own). The copy is
// deleted.
void ExpectRoundTrip(const AcDbObject& object, AcDbObject* copy) {
  AcDbMemoryDxfFiler out;
  ASSERT_EQ(object.dxfOut(&out), Acad::eOk);
  out.rewind();
  ASSERT_EQ(copy->dxfIn(&out), Acad::eOk);
  // The copy must have read every group. One left over would mean that dxfOut writes something
  // dxfIn does not take.
  EXPECT_TRUE(out.atEndOfObject());
  AcDbMemoryDxfFiler again;
  ASSERT_EQ(copy->dxfOut(&again), Acad::eOk);
  std::vector<std::string> expected = Items(out, 1), written = Items(again, 1);
  // The cast gives null for anything that is not a symbol table, and those objects are compared to
  // the last group. A table's count differs because the copy has none of the original's records.
  if (AcDbSymbolTable::cast(copy) && !expected.empty() && !written.empty()) {
    expected.pop_back();
    written.pop_back();
  }
  EXPECT_EQ(written, expected);
  delete copy;
}

TEST_F(ObjectDxf, TablesRecordsDictionariesAndXrecordsRoundTrip) {
  // Records with values away from their defaults.
  auto* layer = new AcDbLayerTableRecord;
  AcCmColor red;
  red.setRGB(200, 0, 0);
  layer->setColor(red);
  layer->setIsOff(true);
  layer->setIsLocked(true);
  ASSERT_EQ(layer->setIsPlottable(false), Acad::eOk);
  ASSERT_EQ(layer->setLineWeight(AcDb::kLnWt050), Acad::eOk);
  const AcDbObjectId layerId = AddRecord(*db(), &AcDbDatabase::getLayerTable, layer, u"Слой");
  auto* style = new AcDbTextStyleTableRecord;
  ASSERT_EQ(style->setObliquingAngle(0.25), Acad::eOk);
  ASSERT_EQ(style->setXScale(0.8), Acad::eOk);
  ASSERT_EQ(style->setFileName(u"romans.shx"), Acad::eOk);
  style->setIsBackwards(true);
  const AcDbObjectId styleId = AddRecord(*db(), &AcDbDatabase::getTextStyleTable, style, u"Narrow");
  auto* dimStyle = new AcDbDimStyleTableRecord;
  ASSERT_EQ(dimStyle->setDimasz(4.0), Acad::eOk);
  // The dimension style refers to the text style by id, so the style has to be in the drawing
  // first.
  ASSERT_EQ(dimStyle->setDimtxsty(styleId), Acad::eOk);
  ASSERT_EQ(dimStyle->setDimdsep(u','), Acad::eOk);
  const AcDbObjectId dimStyleId = AddRecord(*db(), &AcDbDatabase::getDimStyleTable, dimStyle, u"KVS");
  auto* dictionary = new AcDbDictionary;
  AcDbObjectId dictionaryId;
  {
    AcDbDictionary* named = nullptr;
    ASSERT_EQ(db()->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    // Gives the dictionary its place in the drawing and its id but leaves it open, which lets the
    // xrecord be added to it below before both are closed.
    ASSERT_EQ(named->setAt(u"KVS_TEST", dictionary, dictionaryId), Acad::eOk);
    named->close();
  }
  auto* xrecord = new AcDbXrecord;
  const unsigned char bytes[5] = {0, 1, 2, 254, 255};
  // The five bytes include a leading zero, so the binary data depends on its explicit length. The
  // xrecord takes over the values, and the chain is released straight afterwards.
  resbuf* chain = acutBuildList(300, u"Запись", 90, -7, 40, 0.1 + 0.2, 310, 5, bytes, 0);
  ASSERT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
  acutRelRb(chain);
  AcDbObjectId xrecordId;
  ASSERT_EQ(dictionary->setAt(u"Data", xrecord, xrecordId), Acad::eOk);
  xrecord->close();
  dictionary->close();

  struct Row {
    const char* what;
    AcDbObjectId id;
    AcDbObject* (*make)();
  };
  // Each row pairs a stored object with a function that makes an empty one of the same class,
  // because dxfIn fills an existing object and does not create it.
  const Row rows[] = {
      {"layer table", db()->layerTableId(), [] { return static_cast<AcDbObject*>(new AcDbLayerTable); }},
      {"layer", layerId, [] { return static_cast<AcDbObject*>(new AcDbLayerTableRecord); }},
      {"linetype", db()->continuousLinetype(),
       [] { return static_cast<AcDbObject*>(new AcDbLinetypeTableRecord); }},
      {"text style", styleId, [] { return static_cast<AcDbObject*>(new AcDbTextStyleTableRecord); }},
      {"dimension style", dimStyleId, [] { return static_cast<AcDbObject*>(new AcDbDimStyleTableRecord); }},
      {"application", db()->regAppTableId(), [] { return static_cast<AcDbObject*>(new AcDbRegAppTable); }},
      {"model space", db()->modelSpaceId(),
       [] { return static_cast<AcDbObject*>(new AcDbBlockTableRecord); }},
      {"dictionary", dictionaryId, [] { return static_cast<AcDbObject*>(new AcDbDictionary); }},
      {"xrecord", xrecordId, [] { return static_cast<AcDbObject*>(new AcDbXrecord); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AcDbObject* object = nullptr;
    // This works only because everything above was closed; an object still open for write cannot
    // be opened for read.
    ASSERT_EQ(acdbOpenObject(object, row.id, AcDb::kForRead), Acad::eOk);
    ExpectRoundTrip(*object, row.make());
    object->close();
  }

  // The viewport record and the application record the default drawing makes.
  AcDbViewportTableRecord viewport;
  ASSERT_EQ(viewport.setName(u"*Active"), Acad::eOk);
  ASSERT_EQ(viewport.setWidth(30.0), Acad::eOk);
  ASSERT_EQ(viewport.setCenterPoint(AcGePoint2d(-1, 2)), Acad::eOk);
  ExpectRoundTrip(viewport, new AcDbViewportTableRecord);
}

}  // namespace KVS_UNITY_ID
}  // namespace
