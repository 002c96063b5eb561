// The property value: the code each assignment sets, the conversions of every kind, the text forms,
// SetType, and copies that own their arrays.
#include <KvTyp/KvTypValues.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

const GUID kSomeGuid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Copies the characters at once, because the pointer the conversion gives is good only until the
// variant changes or goes.
KvsStringW TextOf(const KVSVariant& v) { return KvsStringW(static_cast<const WCHAR*>(v)); }

TEST(KVSVariant, AssignmentsSetTheirCodes) {
  // One variant runs through the whole table without a reset between rows, so every row also tests
  // leaving the previous kind, for example the work id that is still there when IntArray() is
  // called.
  KVSVariant v;
  EXPECT_EQ(v.GetType(), 0);
  struct Case {
    const char* what;
    void (*assign)(KVSVariant&);
    std::int32_t code;
  };
  // Three of the array rows assign nothing: calling IntArray(), DoubleArray() or ByteArray() on a
  // value of another kind first makes it that kind, and the code follows. The cleared row comes
  // after the byte array, so it has elements to give up.
  const Case cases[] = {
      {"double", [](KVSVariant& x) { x = 2.5; }, 3},
      {"string", [](KVSVariant& x) { x = KvsStringW(u"abc"); }, 9},
      {"wide text", [](KVSVariant& x) { x = u"abc"; }, 9},
      {"null wide text", [](KVSVariant& x) { x = static_cast<const WCHAR*>(nullptr); }, 9},
      {"bool", [](KVSVariant& x) { x = true; }, 8},
      {"colour word", [](KVSVariant& x) { x = DWORD(0xFC000000); }, 1},
      {"int", [](KVSVariant& x) { x = std::int32_t(-7); }, 1},
      {"point", [](KVSVariant& x) { x = KvGePoint3d(1, 2, 3); }, 21},
      {"vector", [](KVSVariant& x) { x = KvGeVector3d(1, 2, 3); }, 22},
      {"work id", [](KVSVariant& x) { x = kvsWorkID(kSomeGuid); }, 20},
      {"int array", [](KVSVariant& x) { x.IntArray().Add(1); }, 5},
      {"real array", [](KVSVariant& x) { x.DoubleArray().Add(1.0); }, 6},
      {"string array", [](KVSVariant& x) { x = KvsArray<KvsStringW>(); }, 7},
      {"byte array", [](KVSVariant& x) { x.ByteArray().Add(BYTE(1)); }, 11},
      {"cleared", [](KVSVariant& x) { x.Clear(); }, 0},
      {"constructed from double", [](KVSVariant& x) { x = KVSVariant(2.0); }, 3},
      {"constructed from bool", [](KVSVariant& x) { x = KVSVariant(false); }, 8},
      {"constructed from colour word", [](KVSVariant& x) { x = KVSVariant(DWORD(5)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.assign(v);  // each replaces whatever the one before left
    EXPECT_EQ(v.GetType(), c.code);
  }
}

// Every kind read through every conversion: double, text, int, bool, point and vector (the same
// coordinates), work id. A conversion that does not match the kind answers its zero value.
TEST(KVSVariant, ConversionsOfEveryKind) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One value with the answer expected from each conversion. xyz serves both point and vector, and
  // hasId picks between kSomeGuid and the null id.
  struct Row {
    const char* what;
    KVSVariant value;
    double real;
    const char16_t* text;
    std::int32_t integer;
    bool flag;
    double xyz[3];
    bool hasId;
  };
  // Points, vectors, ids and arrays are set by assignment or through an array accessor, so make
  // wraps those statements into one expression that can initialise a row.
  auto make = [](auto assign) {
    KVSVariant v;
    assign(v);
    return v;
  };
  // Reals cut toward zero and stop at the int limits. The colour word 0xFC000000 is 4227858432
  // unsigned and reads as 4227858432 - 4294967296 = -67108864, while the text 4227858432 is parsed
  // as a real and saturates at INT_MAX. Text counts as far as its leading number goes: 12.75abc
  // gives 12.75, 7e+ gives 7, and 0x1F stops after the 0.
  const Row rows[] = {
      {"empty", KVSVariant(), 0.0, u"", 0, false, {0, 0, 0}, false},
      {"int", KVSVariant(std::int32_t(-7)), -7.0, u"-7", -7, true, {0, 0, 0}, false},
      {"int zero", KVSVariant(std::int32_t(0)), 0.0, u"0", 0, false, {0, 0, 0}, false},
      {"colour word", KVSVariant(DWORD(0xFC000000)), -67108864.0, u"-67108864", -67108864, true, {0, 0, 0}, false},
      {"real", KVSVariant(2.5), 2.5, u"2.5", 2, true, {0, 0, 0}, false},
      {"negative real truncates", KVSVariant(-2.9), -2.9, u"-2.9", -2, true, {0, 0, 0}, false},
      {"real to six digits", KVSVariant(0.1234567), 0.1234567, u"0.123457", 0, true, {0, 0, 0}, false},
      {"real zero", KVSVariant(0.0), 0.0, u"0", 0, false, {0, 0, 0}, false},
      {"large real saturates", KVSVariant(1e20), 1e20, u"1e+20", INT_MAX, true, {0, 0, 0}, false},
      {"small real saturates", KVSVariant(-1e20), -1e20, u"-1e+20", INT_MIN, true, {0, 0, 0}, false},
      {"int range edge", KVSVariant(2147483647.9), 2147483647.9, u"2.14748e+09", INT_MAX, true, {0, 0, 0}, false},
      {"infinity", KVSVariant(inf), inf, u"inf", INT_MAX, true, {0, 0, 0}, false},
      {"NaN", KVSVariant(nan), nan, u"nan", 0, false, {0, 0, 0}, false},
      {"true", KVSVariant(true), 1.0, u"1", 1, true, {0, 0, 0}, false},
      {"false", KVSVariant(false), 0.0, u"0", 0, false, {0, 0, 0}, false},
      {"number text", KVSVariant(u"12.75abc"), 12.75, u"12.75abc", 12, true, {0, 0, 0}, false},
      {"spaced exponent text", KVSVariant(u" \t-3e2x"), -300.0, u" \t-3e2x", -300, true, {0, 0, 0}, false},
      {"signed text", KVSVariant(u"+4"), 4.0, u"+4", 4, true, {0, 0, 0}, false},
      {"fraction text", KVSVariant(u".5"), 0.5, u".5", 0, true, {0, 0, 0}, false},
      {"half exponent", KVSVariant(u"7e+"), 7.0, u"7e+", 7, true, {0, 0, 0}, false},
      {"huge text", KVSVariant(u"1e999"), inf, u"1e999", INT_MAX, true, {0, 0, 0}, false},
      {"tiny text", KVSVariant(u"-1e-999"), 0.0, u"-1e-999", 0, false, {0, 0, 0}, false},
      {"big integer text", KVSVariant(u"4227858432"), 4227858432.0, u"4227858432", INT_MAX, true, {0, 0, 0}, false},
      {"word text", KVSVariant(u"abc"), 0.0, u"abc", 0, false, {0, 0, 0}, false},
      {"text of infinity", KVSVariant(u"inf"), 0.0, u"inf", 0, false, {0, 0, 0}, false},
      {"text of NaN", KVSVariant(u"nan"), 0.0, u"nan", 0, false, {0, 0, 0}, false},
      {"hexadecimal text", KVSVariant(u"0x1F"), 0.0, u"0x1F", 0, false, {0, 0, 0}, false},
      {"empty text", KVSVariant(u""), 0.0, u"", 0, false, {0, 0, 0}, false},
      {"point", make([](KVSVariant& v) { v = KvGePoint3d(1, 2, 3); }), 0.0, u"", 0, false, {1, 2, 3}, false},
      {"vector", make([](KVSVariant& v) { v = KvGeVector3d(4, 5, 6); }), 0.0, u"", 0, false, {4, 5, 6}, false},
      {"work id", make([](KVSVariant& v) { v = kvsWorkID(kSomeGuid); }), 0.0, u"", 0, false, {0, 0, 0}, true},
      {"int array", make([](KVSVariant& v) { v.IntArray().Add(9); }), 0.0, u"", 0, false, {0, 0, 0}, false},
      {"real array", make([](KVSVariant& v) { v.DoubleArray().Add(9.0); }), 0.0, u"", 0, false, {0, 0, 0}, false},
      {"string array", make([](KVSVariant& v) { v.StringArray().Add(KvsStringW(u"9")); }), 0.0, u"", 0, false, {0, 0, 0}, false},
      {"byte array", make([](KVSVariant& v) { v.ByteArray().Add(BYTE(9)); }), 0.0, u"", 0, false, {0, 0, 0}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::int32_t type = r.value.GetType();
    const double real = r.value;
    // NaN compares unequal to itself, so EXPECT_EQ would fail on a correct answer.
    if (std::isnan(r.real))
      EXPECT_TRUE(std::isnan(real));
    else
      EXPECT_EQ(real, r.real);
    EXPECT_EQ(TextOf(r.value), KvsStringW(r.text));
    EXPECT_EQ(static_cast<std::int32_t>(r.value), r.integer);
    EXPECT_EQ(static_cast<bool>(r.value), r.flag);
    const KvGePoint3d point = r.value;
    const KvGeVector3d vector = r.value;
    EXPECT_EQ(point, KvGePoint3d(r.xyz[0], r.xyz[1], r.xyz[2]));
    EXPECT_EQ(vector, KvGeVector3d(r.xyz[0], r.xyz[1], r.xyz[2]));
    const kvsWorkID id = r.value;
    EXPECT_EQ(id, r.hasId ? kvsWorkID(kSomeGuid) : kvsWorkID());
    EXPECT_EQ(r.value.GetType(), type);  // no conversion changes the kind
  }
}

// Reals print with the layer's decimal point, and texts read back with it.
TEST(KVSVariant, TextFormsFollowTheDecimalPoint) {
  kvs::standin::SetDecimalPoint(u',');
  KVSVariant v(2.5);
  EXPECT_EQ(TextOf(v), KvsStringW(u"2,5"));
  // The copy is built from the text 2,5. A reader that knew only the point would stop at the comma
  // and answer 2.
  KVSVariant text(static_cast<const WCHAR*>(v));
  EXPECT_EQ(static_cast<double>(text), 2.5);
  text = u"3.25";  // '.' always reads as a decimal point
  EXPECT_EQ(static_cast<double>(text), 3.25);
}

// The text of a scalar lives in the variant until it changes; assigning a variant its own text or
// array keeps the value.
TEST(KVSVariant, OwnTextAndArrayAssignBackSafely) {
  KVSVariant v(std::int32_t(42));
  const WCHAR* text = v;
  EXPECT_EQ(KvsStringW(text), KvsStringW(u"42"));
  // The right side points into v's own text, so the assignment must take its characters before it
  // frees or overwrites them.
  v = text;
  EXPECT_EQ(v.GetType(), KVSVariant::kKvsString);
  EXPECT_EQ(TextOf(v), KvsStringW(u"42"));
  v = KvsStringW(static_cast<const WCHAR*>(v));
  EXPECT_EQ(TextOf(v), KvsStringW(u"42"));

  v.StringArray().Add(KvsStringW(u"a"));
  v.StringArray().Add(KvsStringW(u"b"));
  // The source is the very array v owns; freeing the old elements first would leave nothing to
  // copy.
  v = v.StringArray();
  ASSERT_EQ(v.StringArray().GetSize(), 2);
  EXPECT_EQ(v.StringArray()[1], KvsStringW(u"b"));
  v = v.StringArray()[1];  // an element of the array the assignment frees
  EXPECT_EQ(TextOf(v), KvsStringW(u"b"));
}

TEST(KVSVariant, SetTypeMakesAnEmptyValueOfTheKind) {
  for (std::int32_t code : {0, 1, 3, 5, 6, 7, 8, 9, 11, 20, 21, 22}) {
    SCOPED_TRACE(code);
    // Each round starts from the text 17, which reads as 17.0, so a leftover value would show in
    // the checks for zero.
    KVSVariant v(u"17");
    v.SetType(code);
    EXPECT_EQ(v.GetType(), code);
    EXPECT_EQ(static_cast<double>(v), 0.0);
    EXPECT_EQ(KvGePoint3d(v), KvGePoint3d());
    EXPECT_TRUE(kvsWorkID(v).isNull());
    // Codes 1, 3 and 8, the int, the real and the bool, have a zero that prints as 0; the other
    // kinds have an empty text.
    const bool scalar = code == 1 || code == 3 || code == 8;
    EXPECT_EQ(TextOf(v), KvsStringW(scalar ? u"0" : u""));
  }
  KVSVariant v;
  v.IntArray().Add(1);
  // The kind is the same as before, yet the array must come out empty: SetType resets the value
  // even when the code does not change.
  v.SetType(KVSVariant::kKvsIntArray);
  EXPECT_EQ(v.IntArray().GetSize(), 0);
  // Asking for another kind's array makes the value that kind.
  v.IntArray().Add(1);
  EXPECT_EQ(v.DoubleArray().GetSize(), 0);
  EXPECT_EQ(v.GetType(), KVSVariant::kKvsRealArray);
}

TEST(KVSVariant, SetTypeOfAnUnknownCodeIsMisuse) {
  // Codes on both sides of the known range and in the gaps within it.
  for (std::int32_t code : {-1, 2, 4, 10, 12, 19, 23}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(KVSVariant::IsKnownType(code));
    // A real value, so that an unchanged code 3 can be told from a refusal that had already
    // cleared the variant to 0.
    KVSVariant v(1.5);
    EXPECT_THROW(v.SetType(code), kvs::testing::StandInMisuse);
    EXPECT_EQ(v.GetType(), KVSVariant::kKvsReal);  // refused before anything changed
  }
  kvs::testing::acknowledgeMisuse();
}

TEST(KVSVariant, CopiesOwnTheirArrays) {
  KVSVariant a;
  a.StringArray().Add(KvsStringW(u"one"));
  KVSVariant b(a);
  b.StringArray().Add(KvsStringW(u"two"));
  EXPECT_EQ(a.StringArray().GetSize(), 1);
  EXPECT_EQ(b.StringArray().GetSize(), 2);

  KVSVariant ints, reals, bytes;
  ints.IntArray().Add(5);
  reals.DoubleArray().Add(0.5);
  bytes.ByteArray().Add(BYTE(0xAB));
  // The targets start as reals, so each assignment has to change the kind as well as copy the
  // elements.
  KVSVariant intsCopy(2.0), realsCopy(2.0), bytesCopy(2.0);
  intsCopy = ints;
  realsCopy = reals;
  bytesCopy = bytes;
  ints.Clear();  // the copies keep their own elements
  // Asking for an int array turns this value into another kind and drops its reals; realsCopy must
  // not notice.
  reals.IntArray();
  // Written in place, without any resize, so a shared buffer would show 0 in bytesCopy.
  bytes.ByteArray()[0] = 0;
  EXPECT_EQ(intsCopy.GetType(), KVSVariant::kKvsIntArray);
  EXPECT_EQ(intsCopy.IntArray()[0], 5);
  EXPECT_EQ(realsCopy.DoubleArray()[0], 0.5);
  EXPECT_EQ(bytesCopy.ByteArray()[0], 0xAB);

  b = b;  // self-assignment keeps the value
  EXPECT_EQ(b.StringArray().GetSize(), 2);
  b = KVSVariant(u"x");  // assignment of another kind frees the array
  EXPECT_EQ(TextOf(b), KvsStringW(u"x"));
}

// Variants move as raw bytes when a KvsArray grows; each keeps its value and its own array.
TEST(KVSVariant, LiveInAGrowingArray) {
  KvsArray<KVSVariant> list;
  for (int i = 0; i < 100; ++i) {
    KVSVariant v;
    // The remainder picks the kind: a string, an int array or a plain real, so that values with
    // and without storage of their own sit side by side while the list grows.
    if (i % 3 == 0) v = KvsStringW(u"text");
    if (i % 3 == 1) v.IntArray().Add(i);
    if (i % 3 == 2) v = double(i);
    list.Add(v);
  }
  KvsArray<KVSVariant> copy(list);
  // The originals go before the checks, so the copy is read with nothing left of the list it came
  // from.
  list.RemoveAll();
  ASSERT_EQ(copy.GetSize(), 100);
  // 99 is divisible by 3 and holds text; 97 leaves 1 and holds an array; 98 leaves 2 and holds a
  // real.
  EXPECT_EQ(TextOf(copy[99]), KvsStringW(u"text"));
  EXPECT_EQ(copy[97].IntArray()[0], 97);
  EXPECT_EQ(static_cast<double>(copy[98]), 98.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
