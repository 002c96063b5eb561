// Context names, default-parameter forwarding and the object manager's mode guard.
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsContext.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fakes = kvs::testing::kvtyp;
using Lines = std::vector<std::string>;

// The entries of a channel since the last call.
Lines Take(const char* channel) {
  // Bound by reference so that clear() empties the channel itself; the lines are copied out first,
  // so each call returns just what was logged since the one before.
  kvs::testing::Journal& journal = kvs::testing::journal(channel);
  Lines lines = journal.lines();
  journal.clear();
  return lines;
}

// Indices 0 and 1 must reach the manager as kinds 55 and 56, which the journal confirms.
TEST(KvsContext, ContextStringAsksForKind55PlusN) {
  fakes::context().setName(55, KvsStringW(u"GLOBAL_"));
  fakes::context().setName(56, KvsStringW(u"local_"));
  EXPECT_TRUE(GetContextString(0) == u"GLOBAL_");
  EXPECT_TRUE(GetContextString(1) == u"local_");
  EXPECT_EQ(Take("kvtyp.context"), (Lines{"GetName 55", "GetName 56"}));
}

TEST(KvsContext, DefParamAccessorsForwardUnchanged) {
  fakes::defParams().setParam(1032, 1);
  fakes::defParams().setParam(5, 0x00FF00);
  fakes::defParams().setParam(1048, 0);
  int marker = 0;

  // Each fallback is the opposite of the stored value (1032 holds 1 with fallback 0, 1048 holds 0
  // with fallback 1), so a pass shows that the stored value wins.
  EXPECT_TRUE(GetDefParam(1032, 0x8000, 0));
  EXPECT_FALSE(GetDefParam(1048, 0x8000, 1));
  EXPECT_TRUE(GetDefParam(77, 0x8000, 1)) << "the manager's answer for an unknown id";
  EXPECT_EQ(getDefParam(5, 0x8000, nullptr), 0x00FF00);
  EXPECT_EQ(getDefParam(5, 12, &marker), 0x00FF00);
  // The journal writes 0x8000 as 32768 and a pointer just as null or ptr, so no address gets into
  // the expected text. The outer parentheses keep the commas of the braced list from splitting the
  // macro's arguments.
  EXPECT_EQ(Take("kvtyp.context"),
            (Lines{"GetDefParam 1032 32768 0", "GetDefParam 1048 32768 1", "GetDefParam 77 32768 1",
                   "getDefParam 5 32768 null", "getDefParam 5 12 ptr"}));
}

TEST(KvsContext, DefParamRealAndValueForms) {
  fakes::defParams().setRealParam(2009, 0.75);
  fakes::defParams().setValueParam(1078, KVSVariant(u"1:50"));

  EXPECT_EQ(GetDefParam(2009, 0x8000, 1.0), 0.75);
  EXPECT_EQ(GetDefParam(2010, 0x8000, 1.5), 1.5) << "the manager's answer for an unknown id";
  const KVSVariant text = getDefParamValue(1078, 0x8000);
  EXPECT_EQ(text.GetType(), KVSVariant::kKvsString);
  EXPECT_TRUE(KvsStringW(static_cast<const WCHAR*>(text)) == u"1:50");
  // No value was set for 3038, so the variant comes back empty.
  EXPECT_EQ(getDefParamValue(3038, 12).GetType(), KVSVariant::kKvsEmpty);
  EXPECT_EQ(Take("kvtyp.context"), (Lines{"GetDefParamReal 2009 32768 1", "GetDefParamReal 2010 32768 1.5",
                                          "GetDefParamValue 1078 32768 0", "GetDefParamValue 3038 12 0"}));
}

TEST(KvsContext, ModeGuardRestoresTheEarlierModeOnEveryExit) {
  fakes::objManager().setModeWord(4);
  {
    ObjManagerModeGuard outer(32);
    EXPECT_EQ(fakes::objManager().mode(), 32u);
    {
      // The second guard type nests in the first: it reads 32, sets 4096 and puts 32 back before
      // the outer one restores 4.
      KvsObjectLock inner(4096);
      EXPECT_EQ(fakes::objManager().mode(), 4096u);
    }
    EXPECT_EQ(fakes::objManager().mode(), 32u);
  }
  EXPECT_EQ(fakes::objManager().mode(), 4u);
  EXPECT_EQ(Take("kvtyp.objmgr"),
            (Lines{"GetMode", "SetMode 32", "GetMode", "SetMode 4096", "SetMode 32", "SetMode 4"}));

  // Stack unwinding must run the guard's destructor, so SetMode 4 is logged although the block
  // never reaches its end. 0x20000 appears in the journal as 131072.
  EXPECT_THROW(
      {
        ObjManagerModeGuard guard(0x20000);
        throw 7;
      },
      int);
  EXPECT_EQ(fakes::objManager().mode(), 4u);
  EXPECT_EQ(Take("kvtyp.objmgr"), (Lines{"GetMode", "SetMode 131072", "SetMode 4"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
