// The platform-side module kvsplatform on a loaded gate: its start adds the demo commands between the
// gate's two start-up calls, the commands change the drawing through the platform's interfaces and
// print on the command line, and its stop takes the platform down.
#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KVSTypes.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/AppTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Modules/PlatformModule.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A new drawing, locked and working; the gate loaded as a host application; the platform started
// through kvsplatform. Taken down in the host program's order: the platform stopped, the drawing
// closed while the gate's classes of its objects are still loaded, then the modules freed.
class PlatformRun {
 public:
  explicit PlatformRun(std::u16string gate, const std::function<void()>& beforeStart = {}) : m_gate(std::move(gate)) {
    Up(beforeStart);
  }
  ~PlatformRun() {
    if (m_startAnswer == 0) {
      EXPECT_EQ(m_stop(), 0);
    }
    if (m_document) {
      acDocManager->unlockDocument(m_document);
      acdbHostApplicationServices()->setWorkingDatabase(nullptr);
      acDocManager->appContextCloseDocument(m_document);
    }
    if (m_platform) FreeLibrary(m_platform);
    if (m_appId) kvs::testing::host::unloadApplication(m_appId);
  }
  PlatformRun(const PlatformRun&) = delete;
  PlatformRun& operator=(const PlatformRun&) = delete;

  AcDbDatabase* database() const { return m_document ? m_document->database() : nullptr; }
  int startAnswer() const { return m_startAnswer; }
  const std::string& startErrors() const { return m_startErrors; }
  int Start() { return m_start(m_gate.c_str()); }

 private:
  void Up(const std::function<void()>& beforeStart) {
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    m_document = acDocManager->curDocument();
    ASSERT_NE(m_document, nullptr);
    acDocManager->lockDocument(m_document, AcAp::kWrite);
    acdbHostApplicationServices()->setWorkingDatabase(m_document->database());
    m_appId = kvs::testing::host::loadApplication(m_gate);
    m_platform = LoadLibraryW(u"kvsplatform.dll");
    ASSERT_NE(m_platform, nullptr);
    m_start = ExportOf<KvsPlatformStartFunction>(m_platform, KVS_PLATFORM_START);
    m_stop = ExportOf<KvsPlatformStopFunction>(m_platform, KVS_PLATFORM_STOP);
    ASSERT_TRUE(m_start && m_stop);
    if (beforeStart) beforeStart();
    testing::internal::CaptureStderr();
    m_startAnswer = m_start(m_gate.c_str());
    m_startErrors = testing::internal::GetCapturedStderr();
  }

  std::u16string m_gate;
  AcApDocument* m_document = nullptr;
  void* m_appId = nullptr;
  HMODULE m_platform = nullptr;
  KvsPlatformStartFunction m_start = nullptr;
  KvsPlatformStopFunction m_stop = nullptr;
  int m_startAnswer = -1;
  std::string m_startErrors;
};

// What the commands printed on the command line (the gate's message puts each on a new line).
std::vector<std::string> Printed() {
  std::vector<std::string> lines;
  for (const kvs::testing::JournalEntry& entry : kvs::testing::journal("host.prompt").entries())
    if (entry.kind == "print" && entry.text != "\n") lines.push_back(entry.text);
  return lines;
}

// The position of the first merged entry "<channel> <kind> <text>" that starts with prefix; -1 if none.
long FirstEntry(const std::vector<kvs::testing::JournalEntry>& entries, const std::string& prefix) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string line = entries[i].channel + " " + entries[i].kind + " " + entries[i].text;
    if (line.rfind(prefix, 0) == 0) return static_cast<long>(i);
  }
  return -1;
}

void RunLine(const char16_t* line) { ASSERT_TRUE(kvs::testing::host::runCommandLine(line)) << "nothing ran"; }

// The current document's named blob; empty when it is not there.
KvsArray<BYTE> Blob(const WCHAR* name) {
  KvsArray<BYTE> data;
  IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
  EXPECT_TRUE(!!document);
  if (document) {
    EXPECT_EQ(document->readData(name, data), S_OK);
  }
  return data;
}

struct Build {
  const char16_t* module;  // the name the program loads the gate by
  const char* fileName;    // the name the gate gives the parser for itself
};

class PlatformModuleTest : public ::testing::TestWithParam<Build> {};

TEST_P(PlatformModuleTest, StartAddsTheCommandsBetweenTheStartupCallsAndStopTakesThePlatformDown) {
  const std::string gate = kvs::testing::text(GetParam().module);
  {
    PlatformRun platform(GetParam().module);
    ASSERT_EQ(platform.startAnswer(), 0) << platform.startErrors();
    EXPECT_EQ(platform.startErrors(), "");

    const std::vector<kvs::testing::JournalEntry> entries = kvs::testing::merged();
    const long start = FirstEntry(entries, "modules.kvsplatform start " + gate);
    const long gateOwn = FirstEntry(entries, "kvtyp.context AddCommand Toolbar ");
    const long first = FirstEntry(entries, "kvtyp.context AddCommand DEMOBLOB 0x0 0x0");
    const long last = FirstEntry(entries, "kvtyp.context AddCommand DEMOREAD 0x0 0x0");
    const long reinit = FirstEntry(entries, "host.cmd addCommand Kavrix kvtrelmark");
    EXPECT_TRUE(start >= 0 && start < gateOwn && gateOwn < first && first < last && last < reinit)
        << start << " " << gateOwn << " " << first << " " << last << " " << reinit;

    // The parser was loaded before KVSInit, so the gate registered its functions with it.
    const std::vector<std::string> parser = kvs::testing::journal("modules.kvsparser").lines();
    EXPECT_NE(std::find(parser.begin(), parser.end(), std::string("RegisterStdFunction SaveORTOMode|SaveORTOMode|") + GetParam().fileName),
              parser.end());

    // The host knows each command under the platform's prefix.
    for (const char16_t* name : {u"KVDEMOBLOB", u"KVDEMOSTREAM", u"KVDEMOLAYER", u"KVDEMOMESSAGE", u"KVDEMORUN",
                                 u"KVDEMOREAD"})
      EXPECT_NE(acedRegCmds->lookupGlobalCmd(name), nullptr) << kvs::testing::text(name);

    // Started once per gate load: a second start is refused and leaves the platform as it is.
    testing::internal::CaptureStderr();
    EXPECT_NE(platform.Start(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kvsplatform: the platform is already started on " + gate + "\n");
  }
  EXPECT_EQ(kvs::testing::journal("modules.kvsplatform").lines().back(), "stop " + gate);
  EXPECT_EQ(GetModuleHandleW(u"kvsplatform.dll"), nullptr);
  EXPECT_EQ(GetModuleHandleW(u"kvsparser.dll"), nullptr) << "the stop frees the parser the start loaded";
  EXPECT_EQ(GetModuleHandleW(GetParam().module), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Builds, PlatformModuleTest, ::testing::Values(Build{u"KVSHostGate2021", "kvsHostGate2021.dll"},
                                                                       Build{u"KVSHostGate2022", "kvsHostGate2022.dll"}),
                         [](const auto& info) { return info.index == 0 ? "Gate2021" : "Gate2022"; });

TEST(PlatformModule, CommandsWriteBlobStreamAndLayerAndRunNestedAndQueued) {
  PlatformRun platform(u"KVSHostGate2021");
  ASSERT_EQ(platform.startAnswer(), 0) << platform.startErrors();
  kvs::testing::journal("host.prompt").clear();

  RunLine(u"KVDEMOREAD");
  RunLine(u"KVDEMOBLOB");
  RunLine(u"KVDEMOSTREAM");
  RunLine(u"KVDEMOLAYER");
  RunLine(u"KVDEMORUN");
  EXPECT_EQ(kvs::testing::host::drainQueue(), 1) << "DEMORUN queued one line";
  RunLine(u"KVDEMOREAD");
  EXPECT_EQ(Printed(), (std::vector<std::string>{
                           "DEMOREAD: no blob KvsDemoBlob",
                           "DEMOBLOB: blob KvsDemoBlob written, 33 bytes",
                           "DEMOSTREAM: stream KvsDemoStream written",
                           "DEMOLAYER: layer KvsDemo made",
                           "DEMORUN: running DEMOMESSAGE nested, queueing DEMOLAYER",
                           "DEMOMESSAGE: hello from the platform",
                           "DEMORUN: done",
                           "DEMOLAYER: layer KvsDemo exists",
                           "DEMOREAD: blob KvsDemoBlob = \"platform data written by DEMOBLOB\"",
                       }));

  const KvsArray<BYTE> blob = Blob(u"KvsDemoBlob");
  EXPECT_EQ(std::string(blob.GetData(), blob.GetData() + blob.GetSize()), "platform data written by DEMOBLOB");

  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  ASSERT_EQ(gpKvDocManager->GetCurrentDocument()->readCustomData(u"KvsDemoStream", stream.p), S_OK);
  std::int32_t version = 0;
  KvsStringW text;
  std::int32_t number = 0;
  EXPECT_EQ(stream->getVersion(&version), S_OK);
  EXPECT_EQ(stream->readString(text), S_OK);
  EXPECT_EQ(stream->readInt(number), S_OK);
  EXPECT_EQ(version, 1);
  EXPECT_EQ(std::u16string(text.GetString()), u"platform stream");
  EXPECT_EQ(number, 28);

  AcDbLayerTable* layers = nullptr;
  ASSERT_EQ(platform.database()->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(layers->has(u"KvsDemo"));
  layers->close();
}

// The blob is outside data: whatever its bytes, DEMOREAD prints plain text, and a long one is cut.
TEST(PlatformModule, ReadBackPrintsAnyBytesAsPlainText) {
  PlatformRun platform(u"KVSHostGate2021");
  ASSERT_EQ(platform.startAnswer(), 0) << platform.startErrors();
  struct Case {
    std::vector<BYTE> bytes;
    std::string printed;
  };
  std::vector<BYTE> longBlob(300, 'x');
  const Case cases[] = {
      {{'a', '\\', 0x00, 0x1B, '\n', 0xFF, '%', 's', '"'}, "a\\\\\\x00\\x1B\\x0A\\xFF%s\""},
      {longBlob, std::string(256, 'x') + "... (300 bytes)"},
  };
  for (const Case& c : cases) {
    IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
    ASSERT_EQ(document->writeData(u"KvsDemoBlob", c.bytes.data(), static_cast<DWORD>(c.bytes.size())), S_OK);
    kvs::testing::journal("host.prompt").clear();
    RunLine(u"KVDEMOREAD");
    EXPECT_EQ(Printed(), std::vector<std::string>{"DEMOREAD: blob KvsDemoBlob = \"" + c.printed + "\""});
  }
}

// A start that fails leaves nothing to stop: a missing parser stops it before KVSInit; a command the
// gate refuses takes the gate down again at once (KVSUnInit, the parser freed), after offering the
// later commands.
TEST(PlatformModule, AFailedStartLeavesNothingToStop) {
  struct Case {
    const char* name;
    std::function<void()> beforeStart;
    std::string message;
    bool initRan;
  };
  const Case cases[] = {
      {"missing parser", [] { kvs::testing::makeModuleMissing(u"kvsparser.dll"); },
       "kvsplatform: the parser module kvsparser.dll could not be loaded\n", false},
      // A record of the same name already in the gate's registry makes the gate refuse the command.
      {"refused command",
       [] {
         kvsCmd taken([](void*) {}, u"DEMOLAYER", 0);
         ASSERT_EQ(gpKvNativeGate->RegisterCommand(&taken), S_OK);
       },
       "kvsplatform: adding the platform commands through KVSHostGate2021 failed 0x80004005\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("kvtyp.context").clear();
    kvs::testing::journal("host.cmd").clear();
    {
      PlatformRun platform(u"KVSHostGate2021", c.beforeStart);
      EXPECT_EQ(platform.startAnswer(), 1);
      EXPECT_EQ(platform.startErrors(), c.message);
      EXPECT_EQ(GetModuleHandleW(u"kvsparser.dll"), nullptr);
      const std::vector<std::string> lines = kvs::testing::journal("kvtyp.context").lines();
      const auto holds = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
      EXPECT_EQ(holds("AddCommand DEMOREAD 0x0 0x0"), c.initRan) << "the later commands are still offered";
      EXPECT_EQ(holds("Unadvise 0 0x0"), c.initRan) << "KVSUnInit takes back what KVSInit did";
      EXPECT_EQ(FirstEntry(kvs::testing::merged(), "host.cmd addCommand Kavrix kvtrelmark"), -1)
          << "KVSReInit did not run";
    }
    kvs::testing::faults().clear();
  }
}

// Start and stop refuse what they cannot do, with a message and a non-zero answer.
TEST(PlatformModule, StartAndStopRefuseWithAMessage) {
  HMODULE platform = LoadLibraryW(u"kvsplatform.dll");
  ASSERT_NE(platform, nullptr);
  HMODULE other = LoadLibraryW(u"kvadapi.dll");
  ASSERT_NE(other, nullptr);
  auto start = ExportOf<KvsPlatformStartFunction>(platform, KVS_PLATFORM_START);
  auto stop = ExportOf<KvsPlatformStopFunction>(platform, KVS_PLATFORM_STOP);
  ASSERT_TRUE(start && stop);
  struct Case {
    const char16_t* gate;  // null: stop
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "the platform is not started"},
      {u"", "no gate module named"},
      {u"KVSHostGate2022", "the gate module KVSHostGate2022 is not loaded"},
      {u"kvadapi.dll", "the module kvadapi.dll lacks the platform start-up exports"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.gate ? start(c.gate) : stop(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("kvsplatform: ") + c.message + "\n");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(start(nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "kvsplatform: no gate module named\n");
  FreeLibrary(other);
  FreeLibrary(platform);
}

}  // namespace KVS_UNITY_ID
}  // namespace
