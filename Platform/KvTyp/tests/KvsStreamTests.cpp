// The self-checking platform stream: round trips of every kind of value, refusal of a read of another
// type or of a damaged count, text in both widths, version blocks, positions and the ids watcher.
#include <KT/Testing/KtTesting.h>
#include <KVSGeometry.h>
#include <KvTyp/KvTypStream.h>
#include <KvsIds.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/PeakMemory.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// KvsPlatformGuid's first argument lands in Data1, which RecordingWatcher prints in decimal: 0x24
// is heard as "id 36" and kGuid01 below as "id 1". The expected lists in the watcher tests depend
// on these two values.
constexpr GUID kGuid24 = KvsPlatformGuid(0x00000024, 1);
constexpr GUID kGuid01 = KvsPlatformGuid(0x00000001, 1);

// "1234 йцукен" in Windows-1251.
const char kCyrillic1251[] = "1234 \xE9\xF6\xF3\xEA\xE5\xED";
// The same eleven characters as kCyrillic1251 in UTF-16, so each constant serves as the expected
// result when the other one is converted.
const char16_t kCyrillicWide[] = u"1234 йцукен";

// gtest's ASSERT macros need a function returning void, so a helper with a result reports a
// failure through EXPECT and the calling test goes on.
KvsStreamPtr NewStream() {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  return stream;
}

// A second stream holding a copy of the first one's data, read from the start.
KvsStreamPtr CopyOf(IKvsStream* source) {
  // Origin 0 asks for the data from its start. Origin 1 would give only what lies after the
  // source's read position, and the copy would then depend on how far the source had been read.
  KvsStreamPtr copy = NewStream();
  EXPECT_EQ(copy->setStreamRawData(source->getStreamData(0), source->getStreamDataSize(0)), S_OK);
  return copy;
}

// T is named at the calls because their braced items do not fix it: a list of GUIDs has to become
// kvsWorkIDs, and {1, 4, 5} has to become a point.
template <class T>
KvsArray<T> ArrayOf(std::initializer_list<T> items) {
  KvsArray<T> array;
  for (const T& item : items) array.Add(item);
  return array;
}

// Sizes are compared first, so the loop never indexes past the shorter array. Elements need only
// operator==.
template <class T>
bool SameArrays(const KvsArray<T>& a, const KvsArray<T>& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

// A GUID is 4 + 2 + 2 + 8 = 16 bytes with no padding between its fields, so comparing the memory
// compares the values.
bool SameGuids(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// One kind of item as a pair of closures. They are run in list order against one shared stream, so
// a readBack must consume exactly the bytes that its write produced or the next case starts in the
// wrong place.
struct RoundTrip {
  const char* what;
  std::function<HRESULT(IKvsStream&)> write;
  std::function<bool(IKvsStream&)> readBack;  // reads the item and compares it
};

// The closures run after this function has returned, so they capture id, shift, box and param by
// copy; a reference to one of these locals would dangle.
std::vector<RoundTrip> RoundTrips() {
  KvGeMatrix3d shift;
  // Three different values are used so that a row or column mixed up on the way shows in the
  // comparison.
  shift.entry[0][3] = 3;
  shift.entry[1][3] = 4;
  shift.entry[2][3] = 5;
  // Made with false the block starts empty and not orthogonal, which the "empty bound block" case
  // relies on. The two points then make it valid, so the same flag is also tried on a block that
  // has content.
  kvsBoundBlock box(false);
  box.extend(KvGePoint3d(5, 9, 9.9));
  box.extend(KvGePoint3d(-1, 0, 2));
  // The type says point, yet the text and the integer are set as well, and m_vector and m_real
  // keep their defaults. The read compares them all, so an item has to carry the fields that its
  // type does not use.
  KvsParam param;
  param.m_name = u"1234";
  param.m_type = KvsParam::kPoint;
  param.m_point.set(3, 4, 5);
  param.m_string = u"value";
  param.m_integer = 7;
  kvsWorkID id(kGuid24);
  id.index = 3;
  return {
      {"int32", [](IKvsStream& s) { return s.writeInt(-3351057); },
       [](IKvsStream& s) {
         // The target starts with a value other than the expected one, here and in the cases
         // below, so a read that returns S_OK without storing anything still fails the comparison.
         std::int32_t v = 0;
         return s.readInt(v) == S_OK && v == -3351057;
       }},
      {"int64", [](IKvsStream& s) { return s.writeInt64(-0x800000000000000); },
       [](IKvsStream& s) {
         // The low 32 bits of this value are all zero, so a path that kept only that half would
         // give 0.
         std::int64_t v = 0;
         return s.readInt64(v) == S_OK && v == -0x800000000000000;
       }},
      {"bool", [](IKvsStream& s) { return s.writeBool(true); },
       [](IKvsStream& s) {
         bool v = false;
         return s.readBool(v) == S_OK && v;
       }},
      {"byte", [](IKvsStream& s) { return s.writeByte(0xFE); },
       [](IKvsStream& s) {
         BYTE v = 0;
         return s.readByte(v) == S_OK && v == 0xFE;
       }},
      {"double", [](IKvsStream& s) { return s.writeDouble(0.1234567); },
       [](IKvsStream& s) {
         double v = 0;
         // Exact equality is right here: a double is filed as its own 8 bytes (see
         // ItemsAreWrittenInTheirFiledLayout), so nothing is rounded on the way.
         return s.readDouble(v) == S_OK && v == 0.1234567;
       }},
      {"narrow text", [](IKvsStream& s) { return s.writeString("qwerty"); },
       [](IKvsStream& s) {
         KvsStringA v;
         return s.readString(v) == S_OK && v == "qwerty";
       }},
      {"wide text, counted", [](IKvsStream& s) { return s.writeString(u"12345", 3); },
       [](IKvsStream& s) {
         // The second argument of the write cut the text after three characters; elsewhere -1
         // takes the text up to its terminator.
         KvsStringW v;
         return s.readString(v) == S_OK && v == u"123";
       }},
      {"empty text", [](IKvsStream& s) { return s.writeString(static_cast<const WCHAR*>(nullptr)); },
       [](IKvsStream& s) {
         // A null pointer is written as an empty text. The target starts as "x" to show that
         // reading an empty text clears what was there.
         KvsStringW v(u"x");
         return s.readString(v) == S_OK && v.IsEmpty();
       }},
      {"work id", [id](IKvsStream& s) { return s.writeWorkID(id, 0x14); },
       [id](IKvsStream& s) {
         kvsWorkID v;
         // The index is compared on its own beside operator==, so the case holds whether or not
         // equality of ids looks at the index.
         return s.readWorkID(v) == S_OK && v == id && v.index == 3;
       }},
      {"guid", [](IKvsStream& s) { return s.writeGuid(kGuid24); },
       [](IKvsStream& s) {
         GUID v{};
         return s.readGuid(v) == S_OK && SameGuids(v, kGuid24);
       }},
      {"point", [](IKvsStream& s) { return s.writePoint(KvGePoint3d(2.2, 1, 0)); },
       [](IKvsStream& s) {
         KvGePoint3d v;
         return s.readPoint(v) == S_OK && v == KvGePoint3d(2.2, 1, 0);
       }},
      {"vector", [](IKvsStream& s) { return s.writeVector(KvGeVector3d(3.3, 2, 0)); },
       [](IKvsStream& s) {
         KvGeVector3d v;
         return s.readVector(v) == S_OK && v == KvGeVector3d(3.3, 2, 0);
       }},
      {"matrix", [shift](IKvsStream& s) { return s.writeMatrix(shift); },
       [shift](IKvsStream& s) {
         KvGeMatrix3d v;
         return s.readMatrix(v) == S_OK && v == shift;
       }},
      {"empty bound block", [](IKvsStream& s) { return s.writeBoundBlock(kvsBoundBlock(false)); },
       [](IKvsStream& s) {
         // The target starts as a valid block, so the read has to turn it back into an empty one
         // and cannot pass by leaving it alone.
         kvsBoundBlock v(KvGePoint3d(1, 1, 1), KvGePoint3d(2, 2, 2));
         return s.readBoundBlock(v) == S_OK && !v.isValid() && !v.isOrthogonal();
       }},
      {"bound block", [box](IKvsStream& s) { return s.writeBoundBlock(box); },
       [box](IKvsStream& s) {
         kvsBoundBlock v;
         KvGePoint3d lo, hi, wantLo, wantHi;
         // The failure is returned before the extreme points are taken, since after a refused read
         // v would hold nothing worth comparing.
         if (s.readBoundBlock(v) != S_OK) return false;
         v.getMinMaxPoints(lo, hi);
         box.getMinMaxPoints(wantLo, wantHi);
         return v.isValid() && v.isOrthogonal() == box.isOrthogonal() && lo == wantLo && hi == wantHi;
       }},
      {"int array",
       [](IKvsStream& s) {
         return s.writeIntArray(ArrayOf<std::int32_t>({0, 8738, -1}));
       },
       [](IKvsStream& s) {
         KvsArray<std::int32_t> v;
         return s.readIntArray(v) == S_OK && SameArrays(v, ArrayOf<std::int32_t>({0, 8738, -1}));
       }},
      {"empty double array", [](IKvsStream& s) { return s.writeDoubleArray(KvsArray<double>()); },
       [](IKvsStream& s) {
         // The target starts with one element because an empty array must replace the old content,
         // not be added to it.
         KvsArray<double> v = ArrayOf<double>({1.0});
         return s.readDoubleArray(v) == S_OK && v.GetSize() == 0;
       }},
      {"double array",
       [](IKvsStream& s) {
         return s.writeDoubleArray(ArrayOf<double>({0.0, 8738.0, 3.4567}));
       },
       [](IKvsStream& s) {
         KvsArray<double> v;
         return s.readDoubleArray(v) == S_OK && SameArrays(v, ArrayOf<double>({0.0, 8738.0, 3.4567}));
       }},
      {"work id array",
       [](IKvsStream& s) {
         // The null id stands first, so an id without a value is shown to keep its place in the
         // array and not to be dropped.
         return s.writeWorkIDArray(ArrayOf<kvsWorkID>({kvsWorkID(), kGuid24, kGuid01}));
       },
       [](IKvsStream& s) {
         KvsArray<kvsWorkID> v;
         return s.readWorkIDArray(v) == S_OK &&
                SameArrays(v, ArrayOf<kvsWorkID>({kvsWorkID(), kGuid24, kGuid01}));
       }},
      {"guid array",
       [](IKvsStream& s) {
         return s.writeGuidArray(ArrayOf<GUID>({GUID_NULL, kGuid24}));
       },
       [](IKvsStream& s) {
         KvsArray<GUID> v;
         // GUIDs are compared one by one through SameGuids, unlike the other arrays, which go
         // through SameArrays and its operator==.
         return s.readGuidArray(v) == S_OK && v.GetSize() == 2 && SameGuids(v[0], GUID_NULL) &&
                SameGuids(v[1], kGuid24);
       }},
      {"point array",
       [](IKvsStream& s) {
         return s.writePointArray(ArrayOf<KvGePoint3d>({{1, 4, 5}, {0.12345, 0.09375, -20}}));
       },
       [](IKvsStream& s) {
         KvsArray<KvGePoint3d> v;
         return s.readPointArray(v) == S_OK &&
                SameArrays(v, ArrayOf<KvGePoint3d>({{1, 4, 5}, {0.12345, 0.09375, -20}}));
       }},
      {"vector array",
       [](IKvsStream& s) {
         return s.writeVectorArray(ArrayOf<KvGeVector3d>({{1, 4, 5}}));
       },
       [](IKvsStream& s) {
         KvsArray<KvGeVector3d> v;
         return s.readVectorArray(v) == S_OK && SameArrays(v, ArrayOf<KvGeVector3d>({{1, 4, 5}}));
       }},
      {"string array",
       [](IKvsStream& s) {
         return s.writeStringArray(ArrayOf<KvsStringW>({u"1234", u"", u"йцукен"}));
       },
       [](IKvsStream& s) {
         KvsArray<KvsStringW> v;
         // The empty text in the middle checks that an element of length 0 still takes its place
         // and does not shift the one after it.
         return s.readStringArray(v) == S_OK && SameArrays(v, ArrayOf<KvsStringW>({u"1234", u"", u"йцукен"}));
       }},
      {"named parameter", [param](IKvsStream& s) { return s.writeParam(param); },
       [param](IKvsStream& s) {
         KvsParam v;
         return s.readParam(v) == S_OK && v.m_name == param.m_name && v.m_type == param.m_type &&
                v.m_point == param.m_point && v.m_vector == param.m_vector && v.m_real == param.m_real &&
                v.m_string == param.m_string && v.m_integer == 7;
       }},
      {"parameter list",
       [param](IKvsStream& s) {
         KvsParamList list;
         list.m_params.Add(param);
         list.m_params.Add(KvsParam());
         list.m_name = u"list";
         return s.writeParamList(list);
       },
       [](IKvsStream& s) {
         KvsParamList v;
         // -0.12345 is the m_real that a default-made KvsParam holds, so the second parameter
         // shows that untouched defaults come through a list as well.
         return s.readParamList(v) == S_OK && v.m_params.GetSize() == 2 && v.m_params[0].m_name == u"1234" &&
                v.m_params[1].m_real == -0.12345 && v.m_name == u"list";
       }},
  };
}

// All cases go into one stream before the first is read. A read that took too few or too many
// bytes would therefore make the following cases fail too, and the trace names the first one that
// did.
TEST(KvsStream, EveryKindOfValueRoundTrips) {
  const std::vector<RoundTrip> cases = RoundTrips();
  KvsStreamPtr written = NewStream();
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(*written), S_OK);
  }
  KvsStreamPtr read = CopyOf(written);
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.readBack(*read));
  }
  // Nothing may be left over once the last item is read. With no item ahead the tag type is
  // kMST_None, which the other tests also use as the sign of the end.
  EXPECT_EQ(read->getRemainingSize(), 0u);
  EXPECT_EQ(read->getCurrentTagType(), kMST_None);
}

// The bytes a drawing files for each kind of item: its tag, then its value little-endian (a GUID's
// three numbers each in its own width, then its last 8 bytes as they stand).
TEST(KvsStream, ItemsAreWrittenInTheirFiledLayout) {
  // The sixteen bytes all differ, so a field written in the wrong order or width cannot match by
  // chance.
  const GUID guid = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  const std::vector<BYTE> guidBytes = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 1, 2, 3, 4, 5, 6, 7, 8};
  kvsWorkID workId(guid);
  // The index follows the GUID as four bytes and the flags follow the index. A work id thus takes
  // 1 + 16 + 4 + 4 = 25 bytes, a size that the watcher tests below count with.
  workId.index = 5;
  // head is taken by value, so it can be extended and returned. The calls nest: the work id is its
  // tag, then the GUID's bytes, then the index and flags.
  const auto with = [](std::vector<BYTE> head, const std::vector<BYTE>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* name;
    std::function<HRESULT(IKvsStream*)> write;
    // The tag is part of the expected bytes. In a text the four bytes after it count characters,
    // not bytes: the two-character wide text has length 2 and then 4 bytes of content. Doubles end
    // in their high bytes, so 1.5 (0x3FF8000000000000) ends in F8 3F.
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"int", [](IKvsStream* s) { return s->writeInt(-2); }, {kMST_Int32, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"int64", [](IKvsStream* s) { return s->writeInt64(0x0102030405060708); },
       {kMST_Int64, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"double", [](IKvsStream* s) { return s->writeDouble(1.5); }, {kMST_Double, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"bool", [](IKvsStream* s) { return s->writeBool(true); }, {kMST_Bool, 1}},
      {"version", [](IKvsStream* s) { return s->putVersion(1, 2, 3); },
       {kMST_Version, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
      {"guid", [&](IKvsStream* s) { return s->writeGuid(guid); }, with({kMST_Guid}, guidBytes)},
      {"work id", [&](IKvsStream* s) { return s->writeWorkID(workId, 0x14); },
       with(with({kMST_WorkID}, guidBytes), {5, 0, 0, 0, 0x14, 0, 0, 0})},
      {"wide text", [](IKvsStream* s) { return s->writeString(u"\u0416a", -1, 0, true); },
       {kMST_StringW, 2, 0, 0, 0, 0x16, 0x04, 0x61, 0}},
      {"empty wide text", [](IKvsStream* s) { return s->writeString(u"", -1, 0, true); }, {kMST_StringW, 0, 0, 0, 0}},
      {"narrow text", [](IKvsStream* s) { return s->writeString("ab", -1, 0); }, {kMST_StringA, 2, 0, 0, 0, 'a', 'b'}},
      {"point", [](IKvsStream* s) { return s->writePoint(KvGePoint3d(1, 2, -2)); },
       {kMST_Point, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh stream per case makes the whole of its data the one item under test.
    KvsStreamPtr s = NewStream();
    ASSERT_EQ(c.write(s.p), S_OK);
    const BYTE* data = s->getStreamData(0);
    // The pointer is checked before it is used as a range, because a stream without data gives
    // null.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + s->getStreamDataSize(0)), c.bytes);
  }
}

// Items written one after another land behind each other, through every growth of the data.
TEST(KvsStream, ManyItemsKeepTheirOrderAsTheDataGrows) {
  KvsStreamPtr s = NewStream();
  for (std::int32_t i = 0; i < 5000; ++i) ASSERT_EQ(s->writeInt(i), S_OK);
  // An int takes 5 bytes, one for the tag and four for the value, so 5000 of them make 25000.
  ASSERT_EQ(s->getStreamDataSize(0), 5000u * 5);
  KvsStreamPtr r = CopyOf(s.p);
  for (std::int32_t i = 0; i < 5000; ++i) {
    std::int32_t value = -1;
    ASSERT_EQ(r->readInt(value), S_OK);
    // ASSERT stops at the first wrong value; once one item is lost, all the later ones would be
    // reported as well.
    ASSERT_EQ(value, i);
  }
}

// The stream holds one item per case, in the order of the cases. The refused read must leave the
// item where it was, and the right read then takes it and moves on to the next case's item.
TEST(KvsStream, AReadOfAnotherTypeFailsAndKeepsThePosition) {
  KvsStreamPtr s = NewStream();
  s->writeInt(5);
  s->writeDouble(1.5);
  s->writeString("text");
  s->writeIntArray(KvsArray<std::int32_t>());
  s->writeWorkID(kGuid24);
  struct Case {
    const char* what;
    std::function<HRESULT(IKvsStream&)> wrongRead;
    std::function<HRESULT(IKvsStream&)> rightRead;
  };
  // These targets are shared by several closures on purpose. The first case's right read sets i to
  // 5, and the refused getVersion is later handed the same i, so finding 5 at the end shows that
  // the refusal did not store into it.
  std::int32_t i = 77;
  double d = 77;
  KvsStringW text(u"kept");
  KvsArray<double> doubles = ArrayOf<double>({1.0});
  kvsWorkID id;
  const Case cases[] = {
      {"int as double", [&](IKvsStream& x) { return x.readDouble(d); },
       [&](IKvsStream& x) { return x.readInt(i); }},
      {"double as int64",
       [&](IKvsStream& x) {
         std::int64_t v = 9;
         return x.readInt64(v);
       },
       [&](IKvsStream& x) { return x.readDouble(d); }},
      {"text as version", [&](IKvsStream& x) { return x.getVersion(&i); },
       [&](IKvsStream& x) { return x.readString(text); }},
      {"int array as double array", [&](IKvsStream& x) { return x.readDoubleArray(doubles); },
       [&](IKvsStream& x) {
         KvsArray<std::int32_t> v;
         return x.readIntArray(v);
       }},
      {"work id as guid",
       [&](IKvsStream& x) {
         GUID g{};
         return x.readGuid(g);
       },
       [&](IKvsStream& x) { return x.readWorkID(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Position and tag are noted before the wrong read, because a refusal has to leave both so
    // that the caller can look at the tag and try another type.
    const DWORD before = s->getPosition();
    const KvsStreamTagType tag = s->getCurrentTagType();
    EXPECT_EQ(c.wrongRead(*s), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(s->getPosition(), before);
    EXPECT_EQ(s->getCurrentTagType(), tag);
    // This read also moves the stream to the next case's item, so the cases depend on their order.
    EXPECT_EQ(c.rightRead(*s), S_OK);
  }
  // The targets of the refused reads kept their values.
  EXPECT_EQ(i, 5);
  // The refused item was an empty int array. Had the read cleared its target before checking the
  // element type, the size here would be 0.
  EXPECT_EQ(doubles.GetSize(), 1);
  // This is the value that the right read stored over "kept".
  EXPECT_EQ(text, u"text");
  // At the end every read fails.
  EXPECT_EQ(s->readInt(i), KVS_E_STREAM_FORMAT);
}

TEST(KvsStream, TextConvertsBetweenWidthsThroughTheAnsiCodePage) {
  // The narrow literals are Windows-1251 bytes. With another code page the comparisons below would
  // mean nothing, so the test stops here.
  ASSERT_EQ(kvs::standin::AnsiCodePage(), 1251u);
  KvsStreamPtr s = NewStream();
  // The same text is written three times: narrow, wide, and given wide but stored narrow. Reads in
  // either width must give the same text for all three.
  s->writeString(kCyrillic1251, -1, 0);
  s->writeString(kCyrillicWide, -1, 0, true);
  s->writeString(kCyrillicWide, -1, 0, false);  // stored narrow
  s->writeStringArray(ArrayOf<KvsStringA>({"1234", "\xE9\xF6\xF3\xEA\xE5\xED"}));
  // Writing adds at the end and does not move the read position, so this is the start of the first
  // text, to which each pass returns.
  const DWORD start = s->getPosition();

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // Origin -1 counts from the start of the data, so the second pass and the buffer reads see the
    // same items again.
    ASSERT_EQ(s->setPosition(start, -1), S_OK);
    // The first pass reads the texts as wide and goes on to the array written from narrow texts.
    // The second reads the three texts as narrow and leaves the array unread.
    if (pass == 0) {
      for (int k = 0; k < 3; ++k) {
        KvsStringW wide;
        ASSERT_EQ(s->readString(wide), S_OK);
        EXPECT_EQ(wide, kCyrillicWide);
      }
      KvsArray<KvsStringW> texts;
      ASSERT_EQ(s->readStringArray(texts), S_OK);
      EXPECT_TRUE(SameArrays(texts, ArrayOf<KvsStringW>({u"1234", u"йцукен"})));
    } else {
      for (int k = 0; k < 3; ++k) {
        KvsStringA narrow;
        ASSERT_EQ(s->readString(narrow), S_OK);
        EXPECT_EQ(narrow, kCyrillic1251);
      }
    }
  }

  // Buffers: cut to fit and terminated.
  ASSERT_EQ(s->setPosition(start, -1), S_OK);
  // Six places hold five characters and the terminator, so the eleven-character text is cut to
  // "1234 ".
  char narrow[6];
  // Filling the buffer with a byte other than zero makes sure that the terminator found below was
  // written by the read.
  std::memset(narrow, 0xCC, sizeof narrow);
  ASSERT_EQ(s->readString(narrow, 6), S_OK);  // narrow text
  EXPECT_STREQ(narrow, "1234 ");
  WCHAR wide[100];
  ASSERT_EQ(s->readString(wide, 100), S_OK);  // wide text
  EXPECT_EQ(std::u16string(wide), std::u16string(kCyrillicWide));
  // One place has room for the terminator alone, so the text is consumed and comes out empty. With
  // no place at all even that is impossible, and the next call is refused.
  ASSERT_EQ(s->readString(narrow, 1), S_OK);
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(s->readString(narrow, 0), E_INVALIDARG);
}

// An older reader that knows only the first fields of a block has to reach the item after the
// block. Here it reads one int of the outer block and must land on the int 2.
TEST(KvsStream, VersionBlocksCarryThreePartsAndSkipWhatIsNotRead) {
  KvsStreamPtr s = NewStream();
  // The third part does not fit a byte, so a version part stored too narrow would show: 257 would
  // come back as 1.
  s->putVersion(1, 2, 257);
  s->writeInt(1);
  s->putVersion(3);  // a nested block, not read
  s->writeVersionBlockEnd();
  s->writeString(u"newer field");
  s->writeVersionBlockEnd();
  s->writeInt(2);
  s->putVersion(4);  // a block without its end

  EXPECT_EQ(s->getCurrentTagType(), kMST_Version);
  std::int32_t major = 0, minor = 0, third = 0;
  ASSERT_EQ(s->getVersion(&major, &minor, &third), S_OK);
  // The three parts are folded into one number so that one comparison covers them: 1 * 1000000 + 2
  // * 1000 + 257 = 1002257.
  EXPECT_EQ(major * 1000000 + minor * 1000 + third, 1002257);
  EXPECT_EQ(s->getCurrentTagType(), kMST_Int32);
  std::int32_t value = 0;
  ASSERT_EQ(s->readInt(value), S_OK);
  // What is skipped is a nested block with its own end, then a text, then the outer end. Ends have
  // to be paired with their blocks: stopping at the nested one would leave the text next, and the
  // readInt below would fail.
  ASSERT_EQ(s->readVersionBlockEnd(), S_OK);
  ASSERT_EQ(s->readInt(value), S_OK);
  EXPECT_EQ(value, 2);
  // The minor and third parts can be left out by a caller that does not need them.
  ASSERT_EQ(s->getVersion(&major), S_OK);
  const DWORD before = s->getPosition();
  // The last block has no end item, so the search runs out of data. It must fail and put the
  // position back, not stop at the end of the stream.
  EXPECT_EQ(s->readVersionBlockEnd(), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(s->getPosition(), before);
}

// A stream made from raw bytes: an array header with a damaged count, or a text with a damaged length.
std::vector<BYTE> ItemWithCount(KvsStreamTagType tag, KvsStreamTagType element, std::int32_t count) {
  // The bytes are the tag, for an array also the element's tag, a four-byte little-endian count,
  // and 12 bytes of filler. Against those 12, three ints need 3 * 5 = 15 bytes and seven wide
  // characters need 14, so even these small counts ask for more than is there.
  std::vector<BYTE> bytes = {static_cast<BYTE>(tag)};
  if (tag == kMST_Array) bytes.push_back(static_cast<BYTE>(element));
  // The count is made unsigned before it is shifted, so -1 gives four bytes of 0xFF and -2 gives
  // FE FF FF FF.
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(count) >> (8 * i)));
  // Some bytes after it, fewer than the count asks for.
  for (int i = 0; i < 12; ++i) bytes.push_back(static_cast<BYTE>(element));
  return bytes;
}

TEST(KvsStream, DamagedCountsAreRefusedWithoutAllocating) {
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::function<HRESULT(IKvsStream&)> read;
  };
  // The target holds one element so that the check after the loop can tell an array left alone
  // from one emptied by a refused read.
  KvsArray<std::int32_t> ints = ArrayOf<std::int32_t>({42});
  KvsArray<KvsStringW> texts;
  KvsArray<KVSVariant> variants;
  KvsStringW text(u"kept");
  const Case cases[] = {
      {"negative array count", ItemWithCount(kMST_Array, kMST_Int32, -1),
       [&](IKvsStream& s) { return s.readIntArray(ints); }},
      {"huge array count", ItemWithCount(kMST_Array, kMST_Int32, 0x7FFFFFFF),
       [&](IKvsStream& s) { return s.readIntArray(ints); }},
      {"count past the data", ItemWithCount(kMST_Array, kMST_Int32, 3),
       [&](IKvsStream& s) { return s.readIntArray(ints); }},
      {"string array count", ItemWithCount(kMST_Array, kMST_StringW, 0x10000000),
       [&](IKvsStream& s) { return s.readStringArray(texts); }},
      {"variant array count", ItemWithCount(kMST_Array, kMST_Variant, -5),
       [&](IKvsStream& s) { return s.readVariantArray(variants); }},
      {"negative text length", ItemWithCount(kMST_StringW, kMST_StringW, -2),
       [&](IKvsStream& s) { return s.readString(text); }},
      {"text length past the data", ItemWithCount(kMST_StringW, kMST_StringW, 7),
       [&](IKvsStream& s) { return s.readString(text); }},
      {"variant length past the data", ItemWithCount(kMST_Variant, kMST_Int32, 100),
       [&](IKvsStream& s) {
         KVSVariant v;
         return s.readVariant(v);
       }},
  };
  KvsStreamPtr s = NewStream();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop reuses one stream. Setting the raw data also puts the read position back to 0, so
    // no case sees what the one before it left.
    ASSERT_EQ(s->setStreamRawData(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), S_OK);
    // The count is taken after the stream has its bytes, so the stream's own storage is in both
    // counts and a difference can come only from the read.
    const std::size_t blocks = kvs::testing::kt::liveBlocks().size();
    EXPECT_EQ(c.read(*s), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks);
    // The item's tag and count were looked at before the refusal, so the read has to go back over
    // them.
    EXPECT_EQ(s->getPosition(), 0u);
  }
  EXPECT_TRUE(SameArrays(ints, ArrayOf<std::int32_t>({42})));
  EXPECT_EQ(text, u"kept");
}

TEST(KvsStream, AnArrayDamagedInsideKeepsNoPartOfIt) {
  KvsStreamPtr s = NewStream();
  s->writeIntArray(ArrayOf<std::int32_t>({1, 2, 3}));
  std::vector<BYTE> bytes(s->getStreamData(0), s->getStreamData(0) + s->getStreamDataSize(0));
  // An array header takes 6 bytes (array tag, element tag, four-byte count) and an int 5, so the
  // third element starts at 6 + 5 * 2 = 16. The first two elements stay good, which makes the read
  // fail after it has already taken values.
  bytes[6 + 5 * 2] = kMST_Double;  // the third element's tag
  ASSERT_EQ(s->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
  KvsArray<std::int32_t> values = ArrayOf<std::int32_t>({9});
  EXPECT_EQ(s->readIntArray(values), KVS_E_STREAM_FORMAT);
  // Neither 1 and 2 nor an empty array may show here: the target changes only when the whole array
  // has been read.
  EXPECT_TRUE(SameArrays(values, ArrayOf<std::int32_t>({9})));
  EXPECT_EQ(s->getPosition(), 0u);
}

// A count that fits the bytes left but not the items it counts: an array of variants or parameters
// whose count fits 5 bytes an item (their headers alone) is refused before anything is made for it,
// and one whose count fits the items' fewest bytes grows only with the items read (here none). Each
// read of 16 MiB of filler stays well below what the counted elements would take in memory.
TEST(KvsStream, CountsThatFitTheBytesButNotTheItemsMakeNothingForThem) {
  // 16 MiB. It has to be large against the 8 MiB limit below, so that memory made from the claimed
  // count would stand out.
  constexpr std::size_t kFiller = 16u << 20;
  // Builds an array item whose count is the filler size divided by bytesEach. 16777216 bytes give
  // 3355443 items at 5 bytes, 1677721 at 10 and 199728 at 84.
  auto arrayOf = [&](KvsStreamTagType element, std::size_t bytesEach, bool inList) {
    std::vector<BYTE> bytes;
    auto put32 = [&](std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    if (inList) {
      bytes.push_back(kMST_ParamList);
      // The list's length covers the array header (6 bytes) and the filler, so the list itself is
      // consistent and the refusal has to come from the array inside it.
      put32(static_cast<std::uint32_t>(6 + kFiller));
    }
    bytes.push_back(kMST_Array);
    bytes.push_back(static_cast<BYTE>(element));
    put32(static_cast<std::uint32_t>(kFiller / bytesEach));
    // The filler is zero bytes, which do not read as an element of either kind, so the read fails
    // at the first element even when the count is accepted.
    bytes.resize(bytes.size() + kFiller, 0);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::function<HRESULT(IKvsStream&)> read;
  };
  KvsArray<KVSVariant> variants;
  // One known value is kept in the target; the refused reads must leave it, as checked after the
  // loop.
  variants.Add(KVSVariant(7));
  const Case cases[] = {
      {"variants by their headers", arrayOf(kMST_Variant, 5, false),
       [&](IKvsStream& s) { return s.readVariantArray(variants); }},
      {"variants by their fewest bytes", arrayOf(kMST_Variant, 10, false),
       [&](IKvsStream& s) { return s.readVariantArray(variants); }},
      {"parameters by their headers", arrayOf(kMST_Param, 5, true),
       [&](IKvsStream& s) {
         KvsParamList list;
         return s.readParamList(list);
       }},
      {"parameters by their fewest bytes", arrayOf(kMST_Param, 84, true),
       [&](IKvsStream& s) {
         KvsParamList list;
         return s.readParamList(list);
       }},
  };
  KvsStreamPtr s = NewStream();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(s->setStreamRawData(c.bytes.data(), static_cast<DWORD>(c.bytes.size())), S_OK);
    // The 16 MiB copy is made before the measurement starts, so it does not count. Room for
    // 1677721 variants would be 12.8 MiB even at 8 bytes each, above the limit. The read is
    // checked inside the measured call, so it runs once.
    EXPECT_LT(kvs::testing::PeakGrowthMiB([&] { EXPECT_EQ(c.read(*s), KVS_E_STREAM_FORMAT); }), 8);
    EXPECT_EQ(s->getPosition(), 0u);
  }
  ASSERT_EQ(variants.GetSize(), 1);
  EXPECT_EQ(static_cast<std::int32_t>(variants[0]), 7);
}

// Arrays read whole whatever their elements' size in memory against their items' bytes.
TEST(KvsStream, ArraysGrowAsTheirItemsAreRead) {
  KvsArray<KVSVariant> variants;
  // The values equal their index, so an element lost or moved while the array grows is found by
  // the comparison at the end.
  for (int i = 0; i < 1000; ++i) variants.Add(KVSVariant(i));
  KvsArray<double> reals;
  for (int i = 0; i < 1000; ++i) reals.Add(i * 0.5);
  KvsStreamPtr s = NewStream();
  ASSERT_EQ(s->writeVariantArray(variants), S_OK);
  ASSERT_EQ(s->writeDoubleArray(reals), S_OK);
  ASSERT_EQ(s->writeVariantArray(KvsArray<KVSVariant>()), S_OK);
  KvsArray<KVSVariant> readVariants, none;
  // The array that receives the empty one starts with an element, to show that the read empties
  // it.
  none.Add(KVSVariant(1));
  KvsArray<double> readReals;
  ASSERT_EQ(s->readVariantArray(readVariants), S_OK);
  ASSERT_EQ(s->readDoubleArray(readReals), S_OK);
  ASSERT_EQ(s->readVariantArray(none), S_OK);
  ASSERT_EQ(readVariants.GetSize(), 1000);
  ASSERT_EQ(readReals.GetSize(), 1000);
  EXPECT_EQ(none.GetSize(), 0);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(static_cast<std::int32_t>(readVariants[i]), i);
    // Halves of small integers are exact in binary, so equality needs no tolerance.
    EXPECT_EQ(readReals[i], i * 0.5);
  }
}

TEST(KvsStream, PositionsAndData) {
  KvsStreamPtr s = NewStream();
  s->writeInt(1);
  s->writeInt(2);
  // Two ints of 5 bytes each; the positions below are counted against this size of 10.
  const DWORD size = s->getStreamDataSize(0);
  EXPECT_EQ(size, 10u);
  std::int32_t v = 0;
  ASSERT_EQ(s->readInt(v), S_OK);
  EXPECT_EQ(s->getPosition(), 5u);
  EXPECT_EQ(s->getRemainingSize(), 5u);
  // For the data and its size, origin 1 means from the read position on; the pointer must lie in
  // the same block as the one for origin 0, 5 bytes further.
  EXPECT_EQ(s->getStreamDataSize(1), 5u);
  EXPECT_EQ(s->getStreamData(1), s->getStreamData(0) + 5);
  // The distance is a DWORD, and a step back is passed as a negative number cast to it. Origin 1
  // counts from the end and 0 from the current position: 10 - 5 = 5 here, then 5 - 5 = 0 below.
  EXPECT_EQ(s->setPosition(static_cast<DWORD>(-5), 1), S_OK);
  EXPECT_EQ(s->getPosition(), 5u);
  EXPECT_EQ(s->setPosition(static_cast<DWORD>(-5), 0), S_OK);
  EXPECT_EQ(s->getPosition(), 0u);
  // 11 lies past the 10 bytes, and so does one byte after the end. Both are refused, and the
  // position stays at 0.
  EXPECT_EQ(s->setPosition(11, -1), E_INVALIDARG);
  EXPECT_EQ(s->setPosition(1, 1), E_INVALIDARG);
  EXPECT_EQ(s->getPosition(), 0u);
  // The position just behind the last byte is allowed; it is where a stream stands when everything
  // has been read.
  ASSERT_EQ(s->setPosition(10, -1), S_OK);
  EXPECT_EQ(s->resetRead(), S_OK);
  ASSERT_EQ(s->readInt(v), S_OK);
  EXPECT_EQ(v, 1);
  // The stream's own data handed back to it.
  EXPECT_EQ(s->setStreamRawData(s->getStreamData(0), size), S_OK);
  // The source bytes belonged to the stream being refilled, so they have to outlive the
  // replacement of the old data. The data is the same afterwards and reading starts over.
  EXPECT_EQ(s->getPosition(), 0u);
  EXPECT_EQ(s->getStreamDataSize(0), size);
  // A null pointer is an error only when bytes are asked for; with size 0 it empties the stream,
  // and getStreamData then gives null.
  EXPECT_EQ(s->setStreamRawData(nullptr, 3), E_POINTER);
  EXPECT_EQ(s->setStreamRawData(nullptr, 0), S_OK);
  EXPECT_EQ(s->getStreamData(0), nullptr);
  EXPECT_EQ(s->getCurrentTagType(), kMST_None);
}

// A reader sizes the stream's own buffer, fills it from outside and hands it over as the data.
TEST(KvsStream, TheOwnBufferIsSizedFilledAndTakenAsTheData) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  KvsStreamPtr source = NewStream();
  source->writeInt(28);
  source->writeString(kCyrillicWide);
  const DWORD size = source->getStreamDataSize(0);

  KvsStreamPtr s = NewStream();
  s->writeDouble(1.5);  // data that the buffer replaces
  // The buffer belongs to the stream, so the test keeps the pointer and does not free it.
  KvsArray<BYTE>* buffer = s->getStreamOwnBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), 0);
  // The size is set before GetData is called, because resizing an array may move its storage.
  buffer->SetSize(size);
  std::memcpy(buffer->GetData(), source->getStreamData(0), size);
  ASSERT_EQ(s->setStreamRawData(buffer->GetData(), size), S_OK);
  // The same array must still be handed out after its bytes were taken as the data, so a reader
  // may keep the pointer.
  EXPECT_EQ(s->getStreamOwnBuffer(), buffer);
  EXPECT_EQ(buffer->GetSize(), static_cast<int>(size)) << "the data is a copy; the buffer stays";
  EXPECT_NE(s->getStreamData(0), buffer->GetData());

  std::int32_t number = 0;
  KvsStringW text;
  ASSERT_EQ(s->readInt(number), S_OK);
  ASSERT_EQ(s->readString(text), S_OK);
  EXPECT_EQ(number, 28);
  EXPECT_EQ(text, kCyrillicWide);
  // Nothing follows the source's two items, so the double written first is gone and was not merely
  // placed behind them.
  EXPECT_EQ(s->getCurrentTagType(), kMST_None);
  // Writing again leaves the buffer alone.
  s->writeInt(5);
  EXPECT_EQ(buffer->GetSize(), static_cast<int>(size));
  // The comparison with the source shows that the content, and not just the size, survived the
  // write.
  EXPECT_EQ(std::memcmp(buffer->GetData(), source->getStreamData(0), size), 0);
}

// Appending takes the other stream's data whole (from its start, wherever it was read to) after this
// stream's data; inside an open version block the appended items read as part of the block.
TEST(KvsStream, AStreamAppendedWholeReadsAfterTheFirstStreamsItems) {
  KvsStreamPtr inner = NewStream();
  inner->writeString(u"inner");
  inner->writeDouble(2.25);
  KvsStringW partly;
  ASSERT_EQ(inner->readString(partly), S_OK);  // its read position does not matter

  KvsStreamPtr s = NewStream();
  s->putVersion(1, 0, 0);
  s->writeInt(7);
  // The version item takes 1 + 3 * 4 = 13 bytes and the int 5, so this is 18.
  const DWORD before = s->getStreamDataSize(0);
  std::int32_t major = 0;
  // The version is read before the append so that the read position is no longer 0 and a reset by
  // appendStream would be noticed.
  ASSERT_EQ(s->getVersion(&major), S_OK);
  ASSERT_EQ(s->appendStream(inner), S_OK);
  EXPECT_EQ(s->getStreamDataSize(0), before + inner->getStreamDataSize(0));
  EXPECT_EQ(s->getPosition(), 13u) << "the read position stays";
  // The end is written after the append, so the inner stream's items lie between the version and
  // its end and belong to the block.
  ASSERT_EQ(s->writeVersionBlockEnd(), S_OK);
  // The inner stream holds a text of 1 + 4 + 2 * 5 = 15 bytes and a double of 9. Its position is
  // still behind the text, so 9 bytes remain.
  EXPECT_EQ(inner->getStreamDataSize(1), 9u) << "the appended stream is unchanged";

  std::int32_t number = 0;
  KvsStringW text;
  double real = 0;
  ASSERT_EQ(s->readInt(number), S_OK);
  ASSERT_EQ(s->readString(text), S_OK);
  ASSERT_EQ(s->readDouble(real), S_OK);
  // This succeeds straight after the double, which shows that nothing came between the appended
  // items and the end of the block.
  EXPECT_EQ(s->readVersionBlockEnd(), S_OK);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(number, 7);
  EXPECT_EQ(text, u"inner");
  EXPECT_EQ(real, 2.25);
  EXPECT_EQ(s->getCurrentTagType(), kMST_None);

  // A stream appending itself doubles its items; a null or empty stream changes nothing.
  KvsStreamPtr twice = NewStream();
  twice->writeInt(3);
  twice->writeInt(4);
  // Here the source is also the stream that grows, so its bytes and its size have to be fixed
  // before the growth; two ints of 5 bytes become the 20 checked at the end.
  ASSERT_EQ(twice->appendStream(twice), S_OK);
  for (std::int32_t expected : {3, 4, 3, 4}) {
    std::int32_t v = 0;
    ASSERT_EQ(twice->readInt(v), S_OK);
    EXPECT_EQ(v, expected);
  }
  EXPECT_EQ(twice->appendStream(nullptr), E_POINTER);
  EXPECT_EQ(twice->appendStream(NewStream()), S_OK);
  EXPECT_EQ(twice->getStreamDataSize(0), 20u);
}

TEST(KvsStream, KindsModesAndFailureToMake) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  for (DWORD kind : {KVS_STREAM_MEMORY, KVS_STREAM_COPY, KVS_STREAM_COPY_1}) {
    SCOPED_TRACE(kind);
    IKvsStream* s = nullptr;
    // The raw pointer form gives the caller one reference, which the last line of the loop
    // releases.
    ASSERT_EQ(kvsCreateStream(&s, kind), S_OK);
    EXPECT_EQ(s->getMode(), kind);
    // setMode returns the mode that it replaces, hence the kind the stream was made with.
    EXPECT_EQ(s->setMode(6), kind);
    EXPECT_EQ(s->getMode(), 6u);
    IKvsStream* again = nullptr;
    // QueryInterface adds a reference of its own, so it is released first; the stream's last
    // Release must then return 0, which shows that no reference is left over.
    EXPECT_EQ(s->QueryInterface(IID_IKvsStream, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, s);
    again->Release();
    EXPECT_EQ(s->Release(), 0u);
  }
  // A made-up non-null value is put in, because a failed call must set the result to null and not
  // leave the caller with an old pointer. It is never dereferenced.
  IKvsStream* s = reinterpret_cast<IKvsStream*>(1);
  EXPECT_EQ(kvsCreateStream(&s, 0x20000), E_INVALIDARG);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(kvsCreateStream(static_cast<IKvsStream**>(nullptr)), E_POINTER);
  // Two ways of running out of memory are tried: the named fault point and the first allocation.
  // After both the holder has to stay empty.
  kvs::testing::faults().failNth("kvtyp.stream", 1);
  KvsStreamPtr holder;
  EXPECT_EQ(kvsCreateStream(holder), E_OUTOFMEMORY);
  EXPECT_FALSE(holder);
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(kvsCreateStream(holder), E_OUTOFMEMORY);
  EXPECT_FALSE(holder);
}

// A watcher that records what it hears as text, and can clear or refuse ids.
class RecordingWatcher : public KtStreamIdsWatcher {
 public:
  explicit RecordingWatcher(std::string name) : m_name(std::move(name)) {}
  HRESULT OnReadBegin(IKvObject*) override { return Note("begin"); }
  HRESULT OnReadEnd(IKvObject*) override { return Note("end"); }
  // The id comes by reference, so clearing it changes what the stream goes on to write or hand to
  // the reader. The note is made first and therefore shows the id as the stream gave it.
  HRESULT OnId(kvsWorkID& id, DWORD flags) override {
    // Flags are printed as a signed number, so an id written without flags shows as -1 and 0x14
    // shows as 20.
    Note("id " + std::to_string(id.guid.Data1) + " " + std::to_string(static_cast<std::int32_t>(flags)));
    if (clearIds) id.setNull();
    return answer;
  }

  // One list shared by all watchers, so the order between two of them is recorded too. It outlives
  // each test, so a test that compares it has to clear it first.
  static inline std::vector<std::string> heard;
  bool clearIds = false;
  // What OnId returns; a failure makes the stream refuse the read or write of that id.
  HRESULT answer = S_OK;

 private:
  // Gives S_OK so that the begin and end notices can return it directly; OnId ignores it and
  // returns answer.
  HRESULT Note(const std::string& what) {
    heard.push_back(m_name + ": " + what);
    return S_OK;
  }
  std::string m_name;
};

TEST(KvsStream, TheCurrentWatcherHearsEveryIdInOrder) {
  RecordingWatcher::heard.clear();
  RecordingWatcher outer("outer");
  RecordingWatcher inner("inner");
  KvsStreamPtr s = NewStream();
  s->writeWorkID(kvsWorkID(kGuid24));  // no watcher yet
  // From here the writes are heard by the watcher started last. The first id was written before
  // and therefore appears in no notice of the writing part.
  outer.Start();
  s->writeWorkID(kvsWorkID(kGuid01), 0x14);
  inner.Start();
  s->writeWorkIDArray(ArrayOf<kvsWorkID>({kGuid24, kGuid01}));
  KVSVariant value;
  value = kvsWorkID(kGuid24);
  s->writeVariant(value);
  // Stopping the inner watcher makes the outer one current again, as the id with flags 8 shows.
  inner.Stop();
  s->writeWorkID(kvsWorkID(kGuid01), 8);

  KvsStreamPtr r = CopyOf(s);
  kvsWorkID id;
  KvsArray<kvsWorkID> ids;
  ASSERT_EQ(r->readWorkID(id), S_OK);
  ASSERT_EQ(r->readWorkID(id), S_OK);
  ASSERT_EQ(r->readWorkIDArray(ids), S_OK);
  // The outer watcher heard "begin" but gets no "end", because the stream still has data when it
  // is stopped.
  outer.Stop();
  ASSERT_EQ(r->readVariant(value), S_OK);  // no watcher
  ASSERT_EQ(r->resetRead(), S_OK);
  // A watcher that starts after resetRead hears its own "begin" before the first id.
  inner.Start();
  ASSERT_EQ(r->readWorkID(id), S_OK);
  // A work id item is 25 bytes, so this places the stream at the last one, written with flags 8.
  // Reading it uses up the data, which is what brings the "end" notice.
  ASSERT_EQ(r->setPosition(r->getStreamDataSize(0) - 25, -1), S_OK);
  ASSERT_EQ(r->readWorkID(id), S_OK);
  inner.Stop();

  const std::vector<std::string> expected = {
      "outer: id 1 20", "inner: id 36 -1", "inner: id 1 -1", "inner: id 36 -1", "outer: id 1 8",
      "outer: begin",   "outer: id 36 -1", "outer: id 1 20", "outer: id 36 -1", "outer: id 1 -1",
      "inner: begin",   "inner: id 36 -1", "inner: id 1 8",  "inner: end",
  };
  EXPECT_EQ(RecordingWatcher::heard, expected);
}

TEST(KvsStream, TheWatcherMayClearOrRefuseAnId) {
  RecordingWatcher watcher("w");
  KvsStreamPtr s = NewStream();
  watcher.Start();
  watcher.clearIds = true;
  // The id is cleared inside the write, so the filed item is a null id of the same 25 bytes.
  ASSERT_EQ(s->writeWorkID(kvsWorkID(kGuid24)), S_OK);  // written cleared
  watcher.clearIds = false;
  ASSERT_EQ(s->writeWorkID(kvsWorkID(kGuid01)), S_OK);
  watcher.answer = E_FAIL;
  EXPECT_EQ(s->writeWorkID(kvsWorkID(kGuid01)), E_FAIL);
  // Two items of 25 bytes. The third id was refused after the item was begun or before; either way
  // the data must end with the last whole item.
  EXPECT_EQ(s->getStreamDataSize(0), 50u);  // the refused write left nothing

  kvsWorkID id(kGuid01);
  // A refusal by the watcher acts like any failed read: the error comes back and the position
  // stays, so the same id can be read again below.
  EXPECT_EQ(s->readWorkID(id), E_FAIL);
  EXPECT_EQ(s->getPosition(), 0u);
  watcher.answer = S_OK;
  ASSERT_EQ(s->readWorkID(id), S_OK);
  // Clearing was off for this read, so the null comes from the stream: the id was written cleared.
  EXPECT_TRUE(id.isNull());
  watcher.clearIds = true;
  // The second item holds kGuid01. It is null here because the watcher clears it while it is read.
  ASSERT_EQ(s->readWorkID(id), S_OK);
  EXPECT_TRUE(id.isNull());
  watcher.Stop();
}

TEST(KvsStream, VariantsOfEveryCodeRoundTrip) {
  // The first value is left as made, so the empty variant is among the codes tried.
  std::vector<KVSVariant> values(12);
  values[1] = std::int32_t(-7);
  values[2] = 2.5;
  values[3] = true;
  values[4] = u"1234 йцукен";
  values[5] = kvsWorkID(kGuid24);
  values[6] = KvGePoint3d(1, 2, 3);
  values[7] = KvGeVector3d(0, 0, 1);
  // Asking for IntArray() turns the variant into an int array that can be filled in place;
  // DoubleArray() and ByteArray() below work the same way.
  values[8].IntArray().Add(5);
  values[9].DoubleArray().Add(0.5);
  values[10] = ArrayOf<KvsStringW>({u"a", u"йцукен"});
  values[11].ByteArray().Add(0xFE);
  KvsStreamPtr s = NewStream();
  KvsArray<KVSVariant> all;
  for (const KVSVariant& v : values) {
    ASSERT_EQ(s->writeVariant(v), S_OK);
    all.Add(v);
  }
  ASSERT_EQ(s->writeVariantArray(all), S_OK);
  KvsStreamPtr r = CopyOf(s);
  KvsArray<KVSVariant> readAll;
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    KVSVariant v;
    ASSERT_EQ(r->readVariant(v), S_OK);
    EXPECT_EQ(v.GetType(), values[i].GetType());
    // Text is a form that all the codes can be compared in. The values themselves are checked
    // further down, on the array, for the codes whose text may say less.
    EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(v)),
              std::u16string(static_cast<const WCHAR*>(values[i])));
  }
  ASSERT_EQ(r->readVariantArray(readAll), S_OK);
  ASSERT_EQ(readAll.GetSize(), 12);
  EXPECT_EQ(static_cast<kvsWorkID>(readAll[5]), kvsWorkID(kGuid24));
  EXPECT_EQ(static_cast<KvGePoint3d>(readAll[6]), KvGePoint3d(1, 2, 3));
  EXPECT_EQ(static_cast<KvGeVector3d>(readAll[7]), KvGeVector3d(0, 0, 1));
  EXPECT_EQ(readAll[8].IntArray()[0], 5);
  EXPECT_EQ(readAll[9].DoubleArray()[0], 0.5);
  EXPECT_TRUE(SameArrays(readAll[10].StringArray(), ArrayOf<KvsStringW>({u"a", u"йцукен"})));
  EXPECT_EQ(readAll[11].ByteArray()[0], 0xFE);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// The names go to SCOPED_TRACE. The order matters in one place: GeometryItemsOfEveryKindRoundTrip
// looks up index 1 and expects the point with properties there.
std::vector<std::pair<const char*, KvsEntityGeometry>> GeometryItems() {
  std::vector<std::pair<const char*, KvsEntityGeometry>> items;
  items.emplace_back("null", KvsEntityGeometry());
  KvsEntityGeometry point(KvGePoint3d(4, 5, 6));
  // Colour, linetype code and line weight sit in the item itself, while the three properties set
  // by key are its extended ones. The list written without properties must lose both sorts.
  point.setColor(0xFF000000);
  point.setLinetypeCode(3);
  point.setLineWeight(-3);
  point.setIProperty(kGEP_Color, 7);
  point.setRProperty(kGEP_LinetypeScale, 2.5);
  point.setSProperty(kGEP_LayerName, u"слой");
  items.emplace_back("point with properties", point);
  items.emplace_back("line", KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(1, 2, 3), KvGePoint3d(3, 4, 5))));
  const KvGeCircArc3d arc(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), 100);
  items.emplace_back("circular arc", KvsEntityGeometry(arc));
  // Tilted so that normalising its unit vectors again changes their last bits.
  items.emplace_back(
      "tilted arc",
      KvsEntityGeometry(KvGeCircArc3d(
          KvGePoint3d(1, 2, 3), KvGeVector3d(-0.74375110445538795, 0.86511472273633094, 0.99436961646053112),
          KvGeVector3d(-0.20683854767478138, -0.52782204740366157, 0.99808103093054723), 7.5, 0.25, 2.5)));
  items.emplace_back("elliptical arc", KvsEntityGeometry(KvGeEllipArc3d(arc)));
  // Degree 2 with three control points needs 3 + 2 + 1 = 6 knots. The middle weight differs from
  // 1, so the weights have to be filed as well.
  KvGeNurbCurve3d nurbs(2, {0, 0, 0, 1, 1, 1},
                        {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)}, {1, 0.5, 1});
  nurbs.setFitData({KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)}, 0.01, true, KvGeVector3d(1, 0, 0),
                   KvGeVector3d(1, 0, 0));
  items.emplace_back("spline", KvsEntityGeometry(nurbs));
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 0), 0.5);
  pline.addVertex(KvGePoint3d(10, 0, 0));
  pline.addVertex(KvGePoint3d(10, 10, 0));
  pline.setVertexPersistentData(1, 42);
  pline.setConstantWidth(0.25);
  pline.setClosed(true);
  pline.setUserData(0x10);
  // The replaced segment 1 runs from vertex 1 to vertex 2, and the arc fits it: centre (10, 5)
  // plus 5 along (0, -1) is (10, 0) at angle 0, and at half a turn it is (10, 10).
  pline.setSegmentCurve(1, KvGeEllipArc3d(KvGePoint3d(10, 5, 0), KvGeVector3d(0, -1, 0),
                                          KvGeVector3d(1, 0, 0), 5, 2, 0, 3.14159265358979323846));
  items.emplace_back("polyline", KvsEntityGeometry(pline));
  items.emplace_back("construction line",
                     KvsEntityGeometry(KvGeLine3d(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 1, 0))));
  items.emplace_back("ray", KvsEntityGeometry(KvGeRay3d(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 0, 1))));
  kvsTriangle triangle;
  triangle.points[1].set(1, 0, 0);
  triangle.points[2].set(0, 1, 0);
  items.emplace_back("triangle", KvsEntityGeometry(triangle));
  kvsText text(u"1234", KvGePoint3d(1, 2, 0), KvGeVector3d(1, 0, 0), u"Standard", 2.5);
  kvsGeomEntArray glyphs;
  glyphs.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))));
  text.setGeometry(glyphs);
  text.setFlags(kvsText::kBackground);
  items.emplace_back("text", KvsEntityGeometry(text));
  kvsHatch hatch;
  // The hatch carries the whole polyline from above, with its bulge, width and elliptical segment,
  // so nested geometry goes through the same round trip.
  hatch.contours.Add(pline);
  hatch.boundaryIds.Add(kvsWorkID(kGuid24));
  hatch.patternName = u"ANSI31";
  hatch.patternScale = 2;
  hatch.fillColor = 0xC3000005;
  hatch.kind = 1;
  hatch.gradientName = u"LINEAR";
  items.emplace_back("hatch", KvsEntityGeometry(hatch));
  kvsArrow arrow;
  arrow.position.set(1, 2, 3);
  arrow.kind = 4;
  arrow.size = 0.5;
  items.emplace_back("arrow", KvsEntityGeometry(arrow));
  kvsObjGeomRef reference;
  reference.id = kvsWorkID(kGuid01);
  reference.transform.entry[0][3] = 7;
  reference.flags = 2;
  items.emplace_back("object reference", KvsEntityGeometry(reference));
  kvsRepeatedShape shape;
  // The base and the shapes are geometry items themselves, so this item makes the stream read
  // items inside an item.
  shape.base = KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(9, 0, 0)));
  shape.rLineLength = 1;
  shape.rSpaceLength = 0.5;
  shape.shape.Add(KvsEntityGeometry(KvGePoint3d(0, 0, 0)));
  items.emplace_back("repeated shape", KvsEntityGeometry(shape));
  KvsEntityGeometry vertex;
  vertex.setPoint(KvGePoint3d(7, 8, 9), KvsEntityGeometry::kPoint2);
  items.emplace_back("second point kind", vertex);
  return items;
}

TEST(KvsStream, GeometryItemsOfEveryKindRoundTrip) {
  const auto items = GeometryItems();
  KvsStreamPtr s = NewStream();
  KvsArray<KvsEntityGeometry> list;
  for (const auto& [what, item] : items) {
    SCOPED_TRACE(what);
    ASSERT_EQ(s->writeGeometry(item), S_OK);
    list.Add(item);
  }
  ASSERT_EQ(s->writeGeometryList(list), S_OK);
  // The second argument leaves out the style words and extended properties; the last part of the
  // test reads this list back.
  ASSERT_EQ(s->writeGeometryList(list, false), S_OK);
  KvsStreamPtr r = CopyOf(s);
  for (const auto& [what, item] : items) {
    SCOPED_TRACE(what);
    KvsEntityGeometry read;
    ASSERT_EQ(r->readGeometry(read), S_OK);
    EXPECT_EQ(read.geometryType(), item.geometryType());
    EXPECT_TRUE(read == item);
    // Written back unchanged, the item gives the bytes it was read from.
    KvsStreamPtr first = NewStream(), again = NewStream();
    // Both items are written alone into new streams, so the bytes can be compared without the rest
    // of the list.
    ASSERT_EQ(first->writeGeometry(item), S_OK);
    ASSERT_EQ(again->writeGeometry(read), S_OK);
    EXPECT_EQ(
        std::vector<BYTE>(first->getStreamData(0), first->getStreamData(0) + first->getStreamDataSize(0)),
        std::vector<BYTE>(again->getStreamData(0), again->getStreamData(0) + again->getStreamDataSize(0)));
  }
  KvsArray<KvsEntityGeometry> readList;
  ASSERT_EQ(r->readGeometryList(readList), S_OK);
  // Equality of the lists includes the properties, since this list was written with them.
  EXPECT_TRUE(SameArrays(readList, list));
  // Without properties: the same payloads with a new item's style words and no extended properties.
  ASSERT_EQ(r->readGeometryList(readList), S_OK);
  // readList still held the first list, so an equal size shows that the read replaced it and did
  // not add to it.
  ASSERT_EQ(readList.GetSize(), list.GetSize());
  EXPECT_EQ(readList[1].color(), KVS_COLOR_UNSET);
  EXPECT_EQ(readList[1].extendedProperties(), nullptr);
  EXPECT_EQ(readList[1].point(), KvGePoint3d(4, 5, 6));
  EXPECT_EQ(r->getRemainingSize(), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// The stream's bytes with every 8 bytes that hold `from` replaced by `to`.
std::vector<BYTE> WithDouble(IKvsStream& s, double from, double to) {
  std::vector<BYTE> bytes(s.getStreamData(0), s.getStreamData(0) + s.getStreamDataSize(0));
  bool found = false;
  // The search goes byte by byte, since one-byte tags leave the doubles unaligned. The bound is
  // written as i + 8 <= size because size - 8 would wrap around for fewer than 8 bytes.
  for (std::size_t i = 0; i + 8 <= bytes.size(); ++i) {
    // Bytes are compared, not numbers, so the value has to have the very bits that were written.
    if (std::memcmp(&bytes[i], &from, 8) != 0) continue;
    std::memcpy(&bytes[i], &to, 8);
    found = true;
  }
  // Without this check a changed layout would leave the bytes undamaged and a test that expects
  // S_OK would pass for nothing.
  EXPECT_TRUE(found) << "value not found";
  return bytes;
}

// One geometry item read from the bytes into read; a refusal must leave the item (first set to the point
// (7, 7, 7)) and the position as they were.
HRESULT ReadItem(const std::vector<BYTE>& bytes, KvsEntityGeometry& read) {
  KvsStreamPtr r = NewStream();
  EXPECT_EQ(r->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
  // A point is used as the marker because the records read through here hold arcs, so a partly
  // stored result could not look like it.
  read = KvsEntityGeometry(KvGePoint3d(7, 7, 7));
  const HRESULT hr = r->readGeometry(read);
  if (FAILED(hr)) {
    EXPECT_EQ(read.point(), KvGePoint3d(7, 7, 7));
    EXPECT_EQ(r->getPosition(), 0u);
  }
  return hr;
}

// A damaged arc angle: a far one is brought within a turn of the start in constant time (the old turn
// by turn loop drifted at -1e9 and never returned at -1e300); one that is not a number is refused.
TEST(KvsStream, DamagedArcAnglesReadPromptlyOrAreRefused) {
  const double kTwoPi = 6.283185307179586;
  // The end angle 1.25 occurs in no other value of the arc, so WithDouble can find it in the
  // record and replace just that.
  const KvGeCircArc3d circle(KvGePoint3d(1, 2, 3), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0, 1.25);
  const KvsEntityGeometry items[] = {KvsEntityGeometry(circle), KvsEntityGeometry(KvGeEllipArc3d(circle))};
  struct Case {
    const char* name;
    double end;
    HRESULT expected;
  };
  const Case cases[] = {
      {"far below", -1e9, S_OK},
      {"very far below", -1e300, S_OK},
      {"lowest", -std::numeric_limits<double>::max(), S_OK},
      {"infinite", -std::numeric_limits<double>::infinity(), KVS_E_STREAM_FORMAT},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), KVS_E_STREAM_FORMAT},
  };
  for (const KvsEntityGeometry& item : items) {
    KvsStreamPtr s = NewStream();
    ASSERT_EQ(s->writeGeometry(item), S_OK);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (item.geometryType() == KvsEntityGeometry::kCircArc ? " circle" : " ellipse"));
      KvsEntityGeometry read;
      // The record is taken from the stream afresh for each case, so one damage does not add to
      // another.
      EXPECT_EQ(ReadItem(WithDouble(*s, 1.25, c.end), read), c.expected);
      // A refused item has no arc to look at; ReadItem has already checked that the marker was
      // kept.
      if (FAILED(c.expected)) continue;
      KvGeInterval interval;
      read.asCurve()->getInterval(interval);
      // The start stays at 0.0, so an end within a turn of it lies from 0 up to, but not
      // including, two pi.
      EXPECT_EQ(interval.lowerBound(), 0.0);
      EXPECT_GE(interval.upperBound(), 0.0);
      EXPECT_LT(interval.upperBound(), kTwoPi);
      // The same direction as the angle read, where doubles still tell one.
      if (c.end < -1e10) continue;
      // Doubles near 1e9 lie about 1.2e-7 apart, so the angle still tells a direction to within
      // 1e-6. At 1e300 neighbouring doubles are many turns apart and there is no direction to
      // compare.
      EXPECT_NEAR(std::cos(interval.upperBound()), std::cos(c.end), 1e-6);
      EXPECT_NEAR(std::sin(interval.upperBound()), std::sin(c.end), 1e-6);
    }
  }
}

// A geometry item whose read runs out of memory inside, more often than items may nest, leaves the
// stream able to read geometry.
TEST(KvsStream, GeometryReadsOutOfMemoryDoNotLeaveItemsNested) {
  kvsRepeatedShape shape;  // its shapes are read into a KT array inside the item
  shape.base = KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(9, 0, 0)));
  shape.shape.Add(KvsEntityGeometry(KvGePoint3d(0, 0, 0)));
  const KvsEntityGeometry item(shape);
  KvsStreamPtr s = NewStream();
  ASSERT_EQ(s->writeGeometry(item), S_OK);
  KvsStreamPtr r = CopyOf(s);
  KvsEntityGeometry read;
  // The position is not reset between the tries, so each failed read must also leave the stream at
  // the start of the item.
  for (int i = 0; i < 20; ++i) {
    kvs::testing::failNthAllocation(1);
    ASSERT_EQ(r->readGeometry(read), E_OUTOFMEMORY) << i;
    // The fault is cleared so that nothing stays armed for the next try or for the good read after
    // the loop.
    kvs::testing::faults().clear();
  }
  // If a failed read left its nesting count raised, twenty of them would have used up the allowed
  // depth and this read would be refused.
  ASSERT_EQ(r->readGeometry(read), S_OK);
  EXPECT_TRUE(read == item);
}

// Ids in an item that fails to read are not heard; the item read whole is heard once per id, in order.
TEST(KvsStream, AReadThatFailsTellsTheWatcherNothing) {
  kvsObjGeomRef reference;
  reference.id = kvsWorkID(kGuid24);
  KVSVariant idValue;
  idValue = kvsWorkID(kGuid01);
  KvsStreamPtr s = NewStream();
  s->writeWorkIDArray(ArrayOf<kvsWorkID>({kGuid24, kGuid01}));
  s->writeGeometry(KvsEntityGeometry(reference));
  s->writeVariantArray(ArrayOf<KVSVariant>({idValue, KVSVariant(std::int32_t(5))}));
  const std::vector<BYTE> bytes(s->getStreamData(0), s->getStreamData(0) + s->getStreamDataSize(0));
  // The id array is its 6-byte header and two ids of 25 bytes, 56 in all.
  const std::size_t arrayEnd = 6 + 2 * 25;
  // The reference is also written alone, to learn how many bytes it takes without assuming its
  // layout.
  KvsStreamPtr one = NewStream();
  one->writeGeometry(KvsEntityGeometry(reference));
  const std::size_t geometryEnd = arrayEnd + one->getStreamDataSize(0);
  struct Case {
    const char* name;
    // The number of bytes kept from the start. Cutting 3 bytes before the end of an item leaves
    // its first id whole, so a stream that told ids as it met them would be caught.
    std::size_t kept;
    std::function<HRESULT(IKvsStream&)> read;
  };
  const Case cases[] = {
      {"id array cut in its second id", arrayEnd - 3,
       [](IKvsStream& r) {
         KvsArray<kvsWorkID> ids;
         return r.readWorkIDArray(ids);
       }},
      {"object reference cut after its id", geometryEnd - 3,
       [](IKvsStream& r) {
         KvsArray<kvsWorkID> ids;
         KvsEntityGeometry item;
         HRESULT hr = r.readWorkIDArray(ids);
         // The array before the cut item is read well and its notices are rightful; clearing here
         // leaves only what the failing read tells.
         RecordingWatcher::heard.clear();
         if (SUCCEEDED(hr)) hr = r.readGeometry(item);
         return hr;
       }},
      {"variants cut in the second value", bytes.size() - 3,
       [](IKvsStream& r) {
         KvsArray<kvsWorkID> ids;
         KvsEntityGeometry item;
         KvsArray<KVSVariant> values;
         HRESULT hr = r.readWorkIDArray(ids);
         if (SUCCEEDED(hr)) hr = r.readGeometry(item);
         // As above, the two good items' notices are dropped so that only the cut variant array is
         // judged.
         RecordingWatcher::heard.clear();
         if (SUCCEEDED(hr)) hr = r.readVariantArray(values);
         return hr;
       }},
  };
  RecordingWatcher watcher("w");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvsStreamPtr r = NewStream();
    ASSERT_EQ(r->setStreamRawData(bytes.data(), static_cast<DWORD>(c.kept)), S_OK);
    watcher.Start();
    RecordingWatcher::heard.clear();
    EXPECT_EQ(c.read(*r), KVS_E_STREAM_FORMAT);
    watcher.Stop();
    // Even the "begin" notice must be missing in the first case, where the failing read is the
    // stream's first.
    EXPECT_EQ(RecordingWatcher::heard, std::vector<std::string>{});
  }
  KvsStreamPtr r = CopyOf(s);
  KvsArray<kvsWorkID> ids;
  KvsEntityGeometry item;
  KvsArray<KVSVariant> values;
  RecordingWatcher::heard.clear();
  watcher.Start();
  ASSERT_EQ(r->readWorkIDArray(ids), S_OK);
  ASSERT_EQ(r->readGeometry(item), S_OK);
  ASSERT_EQ(r->readVariantArray(values), S_OK);
  watcher.Stop();
  // The ids come in filed order: 36 and 1 from the array, 36 from the reference, 1 from the
  // variant. "begin" is heard once although three reads were made, and "end" once the data is used
  // up.
  EXPECT_EQ(RecordingWatcher::heard, (std::vector<std::string>{"w: begin", "w: id 36 -1", "w: id 1 -1",
                                                               "w: id 36 -1", "w: id 1 -1", "w: end"}));
}

// Arrays without ids under a watcher: read whole with the stream's begin and end notices and nothing
// else; a damaged one tells the watcher nothing and leaves the array as it was.
TEST(KvsStream, AnArrayWithoutIdsIsReadWholeUnderAWatcher) {
  const KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0, 1, 0), KvGePoint3d(20, 1, 0)));
  KvsStreamPtr s = NewStream();
  s->writeVariantArray(ArrayOf<KVSVariant>({KVSVariant(std::int32_t(5)), KVSVariant(2.5)}));
  s->writeGeometryList(ArrayOf<KvsEntityGeometry>({line, line}), true);
  RecordingWatcher watcher("w");
  {
    KvsStreamPtr r = CopyOf(s);
    KvsArray<KVSVariant> values;
    // One line is in the target beforehand; two are expected after the read, so it replaces the
    // content and does not append.
    KvsArray<KvsEntityGeometry> items = ArrayOf<KvsEntityGeometry>({line});
    RecordingWatcher::heard.clear();
    watcher.Start();
    ASSERT_EQ(r->readVariantArray(values), S_OK);
    ASSERT_EQ(r->readGeometryList(items), S_OK);
    watcher.Stop();
    ASSERT_EQ(values.GetSize(), 2);
    EXPECT_EQ(static_cast<std::int32_t>(values[0]), 5);
    EXPECT_EQ(static_cast<double>(values[1]), 2.5);
    EXPECT_TRUE(SameArrays(items, ArrayOf<KvsEntityGeometry>({line, line})));
    EXPECT_EQ(r->getRemainingSize(), 0u);
    // Neither array holds an id, yet both notices come: they belong to reading the stream, not to
    // finding ids.
    EXPECT_EQ(RecordingWatcher::heard, (std::vector<std::string>{"w: begin", "w: end"}));
  }
  KvsStreamPtr r = NewStream();
  // Dropping 3 bytes cuts the second line of the list, while the variant array before it stays
  // whole.
  ASSERT_EQ(r->setStreamRawData(s->getStreamData(0), s->getStreamDataSize(0) - 3), S_OK);
  KvsArray<KVSVariant> values;
  KvsArray<KvsEntityGeometry> items = ArrayOf<KvsEntityGeometry>({line});
  // This read happens before the watcher starts, so it moves the stream to the cut list without a
  // notice.
  ASSERT_EQ(r->readVariantArray(values), S_OK);
  const DWORD position = r->getPosition();
  RecordingWatcher::heard.clear();
  watcher.Start();
  EXPECT_EQ(r->readGeometryList(items), KVS_E_STREAM_FORMAT);
  watcher.Stop();
  EXPECT_EQ(r->getPosition(), position);
  EXPECT_TRUE(SameArrays(items, ArrayOf<KvsEntityGeometry>({line})));
  EXPECT_EQ(RecordingWatcher::heard, std::vector<std::string>{});
}

// An arc whose normal or reference vector is too short to give a plane is refused, the item and the
// position kept; vectors unit and perpendicular within the reader's tolerance are kept as filed.
TEST(KvsStream, ArcsWithoutAPlaneAreRefused) {
  // The six components are chosen so that the vectors are exact enough to be kept: 0.48² + 0.36² +
  // 0.8² = 1 and 0.48 * 0.6 - 0.36 * 0.8 = 0. The nonzero ones all differ, so WithDouble can
  // replace one component at a time.
  KvGeCircArc3d arc;
  ASSERT_TRUE(arc.setFiled(KvGePoint3d(1, 2, 3), KvGeVector3d(0.48, 0.36, 0.8), KvGeVector3d(0.6, -0.8, 0),
                           2.0, 0.5, 1.5, 1e-10));
  EXPECT_EQ(arc.normal(), KvGeVector3d(0.48, 0.36, 0.8));
  EXPECT_EQ(arc.refVec(), KvGeVector3d(0.6, -0.8, 0));
  KvsStreamPtr s = NewStream();
  ASSERT_EQ(s->writeGeometry(KvsEntityGeometry(arc)), S_OK);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> replaced;  // each double of the record and its new value
    HRESULT expected;
  };
  // The limit for a usable vector lies between the lengths 1e-12, refused, and 1e-9, accepted. The
  // long ones, such as 1.5e308 * √2, exceed the largest double although their components do not.
  const Case cases[] = {
      {"zero normal", {{0.48, 0.0}, {0.36, 0.0}, {0.8, 0.0}}, KVS_E_STREAM_FORMAT},
      {"normal 1e-12 long", {{0.48, 0.48e-12}, {0.36, 0.36e-12}, {0.8, 0.8e-12}}, KVS_E_STREAM_FORMAT},
      {"zero reference vector", {{0.6, 0.0}, {-0.8, 0.0}}, KVS_E_STREAM_FORMAT},
      {"reference vector 1e-12 long", {{0.6, 0.6e-12}, {-0.8, -0.8e-12}}, KVS_E_STREAM_FORMAT},
      {"normal 1e-9 long", {{0.48, 0.48e-9}, {0.36, 0.36e-9}, {0.8, 0.8e-9}}, S_OK},
      // Longer than the largest double: measured without overflow, so each keeps its direction.
      {"normal longer than the largest double", {{0.48, 1.5e308}, {0.36, 1.5e308}, {0.8, 0.0}}, S_OK},
      {"reference vector longer than the largest double",
       {{0.6, 1.7e308}, {-0.8, -1.7e308}, {0.8, 0.0}, {0.48, 0.6}, {0.36, 0.8}},
       S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes(s->getStreamData(0), s->getStreamData(0) + s->getStreamDataSize(0));
    // The replacements run in order, and the order counts in the last case: 0.8 is set to 0.0
    // before 0.36 becomes 0.8, and 0.6 is replaced before 0.48 becomes 0.6. The normal ends as
    // (0.6, 0.8, 0), no longer perpendicular to the reference vector.
    for (const auto& [from, to] : c.replaced) {
      // WithDouble takes a stream, so the bytes changed so far are put into a new one for each
      // step.
      KvsStreamPtr step = NewStream();
      ASSERT_EQ(step->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
      bytes = WithDouble(*step, from, to);
    }
    KvsEntityGeometry read;
    EXPECT_EQ(ReadItem(bytes, read), c.expected);
    if (FAILED(c.expected)) continue;
    // What is read is a plane: unit, perpendicular vectors, the normal along the one filed.
    const KvGeCircArc3d& got = read.circarc();
    EXPECT_NEAR(got.normal().length(), 1.0, 1e-12);
    EXPECT_NEAR(got.refVec().length(), 1.0, 1e-12);
    EXPECT_NEAR(got.normal().dotProduct(got.refVec()), 0.0, 1e-12);
    // The expected direction is made by applying the same replacements, in the same order, to the
    // arc's normal.
    KvGeVector3d filed = arc.normal();
    for (const auto& [from, to] : c.replaced) {
      for (unsigned k = 0; k < 3; ++k)
        if (filed[k] == from) filed[k] = to;
    }
    // Dividing by the largest component brings very long and very short normals to ordinary size,
    // so that their length neither overflows nor falls under the tolerance of isParallelTo.
    filed /= std::max({std::fabs(filed.x), std::fabs(filed.y), std::fabs(filed.z)});
    EXPECT_TRUE(got.normal().isParallelTo(filed));
    // Parallel vectors may still point opposite ways; the sign rules out a normal turned over,
    // which would reverse the arc.
    EXPECT_GT(got.normal().dotProduct(filed), 0.0);
  }
  // Every cut of the arc's record is refused and every flipped byte reads or is refused, the item and
  // the position kept (ReadItem's checks); an arc read has unit, perpendicular vectors.
  const std::vector<BYTE> bytes(s->getStreamData(0), s->getStreamData(0) + s->getStreamDataSize(0));
  // The lengths run from 0 to one byte short of the whole record, so the empty stream is among the
  // cuts.
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    KvsEntityGeometry read;
    EXPECT_TRUE(FAILED(ReadItem(std::vector<BYTE>(bytes.begin(), bytes.begin() + kept), read))) << "cut at " << kept;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // The three masks change the lowest bit, the highest bit and all bits of a byte, which gives
    // slight changes of a value, turned signs and wild values.
    for (const BYTE mask : {BYTE{0x01}, BYTE{0x80}, BYTE{0xFF}}) {
      std::vector<BYTE> flipped = bytes;
      flipped[at] ^= mask;
      KvsEntityGeometry read;
      // A flip may turn the record into an item of another kind that reads well, so circarc() is
      // asked only of a circular arc.
      if (FAILED(ReadItem(flipped, read)) || read.geometryType() != KvsEntityGeometry::kCircArc) continue;
      const KvGeCircArc3d& got = read.circarc();
      // The tolerance is wider than in the cases above, because a slightly changed vector may be
      // near enough to a unit one to be kept as filed.
      EXPECT_NEAR(got.normal().length(), 1.0, 1e-9) << at;
      EXPECT_NEAR(got.refVec().length(), 1.0, 1e-9) << at;
      EXPECT_NEAR(got.normal().dotProduct(got.refVec()), 0.0, 1e-9) << at;
    }
  }
}

// An arc whose reference vector lies close to its normal is read as one whose next read keeps it: the
// bytes written after the first read are the bytes written after every later one.
TEST(KvsStream, AnArcWithItsReferenceNearItsNormalStaysPutFromTheFirstSave) {
  // The angles go down to 1e-9, where almost all of the reference vector lies along the normal and
  // very little is left to tell its direction.
  for (const double off : {1e-7, 1e-8, 3e-9, 1e-9}) {
    SCOPED_TRACE(off);
    // Filed by another writer: the reference vector `off` radians from the normal (kept as given by
    // the large tolerance).
    const KvGeVector3d normal(0.48, 0.36, 0.8);
    // Perpendicular to the normal, so it is both the direction used to tilt the filed vector and
    // the reference vector expected back.
    const KvGeVector3d across(0.6, -0.8, 0.0);
    KvGeCircArc3d filed;
    ASSERT_TRUE(filed.setFiled(KvGePoint3d(1, 2, 3), normal, normal * std::cos(off) + across * std::sin(off), 2.0,
                               0.5, 1.5, 1.0));
    KvsStreamPtr first = NewStream();
    ASSERT_EQ(first->writeGeometry(KvsEntityGeometry(filed)), S_OK);
    std::vector<BYTE> bytes(first->getStreamData(0), first->getStreamData(0) + first->getStreamDataSize(0));
    std::vector<std::vector<BYTE>> saves;
    // Each pass reads the bytes that the pass before it wrote; only the first reads the other
    // writer's record. The first save may differ from that record, but the later saves must equal
    // the first.
    for (int save = 0; save < 3; ++save) {
      KvsEntityGeometry read;
      ASSERT_EQ(ReadItem(bytes, read), S_OK);
      const KvGeCircArc3d& got = read.circarc();
      EXPECT_NEAR(got.normal().dotProduct(got.refVec()), 0.0, 1e-10);
      // Taking the normal's part away leaves about 1e-9 of length in the closest case. Rounding
      // errors near 1e-16 grow to about 1e-7 when that is made a unit vector, so the limit is
      // 1e-6.
      EXPECT_LT((got.refVec() - across).length(), 1e-6);
      KvsStreamPtr out = NewStream();
      ASSERT_EQ(out->writeGeometry(read), S_OK);
      bytes.assign(out->getStreamData(0), out->getStreamData(0) + out->getStreamDataSize(0));
      saves.push_back(bytes);
    }
    EXPECT_EQ(saves[1], saves[0]);
    EXPECT_EQ(saves[2], saves[0]);
  }
}

// A very long reference vector keeps its direction: the arc neither collapses nor changes on a round trip.
TEST(KvsStream, ArcsWithVeryLongVectorsRoundTrip) {
  // Squaring 1e200 gives 1e400, beyond the largest double, so a plain length would be infinite.
  // The radius and angles avoid 1.0, which leaves the unit components as the values of the arc
  // that the replacement below is meant for.
  const KvGeCircArc3d arc(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1e200), KvGeVector3d(0, 1e200, 0), 2.0,
                          0.0, 1.5);
  EXPECT_EQ(arc.refVec(), KvGeVector3d(0, 1, 0));
  EXPECT_EQ(arc.normal(), KvGeVector3d(0, 0, 1));
  KvsStreamPtr s = NewStream();
  ASSERT_EQ(s->writeGeometry(KvsEntityGeometry(arc)), S_OK);
  // The same arc written by another writer with its vectors unscaled (the units' 1.0 become 1e300).
  const std::vector<BYTE> bytes = WithDouble(*s, 1.0, 1e300);
  KvsStreamPtr r = NewStream();
  ASSERT_EQ(r->setStreamRawData(bytes.data(), static_cast<DWORD>(bytes.size())), S_OK);
  KvsEntityGeometry read;
  ASSERT_EQ(r->readGeometry(read), S_OK);
  // The vectors of length 1e300 must be brought back to the same unit vectors, so the arc equals
  // the one made here.
  EXPECT_TRUE(read.circarc().isEqualTo(arc));
}

}  // namespace KVS_UNITY_ID
}  // namespace
