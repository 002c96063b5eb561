// KT's services: the module service over the module table, the ordinal exports, the localiser and
// the command-record query.
#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Checks KT's services by comparing return codes, output arguments and the lines left in the
// "kt.services" journal. Several calls go through KtOrdinal, which looks an export up by number in
// KT.DLL, while others use the functions directly. RecordCallback appends to g_callbacks, which
// outlives a test, so a test that reads the list has to clear it first. What a test registers it
// also takes back, with the same cookie or module handle.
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
  // MAKEINTRESOURCEA puts the ordinal where GetProcAddress expects a name pointer, so the lookup
  // goes by number. The cast to Proc is unchecked: the caller has to name the export's real
  // signature. An ordinal that isn't exported gives null, so callers assert on the result before
  // calling it.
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
  // KVTYP.DLL makes the result S_FALSE instead of S_OK, yet the registration still stands: it gets
  // cookie 1 and has to be unregistered.
  EXPECT_EQ(service->RegisterModules(&cookie, kTable, u"/opt/kvs/", FALSE, RecordCallback, TRUE, FALSE),
            S_FALSE)
      << "a required module is missing";
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(service->UnregisterModules(cookie, kTable, FALSE, RecordCallback, FALSE), S_OK);

  EXPECT_EQ(kvs::testing::journal("kt.services").lines(),
            (std::vector<std::string>{"registerModules 1|/opt/kvs/|0|1|0", "module KT.DLL|loaded",
                                      "module KVTYP.DLL|missing", "module NOSUCH.DLL|absent",
                                      "unregisterModules 1|0|0", "free KT.DLL"}));
  // The first three entries come from registering, one per table row whether it loaded or not. The
  // last comes from unregistering, which reports just KT.DLL, the one module that was taken.
  EXPECT_EQ(g_callbacks, (std::vector<std::string>{"KT.DLL 1", "KVTYP.DLL 0", "NOSUCH.DLL 0", "KT.DLL 1"}));
  // GetModuleHandleW adds no reference, so FreeLibrary can succeed here only if the registration's
  // own reference is still held.
  EXPECT_FALSE(FreeLibrary(GetModuleHandleW(u"KT.DLL"))) << "the registration's reference was given back";
}

TEST(KtModuleService, RefusesBadCallsAndReportsOpenRegistrations) {
  IKtModuleService* service = KtGetModuleService();
  // Starts at a non-zero value so that the reset to 0 by the refused call can be seen.
  std::uintptr_t cookie = 5;
  EXPECT_EQ(service->RegisterModules(&cookie, nullptr, u"", FALSE, nullptr, TRUE, FALSE), E_POINTER);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(service->RegisterModules(nullptr, kTable, u"", FALSE, nullptr, TRUE, FALSE), E_POINTER);
  // No registration has the cookie 42, so the call throws instead of returning an error code. The
  // misuse is intended and therefore acknowledged before the end checks run below.
  EXPECT_THROW(service->UnregisterModules(42, kTable, FALSE, nullptr, FALSE), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();

  // Without loading, nothing is taken, so nothing is given back either.
  ASSERT_EQ(service->RegisterModules(&cookie, kTable, u"/opt/kvs/", FALSE, nullptr, FALSE, FALSE), S_OK);
  // Run by hand while the registration is still open, so its complaint comes back as text to
  // compare. The number 1 shows that the refused calls above used up no cookie.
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
  // A null module is refused and leaves no journal line, which is why the list below has one
  // entry.
  EXPECT_EQ(registerResources(nullptr, 0xFFFF), E_INVALIDARG);
  EXPECT_EQ(kvs::testing::journal("kt.services").lines(),
            (std::vector<std::string>{"resourceModule kvs_kt_tests|0xFFFF"}));
  EXPECT_TRUE(KtUnregisterResourceModule(program));
  // The first call removed the registration, so a second one finds nothing to remove.
  EXPECT_FALSE(KtUnregisterResourceModule(program));

  int record = 0;
  EXPECT_EQ(mustCopy(&record), 1) << "a registry copies every record by default";
  // The same record now gets the other answer, so the result follows this setting and not the
  // record's content.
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

  // Starts at -1 because a failed query has to write 0, not leave the old value.
  LONG size = -1;
  EXPECT_EQ(KtGetDialogMinSize(page, 129, TRUE, &size), E_FAIL);
  EXPECT_EQ(size, 0);
  kvs::testing::kt::setDialogMinSize(129, 300, 200);
  // TRUE asks for the width and FALSE for the height, hence 300 here and 200 below.
  EXPECT_EQ(KtGetDialogMinSize(page, 129, TRUE, &size), S_OK);
  EXPECT_EQ(size, 300);
  EXPECT_EQ(KtGetDialogMinSize(page, 129, FALSE, &size), S_OK);
  EXPECT_EQ(size, 200);
  // Sizes are kept per dialog number: setting 129 gives 131 no answer.
  EXPECT_EQ(KtGetDialogMinSize(page, 131, TRUE, &size), E_FAIL);

  // The window goes first, since Windows refuses to unregister a class that still has windows.
  DestroyWindow(page);
  UnregisterClassW(u"KtServicesPage", nullptr);
}

// Programs measure the page's template: a registered resource module's first, then any module's.
TEST(KtServices, ProgramsAnswerTheTemplateSize) {
  // Both modules offer a template numbered 129 but in different sizes, so the measured size tells
  // which module was used.
  static const DialogResource kOther[] = {{129, LANG_ENGLISH_US, u"", 0, 0, 0, 100, 100, nullptr, 0}};
  static const DialogResource kOwn[] = {{129, LANG_ENGLISH_US, u"", 0, 0, 0, 277, 179, nullptr, 0}};
  // Only the addresses matter: they serve as two distinct, non-null module handles.
  static int other = 0, own = 0;
  const auto otherModule = reinterpret_cast<HINSTANCE>(&other);
  const auto ownModule = reinterpret_cast<HINSTANCE>(&own);
  // The other module's templates are registered first, so taking the first match in that order
  // would measure 100 by 100. Registering ownModule as a resource module is what puts its template
  // ahead.
  kvs::standin::RegisterDialogTemplates(otherModule, kOther, 1);
  kvs::standin::RegisterDialogTemplates(ownModule, kOwn, 1);
  ASSERT_EQ(KtRegisterResourceModule(ownModule, 0xFFFF), S_OK);

  LONG width = -1, height = -1;
  EXPECT_EQ(kvs::standin::kt::DialogTemplateMinSize(129, TRUE, &width), S_OK);
  EXPECT_EQ(kvs::standin::kt::DialogTemplateMinSize(129, FALSE, &height), S_OK);
  // 277 * 6 / 4 is 415.5 and 179 * 13 / 8 is 290.875; cutting off the fraction would give 415 and
  // 290.
  EXPECT_EQ(width, 416);  // 277 units at 6 pixels to 4, 179 at 13 to 8, rounded
  EXPECT_EQ(height, 291);
  EXPECT_EQ(kvs::standin::kt::DialogTemplateMinSize(4242, TRUE, &width), E_FAIL);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(kvs::standin::kt::DialogTemplateMinSize(129, TRUE, nullptr), E_FAIL);

  // Takes back the resource module and both template sets, so that later lookups of 129 don't find
  // them.
  KtUnregisterResourceModule(ownModule);
  kvs::standin::UnregisterDialogTemplates(ownModule);
  kvs::standin::UnregisterDialogTemplates(otherModule);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

TEST(KtHardwareText, OrdinalAnswersTheTestTextOrItsFailure) {
  auto hardware = KtOrdinal<KtGetHardwareTextProc>(KT_ORDINAL_HARDWARE_TEXT);
  ASSERT_EQ(hardware, &KtGetHardwareText);
  // Holds old text so that both the replacement and the clearing on failure are visible.
  KvsStringW text(u"old");
  EXPECT_EQ(hardware(&text, 0), S_OK);
  EXPECT_EQ(kvs::standin::ToUtf8(text.GetString()), "Operating system: Test OS 1.0 (x86_64)\r\nProcessor: Test CPU\r\n");
  kvs::testing::kt::setHardwareText(u"Процессор: X");
  EXPECT_EQ(hardware(&text, 0), S_OK);
  EXPECT_EQ(kvs::standin::ToUtf8(text.GetString()), "Процессор: X");
  kvs::testing::kt::failHardwareText(E_ACCESSDENIED);
  EXPECT_EQ(hardware(&text, 0), E_ACCESSDENIED);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(hardware(nullptr, 0), E_POINTER);
  // Each line carries the returned code, 0x80070005 being E_ACCESSDENIED. The call with a null
  // text adds no line.
  EXPECT_EQ(kvs::testing::journal("kt.services").lines(),
            (std::vector<std::string>{"hardwareText 0x00000000", "hardwareText 0x00000000", "hardwareText 0x80070005"}));
}

TEST(KtHardwareText, TheMachineTextNamesSystemProcessorAndMemory) {
  const std::string text = kvs::standin::ToUtf8(kvs::standin::kt::ReadHardwareText());
  // The values depend on the machine, so only labels are compared. The leading line break proves
  // that a label starts its own line.
  for (const char* label : {"Operating system: Linux ", "\r\nProcessor: ", "\r\nProcessors: ", "\r\nMemory: "})
    EXPECT_NE(text.find(label), std::string::npos) << label << " in " << text;
  EXPECT_TRUE(text.ends_with("\r\n"));
}

TEST(KtHardwareText, ModelNameIsReadFromAnyCpuinfoText) {
  // The "model" line comes before "model name", so a match on the first word alone would answer
  // 85. The second processor shows that the first name wins, and the spaces after 2.00GHz have to
  // be trimmed.
  const std::string sample =
      "processor\t: 0\nvendor_id\t: Test\nmodel\t\t: 85\nmodel name\t: Test CPU @ 2.00GHz  \nflags\t: fpu\n\n"
      "processor\t: 1\nmodel name\t: Second\n";
  EXPECT_EQ(kvs::standin::ToUtf8(kvs::standin::kt::CpuModelName(sample)), "Test CPU @ 2.00GHz");
  // An empty value is passed over for the next "model name" line, the key has to match exactly, a
  // cut-off UTF-8 sequence becomes the replacement character U+FFFD, and 300 characters are cut to
  // 256.
  const struct {
    std::string text, model;
  } cases[] = {{"", ""}, {"model name\t:\nmodel name : B", "B"}, {"model name", ""}, {"model name:\xC3", "\xEF\xBF\xBD"},
               {"model names: x\nmodel  name: y", ""}, {std::string(300, 'a').insert(0, "model name: "), std::string(256, 'a')}};
  for (const auto& c : cases) EXPECT_EQ(kvs::standin::ToUtf8(kvs::standin::kt::CpuModelName(c.text)), c.model) << c.text;
  // Every truncation and byte flip of the sample reads without fault; the result is bounded.
  for (std::size_t length = 0; length <= sample.size(); ++length)
    EXPECT_LE(kvs::standin::kt::CpuModelName(sample.substr(0, length)).size(), 256u);
  // The masks change the lowest bit, the ASCII case bit, the top bit and all bits. A line break
  // (0x0A) flipped with 0x20 becomes '*', for example, which joins two lines.
  for (std::size_t at = 0; at < sample.size(); ++at)
    for (unsigned char flip : {0x01, 0x20, 0x80, 0xFF}) {
      std::string damaged = sample;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      EXPECT_LE(kvs::standin::kt::CpuModelName(damaged).size(), 256u);
    }
}

}  // namespace KVS_UNITY_ID
}  // namespace
