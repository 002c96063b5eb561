// The property value: the code each assignment sets, and copies that own their arrays.
#include <KvTyp/KvTypValues.h>

#include <gtest/gtest.h>

namespace {

TEST(KVSVariant, AssignmentsSetTheirCodes) {
  KVSVariant v;
  EXPECT_EQ(v.GetType(), 0);
  struct Case {
    const char* what;
    void (*assign)(KVSVariant&);
    std::int32_t code;
  };
  const Case cases[] = {
      {"double", [](KVSVariant& x) { x = 2.5; }, 3},
      {"string", [](KVSVariant& x) { x = KvsStringW(u"abc"); }, 9},
      {"wide text", [](KVSVariant& x) { x = u"abc"; }, 9},
      {"bool", [](KVSVariant& x) { x = true; }, 8},
      {"colour word", [](KVSVariant& x) { x = DWORD(0xFC000000); }, 1},
      {"int", [](KVSVariant& x) { x = std::int32_t(-7); }, 1},
      {"point", [](KVSVariant& x) { x = KvGePoint3d(1, 2, 3); }, 21},
      {"vector", [](KVSVariant& x) { x = KvGeVector3d(1, 2, 3); }, 22},
      {"real array", [](KVSVariant& x) { x.DoubleArray().Add(1.0); }, 6},
      {"cleared", [](KVSVariant& x) { x.Clear(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.assign(v);
    EXPECT_EQ(v.GetType(), c.code);
  }
  v = DWORD(0xFC000000);
  EXPECT_EQ(static_cast<std::int32_t>(v), std::int32_t(0xFC000000));
  v = true;
  EXPECT_EQ(KvsStringW(static_cast<const WCHAR*>(v)), KvsStringW(u"1"));
}

TEST(KVSVariant, CopiesOwnTheirArraysAndSetTypeEmpties) {
  KVSVariant a;
  a.SetType(KVSVariant::kKvsStringArray);
  a.StringArray().Add(KvsStringW(u"one"));
  KVSVariant b(a);
  b.StringArray().Add(KvsStringW(u"two"));
  EXPECT_EQ(a.StringArray().GetSize(), 1);
  EXPECT_EQ(b.StringArray().GetSize(), 2);

  KvsArray<KVSVariant> list;
  list.Add(a);
  list.Add(b);
  list.Add(KVSVariant(3.0));
  EXPECT_EQ(list[1].GetType(), KVSVariant::kKvsStringArray);
  EXPECT_EQ(static_cast<double>(list[2]), 3.0);

  b.SetType(KVSVariant::kKvsStringArray);
  EXPECT_EQ(b.StringArray().GetSize(), 0);
  b = b;  // self-assignment keeps the value
  EXPECT_EQ(b.GetType(), KVSVariant::kKvsStringArray);
}

}  // namespace
