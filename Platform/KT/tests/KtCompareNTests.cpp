// The comparison of the first n characters.
#include <KT/KtCompareN.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

TEST(KtCompareN, FirstCharactersAsCompare) {
  const KvsStringW text(u"dia2");
  struct Row {
    const char16_t* other;
    int count;
    int expected;
  };
  // The text is "dia2". "dib" gives -1 because a sorts before b, "di" gives 1 because it ends
  // first, and a count of 9 runs past both ends, so the longer "dia2x" wins.
  const Row rows[] = {
      {u"d", 1, 0},      {u"dia", 3, 0},  {u"dib", 3, -1}, {u"di", 3, 1},
      {u"dia2x", 9, -1}, {u"e", 0, 0},    {nullptr, 1, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(KvsCompareN(text, row.other, row.count), row.expected) << row.count;
  EXPECT_EQ(KvsCompareN(KvsStringA("ang7"), "ang", 3), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
