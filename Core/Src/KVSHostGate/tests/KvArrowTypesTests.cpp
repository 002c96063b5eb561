// The arrow name table and its three lookups.
#include "KVSHostGate/KvArrowTypes.h"

#include "GateHostFixture.h"

#include <Host/Testing/HostTesting.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

TEST(KvArrowTypes, NamesGiveTheirKinds) {
  const struct {
    const char16_t* name;
    std::int32_t kind;
  } cases[] = {
      {u"_NONE", 0},        {u"_DOTSMALL", 2},    {u"_OBLIQUE", 3},    {u"_DATUMFILLED", 4},
      {u"_OPEN30", 5},      {u"_OPEN90", 8},      {u"_CLOSEDBLANK", 10}, {u"_DATUMBLANK", 11},
      {u"_SMALL", 12},      {u"_DOT", 14},        {u"_ORIGIN", 15},    {u"_ORIGIN2", 16},
      {u"_OPEN", 17},       {u"_CLOSED", 18},     {u"_DOTBLANK", 19},  {u"_BOXFILLED", 20},
      {u"_BOXBLANK", 21},   {u"_INTEGRAL", 22},   {u"_ARCHTICK", 23},
      // Case does not matter; the empty name is the first empty entry, the closed filled arrow.
      {u"_cLoSeD", 18},     {u"", 1},             {u"_Oblique", 3},
      {u"_KvsArrow", 1},    {u"_KVSARROW", 1},    {u"_ClosedFilled", 1}, {u"_closedfilled", 1},
      {u"_Unknown", -1},    {u"_CLOSED ", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KvGetArrowTypeByName(c.name), c.kind) << kvs::standin::ToUtf8(c.name);
  EXPECT_EQ(KvGetArrowTypeByName(nullptr), 1);
}

TEST(KvArrowTypes, KindsGiveTheirNames) {
  EXPECT_EQ(std::u16string(KvGetArrowName(0).GetString()), u"_NONE");
  EXPECT_EQ(std::u16string(KvGetArrowName(23).GetString()), u"_ARCHTICK");
  EXPECT_EQ(std::u16string(KvGetArrowName(24).GetString()), u"");
  EXPECT_EQ(std::u16string(KvGetArrowName(-1).GetString()), u"");
  for (std::int32_t kind = 0; kind < kKvArrowKindCount; ++kind) {
    const KvsStringW name = KvGetArrowName(kind);
    if (name.GetLength() > 0) {
      EXPECT_EQ(KvGetArrowTypeByName(name.GetString()), kind);
    }
  }
}

class KvArrowTypesByBlock : public GateHostTest {};

TEST_F(KvArrowTypesByBlock, ARecordGivesTheKindOfItsName) {
  const AcDbObjectId oblique = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"_Oblique");
  const AcDbObjectId other = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"Arrow");
  EXPECT_EQ(KvGetArrowTypeByBlockId(oblique), 3);
  EXPECT_EQ(KvGetArrowTypeByBlockId(other), -1);
  EXPECT_EQ(KvGetArrowTypeByBlockId(AcDbObjectId()), 1);
  kvs::testing::host::failOpen(oblique, Acad::eWasErased);
  EXPECT_EQ(KvGetArrowTypeByBlockId(oblique), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
