// Named parameter records: the new record, copying, and their allocation.
#include <KVSGeometry.h>

#include <KT/Testing/KtTesting.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace KVS_UNITY_ID {

// Checks field by field, so a failure names the field that differs. A field added to KvsParam has
// to be added here too, or the copy tests will not notice when it is lost.
void ExpectSame(const KvsParam& a, const KvsParam& b) {
  EXPECT_EQ(a.m_point, b.m_point);
  EXPECT_EQ(a.m_vector, b.m_vector);
  EXPECT_EQ(a.m_real, b.m_real);
  EXPECT_EQ(a.m_type, b.m_type);
  EXPECT_EQ(a.m_string, b.m_string);
  EXPECT_EQ(a.m_integer, b.m_integer);
  EXPECT_EQ(a.m_name, b.m_name);
}

TEST(KvsParam, NewRecordHoldsTheRealMarker) {
  const KvsParam param;
  EXPECT_EQ(param.m_type, KvsParam::kReal);
  // Pins the number as well as the name: renumbering kReal would still pass the check above and
  // fail here.
  EXPECT_EQ(param.m_type, 4);
  EXPECT_EQ(param.m_real, -0.12345);
  EXPECT_EQ(param.m_point, KvGePoint3d(0, 0, 0));
  EXPECT_EQ(param.m_vector, KvGeVector3d(0, 0, 0));
  EXPECT_TRUE(param.m_string.IsEmpty());
  EXPECT_EQ(param.m_integer, 0);
  EXPECT_TRUE(param.m_name.IsEmpty());
}

// The source's fields are set away from a new record's values, so a field that copying skips shows
// up as a mismatch.
TEST(KvsParam, CopiesAllSevenFieldsAndSurvivesSelfAssignment) {
  KvsParam source;
  source.m_point = KvGePoint3d(3, 4, 5);
  source.m_vector = KvGeVector3d::kXAxis;
  source.m_real = 500.0;
  source.m_type = KvsParam::kPoint;
  source.m_string = u"value";
  source.m_integer = 7;
  source.m_name = u"OldScale";

  KvsParam target;
  target = source;
  ExpectSame(target, source);
  const KvsParam copy(source);
  ExpectSame(copy, source);

  // The reference turns the next assignment into a self-assignment. The strings are most at risk:
  // freeing the old text before copying would lose it.
  KvsParam& alias = target;
  target = alias;
  ExpectSame(target, source);

  // Kept in lists, as the parameter list does.
  KvsParamList list;
  list.m_params.Add(source);
  list.m_params.Add(KvsParam());
  ASSERT_EQ(list.m_params.GetSize(), 2);
  ExpectSame(list.m_params[0], source);
  EXPECT_EQ(list.m_params[1].m_real, -0.12345);
}

// The order matters: setText runs while m_real still holds -0.12345, and setReal runs while
// m_string holds a text, so each setter is seen leaving the other's value alone.
TEST(KvsParam, StoringARealOrATextSetsItsTypeAndKeepsTheRest) {
  KvsParam param;
  param.m_point = KvGePoint3d(1, 2, 3);
  param.m_integer = 9;
  param.m_name = u"OldScale";
  param.setText(u"newobject");
  EXPECT_EQ(param.m_type, 16);
  EXPECT_EQ(param.m_string, KvsStringW(u"newobject"));
  EXPECT_EQ(param.m_real, -0.12345);
  param.setReal(2.5);
  EXPECT_EQ(param.m_type, 4);
  EXPECT_EQ(param.m_real, 2.5);
  EXPECT_EQ(param.m_string, KvsStringW(u"newobject")) << "the text stays, only the type says which is meant";
  EXPECT_EQ(param.m_point, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(param.m_integer, 9);
  EXPECT_EQ(param.m_name, KvsStringW(u"OldScale"));
}

TEST(KvsParam, NewAndDeleteGoThroughKtAccountedWithItsHeader) {
  // Takes a new snapshot on each call. The test compares with the count taken before, so other
  // live parameter records do not disturb it.
  const auto count = [] {
    const auto blocks = kvs::testing::kt::liveBlocks();
    return std::count_if(blocks.begin(), blocks.end(), [](const kvs::testing::kt::LiveBlock& b) {
      return b.file == "KVSGeometry.h" && b.line == 3904 && b.kind == 0 && b.size == sizeof(KvsParam);
    });
  };
  const auto before = count();
  KvsParam* param = new KvsParam;
  ASSERT_NE(param, nullptr);
  EXPECT_EQ(count(), before + 1);
  delete param;
  EXPECT_EQ(count(), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
