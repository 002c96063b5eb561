// The module table: keys, registered layers and their exports, loading a mapped module file,
// references and unloading, refusals, test faults, and the end check and reset for modules left loaded.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::standin::FromUtf8;

// Checks how module names become handles, exports and file names, using two kinds of module.
// TestLayer registers functions of the test program itself under a made-up name, while kProbe is a
// real shared library that is loaded and unloaded. Names are reduced to a key first, so the tests
// vary case, folder and extension freely. Loads are counted, and each load of the probe needs its
// own FreeLibrary or a resetAll before the library leaves memory. ProbeInMemory asks the dynamic
// loader directly, independently of the table.
const fs::path kProbe = KVS_MODULE_PROBE_PATH;

// Only the address of this function and of the next one is compared; the tests never call them.
int LayerAnswer() {
  return 7;
}
int LayerOrdinalFive() {
  return 5;
}
// Its address lies inside the test program's image, which ties the registered layer to the
// program's handle. It also serves as an address that is in a module but is not its base.
char g_layerAnchor = 0;

// True while the dynamic loader still holds the probe module.
bool ProbeInMemory() {
  // RTLD_NOLOAD returns a handle only if the library is already loaded, but that handle counts as
  // a reference. Without the dlclose the check itself would keep the probe in memory.
  void* library = dlopen(kProbe.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (library) dlclose(library);
  return library != nullptr;
}

std::u16string FileNameOf(HMODULE module) {
  WCHAR buffer[1024] = {};
  DWORD length = GetModuleFileNameW(module, buffer, 1024);
  return std::u16string(buffer, length);
}

// Looks only for lines that start with the probe's entry, so failures reported by other end checks
// do not affect the result.
bool HasModuleFailure(const std::vector<std::string>& failures) {
  return std::any_of(failures.begin(), failures.end(), [](const std::string& line) {
    return line.rfind("win.modules: module MODULEPROBE", 0) == 0;
  });
}

// A layer registered the way KT registers itself, removed again at the end of the test.
struct TestLayer {
  // Each export has a name, an ordinal and an address. A null name marks one reachable by ordinal
  // only, and "Answer" with ordinal 0 is looked up by name.
  HMODULE handle = kvs::standin::RegisterModule(u"KvsTestLayer.dll", &g_layerAnchor,
                                                {{"Answer", 0, reinterpret_cast<void*>(&LayerAnswer)},
                                                 {nullptr, 5, reinterpret_cast<void*>(&LayerOrdinalFive)}});
  // Also runs after a test that has already unregistered the layer, so removing an absent name
  // must do no harm.
  ~TestLayer() { kvs::standin::UnregisterModule(u"KVSTESTLAYER"); }
};

TEST(ModuleTable, KeyIsTheUpperCasedBaseName) {
  struct Case {
    std::u16string name;
    std::u16string key;
  };
  const Case cases[] = {
      {u"KT.DLL", u"KT"},
      {u"kt.dll", u"KT"},
      {u"Kt", u"KT"},
      {u"C:\\bin\\kt.dll", u"KT"},
      {u"/opt/bin/kt.so", u"KT"},
      {u"zr.arx", u"ZR"},
      {u"kvs.data.dll", u"KVS.DATA"},
      {u"модуль.dll", u"МОДУЛЬ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.name));
    // Both slash styles end the folder part, and only the last extension is cut: "kvs.data.dll"
    // becomes KVS.DATA. Upper-casing covers Cyrillic too.
    EXPECT_EQ(kvs::standin::ModuleKey(c.name), c.key);
  }
}

TEST(ModuleTable, RegisteredLayerIsFoundUnderEveryFormOfItsName) {
  TestLayer layer;
  // The anchor lies in the test program, so the layer's handle is the program's.
  ASSERT_EQ(layer.handle, GetModuleHandleW(nullptr));
  for (const char16_t* name : {u"KvsTestLayer.dll", u"KVSTESTLAYER", u"C:\\any\\kvstestlayer.DLL"}) {
    SCOPED_TRACE(kvs::standin::ToUtf8(name));
    EXPECT_EQ(GetModuleHandleW(name), layer.handle);
  }
  EXPECT_EQ(GetModuleHandleA("kvstestlayer.dll"), layer.handle);
  EXPECT_EQ(FileNameOf(layer.handle), FromUtf8(kvs::standin::ProgramPath().string()));

  kvs::standin::UnregisterModule(u"kvstestlayer.dll");
  EXPECT_EQ(GetModuleHandleW(u"KvsTestLayer"), nullptr);
}

TEST(ModuleTable, RegisteredLayerAnswersExportsByNameAndOrdinal) {
  TestLayer layer;
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(layer.handle, "Answer")),
            reinterpret_cast<void*>(&LayerAnswer));
  // MAKEINTRESOURCEA passes the number 5 in place of the name pointer, which selects the lookup by
  // ordinal.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(layer.handle, MAKEINTRESOURCEA(5))),
            reinterpret_cast<void*>(&LayerOrdinalFive));
  EXPECT_EQ(GetProcAddress(layer.handle, "answer"), nullptr);  // names are exact
  EXPECT_EQ(GetProcAddress(layer.handle, MAKEINTRESOURCEA(6)), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "Answer"), nullptr);

  // Hides just this one export; ordinal 5 stays available until its own fault is set below. That
  // fault names it by module key, "!#" and ordinal.
  kvs::testing::makeExportMissing(u"kvstestlayer.dll", "Answer");
  EXPECT_EQ(GetProcAddress(layer.handle, "Answer"), nullptr);
  EXPECT_NE(GetProcAddress(layer.handle, MAKEINTRESOURCEA(5)), nullptr);
  kvs::testing::faults().failAlways("win.module.export", 127, "KVSTESTLAYER!#5");
  EXPECT_EQ(GetProcAddress(layer.handle, MAKEINTRESOURCEA(5)), nullptr);
}

TEST(ModuleTable, LoadingARegisteredLayerCountsReferencesButNeverUnloadsIt) {
  TestLayer layer;
  ASSERT_EQ(LoadLibraryW(u"KvsTestLayer.dll"), layer.handle);
  // Gives back the single reference taken by LoadLibraryW. The second call finds none left and
  // fails, yet the layer remains registered.
  EXPECT_TRUE(FreeLibrary(layer.handle));
  EXPECT_FALSE(FreeLibrary(layer.handle));
  EXPECT_EQ(GetModuleHandleW(u"KvsTestLayer"), layer.handle);

  // The fault hides a registered layer from lookup and from loading alike.
  kvs::testing::makeModuleMissing(u"KvsTestLayer.dll");
  EXPECT_EQ(GetModuleHandleW(u"KvsTestLayer"), nullptr);
  EXPECT_EQ(LoadLibraryW(u"KvsTestLayer"), nullptr);
}

TEST(ModuleTable, LoadsTheMappedFileCountsReferencesAndUnloadsAtZero) {
  kvs::standin::MapModuleFile(u"ModuleProbe.dll", kProbe);
  EXPECT_EQ(GetModuleHandleW(u"ModuleProbe"), nullptr);  // mapped is not loaded

  HMODULE module = LoadLibraryW(u"MODULEPROBE.DLL");
  ASSERT_NE(module, nullptr);
  // A second load returns the same handle and raises the count to 2, so it takes both FreeLibrary
  // calls below to unload the probe.
  EXPECT_EQ(LoadLibraryW(u"moduleprobe"), module);
  EXPECT_EQ(GetModuleHandleW(u"ModuleProbe.dll"), module);

  auto answer =
      reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "ModuleProbeAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);  // a loaded module has no ordinals
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  kvs::testing::makeExportMissing(u"moduleprobe", "ModuleProbeAnswer");
  EXPECT_EQ(GetProcAddress(module, "ModuleProbeAnswer"), nullptr);

  EXPECT_EQ(FileNameOf(module), FromUtf8(kProbe.string()));
  MEMORY_BASIC_INFORMATION info{};
  // GetProcAddress finds data symbols as well as functions. An address inside the probe is needed
  // here to show that its allocation base equals the module handle.
  auto data = reinterpret_cast<LPCVOID>(GetProcAddress(module, "g_ModuleProbeData"));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(VirtualQuery(data, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.AllocationBase, module);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"moduleprobe"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"moduleprobe"), nullptr);
  // The table no longer knows the module, and this confirms that the library has really left the
  // process. The old handle is then refused.
  EXPECT_FALSE(ProbeInMemory());
  EXPECT_FALSE(FreeLibrary(module));
}

TEST(ModuleTable, LoadsOnlyMappedNamesAndAbsolutePaths) {
  const std::u16string probe = FromUtf8(kProbe.string());
  // Nothing is mapped: bare and relative names never reach a search path or the current directory.
  for (const char16_t* name : {u"moduleprobe.dll", u"moduleprobe", u"sub\\moduleprobe.dll",
                               u"M:\\moduleprobe.so", u"\\\\server\\share\\moduleprobe.so"}) {
    SCOPED_TRACE(kvs::standin::ToUtf8(name));
    EXPECT_EQ(LoadLibraryW(name), nullptr);
  }

  HMODULE direct = LoadLibraryW(probe.c_str());
  ASSERT_NE(direct, nullptr);
  EXPECT_TRUE(FreeLibrary(direct));

  // The same "M:" path failed in the loop above and loads once the drive points to the probe's
  // folder. The drive letter matches regardless of case.
  kvs::standin::MapDrive(u'm', kProbe.parent_path());
  HMODULE onDrive = LoadLibraryW(u"M:\\moduleprobe.so");
  ASSERT_NE(onDrive, nullptr);
  EXPECT_TRUE(FreeLibrary(onDrive));

  // The fault goes by the module key, so it also blocks the absolute path that loaded a moment
  // ago.
  kvs::testing::makeModuleMissing(u"moduleprobe.dll");
  EXPECT_EQ(LoadLibraryW(probe.c_str()), nullptr);
  EXPECT_FALSE(ProbeInMemory());
}

TEST(ModuleTable, ProgramsLoadTheLowerCasedBaseNameBesideTheProgram) {
  // The probe is built beside the test program, where a program looks for "ModuleProbe.DLL".
  struct ProgramMode {
    ProgramMode() { kvs::testing::setActive(false); }
    ~ProgramMode() { kvs::testing::setActive(true); }
  };
  // Declared outside the block because the handle is checked and freed after test mode is back.
  HMODULE module = nullptr;
  {
    ProgramMode program;
    module = LoadLibraryW(u"ModuleProbe.DLL");
  }
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(FileNameOf(module),
            FromUtf8((kvs::standin::ProgramPath().parent_path() / "moduleprobe.so").string()));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(ProbeInMemory());
}

TEST(ModuleTable, EndCheckReportsModulesLeftLoadedAndTheResetUnloadsThem) {
  kvs::standin::MapModuleFile(u"ModuleProbe.dll", kProbe);
  HMODULE module = LoadLibraryW(u"ModuleProbe.dll");
  ASSERT_NE(module, nullptr);
  // Leaves two references open on purpose: the reset below must drop them all, not just one.
  ASSERT_EQ(LoadLibraryW(u"ModuleProbe.dll"), module);
  // Has to run before resetAll, which unloads the probe and with it removes what there is to
  // report.
  EXPECT_TRUE(HasModuleFailure(kvs::testing::runEndChecks()));

  kvs::testing::resetAll();
  EXPECT_FALSE(ProbeInMemory());
  EXPECT_EQ(GetModuleHandleW(u"ModuleProbe"), nullptr);
  EXPECT_FALSE(HasModuleFailure(kvs::testing::runEndChecks()));
  EXPECT_EQ(LoadLibraryW(u"ModuleProbe.dll"), nullptr);  // the test's map went with the reset
}

TEST(ModuleTable, FileNameOfTheProgramAndTruncation) {
  const std::u16string program = FromUtf8(kvs::standin::ProgramPath().string());
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(FileNameOf(nullptr), program);

  // Filled with 'x' so that a missing terminator would show. Five places hold four characters and
  // the null, and a result equal to the buffer size signals the cut.
  WCHAR buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 5), 5u);
  EXPECT_EQ(std::u16string(buffer), program.substr(0, 4));
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 0), 0u);
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&g_layerAnchor), buffer, 5), 0u);  // no module base
}

TEST(ModuleTable, VirtualQueryFindsTheModuleOfAnAddress) {
  MEMORY_BASIC_INFORMATION info{};
  ASSERT_EQ(VirtualQuery(&g_layerAnchor, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.AllocationBase, GetModuleHandleW(nullptr));
  auto heap = std::make_unique<int>(0);
  // A heap address belongs to no module, so nothing is written and the result is 0.
  EXPECT_EQ(VirtualQuery(heap.get(), &info, sizeof info), 0u);
  // The address is valid, but a buffer one byte shorter than the structure is refused.
  EXPECT_EQ(VirtualQuery(&g_layerAnchor, &info, sizeof info - 1), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
