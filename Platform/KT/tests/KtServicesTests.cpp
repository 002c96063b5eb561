// KT's services: the module service over the module table, the ordinal exports, the localiser and
// the command-record query.
#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_callbacks;

void RecordCallback(const WCHAR* moduleName, BOOL loaded) {
  g_callbacks.push_back(kvs::testing::text(moduleName) + (loaded ? " 1" : " 0"));
}

// KT itself (a required layer that is present), a required layer this binary lacks, and an outside
// module that is absent.
const KtModuleEntry kTable[] = {
    {u"KT.DLL", 0, -1, {}}, {u"KVTYP.DLL", 0, -1, {}}, {u"NOSUCH.DLL", 0, 0, {}}, {nullptr, 0, 0, {}}};

template <class Proc>
Proc KtOrdinal(WORD ordinal) {
  return reinterpret_cast<Proc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(u"KT.DLL"), MAKEINTRESOURCEA(ordinal))));
}

TEST(KtModuleService, RegistersThroughTheModuleTableAndFreesTheSameModules) {
  g_callbacks.clear();
  auto getService = KtOrdinal<KtGetModuleServiceProc>(KT_ORDINAL_MODULE_SERVICE);
  ASSERT_NE(getService, nullptr);
  IKtModuleService* service = getService();
  ASSERT_EQ(service, KtGetModuleService());

  std::uintptr_t cookie = 0;
  EXPECT_EQ(service->RegisterModules(&cookie, kTable, u"/opt/kvs/", FALSE, RecordCallback, TRUE, FALSE),
            S_FALSE)
      << "a required module is missing";
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(service->UnregisterModules(cookie, kTable, FALSE, RecordCallback, FALSE), S_OK);

  EXPECT_EQ(kvs::testing::journal("kt.services").lines(),
            (std::vector<std::string>{"registerModules 1|/opt/kvs/|0|1|0", "module KT.DLL|loaded",
                                      "module KVTYP.DLL|missing", "module NOSUCH.DLL|absent",
                                      "unregisterModules 1|0|0", "free KT.DLL"}));
  EXPECT_EQ(g_callbacks, (std::vector<std::string>{"KT.DLL 1", "KVTYP.DLL 0", "NOSUCH.DLL 0", "KT.DLL 1"}));
  EXPECT_FALSE(FreeLibrary(GetModuleHandleW(u"KT.DLL"))) << "the registration's reference was given back";
}

TEST(KtModuleService, RefusesBadCallsAndReportsOpenRegistrations) {
  IKtModuleService* service = KtGetModuleService();
  std::uintptr_t cookie = 5;
  EXPECT_EQ(service->RegisterModules(&cookie, nullptr, u"", FALSE, nullptr, TRUE, FALSE), E_POINTER);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(service->RegisterModules(nullptr, kTable, u"", FALSE, nullptr, TRUE, FALSE), E_POINTER);
  EXPECT_THROW(service->UnregisterModules(42, kTable, FALSE, nullptr, FALSE), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();

  // Without loading, nothing is taken, so nothing is given back either.
  ASSERT_EQ(service->RegisterModules(&cookie, kTable, u"/opt/kvs/", FALSE, nullptr, FALSE, FALSE), S_OK);
  const std::vector<std::string> failures = kvs::testing::runEndChecks();
  EXPECT_EQ(
      failures,
      (std::vector<std::string>{"kt.modules: module registration 1 (/opt/kvs/) was never unregistered"}));
  EXPECT_EQ(service->UnregisterModules(cookie, kTable, FALSE, nullptr, FALSE), S_OK);
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
}

TEST(KtServices, OrdinalsForResourceModulesAndCommandRecords) {
  auto registerResources = KtOrdinal<KtRegisterResourceModuleProc>(KT_ORDINAL_RESOURCE_MODULE);
  auto mustCopy = KtOrdinal<KtMustCopyCommandRecordProc>(KT_ORDINAL_COPY_COMMAND_RECORD);
  ASSERT_NE(registerResources, nullptr);
  ASSERT_NE(mustCopy, nullptr);

  HINSTANCE program = GetModuleHandleW(nullptr);
  EXPECT_EQ(registerResources(program, 0xFFFF), S_OK);
  EXPECT_EQ(registerResources(nullptr, 0xFFFF), E_INVALIDARG);
  EXPECT_EQ(kvs::testing::journal("kt.services").lines(),
            (std::vector<std::string>{"resourceModule kvs_kt_tests|0xFFFF"}));
  EXPECT_TRUE(KtUnregisterResourceModule(program));
  EXPECT_FALSE(KtUnregisterResourceModule(program));

  int record = 0;
  EXPECT_EQ(mustCopy(&record), 1) << "a registry copies every record by default";
  kvs::testing::kt::setCopyCommandRecord(false);
  EXPECT_EQ(mustCopy(&record), 0);
}

TEST(KtServices, LocaliserTranslatesWindowsAndAnswersSetMinimumSizes) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = u"KtServicesPage";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  HWND page = CreateWindowExW(0, u"KtServicesPage", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);

  EXPECT_TRUE(KtLocaliseDialog(page, 129));
  EXPECT_FALSE(KtLocaliseDialog(nullptr, 131));
  EXPECT_EQ(kvs::testing::journal("kt.services").lines(), (std::vector<std::string>{"localise 129"}));

  LONG size = -1;
  EXPECT_EQ(KtGetDialogMinSize(page, 129, TRUE, &size), E_FAIL);
  EXPECT_EQ(size, 0);
  kvs::testing::kt::setDialogMinSize(129, 300, 200);
  EXPECT_EQ(KtGetDialogMinSize(page, 129, TRUE, &size), S_OK);
  EXPECT_EQ(size, 300);
  EXPECT_EQ(KtGetDialogMinSize(page, 129, FALSE, &size), S_OK);
  EXPECT_EQ(size, 200);
  EXPECT_EQ(KtGetDialogMinSize(page, 131, TRUE, &size), E_FAIL);

  DestroyWindow(page);
  UnregisterClassW(u"KtServicesPage", nullptr);
}

}  // namespace
