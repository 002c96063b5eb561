// The shared test main: test mode on, layer resets and a fresh scratch folder before each test, the
// layers' end-of-test checks after it. Every layer reaches it through the hooks of Testing.h only.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// $TMPDIR/kvs-tests-<pid>: holds the scratch folder of the running test.
fs::path processFolder() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
  return base / ("kvs-tests-" + std::to_string(getpid()));
}

// "<Suite>.<Test>", with the '/' of parameterised names replaced so it stays one folder.
std::string folderName(const testing::TestInfo& test) {
  std::string name = std::string(test.test_suite_name()) + "." + test.name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// Appended after the default printer: gtest reports OnTestEnd in reverse order, so the end checks'
// failures land in the test's result before its verdict is printed.
class LayerHooks : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override {
    fs::path folder = processFolder() / folderName(test);
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    if (error) ADD_FAILURE() << "cannot create the scratch folder " << folder << ": " << error.message();
    kvs::testing::setScratch(folder);
    try {
      kvs::testing::resetAll();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a layer reset threw: " << e.what();
    }
  }

  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& line : kvs::testing::runEndChecks()) ADD_FAILURE() << line;
    std::error_code error;
    fs::remove_all(kvs::testing::scratch(), error);
    kvs::testing::setScratch({});
  }

  void OnTestProgramEnd(const testing::UnitTest&) override {
    std::error_code error;
    fs::remove_all(processFolder(), error);
  }
};

// Maps every loadable module of the build's module folder under its base name ("zr.so" -> "zr"), so
// LoadLibraryW finds it by its Windows name; the maps stay for the whole run.
void mapModuleFiles() {
#ifdef KVS_MODULES_DIR
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(KVS_MODULES_DIR, error)) {
    const fs::path& file = entry.path();
    if (file.extension() != ".so" || !entry.is_regular_file(error)) continue;
    kvs::standin::MapModuleFile(kvs::standin::FromUtf8(file.stem().string()), file);
  }
#endif
}

// Hands the build tree's pictures folder to the tests (made by whoever first writes a picture there).
void setUpPicturesFolder() {
#ifdef KVS_PICTURES_DIR
  kvs::testing::setPicturesFolder(KVS_PICTURES_DIR);
#endif
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime of this compiler takes a module's thread-local block that starts 16
// bytes into a page for one with an old C library's header, reads a made-up range from the 16 bytes
// before it and crashes its leak scan at exit. Without its hook on the C library's TLS lookup the scan
// still reaches those blocks (heap blocks the thread's TLS vector points to). ASAN_OPTIONS overrides it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  kvs::testing::setActive(true);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new LayerHooks);
  mapModuleFiles();
  setUpPicturesFolder();
  return RUN_ALL_TESTS();
}
