// kvsseed <path>: makes the browser library's small sample standards database at path, through the
// library loaded from the program's own folder as the configuration tool loads it. A database file
// also gets a users table making the current user its administrator, so that every command of the
// tool's database page is open on the sample (a server database takes its roles from the server).
#include <Windows/Kernel.h>
#include <kvsbrowser/KvBrowser.h>

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvsseed <new database file>\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(u"kvsbrowser.dll");
  if (!library) {
    std::fprintf(stderr, "kvsseed: the browser library is missing beside the program\n");
    return 1;
  }
  auto seed = reinterpret_cast<KvBrowserSeedSampleProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "KvBrowserSeedSample")));
  const std::u16string path = std::filesystem::path(argv[1]).u16string();
  auto setUser = reinterpret_cast<KvBrowserSetUserProc>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "KvBrowserSetUser")));
  HRESULT result = seed && setUser ? seed(path.c_str()) : E_FAIL;
  std::error_code error;
  if (result == 0 && std::filesystem::is_regular_file(argv[1], error))
    result = setUser(path.c_str(), nullptr, KVB_ROLE_ADMIN);
  FreeLibrary(library);
  if (result != 0) {
    std::fprintf(stderr, "kvsseed: cannot make %s (0x%08X)\n", argv[1], static_cast<unsigned>(result));
    return 1;
  }
  std::printf("sample standards database: %s\n", argv[1]);
  return 0;
}
