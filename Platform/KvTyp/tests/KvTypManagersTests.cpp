// The layer's recording managers: answers, journals and the per-test reset.
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fakes = kvs::testing::kvtyp;
using Lines = std::vector<std::string>;

TEST(KvTypManagers, AnswersAndJournal) {
  fakes::defParams().setParam(1032, 0x100);
  fakes::context().setName(7, KvsStringW(u"C:\\Kv\\"));

  EXPECT_EQ(gpKvObjManager->SetMode(32), 0u);
  EXPECT_EQ(gpKvObjManager->SetMode(4096), 32u) << "a set answers the mode it replaced";
  EXPECT_EQ(gpKvObjManager->GetMode(), 4096u);

  EXPECT_TRUE(gpKvDefParamManager->GetDefParam(1032, 0x8000, 0));
  EXPECT_FALSE(gpKvDefParamManager->GetDefParam(1048, 0x8000, 0));
  EXPECT_TRUE(gpKvDefParamManager->GetDefParam(1048, 0x8000, 1))
      << "an unknown id gives the caller's default";
  EXPECT_EQ(gpKvDefParamManager->getDefParam(1032, 0x8000, nullptr), 0x100);
  EXPECT_EQ(gpKvDefParamManager->getDefParam(5, 0x8000, nullptr), 0);

  EXPECT_TRUE(gpKvContext->GetName(55) == u"KV");
  EXPECT_TRUE(gpKvContext->GetName(56) == u"KVL");
  EXPECT_TRUE(gpKvContext->GetName(7) == u"C:\\Kv\\");
  EXPECT_TRUE(gpKvContext->GetName(99).IsEmpty());

  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(), (Lines{"SetMode 32", "SetMode 4096", "GetMode"}));
  EXPECT_EQ(kvs::testing::journal("kvtyp.context").lines(),
            (Lines{"GetDefParam 1032 32768 0", "GetDefParam 1048 32768 0", "GetDefParam 1048 32768 1",
                   "getDefParam 1032 32768 null", "getDefParam 5 32768 null", "GetName 55", "GetName 56",
                   "GetName 7", "GetName 99"}));
}

TEST(KvTypManagers, ResetRestoresDefaultsAndReinstalls) {
  fakes::objManager().setModeWord(7);
  fakes::context().setName(55, KvsStringW(u"other"));
  fakes::defParams().setParam(5, 3);
  gpKvObjManager = nullptr;
  gpKvContext = nullptr;
  gpKvDefParamManager = nullptr;

  kvs::testing::resetAll();

  ASSERT_EQ(gpKvObjManager, &fakes::objManager());
  ASSERT_EQ(gpKvContext, &fakes::context());
  ASSERT_EQ(gpKvDefParamManager, &fakes::defParams());
  EXPECT_EQ(fakes::objManager().mode(), 0u);
  EXPECT_TRUE(gpKvContext->GetName(55) == u"KV");
  EXPECT_EQ(gpKvDefParamManager->getDefParam(5, 0x8000, nullptr), 0);
}

}  // namespace
