// The outside modules: found by name through the test main's file maps, scripted in tests, silent
// defaults in a program that loads them from its own folder.
#include <KvMVGlobal.h>
#include <KvsParser.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Modules/Testing/ParserTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Zrf01 = int (*)();

Zrf01 ZrEntry(HMODULE zr) {
  return reinterpret_cast<Zrf01>(reinterpret_cast<void*>(GetProcAddress(zr, "ZRF01")));
}

TEST(Modules, LoadByNameAndAnswerFromTheScript) {
  HMODULE zr = LoadLibraryW(u"ZR.DLL");
  HMODULE kvdata = LoadLibraryW(u"kvdata.dll");
  ASSERT_NE(zr, nullptr);
  ASSERT_NE(kvdata, nullptr);
  EXPECT_NE(GetProcAddress(kvdata, "KvDataVersion"), nullptr);
  Zrf01 call = ZrEntry(zr);
  ASSERT_NE(call, nullptr);

  kvs::testing::script().add(kvs::testing::ModuleAnswer("zr!ZRF01", 7));
  EXPECT_EQ(call(), 7);
  EXPECT_EQ(kvs::testing::journal("modules.zr").lines(), (std::vector<std::string>{"attach", "ZRF01"}));
  EXPECT_EQ(kvs::testing::journal("modules.kvdata").lines(), (std::vector<std::string>{"attach"}));

  EXPECT_TRUE(FreeLibrary(zr));
  EXPECT_TRUE(FreeLibrary(kvdata));
  EXPECT_EQ(GetModuleHandleW(u"zr.dll"), nullptr) << "the last reference unloads the module";
}

// The global object sits behind its export; it is there only while the module is loaded.
TEST(Modules, ZEVoveGlobalObjectJournalsItsCalls) {
  EXPECT_EQ(GetModuleHandleW(KVS_MV_MODULE), nullptr);
  HMODULE module = LoadLibraryW(KVS_MV_MODULE);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"zevove.dll"), module);
  auto** slot = reinterpret_cast<IKvMVGlobal**>(reinterpret_cast<void*>(GetProcAddress(module, KVS_MV_GLOBAL_EXPORT)));
  ASSERT_NE(slot, nullptr);
  IKvMVGlobal* global = *slot;
  ASSERT_NE(global, nullptr);

  int from = 0, to = 0;
  auto* source = reinterpret_cast<IKvDocument*>(&from);
  auto* target = reinterpret_cast<IKvDocument*>(&to);
  KvMVDocumentState state;
  EXPECT_EQ(global->ReadDocumentState(source, state), S_OK);
  EXPECT_EQ(global->WriteDocumentState(target, state), S_OK);
  EXPECT_EQ(global->AttachDocument(target), S_OK);
  char expected[3][64];
  std::snprintf(expected[0], sizeof expected[0], "ReadDocumentState %p", static_cast<void*>(&from));
  std::snprintf(expected[1], sizeof expected[1], "WriteDocumentState %p %p", static_cast<void*>(&to),
                static_cast<void*>(&from));
  std::snprintf(expected[2], sizeof expected[2], "AttachDocument %p", static_cast<void*>(&to));
  EXPECT_EQ(kvs::testing::journal("modules.zevove").lines(),
            (std::vector<std::string>{"attach", expected[0], expected[1], expected[2]}));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(KVS_MV_MODULE), nullptr);
}

TEST(Modules, AnswerForAnotherExportIsMisuse) {
  HMODULE zr = LoadLibraryW(u"zr.dll");
  ASSERT_NE(zr, nullptr);
  kvs::testing::script().add(kvs::testing::ModuleAnswer("kvdata!ZRF01", 1));
  EXPECT_THROW(ZrEntry(zr)(), kvs::testing::StandInMisuse);
  EXPECT_EQ(kvs::testing::misuseLog().size(), 1u);
  kvs::testing::acknowledgeMisuse();
  FreeLibrary(zr);
}

TEST(Modules, MadeMissing) {
  kvs::testing::makeModuleMissing(u"zr.dll");
  EXPECT_EQ(LoadLibraryW(u"zr.dll"), nullptr);
  kvs::testing::makeExportMissing(u"kvdata.dll", "KvDataVersion");
  HMODULE kvdata = LoadLibraryW(u"kvdata.dll");
  ASSERT_NE(kvdata, nullptr);
  EXPECT_EQ(GetProcAddress(kvdata, "KvDataVersion"), nullptr);
  FreeLibrary(kvdata);
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A parser function in an in-process module: keeps what the parser handed it.
std::vector<double> s_probeValues;
std::int32_t Probe(std::int32_t* count, KvsParserArg* arguments) {
  for (std::int32_t i = 0; i < *count; ++i) {
    double value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(&arguments[i]) + 48, sizeof value);
    s_probeValues.push_back(value);
  }
  return *count == 1 ? 1 : 0;
}
const int s_probeAnchor = 0;

// The parser hands out one counted core, records registrations, and calls a registered function only
// through the module name it was registered with.
TEST(Modules, ParserCoreAndRegisteredFunctions) {
  HMODULE parser = LoadLibraryW(KVS_PARSER_MODULE);
  ASSERT_NE(parser, nullptr);
  auto create = Export<KvsCreateIStdCore>(parser, KVS_PARSER_CREATE_CORE);
  auto registerFunction = Export<KvsRegisterStdFunction>(parser, KVS_PARSER_REGISTER_FUNCTION);
  auto call = Export<KvsParserCallFunction>(parser, KVS_PARSER_CALL_EXPORT);
  ASSERT_TRUE(create && registerFunction && call);

  IKvsStdCore* core = create();
  ASSERT_NE(core, nullptr);
  EXPECT_EQ(create(), core) << "one core, counted";
  core->Release();
  core->Release();

  kvs::standin::RegisterModule(u"ParserProbe", &s_probeAnchor, {{"Probe", 0, reinterpret_cast<void*>(&Probe)}});
  EXPECT_TRUE(registerFunction(u"Probe", u"Probe", u"ParserProbe.dll"));
  EXPECT_TRUE(registerFunction(u"Lost", u"Probe", u"kvsHostGate2021.dll"));
  EXPECT_FALSE(registerFunction(u"Half", nullptr, u"ParserProbe.dll"));
  s_probeValues.clear();
  const double values[] = {2.5, -1.0};
  EXPECT_EQ(call(u"PROBE", 1, values), 1);
  EXPECT_EQ(call(u"probe", 2, values), 0);
  EXPECT_EQ(call(u"Lost", 1, values), -1) << "its module is not loaded";
  EXPECT_EQ(call(u"Half", 1, values), -1);
  EXPECT_EQ(s_probeValues, (std::vector<double>{2.5, 2.5, -1.0}));
  kvs::standin::UnregisterModule(u"ParserProbe");
  EXPECT_EQ(kvs::testing::journal("modules.kvsparser").lines(),
            (std::vector<std::string>{"attach", "CreateIStdCore", "CreateIStdCore", "Release 1", "Release 0",
                                      "RegisterStdFunction Probe|Probe|ParserProbe.dll",
                                      "RegisterStdFunction Lost|Probe|kvsHostGate2021.dll",
                                      "RegisterStdFunction Half||ParserProbe.dll", "Call PROBE 1 1", "Call probe 2 0",
                                      "Call Lost 1 -1", "Call Half 1 -1"}));
  EXPECT_TRUE(FreeLibrary(parser));
}

TEST(Modules, ParserUnloadedWithACoreHeldIsMisuse) {
  HMODULE parser = LoadLibraryW(u"kvsparser.dll");
  ASSERT_NE(parser, nullptr);
  Export<KvsCreateIStdCore>(parser, KVS_PARSER_CREATE_CORE)();
  EXPECT_TRUE(FreeLibrary(parser));
  ASSERT_EQ(kvs::testing::misuseLog().size(), 1u);
  EXPECT_EQ(kvs::testing::misuseLog()[0], "kvsparser unloaded with 1 core reference(s) held");
  kvs::testing::acknowledgeMisuse();
}

// kvadapi is found under its host-application name; kvres loads by absolute path; both only attach.
TEST(Modules, MarkerModulesAreOnlyPresent) {
  EXPECT_EQ(GetModuleHandleW(u"kvadapi.arx"), nullptr);
  HMODULE adapi = LoadLibraryW(u"kvadapi.arx");
  ASSERT_NE(adapi, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"KVADAPI.ARX"), adapi);
  EXPECT_TRUE(FreeLibrary(adapi));
  EXPECT_EQ(GetModuleHandleW(u"kvadapi.arx"), nullptr);

  HMODULE res = LoadLibraryW(u"kvres.dll");
  ASSERT_NE(res, nullptr);
  WCHAR path[1024];
  ASSERT_GT(GetModuleFileNameW(res, path, 1024), 0u);
  EXPECT_TRUE(FreeLibrary(res));
  ASSERT_EQ(path[0], u'/');
  res = LoadLibraryW(path);
  ASSERT_NE(res, nullptr) << "by absolute path";
  EXPECT_TRUE(FreeLibrary(res));
  EXPECT_EQ(GetModuleHandleW(u"kvres.dll"), nullptr);
  EXPECT_EQ(kvs::testing::journal("modules.kvadapi").lines(), (std::vector<std::string>{"attach"}));
  EXPECT_EQ(kvs::testing::journal("modules.kvres").lines(), (std::vector<std::string>{"attach", "attach"}));
}

TEST(Modules, TrelmarkAnswersFromTheScript) {
  HMODULE trelmark = LoadLibraryW(u"Trelmark.dll");
  ASSERT_NE(trelmark, nullptr);
  using Open = int (*)(const char16_t*);
  Open open = Export<Open>(trelmark, "ZolnSketchOpen");
  ASSERT_NE(open, nullptr);
  kvs::testing::script().add(kvs::testing::ModuleAnswer("trelmark!ZolnSketchOpen", 5));
  EXPECT_EQ(open(u"знак 1"), 5);
  EXPECT_EQ(kvs::testing::journal("modules.trelmark").lines(),
            (std::vector<std::string>{"attach", "ZolnSketchOpen знак 1"}));
  EXPECT_TRUE(FreeLibrary(trelmark));
}

TEST(Modules, ProgramLoadsThemFromItsFolderWithSilentDefaults) {
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(KVS_MODULE_PROGRAM, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "zr loaded\nkvdata loaded\nZRF01 0\n");
  EXPECT_EQ(run.errors, "") << "a program logs nothing and needs no script";
}

}  // namespace KVS_UNITY_ID
}  // namespace
