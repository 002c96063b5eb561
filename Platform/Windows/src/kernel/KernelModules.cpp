// Module functions over the module table: handles, loading, exports, file names and address queries.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <dlfcn.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>

#include "KernelInternal.h"
#include "ModuleTable.h"

using kvs::standin::ModuleTable;

namespace kvs::standin {
namespace {

namespace fs = std::filesystem;

// The file of any loaded object whose load address is the handle.
std::optional<fs::path> ModuleFile(HMODULE module) {
  // The program's path comes from ProgramPath, since dladdr may name the program only as it was
  // started.
  if (!module || module == MainProgramHandle()) return ProgramPath();
  if (std::optional<fs::path> file = ModuleTable::instance().fileOf(module)) return file;
  Dl_info info{};
  // dladdr accepts an address anywhere inside an object, so the base is compared to accept load
  // addresses only.
  if (!dladdr(module, &info) || info.dli_fbase != module) return std::nullopt;
  if (!info.dli_fname || !*info.dli_fname) return ProgramPath();
  return fs::absolute(info.dli_fname);
}

}  // namespace

// Gives null for addresses outside loaded objects, such as heap memory.
HMODULE LoadAddressOf(const void* address) {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// The program headers lie in the program's first mapping, so their object is the program.
HMODULE MainProgramHandle() {
  static HMODULE handle = LoadAddressOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
  return handle;
}

std::u16string FromAnsi(const char* text) {
  if (!text || !*text) return {};
  // With -1 as length the count includes the terminator: "abc" gives 4, and the text is cut back
  // to 3 below. A count of 0 is a failure and 1 an empty text.
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// Installs no test hooks itself. A registration without a dlopen handle outlives the reset, which
// unloads only opened libraries.
HMODULE RegisterModule(std::u16string_view windowsName, const void* anchor,
                       std::vector<ModuleExport> exports) {
  return ModuleTable::instance().registerModule(windowsName, anchor, std::move(exports));
}

void UnregisterModule(std::u16string_view windowsName) {
  ModuleTable::instance().unregisterModule(windowsName);
}

void MapModuleFile(std::u16string_view windowsName, const std::filesystem::path& file) {
  // The hooks come first, so that the reset which drops a test's file maps is in place before a
  // map is added.
  EnsureKernelTestHooks();
  ModuleTable::instance().mapFile(windowsName, file);
}

}  // namespace kvs::standin

// Adds no reference, so the handle must not be given back with FreeLibrary.
HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (!moduleName) return kvs::standin::MainProgramHandle();
  return ModuleTable::instance().find(moduleName);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (!moduleName) return kvs::standin::MainProgramHandle();
  return ModuleTable::instance().find(kvs::standin::FromAnsi(moduleName));
}

// Each success adds one reference, which the caller returns with FreeLibrary. The hooks are set up
// first so that the end check can report a library left open.
HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName || !*fileName) return nullptr;
  kvs::standin::EnsureKernelTestHooks();
  return ModuleTable::instance().load(fileName);
}

// Fails for a handle that is not in the table or has no references left.
BOOL FreeLibrary(HMODULE module) {
  return ModuleTable::instance().release(module) ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  return ModuleTable::instance().procAddress(module, procName);
}

// As on Windows, a name that does not fit is cut to size - 1 units, terminated, and size is returned.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (!fileName || size == 0) return 0;
  std::optional<std::filesystem::path> file = kvs::standin::ModuleFile(module);
  if (!file || file->empty()) return 0;
  std::u16string name = kvs::standin::FromUtf8(file->string());
  // The terminator needs a unit too: a 10-unit name fits size 11 and answers 10. With size 10 it
  // is cut to 9 units and also answers 10, so a result equal to size means a cut name.
  if (name.size() < size) {
    std::copy(name.begin(), name.end(), fileName);
    fileName[name.size()] = u'\0';
    return static_cast<DWORD>(name.size());
  }
  std::copy_n(name.begin(), size - 1, fileName);
  fileName[size - 1] = u'\0';
  return size;
}

// Answers only for addresses inside a loaded object, and describes just the one page that holds
// the address.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (!info || length < sizeof(MEMORY_BASIC_INFORMATION)) return 0;
  HMODULE base = kvs::standin::LoadAddressOf(address);
  if (!base) return 0;
  auto page = static_cast<UINT_PTR>(sysconf(_SC_PAGESIZE));
  *info = MEMORY_BASIC_INFORMATION{};
  // The page size is a power of two, so the mask rounds down: 0x12345 with 4096-byte pages gives
  // 0x12000.
  info->BaseAddress = reinterpret_cast<void*>(reinterpret_cast<UINT_PTR>(address) & ~(page - 1));
  info->AllocationBase = base;
  info->RegionSize = page;
  return sizeof(MEMORY_BASIC_INFORMATION);
}
