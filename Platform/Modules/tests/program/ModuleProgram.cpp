// A program that loads the outside modules by name from its own folder, as the tools do, and prints
// what it got: "<module> loaded|missing", then "ZRF01 <answer>" when zr has the export.
#include <Windows/Kernel.h>

#include <cstdio>

int main() {
  HMODULE zr = LoadLibraryW(u"zr.dll");
  HMODULE kvdata = LoadLibraryW(u"KVDATA.DLL");
  std::printf("zr %s\nkvdata %s\n", zr ? "loaded" : "missing", kvdata ? "loaded" : "missing");
  if (zr) {
    using Zrf01 = int (*)();
    if (auto call = reinterpret_cast<Zrf01>(reinterpret_cast<void*>(GetProcAddress(zr, "ZRF01"))))
      std::printf("ZRF01 %d\n", call());
    FreeLibrary(zr);
  }
  if (kvdata) FreeLibrary(kvdata);
  return 0;
}
